#include "ini/FileBytes.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Symbolic links followed before giving up, as the kernel does.
constexpr int MAX_LINK_DEPTH = 40;
// Small enough to stay in the cache, large enough to make the read calls cheap.
constexpr std::size_t READ_PIECE_SIZE = 256 * 1024;

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_nFd(fd) {}
    ~FileDescriptor()
    {
        if (m_nFd >= 0)
            ::close(m_nFd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return m_nFd; }
    // Closes now so the caller sees the error; the destructor then has nothing to do.
    bool Close()
    {
        const int fd = m_nFd;
        m_nFd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_nFd;
};

std::string DirectoryOf(const std::string& strPath)
{
    const std::size_t nSlash = strPath.rfind('/');
    if (nSlash == std::string::npos)
        return ".";
    return nSlash == 0 ? "/" : strPath.substr(0, nSlash);
}

std::string BaseNameOf(const std::string& strPath)
{
    const std::size_t nSlash = strPath.rfind('/');
    return nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
}

// The path that a write through strPath would land on: symbolic links followed to the end, a
// dangling one to the file it would create. False for a loop or an unreadable link.
bool ResolveLinks(std::string strPath, std::string& strTarget)
{
    for (int nDepth = 0; nDepth <= MAX_LINK_DEPTH; ++nDepth)
    {
        struct stat status = {};
        if (::lstat(strPath.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        {
            strTarget = std::move(strPath);
            return true;
        }
        std::string strLink(static_cast<std::size_t>(status.st_size) + 1, '\0');
        ssize_t nLength = 0;
        while ((nLength = ::readlink(strPath.c_str(), strLink.data(), strLink.size())) >= 0 &&
               static_cast<std::size_t>(nLength) == strLink.size())
            strLink.resize(strLink.size() * 2); // the link changed since lstat
        if (nLength <= 0)
            return false;
        strLink.resize(static_cast<std::size_t>(nLength));
        strPath = strLink.front() == '/' ? strLink : DirectoryOf(strPath) + "/" + strLink;
    }
    return false;
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty())
    {
        const ssize_t nWritten = ::write(fd, bytes.data(), bytes.size());
        if (nWritten < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(nWritten));
    }
    return true;
}

mode_t CurrentUmask()
{
    // The only portable way to read the mask is to set it; the program has one thread.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}
} // namespace

bool ReadFilePieces(const std::string& strPath, const FilePieceConsumer& consume)
{
    FileDescriptor file(::open(strPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0)
        return false;

    std::string buffer(READ_PIECE_SIZE, '\0');
    std::size_t nKept = 0;
    for (;;)
    {
        // A line longer than the buffer: let it grow rather than split the line.
        if (nKept == buffer.size())
            buffer.resize(buffer.size() * 2);
        const ssize_t nRead = ::read(file.Get(), buffer.data() + nKept, buffer.size() - nKept);
        if (nRead < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (nRead == 0)
        {
            consume(std::string_view(buffer.data(), nKept), true);
            return true;
        }
        const std::size_t nAvailable = nKept + static_cast<std::size_t>(nRead);
        const std::size_t nUsed = consume(std::string_view(buffer.data(), nAvailable), false);
        nKept = nAvailable - nUsed;
        std::memmove(buffer.data(), buffer.data() + nUsed, nKept);
    }
}

bool ReplaceFileBytes(const std::string& strPath, std::string_view bytes)
{
    std::string strTarget;
    if (!ResolveLinks(strPath, strTarget))
        return false;

    struct stat target = {};
    const bool bExists = ::stat(strTarget.c_str(), &target) == 0;
    if (!bExists && errno != ENOENT)
        return false;
    if (bExists)
    {
        // Root may write anything, so the mode bits are checked as well as the access right.
        if (!S_ISREG(target.st_mode) || (target.st_mode & 0222) == 0 ||
            ::access(strTarget.c_str(), W_OK) != 0)
            return false;
    }

    // A short prefix keeps the temporary name within the file system's name limit.
    std::string strTemp =
        DirectoryOf(strTarget) + "/." + BaseNameOf(strTarget).substr(0, 128) + ".XXXXXX";
    FileDescriptor temp(::mkostemp(strTemp.data(), O_CLOEXEC));
    if (temp.Get() < 0)
        return false;

    bool bOk = true;
    if (bExists)
    {
        // Only root may give the file back to its owner; anyone else becomes the owner.
        if (::fchown(temp.Get(), target.st_uid, target.st_gid) != 0)
        {
        }
        bOk = ::fchmod(temp.Get(), target.st_mode & 07777) == 0;
    }
    else
    {
        bOk = ::fchmod(temp.Get(), 0666 & ~CurrentUmask()) == 0;
    }
    bOk = bOk && WriteAll(temp.Get(), bytes) && ::fsync(temp.Get()) == 0;
    bOk = temp.Close() && bOk;
    bOk = bOk && ::rename(strTemp.c_str(), strTarget.c_str()) == 0;
    if (!bOk)
    {
        ::unlink(strTemp.c_str());
        return false;
    }

    // Makes the rename itself durable; the new file is complete whatever this says.
    FileDescriptor directory(
        ::open(DirectoryOf(strTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Get() >= 0 && ::fsync(directory.Get()) != 0)
    {
        // The data is safe in the file; only the name change may be lost on a crash.
    }
    return true;
}
