/*
 * Compares the findings of CheckLinkFile, and the output of the check subcommand built around it,
 * word for word with expected text. The first two tests and the last pass bytes straight to
 * CheckLinkFile, so no file is involved; the samples test goes through RunCliWith and real files
 * to pin exit codes as well. Whole texts are compared, so an extra, absent or reordered finding
 * fails a test just as a changed wording does. Findings tied to an input line come in line order,
 * and those about the world as a whole follow them.
 */
#include "CliRun.h"

#include "cli/Check.h"
#include "tests/ini/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
// Ends each finding with a newline, so that one EXPECT_EQ checks wording, number and order
// together, and no findings at all give an empty string.
std::string Findings(std::string_view bytes)
{
    std::string text;
    for (const std::string& finding : CheckLinkFile(bytes))
        text += finding + "\n";
    return text;
}
} // namespace

TEST(Check, ReportsEveryKindOfDamageWithItsLine)
{
    const std::string file = "\xEF\xBB\xBF# a link file\n" // 1
                             "stray=1\n"                   // 2
                             "[List]\n"                    // 3
                             "Count=06\n"                  // 4
                             "0_name=Harbor\n"             // 5
                             "1_name=Mill\n"               // 6
                             "1_NAME=Old Mill\n"           // 7
                             "01_name=Gate\n"              // 8
                             "3_name=Bad \xFF\n"           // 9
                             "9_name=Nowhere\n"            // 10
                             "[List\n"                     // 11
                             "[Extra]\n"                   // 12
                             "x=1\n"                       // 13
                             "[Edges]\n"                   // 14
                             "0=1;2;1;3;1;3;1;4\n"         // 15
                             "1=2;1;2;7\n"                 // 16
                             "2=3;1;2;1;3\n"               // 17
                             "x=1\n"                       // 18
                             "4=0;4\n";                    // 19
    // The x=1 under [Extra] gets no finding of its own, since the one for its section covers it.
    // Names are given for maps 0, 1 and 3, which leaves 2 alone and 4 to 5 as a run. The pairs
    // join 1, 2, 3 and 4, so map 5 forms the second group. Map 0 has no connection either, yet it
    // is neither reported nor counted as a group.
    EXPECT_EQ(Findings(file),
              "line 1: the file starts with a UTF-8 byte-order mark (skipped)\n"
              "line 2: entry \"stray\" before any section header (ignored)\n"
              "line 4: Count \"06\" is not a plain decimal number (read as 6)\n"
              "line 7: key \"1_NAME\" in [List] repeats line 6, whose value is lost\n"
              "line 8: key \"01_name\" in [List] is neither Count nor a plain decimal index "
              "followed by _name (ignored)\n"
              "line 9: the name of map 3 is not valid UTF-8 (shown with U+FFFD)\n"
              "line 10: \"9_name\" names no map: Count is 6 (ignored)\n"
              "line 11: neither a section header, an entry nor a comment (ignored)\n"
              "line 12: section [Extra] is not part of a link file (ignored)\n"
              "line 15: pair 1;3 appears twice in this line\n"
              "line 15: connection 1-4 is listed under map 1 but not under map 4\n"
              "line 16: pair 2;7 names map 7, which does not exist (skipped)\n"
              "line 17: pair 2;1 repeats line 16\n"
              "line 17: lone index 3 at the end (ignored)\n"
              "line 18: key \"x\" in [Edges] is not a plain decimal line number (ignored)\n"
              "line 19: [Edges] line 4 comes after the missing line 3 and is never read\n"
              "map 2 has no <index>_name key (empty name)\n"
              "maps 4 to 5 have no <index>_name key (empty name)\n"
              "map 5 has no connection\n"
              "2 separate groups of maps that no route joins; their lowest maps: 1, 5\n");
}

TEST(Check, SectionsAndCount)
{
    struct Case
    {
        const char* what;
        std::string file;
        std::string findings;
    };
    // Count decides which later findings are possible: absent or negative it means no maps, so no
    // map can lack a name or a connection. A Count above the limit is the only finding of its
    // case, although the same file names no map. In the last case maps 1 to 13 make 13 groups, of
    // which ten are listed and three counted.
    const Case cases[] = {
        {"as the editor writes it; an unconnected map 0 is normal",
         "[Edges]\r\n0=1;2\r\n1=2;1\r\n[List]\r\n0_name=The Void\r\n1_name=A\r\n2_name=B\r\n"
         "Count=3\r\n",
         ""},
        {"no Count", "[List]\n0_name=A\n[Edges]\n",
         "line 1: [List] has no Count (no maps)\n"
         "line 2: \"0_name\" names no map: Count is 0 (ignored)\n"},
        {"negative Count", "[List]\nCount=-2\n[Edges]\n",
         "line 2: Count \"-2\" is not a plain decimal number (read as 0)\n"},
        {"too many maps", "[List]\nCount=2000000\n[Edges]\n0=1;2\n",
         "line 2: Count 2000000 is above 1000000: Open refuses the file (\"Too many maps in "
         "[List] section.\")\n"},
        {"no [Edges]", "[List]\nCount=0\n",
         "no [Edges] section: the maps load without connections (\"Cannot read [Edges] "
         "section.\")\n"},
        {"empty file", "",
         "no [List] section: Open reads nothing (\"Cannot read [List] section.\")\n"
         "no [Edges] section: the maps load without connections (\"Cannot read [Edges] "
         "section.\")\n"},
        {"many groups", "[List]\nCount=14\n[Edges]\n",
         "maps 0 to 13 have no <index>_name key (empty name)\n"
         "maps 1 to 13 have no connection\n"
         "13 separate groups of maps that no route joins; their lowest maps: 1, 2, 3, 4, 5, 6, "
         "7, 8, 9, 10 and 3 more\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Findings(c.file), c.findings) << c.what;
}

TEST(Check, SamplesAndExitCodes)
{
    // Damage is not needed for the findings exit code: this sample has separate groups and nothing
    // else to report.
    const CliRun world = RunCliWith({"check", Example("world.ini")});
    EXPECT_EQ(world.nExit, CLI_FINDINGS);
    EXPECT_EQ(world.out,
              "2 separate groups of maps that no route joins; their lowest maps: 1, 40\n");

    const CliRun noList = RunCliWith({"check", Example("missing-list.ini")});
    EXPECT_EQ(noList.nExit, CLI_FINDINGS);
    EXPECT_EQ(noList.out,
              "line 3: section [Maps] is not part of a link file (ignored)\n"
              "no [List] section: Open reads nothing (\"Cannot read [List] section.\")\n");

    // The absent section and its consequences are all reported: with no connections, maps 1 and 2
    // each stand alone as a group.
    const CliRun noEdges = RunCliWith({"check", Example("missing-edges.ini")});
    EXPECT_EQ(noEdges.nExit, CLI_FINDINGS);
    EXPECT_EQ(noEdges.out,
              "no [Edges] section: the maps load without connections (\"Cannot read [Edges] "
              "section.\")\n"
              "maps 1 to 2 have no connection\n"
              "2 separate groups of maps that no route joins; their lowest maps: 1, 2\n");

    TempFolder folder;
    // An empty 0_name= still counts as a name given, unlike an absent key, so this file has no
    // finding and both streams stay empty.
    const std::string clean = folder / "clean.ini";
    WriteBytes(clean, "[Edges]\r\n0=1;2\r\n1=2;1\r\n[List]\r\n0_name=\r\n1_name=A\r\n2_name=B\r\n"
                      "Count=3\r\n");
    const CliRun ok = RunCliWith({"check", clean});
    EXPECT_EQ(ok.nExit, CLI_OK);
    EXPECT_EQ(ok.out + ok.err, "");

    // A path that does not exist and a path that is a folder both end before any finding is
    // printed, with an exit code distinct from CLI_FINDINGS.
    for (const std::string& unreadable : {folder / "absent.ini", folder.Text()})
    {
        const CliRun run = RunCliWith({"check", unreadable});
        EXPECT_EQ(run.nExit, CLI_CANNOT_OPEN) << unreadable;
        EXPECT_EQ(run.out, "") << unreadable;
    }
}

// A kind of damage repeated without end is shown twenty times, then counted once, in line order
// whatever order the check meets it in; other kinds keep their own twenty.
TEST(Check, TwentyFindingsOfAKindThenACount)
{
    // The first 1;2 is legitimate and each of the 100000 appended copies repeats it, so 20 are
    // shown and 99980 counted. The 2;1 on the next line answers the connection from map 2, which
    // keeps a one-sided finding out of the text.
    std::string file = "[List]\nCount=3\n0_name=A\n1_name=B\n2_name=C\n[Edges]\n0=1;2";
    for (int i = 0; i < 100000; ++i)
        file += ";1;2";
    file += "\n1=2;1;7;7\n";
    for (int i = 0; i < 30; ++i)
        file += "junk\n";

    std::string expected;
    for (int i = 0; i < 20; ++i)
        expected += "line 7: pair 1;2 appears twice in this line\n";
    // The count directly follows the twentieth finding of its kind, ahead of findings from later
    // lines.
    expected += "... and 99980 more like this\n"
                "line 8: pair 7;7 names map 7, which does not exist (skipped)\n";
    for (int nLine = 9; nLine < 29; ++nLine)
        expected += "line " + std::to_string(nLine) +
                    ": neither a section header, an entry nor a comment (ignored)\n";
    expected += "... and 10 more like this\n";
    std::string text;
    for (const std::string& finding : CheckLinkFile(file))
        text += finding + "\n";
    EXPECT_EQ(text, expected);
}
