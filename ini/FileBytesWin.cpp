#include "ini/FileBytes.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace
{
// Small enough to stay in the cache, large enough to make the read calls cheap.
constexpr std::size_t READ_PIECE_SIZE = 256 * 1024;
// WriteFile takes a 32-bit count.
constexpr std::size_t WRITE_PIECE_SIZE = 1u << 30;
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
bool ResolveLinks(const std::wstring& path, std::wstring& target)
{
    target = path;
    const DWORD nAttributes = ::GetFileAttributesW(path.c_str());
    if (nAttributes == INVALID_FILE_ATTRIBUTES || !(nAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return true;
    FileHandle file(::CreateFileW(path.c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE)
        return false;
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
        return false;
    final.resize(nLength);
    target = std::move(final);
    return true;
}

bool WriteAll(HANDLE hFile, std::string_view bytes)
{
    while (!bytes.empty())
    {
        const DWORD nWant = static_cast<DWORD>(std::min(bytes.size(), WRITE_PIECE_SIZE));
        DWORD nWritten = 0;
        if (!::WriteFile(hFile, bytes.data(), nWant, &nWritten, nullptr) || nWritten == 0)
            return false;
        bytes.remove_prefix(nWritten);
    }
    return true;
}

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
    if (Exists(backup) && !Exists(target))
        ::MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    return false;
}
} // namespace

bool ReadFilePieces(const std::string& strPath, const FilePieceConsumer& consume)
{
    std::wstring path;
    if (!WidePath(strPath, path))
        return false;
    // Other programs may go on writing or replacing the file while it is read.
    FileHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE)
        return false;

    std::string buffer(READ_PIECE_SIZE, '\0');
    std::size_t nKept = 0;
    for (;;)
    {
        // A line longer than the buffer: let it grow rather than split the line.
        if (nKept == buffer.size())
            buffer.resize(buffer.size() * 2);
        const DWORD nWant = static_cast<DWORD>(std::min(buffer.size() - nKept, WRITE_PIECE_SIZE));
        DWORD nRead = 0;
        if (!::ReadFile(file.Get(), buffer.data() + nKept, nWant, &nRead, nullptr))
            return false;
        if (nRead == 0)
        {
            consume(std::string_view(buffer.data(), nKept), true);
            return true;
        }
        const std::size_t nAvailable = nKept + nRead;
        const std::size_t nUsed = consume(std::string_view(buffer.data(), nAvailable), false);
        nKept = nAvailable - nUsed;
        std::memmove(buffer.data(), buffer.data() + nUsed, nKept);
    }
}

bool ReplaceFileBytes(const std::string& strPath, std::string_view bytes)
{
    std::wstring path, target;
    if (!WidePath(strPath, path) || !ResolveLinks(path, target))
        return false;

    const DWORD nAttributes = ::GetFileAttributesW(target.c_str());
    const bool bExists = nAttributes != INVALID_FILE_ATTRIBUTES;
    if (!bExists && ::GetLastError() != ERROR_FILE_NOT_FOUND)
        return false;
    if (bExists)
    {
        if (nAttributes &
            (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE))
            return false;
        // A file this process may not write, or one another program holds open without letting
        // others write it, is refused before anything is created.
        FileHandle probe(::CreateFileW(target.c_str(), GENERIC_WRITE | DELETE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (probe.Get() == INVALID_HANDLE_VALUE)
            return false;
        if (::GetFileType(probe.Get()) != FILE_TYPE_DISK)
            return false;
    }

    std::wstring temp;
    FileHandle file(CreateTemporary(target, temp));
    if (file.Get() == INVALID_HANDLE_VALUE)
        return false;
    bool bOk = WriteAll(file.Get(), bytes) && ::FlushFileBuffers(file.Get());
    if (bOk && bExists)
    {
        // ReplaceFileW carries these over itself; Wine's does not, so they are set beforehand.
        FILE_BASIC_INFO info{};
        info.FileAttributes = nAttributes & KEPT_ATTRIBUTES;
        if (info.FileAttributes != 0)
            bOk = ::SetFileInformationByHandle(file.Get(), FileBasicInfo, &info, sizeof(info));
    }
    bOk = file.Close() && bOk;
    if (bOk)
    {
        bOk = bExists ? ReplaceExisting(target, temp)
                      : ::MoveFileExW(temp.c_str(), target.c_str(),
                                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    }
    if (!bOk)
    {
        // Also after a failed ReplaceFileW, which may leave the new bytes under their own name.
        ::DeleteFileW(temp.c_str());
        return false;
    }
    return true;
}
