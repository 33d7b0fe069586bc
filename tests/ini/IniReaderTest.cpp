#include "ini/FileBytes.h"
#include "ini/IniDocument.h"

#include "TempFolder.h"
#include "tests/common/SecondThreads.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <utility>

using namespace std::string_literals;

namespace
{
// One line per section header and per entry, in iteration order.
std::string Dump(const IniDocument& document)
{
    std::string text;
    for (const auto& [name, pSection] : document.Sections())
    {
        text += "[" + pSection->GetName() + "]\n";
        for (const auto& [key, pEntry] : pSection->Entries())
            text += pEntry->GetName() + "=" + pEntry->GetValue() + "\n";
    }
    return text;
}

std::string ReadDump(const std::string& bytes)
{
    IniDocument document;
    document.Read(bytes);
    return Dump(document);
}
} // namespace

TEST(IniReader, LineRules)
{
    struct Case
    {
        const char* what;
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"empty input", "", ""},
        {"only blank lines and comments", "\n \t\r\n# note\r\n\r\n", ""},
        {"last line without a line feed", "[A]\nk=v", "[A]\nk=v\n"},
        {"CR LF and LF alike", "[A]\r\nk=v\r\nj=w\n", "[A]\nj=w\nk=v\n"},
        {"CR alone makes one line", "[A]\rk=v\r", ""},
        {"blank line between header and entry", "[A]\n \t\r\nk=v\n", "[A]\nk=v\n"},
        {"entry before any header", "k=1\n[A]\n", "[A]\n"},
        {"broken headers", "[A]\n[\n[List\n[List]x\n", "[A]\n"},
        {"header-like key", "[A]\n[List]x=1\n", "[A]\n[List]x=1\n"},
        {"blanks around brackets", " \t[B]\t \nk=1\n", "[B]\nk=1\n"},
        {"header holding =", "[a=b]\nk=1\n", "[a=b]\nk=1\n"},
        {"# with = is an entry", "[S]\n#x=1\n# x\n", "[S]\n#x=1\n"},
        {"empty value and empty key", "[S]\nkey=\n=value\n", "[S]\nkey=\n"},
        {"tabs trimmed from names", "[\tS \t]\n\tk\t=\tv\n", "[S]\nk=\tv\n"},
        {"value keeps leading blanks", "[S]\nk  =  v  \t\r\n", "[S]\nk=  v\n"},
        {"value whole after first =", "[S]\nk=a=b#c ; d\n", "[S]\nk=a=b#c ; d\n"},
        {"empty section names", "[]\nk=1\n[  ]\nj=2\n", "[]\nj=2\nk=1\n"},
        {"sections and keys merge", "[Sec]\nK=1\n[ sec ]\nk=2\n", "[Sec]\nK=2\n"},
        {"later header switches back", "[A]\n[B]\n[a]\nk=1\n", "[A]\nk=1\n[B]\n"},
        {"byte-order mark skipped at the start", "\xEF\xBB\xBF[S]\nk=1\n", "[S]\nk=1\n"},
        {"byte-order mark elsewhere is a byte", "[S]\n\xEF\xBB\xBF[T]\nk=1\n", "[S]\nk=1\n"},
        {"byte-order mark only", "\xEF\xBB\xBF", ""},
        {"keys out of order, repeats keep the first spelling and the last value",
         "[S]\nzeta=1\nLongPrefixKeyB=2\nalpha=3\nlongprefixkeyA=4\nALPHA=5\nlongprefixkeyb=6\n"
         "Zeta=7\n",
         "[S]\nalpha=5\nlongprefixkeyA=4\nLongPrefixKeyB=6\nzeta=7\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadDump(c.input), c.expected) << c.what;
}

TEST(IniReader, WorkedExampleGivesOneSectionWithTwoEntries)
{
    IniDocument document;
    document.Read("Count=5\n[ List ]\nCount = 3\n# a note\n0_name=North=Gate\n=7\n[list]\n"
                  "count=4\n");
    ASSERT_EQ(document.SectionCount(), 1u);
    const IniSection* pList = document.FindSection("List");
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->GetName(), "List");
    ASSERT_EQ(pList->EntryCount(), 2u);
    EXPECT_EQ(pList->FindEntry("Count")->GetName(), "Count");
    EXPECT_EQ(pList->FindEntry("Count")->GetValue(), "4");
    EXPECT_EQ(pList->FindEntry("0_name")->GetValue(), "North=Gate");
}

TEST(IniReader, ReadReplacesEarlierContent)
{
    IniDocument document;
    document.Read("[Old]\nk=1\n");
    document.Read("[New]\n");
    EXPECT_EQ(Dump(document), "[New]\n");
}

TEST(IniReader, LoadReadsTheFileBytes)
{
    TempFolder folder;
    const std::string path = folder / "links.ini";
    WriteBytes(path, "\xEF\xBB\xBF[List]\r\nCount=2\r\n0_name=A\0B\r\n"s);
    IniDocument document;
    ASSERT_TRUE(document.Load(path));
    EXPECT_EQ(Dump(document), "[List]\n0_name=A\0B\nCount=2\n"s);
}

TEST(IniReader, EmptyFileGivesEmptyDocument)
{
    TempFolder folder;
    const std::string path = folder / "empty.ini";
    WriteBytes(path, "");
    IniDocument document;
    document.GetOrAddSection("Old");
    ASSERT_TRUE(document.Load(path));
    EXPECT_EQ(document.SectionCount(), 0u);
}

// A file that cannot be opened, and ones that open but cannot be read (a folder, a read that
// fails with an I/O error), all leave the document as it was.
TEST(IniReader, FailedLoadLeavesDocumentUnchanged)
{
    TempFolder folder;
    for (const std::string& path :
         {folder / "missing.ini", folder.Text(), std::string("/proc/self/mem")})
    {
        IniDocument document;
        IniEntry* pEntry = document.GetOrAddSection("Keep")->GetOrAddEntry("k");
        pEntry->SetValue("v");
        EXPECT_FALSE(document.Load(path)) << path;
        EXPECT_EQ(Dump(document), "[Keep]\nk=v\n") << path;
        EXPECT_EQ(document.FindSection("keep")->FindEntry("K"), pEntry);
    }
}

class IniReaderBothWays : public BothWaysTest
{
};

// Many keys in shuffled order, with repeats in other letter cases, shared long prefixes, zero bytes
// and bytes above ASCII, read as a map keyed by NoCaseLess would hold them, the sections sorted on
// two threads or on one: one comes back after another, one is added behind a later name.
TEST_P(IniReaderBothWays, ShuffledKeysSortLikeAMap)
{
    std::mt19937 random(7);
    const std::string stems[] = {
        "", "map", "MAP", "averyLongCommonPrefix_", "\xC3\x86r\xC3\xB8", "a\0b"s, "a"};
    std::string text;
    using Model = std::map<std::string, std::pair<std::string, std::string>, NoCaseLess>;
    std::map<std::string, Model, NoCaseLess> model;
    int nValue = 0;
    for (const std::string section : {"S", "T", "A", "s"})
    {
        text += "[" + section + "]\n";
        Model& entries = model.try_emplace(section).first->second;
        for (int i = 0; i < 12000; ++i)
        {
            std::string key = stems[random() % std::size(stems)] + std::to_string(random() % 3000);
            if (random() % 2 == 0)
                key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
            const std::string value = std::to_string(nValue++);
            text += key + "=" + value + "\n";
            auto [it, bNew] = entries.try_emplace(key, key, value);
            it->second.second = value;
        }
    }
    std::string expected;
    for (const auto& [section, entries] : model)
    {
        expected += "[" + section + "]\n";
        for (const auto& [key, entry] : entries)
            expected += entry.first + "=" + entry.second + "\n";
    }
    EXPECT_EQ(ReadDump(text), expected);
}

// Load reads a file in pieces, into an empty document while they arrive, taken in on a second
// thread or after the read; lines that cross a piece boundary, and a line longer than a piece,
// must come out as Read gives them from one buffer, into an empty document as into one with
// content.
TEST_P(IniReaderBothWays, LoadOfALargeFileMatchesRead)
{
    std::string text = "\xEF\xBB\xBF[Big]\r\n";
    for (int i = 0; i < 150000; ++i)
        text += "key" + std::to_string(i) + "=value " + std::to_string(i * 7) + "\r\n";
    text += "long=" + std::string(5000000, 'x') + "\r\n[Next]\r\nlast=no line feed";
    TempFolder folder;
    const std::string path = folder / "big.ini";
    WriteBytes(path, text);

    IniDocument read;
    read.Read(text);
    IniDocument loaded;
    ASSERT_TRUE(loaded.Load(path));
    EXPECT_EQ(Dump(loaded), Dump(read));
    EXPECT_EQ(loaded.FindSection("big")->EntryCount(), 150001u);
    EXPECT_EQ(loaded.FindSection("big")->GetDocument(), &loaded);
    EXPECT_EQ(loaded.FindSection("next")->FindEntry("last")->GetValue(), "no line feed");
    IniDocument reloaded;
    reloaded.Read("[Old]\nk=v\n");
    ASSERT_TRUE(reloaded.Load(path));
    EXPECT_EQ(Dump(reloaded), Dump(read));
}

// A file can hold more than its size says (the system's own files report 0) or grow while it is
// read: every byte is still read, the first ones included.
TEST(IniReader, AFileLongerThanItsSizeIsReadWhole)
{
#if defined(_WIN32)
    GTEST_SKIP() << "the system's files with a size of 0 are a Linux matter";
#else
    ByteBuffer buffer;
    ASSERT_TRUE(ReadFileBytes("/proc/self/status", buffer));
    const std::string_view bytes = buffer.View();
    EXPECT_EQ(bytes.rfind("Name:", 0), 0u) << bytes.substr(0, 40);
    EXPECT_EQ(bytes.back(), '\n');
#endif
}

// A file that changes while Load takes in its lines beside the read: an exporter still appending
// to it, a sync tool cutting it short, a disk failing. The lines taken so far must come from bytes
// that stay where they are, and the document ends as a read of what the file held, or empty.
TEST_P(IniReaderBothWays, AFileThatChangesWhileItIsLoaded)
{
    constexpr std::size_t MiB = std::size_t{1} << 20;
    // Pieces arrive 2 MiB at a time: the first is still being taken in when the file changes.
    std::string text = "[Start]\nfirst=1\n";
    for (int i = 0; text.size() < 3 * MiB; ++i)
        text += (i % 1000 == 0 ? "[S" + std::to_string(i) + "]\n" : "") + "k" + std::to_string(i) +
                "=" + std::string(60, 'v') + "\n";
    const std::string more = "[More]\nappended=yes\n" + std::string(MiB, 'x') + "=long\n";
    enum class Change
    {
        Grows,
        Shrinks,
        Fails
    };
    struct Case
    {
        const char* name;
        Change change;
        std::size_t nAt; // bytes read when the file changes
    };
    const Case cases[] = {
        {"grows", Change::Grows, 2 * MiB},     {"grows before it is read", Change::Grows, 0},
        {"shrinks", Change::Shrinks, 2 * MiB}, {"fails", Change::Fails, 2 * MiB},
        {"fails at once", Change::Fails, 0},
    };
    TempFolder folder;
    const std::string path = folder / "changing.ini";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteBytes(path, text);
        std::string expected = text;
        bool bChanged = false;
        SetFileReadHookForTests(
            [&](std::size_t nRead)
            {
                if (bChanged || nRead < c.nAt)
                    return true;
                bChanged = true;
                switch (c.change)
                {
                case Change::Grows:
                    std::ofstream(PathOf(path), std::ios::binary | std::ios::app) << more;
                    expected = text + more;
                    return true;
                case Change::Shrinks:
                    std::filesystem::resize_file(PathOf(path), 2 * MiB + 100);
                    expected = text.substr(0, 2 * MiB + 100);
                    return true;
                case Change::Fails:
                    return false;
                }
                return true;
            });
        IniDocument loaded;
        const bool bLoaded = loaded.Load(path);
        SetFileReadHookForTests({});
        ASSERT_TRUE(bChanged);
        if (c.change == Change::Fails)
        {
            EXPECT_FALSE(bLoaded);
            EXPECT_EQ(loaded.SectionCount(), 0u);
            continue;
        }
        ASSERT_TRUE(bLoaded);
        IniDocument read;
        read.Read(expected);
        EXPECT_EQ(Dump(loaded), Dump(read));
    }
}

RUN_BOTH_WAYS(IniReaderBothWays);
