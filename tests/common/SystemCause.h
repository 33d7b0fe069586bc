// The words a failed file operation gives as its cause: the system's message for an error, which
// differs between systems for the same failure.
#pragma once

#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
// The Windows codes of the failures the tests name, so that a row can name both.
constexpr unsigned long ERROR_FILE_NOT_FOUND = 2;
constexpr unsigned long ERROR_PATH_NOT_FOUND = 3;
constexpr unsigned long ERROR_ACCESS_DENIED = 5;
constexpr unsigned long ERROR_SHARING_VIOLATION = 32;
#endif

// nPosixError on Linux, nWindowsError (a GetLastError code) on Windows.
inline std::string SystemCause(int nPosixError, unsigned long nWindowsError)
{
#ifdef _WIN32
    wchar_t* pszText = nullptr;
    const DWORD nLength = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, nWindowsError, 0, reinterpret_cast<wchar_t*>(&pszText), 0, nullptr);
    const int nBytes = ::WideCharToMultiByte(CP_UTF8, 0, pszText, static_cast<int>(nLength),
                                             nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(nBytes > 0 ? nBytes : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, pszText, static_cast<int>(nLength), text.data(), nBytes,
                          nullptr, nullptr);
    ::LocalFree(pszText);
    // The program ends each message with its own full stop.
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    (void)nPosixError;
    return text;
#else
    (void)nWindowsError;
    return std::generic_category().message(nPosixError);
#endif
}
