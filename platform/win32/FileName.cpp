// File names as the file layer takes them on Windows: UTF-8, which it widens again for the system.
#include "platform/Text.h"
#include "platform/win32/Win32.h"

std::string AfxWideToFileName(std::wstring_view path)
{
    // A lone surrogate would become U+FFFD and name another file.
    for (size_t i = 0; i < path.size(); ++i)
    {
        const wchar_t c = path[i];
        if (c >= 0xDC00 && c <= 0xDFFF)
            return {};
        if (c >= 0xD800 && c <= 0xDBFF)
        {
            if (i + 1 == path.size() || path[i + 1] < 0xDC00 || path[i + 1] > 0xDFFF)
                return {};
            ++i;
        }
    }
    return AfxWideToUtf8(path);
}

std::wstring AfxFileNameToWide(std::string_view name)
{
    return AfxUtf8ToWide(name);
}

std::wstring AfxFileNameOfPath(std::wstring_view path)
{
    const size_t nSeparator = path.find_last_of(L"/\\:");
    return std::wstring(nSeparator == std::wstring_view::npos ? path : path.substr(nSeparator + 1));
}

bool AfxPathExists(const std::wstring& strPath)
{
    return !strPath.empty() && ::GetFileAttributesW(strPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}
