#include "ini/FileBytes.h"
#include "ini/FileReadLimit.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <random>
#include <system_error>

namespace
{
// ReadFile and WriteFile take a 32-bit count.
constexpr std::size_t IO_PIECE_SIZE = 1u << 30;
// Temporary names tried before giving up; a clash means another save of the same file.
constexpr int TEMP_NAME_TRIES = 16;
// The attributes a replaced file keeps; read-only ones are refused, folders are not files.
constexpr DWORD KEPT_ATTRIBUTES = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

class FileHandle
{
public:
    explicit FileHandle(HANDLE hFile) : m_hFile(hFile) {}
    ~FileHandle()
    {
        if (m_hFile != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_hFile);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    HANDLE Get() const { return m_hFile; }
    // Closes now so the caller sees the error; the destructor then has nothing to do.
    bool Close()
    {
        const HANDLE hFile = m_hFile;
        m_hFile = INVALID_HANDLE_VALUE;
        return ::CloseHandle(hFile) != 0;
    }

private:
    HANDLE m_hFile;
};

bool Fail(std::string* pCause, std::string_view cause)
{
    if (pCause != nullptr)
        pCause->assign(cause);
    return false;
}

// The system's words for a GetLastError code in UTF-8, without the full stop and line end that
// the program adds itself.
bool FailWithError(std::string* pCause, DWORD nError)
{
    if (pCause == nullptr)
        return false;
    wchar_t* pszText = nullptr;
    const DWORD nLength = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, nError, 0, reinterpret_cast<wchar_t*>(&pszText), 0, nullptr);
    std::string text;
    if (nLength > 0)
    {
        const int nBytes = ::WideCharToMultiByte(CP_UTF8, 0, pszText, static_cast<int>(nLength),
                                                 nullptr, 0, nullptr, nullptr);
        text.resize(static_cast<std::size_t>(std::max(nBytes, 0)));
        ::WideCharToMultiByte(CP_UTF8, 0, pszText, static_cast<int>(nLength), text.data(), nBytes,
                              nullptr, nullptr);
    }
    ::LocalFree(pszText);
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    if (text.empty())
        text = "system error " + std::to_string(nError);
    return Fail(pCause, text);
}

// Read right after the call that failed, before anything else can change it.
bool FailWithLastError(std::string* pCause)
{
    return FailWithError(pCause, ::GetLastError());
}

// The words the other system uses, where the failure is the program's own finding.
bool FailAsPosix(std::string* pCause, int nError)
{
    return Fail(pCause, std::generic_category().message(nError));
}

// Paths are UTF-8 in the program and UTF-16 at the system. A path that is not UTF-8 names no
// file.
bool WidePath(const std::string& strPath, std::wstring& wide)
{
    wide.clear();
    if (strPath.empty())
        return false;
    const int nLength = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, strPath.data(),
                                              static_cast<int>(strPath.size()), nullptr, 0);
    if (nLength <= 0)
        return false;
    wide.resize(static_cast<std::size_t>(nLength));
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, strPath.data(),
                          static_cast<int>(strPath.size()), wide.data(), nLength);
    // An embedded null would silently shorten the path.
    return wide.find(L'\0') == std::wstring::npos;
}

std::wstring::size_type LastSeparator(const std::wstring& path)
{
    return path.find_last_of(L"\\/");
}

std::wstring DirectoryOf(const std::wstring& path)
{
    const std::wstring::size_type nSlash = LastSeparator(path);
    if (nSlash == std::wstring::npos)
    {
        // "C:name" is relative to the drive's current folder.
        return path.size() >= 2 && path[1] == L':' ? path.substr(0, 2) : L".";
    }
    return path.substr(0, nSlash + 1);
}

std::wstring BaseNameOf(const std::wstring& path)
{
    const std::wstring::size_type nSlash = LastSeparator(path);
    if (nSlash != std::wstring::npos)
        return path.substr(nSlash + 1);
    return path.size() >= 2 && path[1] == L':' ? path.substr(2) : path;
}

// The file a write through path lands on: a symbolic link or junction followed to its end.
bool ResolveLinks(const std::wstring& path, std::wstring& target, std::string* pCause)
{
    target = path;
    const DWORD nAttributes = ::GetFileAttributesW(path.c_str());
    if (nAttributes == INVALID_FILE_ATTRIBUTES || !(nAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return true;
    FileHandle file(::CreateFileW(path.c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE)
        return FailWithLastError(pCause);
    std::wstring final(MAX_PATH, L'\0');
    DWORD nLength =
        ::GetFinalPathNameByHandleW(file.Get(), final.data(), static_cast<DWORD>(final.size()), 0);
    if (nLength >= final.size())
    {
        final.resize(nLength);
        nLength = ::GetFinalPathNameByHandleW(file.Get(), final.data(),
                                              static_cast<DWORD>(final.size()), 0);
    }
    if (nLength == 0 || nLength >= final.size())
        return FailWithLastError(pCause);
    final.resize(nLength);
    target = std::move(final);
    return true;
}

bool WriteAll(HANDLE hFile, std::string_view bytes)
{
    while (!bytes.empty())
    {
        const DWORD nWant = static_cast<DWORD>(std::min(bytes.size(), IO_PIECE_SIZE));
        DWORD nWritten = 0;
        if (!::WriteFile(hFile, bytes.data(), nWant, &nWritten, nullptr) || nWritten == 0)
            return false;
        bytes.remove_prefix(nWritten);
    }
    return true;
}

// Remembers why a piece could not be written, since more may happen before the failure is told.
class FileSink final : public ByteSink
{
public:
    explicit FileSink(HANDLE hFile) : m_hFile(hFile) {}
    bool Write(std::string_view piece) override
    {
        if (WriteAll(m_hFile, piece))
            return true;
        m_nError = ::GetLastError();
        return false;
    }
    // ERROR_WRITE_FAULT when the writer gave up without a refused piece.
    DWORD Error() const { return m_nError; }

private:
    HANDLE m_hFile;
    DWORD m_nError = ERROR_WRITE_FAULT;
};

// A new file beside the target that nobody else may open while it is written.
HANDLE CreateTemporary(const std::wstring& target, std::wstring& temp)
{
    std::random_device random;
    const std::wstring prefix = DirectoryOf(target) + L"." + BaseNameOf(target).substr(0, 128);
    for (int nTry = 0; nTry < TEMP_NAME_TRIES; ++nTry)
    {
        temp = prefix + L"." + std::to_wstring(random() % 1000000000u) + L".tmp";
        const HANDLE hFile = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (hFile != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS)
            return hFile;
    }
    return INVALID_HANDLE_VALUE;
}

// Reads until the end or until nLimit bytes came; nRead says how many arrived. The end of a pipe
// is the end of its input.
bool ReadUpTo(HANDLE hFile, char* pBuffer, std::size_t nLimit, std::size_t& nRead)
{
    nRead = 0;
    while (nRead < nLimit)
    {
        const DWORD nWant = static_cast<DWORD>(std::min(nLimit - nRead, IO_PIECE_SIZE));
        DWORD nGot = 0;
        if (!::ReadFile(hFile, pBuffer + nRead, nWant, &nGot, nullptr))
            return ::GetLastError() == ERROR_BROKEN_PIPE;
        if (nGot == 0)
            break;
        nRead += nGot;
    }
    return true;
}

bool Exists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Puts the new bytes in place of an existing target. ReplaceFileW keeps the target's attributes
// and security. It is given a backup name so that whatever step fails, the old file is still
// there under one of the two names; it is put back under its own.
bool ReplaceExisting(const std::wstring& target, const std::wstring& temp)
{
    const std::wstring backup = temp + L".old";
    if (::ReplaceFileW(target.c_str(), temp.c_str(), backup.c_str(),
                       REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
    {
        ::DeleteFileW(backup.c_str());
        return true;
    }
    const DWORD nError = ::GetLastError();
    if (Exists(backup) && !Exists(target))
        ::MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    ::SetLastError(nError);
    return false;
}
} // namespace

// Windows temporary files always have a name; there is nothing to switch.
void UseNamedTempFilesOnly(bool)
{
}

bool ReadFileBytes(const std::string& strPath, ByteBuffer& bytes, std::string* pCause)
{
    struct Unheard final : ByteArrivals
    {
        void Arrived(const char*, std::size_t) override {}
        void Close(bool) override {}
    } unheard;
    return ReadFileBytes(strPath, bytes, pCause, unheard);
}

bool ReadFileBytes(const std::string& strPath, ByteBuffer& bytes, std::string* pCause,
                   ByteArrivals& arrivals)
{
    bytes.Free();
    std::wstring path;
    if (!WidePath(strPath, path))
        return FailWithError(pCause, ERROR_INVALID_NAME);
    // Windows refuses to open a folder as a file with "access denied"; the folder is the reason.
    const DWORD nAttributes = ::GetFileAttributesW(path.c_str());
    if (nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return FailAsPosix(pCause, EISDIR);
    // Other programs may go on writing or replacing the file while it is read.
    FileHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE)
        return FailWithLastError(pCause);

    LARGE_INTEGER size{};
    const std::optional<std::uint64_t> nKnownSize =
        ::GetFileType(file.Get()) == FILE_TYPE_DISK && ::GetFileSizeEx(file.Get(), &size)
            ? std::optional(static_cast<std::uint64_t>(size.QuadPart))
            : std::nullopt;
    return ReadWithinLimit(
        nKnownSize,
        [&file](char* pBuffer, std::size_t nLimit, std::size_t& nRead)
        { return ReadUpTo(file.Get(), pBuffer, nLimit, nRead); },
        FailWithLastError, arrivals, bytes, pCause);
}

bool ReplaceFileBytes(const std::string& strPath, std::string_view bytes, std::string* pCause)
{
    return ReplaceFileBytes(
        strPath, [bytes](ByteSink& sink) { return sink.Write(bytes); }, pCause);
}

bool ReplaceFileBytes(const std::string& strPath, const std::function<bool(ByteSink&)>& write,
                      std::string* pCause)
{
    std::wstring path, target;
    if (!WidePath(strPath, path))
        return FailWithError(pCause, ERROR_INVALID_NAME);
    if (!ResolveLinks(path, target, pCause))
        return false;

    const DWORD nAttributes = ::GetFileAttributesW(target.c_str());
    const bool bExists = nAttributes != INVALID_FILE_ATTRIBUTES;
    if (!bExists && ::GetLastError() != ERROR_FILE_NOT_FOUND)
        return FailWithLastError(pCause);
    if (bExists)
    {
        if (nAttributes & FILE_ATTRIBUTE_DIRECTORY)
            return FailAsPosix(pCause, EISDIR);
        if (nAttributes & FILE_ATTRIBUTE_DEVICE)
            return Fail(pCause, "not a regular file");
        if (nAttributes & FILE_ATTRIBUTE_READONLY)
            return FailWithError(pCause, ERROR_ACCESS_DENIED);
        // A file this process may not write, or one another program holds open without letting
        // others write it, is refused before anything is created.
        FileHandle probe(::CreateFileW(target.c_str(), GENERIC_WRITE | DELETE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (probe.Get() == INVALID_HANDLE_VALUE)
            return FailWithLastError(pCause);
        if (::GetFileType(probe.Get()) != FILE_TYPE_DISK)
            return Fail(pCause, "not a regular file");
    }

    std::wstring temp;
    FileHandle file(CreateTemporary(target, temp));
    if (file.Get() == INVALID_HANDLE_VALUE)
        return FailWithLastError(pCause);
    FileSink sink(file.Get());
    bool bOk = false;
    try
    {
        bOk = write(sink);
    }
    catch (...)
    {
        file.Close();
        ::DeleteFileW(temp.c_str());
        throw;
    }
    if (!bOk)
        ::SetLastError(sink.Error());
    bOk = bOk && ::FlushFileBuffers(file.Get());
    if (bOk && bExists)
    {
        // ReplaceFileW carries these over itself; Wine's does not, so they are set beforehand.
        FILE_BASIC_INFO info{};
        info.FileAttributes = nAttributes & KEPT_ATTRIBUTES;
        if (info.FileAttributes != 0)
            bOk = ::SetFileInformationByHandle(file.Get(), FileBasicInfo, &info, sizeof(info));
    }
    DWORD nError = bOk ? ERROR_SUCCESS : ::GetLastError();
    if (!file.Close() && bOk)
    {
        nError = ::GetLastError();
        bOk = false;
    }
    if (bOk)
    {
        bOk = bExists ? ReplaceExisting(target, temp)
                      : ::MoveFileExW(temp.c_str(), target.c_str(),
                                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (!bOk)
            nError = ::GetLastError();
    }
    if (!bOk)
    {
        // Also after a failed ReplaceFileW, which may leave the new bytes under their own name.
        ::DeleteFileW(temp.c_str());
        return FailWithError(pCause, nError);
    }
    return true;
}
