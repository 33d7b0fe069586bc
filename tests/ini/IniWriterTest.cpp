/*
 * Checks how a document becomes text and how that text reaches a file. Write is compared byte for
 * byte, while Save and ReplaceFileBytes run against real files in a temporary folder. Most save
 * tests put old bytes at the target, save, and then check the result, the bytes on disk and the
 * folder's listing, where a leftover temporary file would show up as an extra name.
 * UseNamedTempFilesOnly is a setting that outlasts the call, so tests that turn it on in this
 * process turn it off again before their checks.
 */
#include "ini/FileBytes.h"
#include "ini/IniDocument.h"

#include "TempFolder.h"
#include "tests/common/SystemCause.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <new>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace
{
// A directory iterator gives names in no fixed order, so they are sorted by bytes here; lists of
// expected names have to be written in that order too.
std::vector<std::string> FolderListing(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder))
        names.push_back(Utf8Of(item.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

#ifndef _WIN32
// The mask drops the file-type bits and keeps the permissions with the set-user, set-group and
// sticky bits, so a regular file with mode 0640 gives just 0640. stat follows symbolic links, so
// the mode is that of the target.
mode_t ModeOf(const std::string& path)
{
    struct stat status = {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}
#endif

// A small document whose text is known.
void FillExample(IniDocument& document)
{
    // Sections and keys go in against their sorted order, beta before Alpha and b before A, so
    // text in insertion order would not match EXAMPLE_TEXT.
    document.GetOrAddSection("beta")->GetOrAddEntry("x")->SetValue("1");
    IniSection* pAlpha = document.GetOrAddSection("Alpha");
    pAlpha->GetOrAddEntry("b")->SetValue("");
    pAlpha->GetOrAddEntry("A")->SetValue(" 2");
}
// The blank in "A= 2" belongs to the value " 2"; the writer puts none around '='. An empty value
// still gets its line, "b=".
const std::string EXAMPLE_TEXT = "[Alpha]\r\nA= 2\r\nb=\r\n[beta]\r\nx=1\r\n";

#ifndef _WIN32
// Lowers the file-size limit for one scope so that a write past it fails with EFBIG instead of
// killing the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t nBytes)
    {
        // Comes before the limit is lowered, because the default action of SIGXFSZ ends the
        // process. With the signal ignored, the write call returns an error instead.
        m_OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_Old);
        rlimit limit = m_Old;
        // Lowers the soft limit only. The hard limit stays as it was, which lets the destructor
        // raise the soft one again without any privilege.
        limit.rlim_cur = nBytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the constructor in reverse: the limit goes up before the signal handler comes back,
    // so there is no moment with a low limit and the default action.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_Old);
        std::signal(SIGXFSZ, m_OldHandler);
    }
    // A copy would put the old limit and handler back a second time, at the end of its own scope.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_Old{};
    void (*m_OldHandler)(int);
};
#endif

#ifdef _WIN32
DWORD AttributesOf(const std::string& path)
{
    return ::GetFileAttributesW(PathOf(path).c_str());
}

// Holds a file open as an editor that locks it would: others may read it, not write or remove it.
class HeldOpen
{
public:
    // Sharing is granted for reading only, so while the handle is open the system turns down other
    // opens for writing or deleting with a sharing violation. A failed open is not reported here;
    // callers have to ask IsOpen.
    explicit HeldOpen(const std::string& path)
        : m_hFile(::CreateFileW(PathOf(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~HeldOpen()
    {
        if (m_hFile != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_hFile);
    }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;

    bool IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_hFile;
};
#endif
} // namespace

TEST(IniWriter, WorkedExampleIsWrittenExactly)
{
    IniDocument document;
    FillExample(document);
    EXPECT_EQ(document.Write(), EXAMPLE_TEXT);
}

TEST(IniWriter, SmallDocuments)
{
    IniDocument empty;
    EXPECT_EQ(empty.Write(), "");

    IniDocument headerOnly;
    headerOnly.GetOrAddSection("List");
    EXPECT_EQ(headerOnly.Write(), "[List]\r\n");

    IniDocument unnamed;
    unnamed.GetOrAddSection("");
    EXPECT_EQ(unnamed.Write(), "[]\r\n");

    IniDocument ordered;
    IniSection* pList = ordered.GetOrAddSection("List");
    // Keys sort as text, so "10_name" lands before "1_name" and "Count" after the digits, whatever
    // order they were added in.
    for (const char* key : {"Count", "1_name", "10_name", "0_name"})
        pList->GetOrAddEntry(key)->SetValue("v");
    ordered.GetOrAddSection("Edges");
    EXPECT_EQ(ordered.Write(),
              "[Edges]\r\n[List]\r\n0_name=v\r\n10_name=v\r\n1_name=v\r\nCount=v\r\n");
}

TEST(IniWriter, WrittenTextReadsBackToTheSameDocument)
{
    IniDocument document;
    FillExample(document);
    // The value holds what a reader could trip over: a leading blank, a second '=', the characters
    // ';' and '#', and a two-byte UTF-8 letter. It has to survive because the value is everything
    // after the first '=', taken as it stands.
    document.GetOrAddSection("List")->GetOrAddEntry("0_name")->SetValue(" A=B;#c \xC3\xA9");
    IniDocument copy;
    copy.Read(document.Write());
    EXPECT_EQ(copy.Write(), document.Write());
    EXPECT_EQ(copy.FindSection("list")->FindEntry("0_name")->GetValue(), " A=B;#c \xC3\xA9");
}

TEST(IniSave, WritesTheTextAndReplacesAnOldFile)
{
    TempFolder folder;
    const std::string path = folder / "links.ini";
    // The old file is far longer than the 32 bytes of EXAMPLE_TEXT, so a save that wrote over its
    // start without cutting the rest would leave a tail of x behind.
    WriteBytes(path, std::string(10000, 'x'));
    IniDocument document;
    FillExample(document);
    ASSERT_TRUE(document.Save(path));
    EXPECT_EQ(ReadBytes(path), EXAMPLE_TEXT);
    EXPECT_EQ(FolderListing(folder.Path()), std::vector<std::string>{"links.ini"});

    // An empty document still saves: the file stays, with no bytes in it.
    IniDocument empty;
    ASSERT_TRUE(empty.Save(path));
    EXPECT_EQ(ReadBytes(path), "");
}

// Paths are UTF-8; on Windows they must reach the system as the same name, not as ANSI bytes.
TEST(IniSave, FileNamesInAnyScript)
{
    TempFolder folder;
    // Holds UTF-8 sequences of two, three and four bytes. The four-byte one needs a surrogate pair
    // in the UTF-16 names Windows uses.
    const std::string name = "Kart\xC3\xA9 \xE6\xBC\xA2\xE5\xAD\x97 \xF0\x9F\x90\x89.ini";
    const std::string path = folder / name;
    IniDocument document;
    FillExample(document);
    ASSERT_TRUE(document.Save(path)); // a new file
    ASSERT_TRUE(document.Save(path)); // and replacing it
    EXPECT_EQ(ReadBytes(path), EXAMPLE_TEXT);
    IniDocument loaded;
    ASSERT_TRUE(loaded.Load(path));
    EXPECT_EQ(loaded.Write(), EXAMPLE_TEXT);
    EXPECT_EQ(FolderListing(folder.Path()), std::vector<std::string>{name});
}

TEST(IniSave, KeepsPermissionBitsAndGivesNewFilesTheUsualMode)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows files have no permission bits or umask; KeepsAttributes stands in";
#else
    TempFolder folder;
    IniDocument document;
    FillExample(document);

    const std::string oldPath = folder / "old.ini";
    WriteBytes(oldPath, "old");
    // 0640 differs from the 0644 a new file gets below, so a replacement that simply took the
    // usual mode would be noticed.
    ASSERT_EQ(::chmod(oldPath.c_str(), 0640), 0);
    ASSERT_TRUE(document.Save(oldPath));
    EXPECT_EQ(ModeOf(oldPath), 0640u);

    // The umask belongs to the whole process, so it is set to a known value for one save and put
    // back before the assertion, which leaves the function when it fails. A new file then gets
    // 0666 without the bits of 022, which is 0644.
    const mode_t mask = ::umask(022);
    const std::string newPath = folder / "new.ini";
    const bool bSaved = document.Save(newPath);
    ::umask(mask);
    ASSERT_TRUE(bSaved);
    EXPECT_EQ(ModeOf(newPath), 0644u);
    EXPECT_EQ(ReadBytes(newPath), EXAMPLE_TEXT);
#endif
}

#ifdef _WIN32
TEST(IniSave, KeepsAttributes)
{
    TempFolder folder;
    IniDocument document;
    FillExample(document);

    const std::string path = folder / "hidden.ini";
    WriteBytes(path, "old");
    ASSERT_TRUE(::SetFileAttributesW(PathOf(path).c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(document.Save(path));
    EXPECT_EQ(ReadBytes(path), EXAMPLE_TEXT);
    // Tests the hidden bit alone, since the system may have set other attributes beside it.
    EXPECT_TRUE(AttributesOf(path) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(FolderListing(folder.Path()), std::vector<std::string>{"hidden.ini"});
}
#endif

TEST(IniSave, WritesThroughSymbolicLinks)
{
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links on Windows need a privilege or developer mode";
#else
    TempFolder folder;
    fs::create_directory(folder.Path() / "real");
    const std::string target = folder / "real/links.ini";
    WriteBytes(target, "old");
    const std::string link = folder / "link.ini";
    // A relative link target is resolved from the folder holding the link, so this reaches the
    // file under "real" whatever the working directory is.
    fs::create_symlink("real/links.ini", link);
    const std::string dangling = folder / "dangling.ini";
    fs::create_symlink("real/created.ini", dangling);

    IniDocument document;
    FillExample(document);
    ASSERT_TRUE(document.Save(link));
    // Renaming a new file over the link's own name would turn the link into a regular file and
    // leave the target with its old bytes; this and the next check rule out both.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), EXAMPLE_TEXT);

    // The link's target does not exist yet, so the save has to create it where the link points and
    // keep the link.
    ASSERT_TRUE(document.Save(dangling));
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(ReadBytes(folder / "real/created.ini"), EXAMPLE_TEXT);
    EXPECT_EQ(FolderListing(folder.Path() / "real"),
              (std::vector<std::string>{"created.ini", "links.ini"}));
#endif
}

// Targets that must be refused without touching anything, each with the system's reason. Root
// can write a read-only file, so the refusal rests on the mode bits, not on a denied open.
TEST(IniSave, RefusesFoldersReadOnlyFilesAndWhatTheSystemCannotReplaceSayingWhy)
{
    TempFolder folder;
    IniDocument document;
    FillExample(document);

    const std::string subFolder = folder / "folder.ini";
    fs::create_directory(subFolder);
    const std::string readOnly = folder / "readonly.ini";
    WriteBytes(readOnly, "old bytes");
#ifdef _WIN32
    ASSERT_TRUE(::SetFileAttributesW(PathOf(readOnly).c_str(), FILE_ATTRIBUTE_READONLY));
    // Windows has no pipes in the file system and no symbolic links without a privilege; a file
    // another program holds open is refused instead of being replaced under it.
    const std::string held = folder / "held.ini";
    WriteBytes(held, "held bytes");
    HeldOpen other(held);
    ASSERT_TRUE(other.IsOpen());
#else
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    // Renaming over a pipe would replace it rather than write into it.
    const std::string pipe = folder / "pipe.ini";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    const std::string loop = folder / "loop.ini";
    // The link names itself, so following it never reaches a file and the system gives up with its
    // error for too many links.
    fs::create_symlink("loop.ini", loop);
#endif

    const struct
    {
        std::string path;
        std::string cause;
    } cases[] = {
        {subFolder, "Is a directory"},
        {readOnly, SystemCause(EACCES, ERROR_ACCESS_DENIED)},
#ifdef _WIN32
        {held, SystemCause(EBUSY, ERROR_SHARING_VIOLATION)},
#else
        {pipe, "not a regular file"},
        {loop, "Too many levels of symbolic links"},
#endif
        {folder / "missing/links.ini", SystemCause(ENOENT, ERROR_PATH_NOT_FOUND)},
    };
    for (const auto& [path, cause] : cases)
    {
        // Made anew for each case, so a reason left by the case before cannot pass for this one.
        std::string strCause;
        EXPECT_FALSE(document.Save(path, &strCause)) << path;
        EXPECT_EQ(strCause, cause) << path;
    }
    EXPECT_TRUE(fs::is_empty(subFolder));
    EXPECT_EQ(ReadBytes(readOnly), "old bytes");
#ifdef _WIN32
    EXPECT_TRUE(AttributesOf(readOnly) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(ReadBytes(held), "held bytes");
    const std::vector<std::string> left = {"folder.ini", "held.ini", "readonly.ini"};
#else
    EXPECT_EQ(ModeOf(readOnly), 0444u);
    EXPECT_TRUE(fs::is_fifo(pipe));
    // The listing has no "missing" entry: a save into a folder that does not exist must not create
    // that folder. It also shows that none of the refusals left a temporary file.
    const std::vector<std::string> left = {"folder.ini", "loop.ini", "pipe.ini", "readonly.ini"};
#endif
    EXPECT_EQ(FolderListing(folder.Path()), left);
#ifdef _WIN32
    // Lets the folder be removed afterwards.
    ::SetFileAttributesW(PathOf(readOnly).c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
}

TEST(IniSave, FailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile)
{
#ifdef _WIN32
    GTEST_SKIP()
        << "Windows has no per-process file size limit to make a write fail; the file "
           "held open in RefusesFoldersReadOnlyFilesFilesHeldOpenAndMissingFoldersSayingWhy "
           "stands in";
#else
    TempFolder folder;
    const std::string path = folder / "links.ini";
    const std::string oldBytes = "[List]\r\nCount=0\r\n";
    WriteBytes(path, oldBytes);

    IniDocument document;
    IniSection* pList = document.GetOrAddSection("List");
    for (int i = 0; i < 2000; ++i)
        pList->GetOrAddEntry(std::to_string(i) + "_name")
            ->SetValue("Map number " + std::to_string(i));
    // Makes sure the text really passes the limit set below, as otherwise the save would succeed
    // and prove nothing. The shortest line, "0_name=Map number 0" with its CR LF, is 21 bytes, so
    // 2000 of them come to at least 42000.
    ASSERT_GT(document.Write().size(), 16384u);

    bool bSaved = true;
    std::string strCause;
    {
        // The block ends the limit right after the save, before the checks run, because the limit
        // holds for every file the process writes.
        FileSizeLimit limit(16384);
        bSaved = document.Save(path, &strCause);
    }
    EXPECT_FALSE(bSaved);
    EXPECT_EQ(strCause, "File too large");
    EXPECT_EQ(ReadBytes(path), oldBytes);
    EXPECT_EQ(FolderListing(folder.Path()), std::vector<std::string>{"links.ini"});

    // The same save succeeds once the limit is gone.
    ASSERT_TRUE(document.Save(path));
    EXPECT_EQ(ReadBytes(path), document.Write());
#endif
}

// A save ended by a signal leaves the old file and no temporary file: an unnamed temporary file
// vanishes with the process, a named one is removed by the signal's handler before the signal
// takes its usual course.
TEST(IniSave, ASignalMidSaveLeavesTheOldFileAndNoTemporaryFile)
{
#ifdef _WIN32
    GTEST_SKIP() << "no fork or POSIX signals on Windows";
#else
    // Large enough that the temporary file lives long enough to be seen.
    IniDocument document;
    IniSection* pList = document.GetOrAddSection("List");
    // Each value is 1 MiB, which makes about 64 MiB of text. The document is built once, before
    // the forks, and each child works on its own copy of it.
    const std::string value(1 << 20, 'x');
    for (int i = 0; i < 64; ++i)
        pList->GetOrAddEntry(std::to_string(i) + "_name")->SetValue(value);

    // SIGKILL comes only with the unnamed file: it cannot be caught, so no handler could run to
    // remove a named one.
    const struct
    {
        bool bNamed;
        int nSignal;
    } cases[] = {
        {true, SIGINT}, {true, SIGTERM}, {true, SIGHUP}, {false, SIGTERM}, {false, SIGKILL}};
    for (const auto& [bNamed, nSignal] : cases)
    {
        SCOPED_TRACE(std::string(bNamed ? "named" : "unnamed") + " temporary file, signal " +
                     std::to_string(nSignal));
        TempFolder folder;
        const std::string path = folder / "links.ini";
        WriteBytes(path, "old");
        // The child sends one byte through this pipe just before it saves, so the parent does not
        // start its wait while the child is still coming up.
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // Set after the fork, so it changes the child alone and the parent has nothing to
            // restore. The child leaves through _exit, which skips destructors, so it does not run
            // that of the TempFolder it shares with the parent.
            UseNamedTempFilesOnly(bNamed);
            const char c = 's';
            if (::write(started[1], &c, 1) != 1)
                ::_exit(2);
            document.Save(path);
            ::_exit(0);
        }
        ::close(started[1]);
        char c = 0;
        // Blocks until the child's byte arrives. The parent has closed its own write end first, so
        // a child that dies early gives end of file and a result of 0 instead of a wait without
        // end.
        ASSERT_EQ(::read(started[0], &c, 1), 1);
        ::close(started[0]);
        // A named temporary file can be watched for in the listing. An unnamed one never shows
        // there, so that branch just sleeps 20 ms to let the save get under way.
        if (bNamed)
        {
            // Waits for the temporary name to appear beside the target.
            for (int nWait = 0; nWait < 10000 && FolderListing(folder.Path()).size() < 2; ++nWait)
                ::usleep(1000);
            // Two names are the old file and the temporary one. If the 10000 waits of a
            // millisecond ran out without the second, the case stops here.
            ASSERT_EQ(FolderListing(folder.Path()).size(), 2u);
        }
        else
        {
            ::usleep(20000);
        }
        ASSERT_EQ(::kill(child, nSignal), 0);
        int nStatus = 0;
        ASSERT_EQ(::waitpid(child, &nStatus, 0), child);
        // The child must have died of the very signal sent. One whose handler cleaned up and then
        // exited, or whose save finished first and reached _exit(0), fails this check.
        EXPECT_TRUE(WIFSIGNALED(nStatus) && WTERMSIG(nStatus) == nSignal) << nStatus;
        EXPECT_EQ(ReadBytes(path), "old");
        EXPECT_EQ(FolderListing(folder.Path()), std::vector<std::string>{"links.ini"});
    }
#endif
}

TEST(IniSave, NamedTemporaryFilesSaveAsUnnamedOnesDo)
{
    TempFolder folder;
    const std::string path = folder / "links.ini";
    WriteBytes(path, "old");
    IniDocument document;
    FillExample(document);
    UseNamedTempFilesOnly(true);
    const bool bSaved = document.Save(path);
    std::string strCause;
    // A folder that is missing must give the same reason with named temporary files as the refusal
    // test expects without them.
    const bool bMissingSaved = document.Save(folder / "missing/links.ini", &strCause);
    UseNamedTempFilesOnly(false);
    EXPECT_TRUE(bSaved);
    EXPECT_EQ(ReadBytes(path), EXAMPLE_TEXT);
    EXPECT_FALSE(bMissingSaved);
    EXPECT_EQ(strCause, SystemCause(ENOENT, ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(FolderListing(folder.Path()), std::vector<std::string>{"links.ini"});
}

// Text made piece by piece lands whole, and a writer that fails or throws leaves the old file and
// no temporary file, with named temporary files as with unnamed ones.
TEST(IniSave, TextWrittenPieceByPieceLandsWholeOrNotAtAll)
{
    for (const bool bNamedOnly : {false, true})
    {
        SCOPED_TRACE(bNamedOnly ? "named temporary file" : "unnamed temporary file");
        TempFolder folder;
        const std::string path = folder / "links.ini";
        WriteBytes(path, "old");
        UseNamedTempFilesOnly(bNamedOnly);

        // The writer's result decides: true puts the new text in place. An empty piece has to
        // count as a success, or the && chain would stop before "Count=0".
        const bool bSaved = ReplaceFileBytes(
            path, [](ByteSink& sink)
            { return sink.Write("[List]\r\n") && sink.Write("") && sink.Write("Count=0\r\n"); });
        const std::string savedBytes = ReadBytes(path);

        std::string strCause;
        // Writes a piece and then returns false, so there is unfinished text to throw away when
        // the writer gives up.
        const bool bGaveUpSaved = ReplaceFileBytes(
            path, [](ByteSink& sink) { return sink.Write("half") && false; }, &strCause);
        const std::string afterGivingUp = ReadBytes(path);

        bool bThrown = false;
        try
        {
            // The exception has to come out of ReplaceFileBytes to the caller once the temporary
            // file is dealt with. The lambda spells out its bool result because, with no return
            // statement, it would be deduced as void.
            ReplaceFileBytes(path,
                             [](ByteSink& sink) -> bool
                             {
                                 sink.Write("half");
                                 throw std::bad_alloc();
                             });
        }
        catch (const std::bad_alloc&)
        {
            bThrown = true;
        }
        UseNamedTempFilesOnly(false);

        EXPECT_TRUE(bSaved);
        EXPECT_EQ(savedBytes, "[List]\r\nCount=0\r\n");
        EXPECT_FALSE(bGaveUpSaved);
        // No system call need have failed when a writer gives up, so only the presence of a reason
        // is checked, not its wording.
        EXPECT_FALSE(strCause.empty());
        EXPECT_EQ(afterGivingUp, savedBytes);
        EXPECT_TRUE(bThrown);
        EXPECT_EQ(ReadBytes(path), savedBytes);
        EXPECT_EQ(FolderListing(folder.Path()), std::vector<std::string>{"links.ini"});
    }
}
