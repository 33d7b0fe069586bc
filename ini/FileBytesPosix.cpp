#include "ini/FileBytes.h"
#include "ini/FileReadLimit.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace
{
// Symbolic links followed before giving up, as the kernel does.
constexpr int MAX_LINK_DEPTH = 40;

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

bool Fail(std::string* pCause, std::string_view cause)
{
    if (pCause != nullptr)
        pCause->assign(cause);
    return false;
}

// The system's words for errno, read before anything else can change it.
bool FailWithErrno(std::string* pCause)
{
    const int nError = errno;
    return Fail(pCause, std::generic_category().message(nError));
}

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
bool ResolveLinks(std::string strPath, std::string& strTarget, std::string* pCause)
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
        if (nLength < 0)
            return FailWithErrno(pCause);
        if (nLength == 0)
            return Fail(pCause, std::generic_category().message(ENOENT));
        strLink.resize(static_cast<std::size_t>(nLength));
        strPath = strLink.front() == '/' ? strLink : DirectoryOf(strPath) + "/" + strLink;
    }
    return Fail(pCause, std::generic_category().message(ELOOP));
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

// Remembers why a piece could not be written, since more may happen before the failure is told.
class FileSink final : public ByteSink
{
public:
    explicit FileSink(int fd) : m_nFd(fd) {}
    bool Write(std::string_view piece) override
    {
        if (WriteAll(m_nFd, piece))
            return true;
        m_nError = errno;
        return false;
    }
    // EIO when the writer gave up without a refused piece.
    int Error() const { return m_nError; }

private:
    int m_nFd;
    int m_nError = EIO;
};

// Reads until the end or until more than nLimit bytes came; nRead says how many arrived.
bool ReadUpTo(int fd, char* pBuffer, std::size_t nLimit, std::size_t& nRead)
{
    nRead = 0;
    while (nRead < nLimit)
    {
        const ssize_t n = ::read(fd, pBuffer + nRead, nLimit - nRead);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            break;
        nRead += static_cast<std::size_t>(n);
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

// While a temporary file has a name, the signals that end a program from its terminal or its
// session remove it first and then take their usual course. The path is prepared before the
// handlers are armed, so the handler only reads it.
constexpr std::array<int, 3> CLEANUP_SIGNALS = {SIGINT, SIGTERM, SIGHUP};
std::string g_strTempPath;
bool g_bNamedTempFilesOnly = false;
volatile std::sig_atomic_t g_bTempNamed = 0;
struct sigaction g_PreviousActions[CLEANUP_SIGNALS.size()];

extern "C" void RemoveTempAndRaise(int nSignal)
{
    if (g_bTempNamed)
        ::unlink(g_strTempPath.c_str());
    g_bTempNamed = 0;
    for (std::size_t i = 0; i < CLEANUP_SIGNALS.size(); ++i)
    {
        if (CLEANUP_SIGNALS[i] == nSignal)
            ::sigaction(nSignal, &g_PreviousActions[i], nullptr);
    }
    // Delivered with its previous disposition once this handler returns.
    ::raise(nSignal);
}

class TempNameGuard
{
public:
    TempNameGuard()
    {
        struct sigaction action = {};
        action.sa_handler = RemoveTempAndRaise;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < CLEANUP_SIGNALS.size(); ++i)
        {
            ::sigaction(CLEANUP_SIGNALS[i], nullptr, &g_PreviousActions[i]);
            m_bInstalled[i] = g_PreviousActions[i].sa_handler != SIG_IGN;
            if (m_bInstalled[i])
                ::sigaction(CLEANUP_SIGNALS[i], &action, nullptr);
        }
    }
    ~TempNameGuard()
    {
        Disarm();
        for (std::size_t i = 0; i < CLEANUP_SIGNALS.size(); ++i)
        {
            if (m_bInstalled[i])
                ::sigaction(CLEANUP_SIGNALS[i], &g_PreviousActions[i], nullptr);
        }
    }
    TempNameGuard(const TempNameGuard&) = delete;
    TempNameGuard& operator=(const TempNameGuard&) = delete;

    // Called with the signals held back, right after the name came into being.
    void Arm(const std::string& strPath)
    {
        g_strTempPath = strPath;
        g_bTempNamed = 1;
    }
    void Disarm() { g_bTempNamed = 0; }

private:
    bool m_bInstalled[CLEANUP_SIGNALS.size()] = {};
};

std::string TempPathFor(const std::string& strTarget, const char* pszSuffix)
{
    // A short prefix keeps the temporary name within the file system's name limit.
    return DirectoryOf(strTarget) + "/." + BaseNameOf(strTarget).substr(0, 128) + pszSuffix;
}

// Runs create with the cleanup signals held back, so that a name and its guard come into being
// together.
template <typename Create> bool WithCleanupSignalsHeld(Create create)
{
    sigset_t held, previous;
    sigemptyset(&held);
    for (const int nSignal : CLEANUP_SIGNALS)
        sigaddset(&held, nSignal);
    ::sigprocmask(SIG_BLOCK, &held, &previous);
    const bool bCreated = create();
    const int nError = errno;
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    errno = nError;
    return bCreated;
}

// Gives a complete unnamed file a free temporary name beside the target; strTemp is that name,
// or empty on failure.
bool LinkUnnamed(int fd, const std::string& strTarget, TempNameGuard& guard, std::string& strTemp)
{
    static constexpr char LETTERS[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::mt19937 random(device());
    std::uniform_int_distribution<std::size_t> letter(0, sizeof LETTERS - 2);
    const std::string strProcLink = "/proc/self/fd/" + std::to_string(fd);
    for (int nTry = 0; nTry < 100; ++nTry)
    {
        std::string strName = TempPathFor(strTarget, ".XXXXXX");
        for (std::size_t i = strName.size() - 6; i < strName.size(); ++i)
            strName[i] = LETTERS[letter(random)];
        // Linking a descriptor directly needs a privilege; the process's own link to it does not.
        const bool bLinked = WithCleanupSignalsHeld(
            [&]()
            {
                if (::linkat(fd, "", AT_FDCWD, strName.c_str(), AT_EMPTY_PATH) != 0 &&
                    ::linkat(AT_FDCWD, strProcLink.c_str(), AT_FDCWD, strName.c_str(),
                             AT_SYMLINK_FOLLOW) != 0)
                    return false;
                guard.Arm(strName);
                return true;
            });
        if (bLinked)
        {
            strTemp = std::move(strName);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}
} // namespace

void UseNamedTempFilesOnly(bool bNamedOnly)
{
    g_bNamedTempFilesOnly = bNamedOnly;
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
    FileDescriptor file(::open(strPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0)
        return FailWithErrno(pCause);
    struct stat status = {};
    if (::fstat(file.Get(), &status) != 0)
        return FailWithErrno(pCause);
    if (S_ISDIR(status.st_mode))
        return Fail(pCause, std::generic_category().message(EISDIR));

    const std::optional<std::uint64_t> nKnownSize =
        S_ISREG(status.st_mode) ? std::optional(static_cast<std::uint64_t>(status.st_size))
                                : std::nullopt;
    return ReadWithinLimit(
        nKnownSize,
        [&file](char* pBuffer, std::size_t nLimit, std::size_t& nRead)
        { return ReadUpTo(file.Get(), pBuffer, nLimit, nRead); },
        FailWithErrno, arrivals, bytes, pCause);
}

bool ReplaceFileBytes(const std::string& strPath, std::string_view bytes, std::string* pCause)
{
    return ReplaceFileBytes(
        strPath, [bytes](ByteSink& sink) { return sink.Write(bytes); }, pCause);
}

bool ReplaceFileBytes(const std::string& strPath, const std::function<bool(ByteSink&)>& write,
                      std::string* pCause)
{
    std::string strTarget;
    if (!ResolveLinks(strPath, strTarget, pCause))
        return false;

    struct stat target = {};
    const bool bExists = ::stat(strTarget.c_str(), &target) == 0;
    if (!bExists && errno != ENOENT)
        return FailWithErrno(pCause);
    if (bExists)
    {
        if (S_ISDIR(target.st_mode))
            return Fail(pCause, std::generic_category().message(EISDIR));
        if (!S_ISREG(target.st_mode))
            return Fail(pCause, "not a regular file");
        // Root may write anything, so the mode bits are checked as well as the access right.
        if ((target.st_mode & 0222) == 0)
            return Fail(pCause, std::generic_category().message(EACCES));
        if (::access(strTarget.c_str(), W_OK) != 0)
            return FailWithErrno(pCause);
    }

    TempNameGuard guard;
    std::string strTemp;
    // Unnamed until complete, so that even a kill leaves nothing behind; not every file system
    // offers it.
    int fd = -1;
    if (g_bNamedTempFilesOnly)
        errno = EOPNOTSUPP;
    else
        fd = ::open(DirectoryOf(strTarget).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    const bool bUnnamed = fd >= 0;
    if (!bUnnamed)
    {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return FailWithErrno(pCause);
        std::string strName = TempPathFor(strTarget, ".XXXXXX");
        if (!WithCleanupSignalsHeld(
                [&]()
                {
                    fd = ::mkostemp(strName.data(), O_CLOEXEC);
                    if (fd < 0)
                        return false;
                    guard.Arm(strName);
                    return true;
                }))
            return FailWithErrno(pCause);
        strTemp = std::move(strName);
    }
    FileDescriptor temp(fd);

    auto failed = [&]()
    {
        const int nError = errno;
        if (!strTemp.empty())
            ::unlink(strTemp.c_str());
        guard.Disarm();
        errno = nError;
        return FailWithErrno(pCause);
    };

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
    if (bOk)
    {
        FileSink sink(temp.Get());
        try
        {
            bOk = write(sink);
        }
        catch (...)
        {
            if (!strTemp.empty())
                ::unlink(strTemp.c_str());
            guard.Disarm();
            throw;
        }
        if (!bOk)
            errno = sink.Error();
    }
    bOk = bOk && ::fsync(temp.Get()) == 0;
    if (bOk && bUnnamed)
        bOk = LinkUnnamed(temp.Get(), strTarget, guard, strTemp);
    if (!bOk)
        return failed();
    if (!temp.Close() || ::rename(strTemp.c_str(), strTarget.c_str()) != 0)
        return failed();
    guard.Disarm();

    // Makes the rename itself durable; the new file is complete whatever this says.
    FileDescriptor directory(
        ::open(DirectoryOf(strTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Get() >= 0 && ::fsync(directory.Get()) != 0)
    {
        // The data is safe in the file; only the name change may be lost on a crash.
    }
    return true;
}
