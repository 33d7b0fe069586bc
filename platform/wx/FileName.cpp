// File names in the encoding the desktop's file chooser and file system use.
#include "platform/Backend.h"
#include "platform/Text.h"

#include <glib.h>
#include <sys/stat.h>

// Gives an empty string when the path cannot be written in the file system's encoding;
// AfxPathExists counts that as not existing.
std::string AfxWideToFileName(std::wstring_view path)
{
    std::string utf8 = AfxWideToUtf8(path);
    const gchar** ppszCharsets = nullptr;
    // True means file names are already UTF-8, so the conversion is skipped.
    if (g_get_filename_charsets(&ppszCharsets))
        return utf8;
    gsize nWritten = 0;
    gchar* pszName = g_filename_from_utf8(utf8.data(), static_cast<gssize>(utf8.size()), nullptr,
                                          &nWritten, nullptr);
    if (pszName == nullptr)
        return {};
    std::string name(pszName, nWritten);
    g_free(pszName);
    return name;
}

std::wstring AfxFileNameToWide(std::string_view name)
{
    const gchar** ppszCharsets = nullptr;
    if (g_get_filename_charsets(&ppszCharsets))
        return AfxUtf8ToWide(name);
    gsize nWritten = 0;
    gchar* pszUtf8 = g_filename_to_utf8(name.data(), static_cast<gssize>(name.size()), nullptr,
                                        &nWritten, nullptr);
    // Bytes not valid in the file name encoding are read as UTF-8 instead of being given up.
    if (pszUtf8 == nullptr)
        return AfxUtf8ToWide(name);
    std::wstring wide = AfxUtf8ToWide(std::string_view(pszUtf8, nWritten));
    g_free(pszUtf8);
    return wide;
}

std::wstring AfxFileNameOfPath(std::wstring_view path)
{
    // For maps/a.txt the last slash is at 4, giving a.txt; a path ending in a slash gives an empty
    // name.
    const size_t nSlash = path.find_last_of(L'/');
    return std::wstring(nSlash == std::wstring_view::npos ? path : path.substr(nSlash + 1));
}

bool AfxPathExists(const std::wstring& strPath)
{
    const std::string name = AfxWideToFileName(strPath);
    struct stat status;
    // A directory counts as existing too; stat follows links, so a link to a missing target does
    // not.
    return !name.empty() && ::stat(name.c_str(), &status) == 0;
}
