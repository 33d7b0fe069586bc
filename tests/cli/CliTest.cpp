/*
 * Tests the command line at two levels. Most tests call RunCli in-process through RunCliWith and
 * compare exit code, standard output and standard error; a few start the built executable through
 * a shell, where redirection, memory limits and Graphviz come into play. Inputs are either the
 * shipped samples or files that the CliFiles fixture writes into a temporary folder. The route
 * tests run on a derived fixture that also switches a process-wide threading mode, which has to be
 * put back after each test.
 */
#include "CliRun.h"

#include "ini/FileBytes.h"
#include "linkfile/LinkFile.h"
#include "tests/common/SecondThreads.h"
#include "tests/common/SystemCause.h"
#include "tests/ini/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <set>
#ifndef _WIN32
#include <sys/wait.h>
#endif

using namespace std::string_literals;

namespace
{
// Maps m0, m1, ... joined along each chain, written as the editor's Save writes them.
std::string ChainWorld(int nMaps, const std::vector<std::vector<int>>& chains)
{
    SparseGraph graph(false);
    std::vector<std::string> names;
    for (int i = 0; i < nMaps; ++i)
    {
        graph.AddNode(MapNode(i));
        names.push_back("m" + std::to_string(i));
    }
    for (const std::vector<int>& chain : chains)
    {
        // Joins neighbours only: the chain 31, 40, 41 gives the edges 31-40 and 40-41, and a chain
        // of one map gives none. Writing the bound as k + 1 < size also keeps an empty chain from
        // wrapping the unsigned size.
        for (std::size_t k = 0; k + 1 < chain.size(); ++k)
            graph.AddEdge(MapEdge(chain[k], chain[k + 1], 1.0));
    }
    IniDocument document;
    WriteLinkFile(graph, names, document);
    return document.Write();
}

// Runs a shell command line; the exit code, or -1 when it did not exit normally.
int Shell(const std::string& strCommand)
{
#ifdef _WIN32
    // cmd.exe drops the first and the last quote of the line; these are the ones it drops.
    return std::system(("\"" + strCommand + "\"").c_str());
#else
    // On POSIX std::system returns a wait status, not an exit code, so the code has to be taken
    // out with WEXITSTATUS, and that is meaningful only after WIFEXITED.
    const int nStatus = std::system(strCommand.c_str());
    return nStatus != -1 && WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
#endif
}

// A path quoted for the shell, and the shell's null device.
std::string Quoted(const std::string& strPath)
{
#ifdef _WIN32
    return "\"" + strPath + "\"";
#else
    // Single quotes keep spaces, dollar signs and backslashes literal in a POSIX shell. The path
    // itself must not contain a single quote, which would end the quoting early.
    return "'" + strPath + "'";
#endif
}
#ifdef _WIN32
const std::string NULL_DEVICE = "NUL";
#else
const std::string NULL_DEVICE = "/dev/null";
#endif

// Four maps; map 1 got its connections to 2, 3 and 0 in that order.
const std::string FOUR_MAPS = "[List]\nCount=4\n0_name=A\n1_name=B\n2_name=C\n3_name=D\n"
                              "[Edges]\n0=1;2;1;3;1;0\n1=2;1\n2=3;1\n3=0;1\n";

// GoogleTest builds a new fixture object for each test, so each test gets its own TempFolder and
// file names can be reused between tests.
class CliFiles : public ::testing::Test
{
protected:
    std::string File(const std::string& name, const std::string& bytes)
    {
        // Writes the bytes unchanged and returns the full path, so the call can stand directly in
        // an argument list. Using a name again within one test refers to the same path, as the
        // loops over cases do.
        const std::string path = m_Folder / name;
        WriteBytes(path, bytes);
        return path;
    }
    // Only builds a path and creates nothing, which makes it fit for output files and for inputs
    // that must be absent.
    std::string Path(const std::string& name) const { return m_Folder / name; }
    std::string Folder() const { return m_Folder.Text(); }

private:
    TempFolder m_Folder;
};
} // namespace

TEST(Cli, UsageErrorsHelpAndVersion)
{
    const std::string world = Example("world.ini");
    struct Case
    {
        std::vector<std::string> args;
        int nExit;
    };
    // Numbers must be plain decimals with at most a leading minus: a plus sign, a space, a lone
    // minus, hexadecimal and a fraction are all refused. 99999999999 does not fit a 32-bit int and
    // must be refused rather than wrap round to some map. -99 is well formed, so it gets past the
    // argument check, and the absent [List] decides the exit code.
    const Case cases[] = {
        {{}, CLI_USAGE},
        {{"frobnicate", world}, CLI_USAGE},
        {{"route", world, "1"}, CLI_USAGE},
        {{"route", world, "1", "2", "3"}, CLI_USAGE},
        {{"route", world, "1", "x"}, CLI_USAGE},
        {{"route", world, "+1", "2"}, CLI_USAGE},
        {{"route", world, "1", " 2"}, CLI_USAGE},
        {{"route", world, "-", "2"}, CLI_USAGE},
        {{"connections", world, "0x10"}, CLI_USAGE},
        {{"connections", world, "1.0"}, CLI_USAGE},
        {{"check", world, "extra"}, CLI_USAGE},
        {{"normalize", world}, CLI_USAGE},
        // Arguments are checked before the file is opened, the range after.
        {{"route", "/nonexistent.ini", "x", "1"}, CLI_USAGE},
        {{"route", "/nonexistent.ini", "99", "1"}, CLI_CANNOT_OPEN},
        {{"route", Example("missing-list.ini"), "-99", "1"}, CLI_NO_LIST},
        {{"route", world, "99999999999", "1"}, CLI_USAGE},
        {{"normalize", "--help"}, CLI_OK},
        {{"--help"}, CLI_OK},
    };
    for (const Case& c : cases)
    {
        const CliRun run = RunCliWith(c.args);
        std::string strArgs;
        for (const std::string& arg : c.args)
            strArgs += " '" + arg + "'";
        EXPECT_EQ(run.nExit, c.nExit) << strArgs << "\n" << run.err;
        // A usage error leaves standard output empty, so a script reading it never takes the
        // complaint for an answer.
        if (c.nExit == CLI_USAGE)
        {
            EXPECT_TRUE(run.out.empty() && !run.err.empty()) << strArgs;
        }
    }
    EXPECT_NE(RunCliWith({"--help"}).out.find("normalize"), std::string::npos);

    const CliRun version = RunCliWith({"--version"});
    EXPECT_EQ(version.nExit, CLI_OK);
    EXPECT_EQ(version.out, "quillmere-cli "s + QUILLMERE_VERSION + "\n");
}

TEST_F(CliFiles, OpenFailuresStopEverySubcommand)
{
    struct Input
    {
        std::string path;
        int nExit;
        std::string message;
    };
    // One input for each way that opening can fail. The Count of 1000001 is one above the limit of
    // 1000000.
    const Input inputs[] = {
        {Path("absent.ini"), CLI_CANNOT_OPEN,
         "Cannot read " + Path("absent.ini") + ": " + SystemCause(ENOENT, ERROR_FILE_NOT_FOUND) +
             ".\n"},
        {Folder(), CLI_CANNOT_OPEN, "Cannot read " + Folder() + ": Is a directory.\n"},
        {Example("missing-list.ini"), CLI_NO_LIST, "Cannot read [List] section.\n"},
        {File("huge.ini", "[List]\nCount=1000001\n[Edges]\n"), CLI_TOO_MANY_MAPS,
         "Too many maps in [List] section.\n"},
    };
    const std::string out = Path("out.ini");
    for (const Input& input : inputs)
    {
        // Not in this list is check, which reports an absent [List] or an excessive Count as
        // findings instead of stopping.
        const std::vector<std::string> commands[] = {{"normalize", input.path, out},
                                                     {"route", input.path, "0", "0"},
                                                     {"connections", input.path, "1"},
                                                     {"find", input.path, "a"},
                                                     {"dot", input.path},
                                                     {"neighbourhood", input.path, "1"}};
        for (const std::vector<std::string>& args : commands)
        {
            const CliRun run = RunCliWith(args);
            EXPECT_EQ(run.nExit, input.nExit) << args[0] << " " << input.path;
            EXPECT_EQ(run.out, "") << args[0] << " " << input.path;
            if (!input.message.empty())
            {
                EXPECT_EQ(run.err, input.message) << args[0] << " " << input.path;
            }
            else
            {
                EXPECT_FALSE(run.err.empty()) << args[0] << " " << input.path;
            }
        }
        // A failed open must not leave an output file behind, not even an empty one. The test
        // looks after all the commands have run on the input, normalize among them.
        EXPECT_FALSE(std::filesystem::exists(out)) << input.path;
    }
}

TEST_F(CliFiles, NormalizeRepairsAsOpenAndWritesAsSave)
{
    // A byte-order mark, an atoi-read Count, an absent name, a name that is not UTF-8, pairs
    // naming no map, a lone index and a line after a gap.
    const std::string in = File("damaged.ini", "\xEF\xBB\xBF[list]\r\n"
                                               "count = 4x\r\n"
                                               "0_name=Harbor\r\n"
                                               "2_name= Bad \xFF name\r\n"
                                               "3_name=Gate\r\n"
                                               "[Edges]\r\n"
                                               "0=0;1;1;9;-1;2;3\r\n"
                                               "1=2;3\r\n"
                                               "3=1;2\r\n");
    const CliRun run = RunCliWith({"normalize", in, Path("out.ini")});
    EXPECT_EQ(run.nExit, CLI_OK);
    EXPECT_EQ(run.out + run.err, "");
    // Each surviving connection is written from both ends, so 0;1 returns as 1;0 under map 1. Map
    // 1 gets an empty name, the space in front of Bad is kept, and the invalid byte becomes the
    // three bytes of U+FFFD.
    EXPECT_EQ(ReadBytes(Path("out.ini")), "[Edges]\r\n"
                                          "0=0;1\r\n"
                                          "1=1;0\r\n"
                                          "2=2;3\r\n"
                                          "3=3;2\r\n"
                                          "[List]\r\n"
                                          "0_name=Harbor\r\n"
                                          "1_name=\r\n"
                                          "2_name= Bad \xEF\xBF\xBD name\r\n"
                                          "3_name=Gate\r\n"
                                          "Count=4\r\n");
    // A route shows the names as the file is saved with them.
    EXPECT_EQ(RunCliWith({"route", in, "2", "3"}).out, " Bad \xEF\xBF\xBD name-->Gate\n");

    // An absent [Edges] does not stop the command: the maps are written with an empty [Edges]
    // section, and the exit code and message still tell the caller that no connections were read.
    const CliRun noEdges = RunCliWith({"normalize", Example("missing-edges.ini"), Path("e.ini")});
    EXPECT_EQ(noEdges.nExit, CLI_NO_EDGES);
    EXPECT_EQ(noEdges.err, "Cannot read [Edges] section.\n");
    EXPECT_EQ(ReadBytes(Path("e.ini")), "[Edges]\r\n[List]\r\n0_name=Harbor\r\n1_name=Old Mill\r\n"
                                        "2_name=North Gate\r\nCount=3\r\n");

    // The input opens without trouble here, so the exit code shows that reading and writing
    // failures are told apart.
    const CliRun unwritable = RunCliWith({"normalize", in, Folder()});
    EXPECT_EQ(unwritable.nExit, CLI_CANNOT_WRITE);
    EXPECT_EQ(unwritable.err, "Cannot write " + Folder() + ": Is a directory.\n");
    const CliRun noFolder = RunCliWith({"normalize", in, Path("missing/out.ini")});
    EXPECT_EQ(noFolder.nExit, CLI_CANNOT_WRITE);
    EXPECT_EQ(noFolder.err, "Cannot write " + Path("missing/out.ini") + ": " +
                                SystemCause(ENOENT, ERROR_PATH_NOT_FOUND) + ".\n");
}

// Messages that name what is wrong rather than only that something is.
TEST_F(CliFiles, MessagesNameTheSubcommandTheEmptyWorldAndTheCount)
{
    const CliRun unknown = RunCliWith({"frobnicate", Example("world.ini")});
    EXPECT_EQ(unknown.nExit, CLI_USAGE);
    EXPECT_EQ(unknown.err, "Unknown subcommand \"frobnicate\"; the subcommands are normalize, "
                           "route, connections, find, check, dot and neighbourhood.\nRun with "
                           "--help for more information.\n");

    const std::string empty = File("empty.ini", "[List]\nCount=0\n[Edges]\n");
    // With no maps there is no valid range to quote, so the message names the file instead. The
    // route subcommand treats an empty world differently: it prints nothing and succeeds.
    const CliRun noMaps = RunCliWith({"connections", empty, "1"});
    EXPECT_EQ(noMaps.nExit, CLI_USAGE);
    EXPECT_EQ(noMaps.err, empty + " has no maps.\nRun with --help for more information.\n");

    // The Count is beyond a 32-bit int, yet the finding must repeat its digits exactly, not a
    // wrapped or clamped value.
    const CliRun huge =
        RunCliWith({"check", File("huge.ini", "[List]\nCount=99999999999999\n[Edges]\n")});
    EXPECT_EQ(huge.nExit, CLI_FINDINGS);
    EXPECT_EQ(huge.out, "line 2: Count 99999999999999 is above 1000000: Open refuses the file "
                        "(\"Too many maps in [List] section.\")\n");
}

// A name holds its bytes up to the first zero byte, in every answer and in what is saved.
TEST_F(CliFiles, ANameEndsAtItsFirstZeroByteEverywhere)
{
    // Maps 11 and 13 are no anchors, so the route shows every map.
    const std::string in = File("zero.ini", "[List]\nCount=14\n1_name=Start\n"
                                            "11_name=Mid\0dle\n13_name=Goal\n"s
                                            "[Edges]\n0=1;11\n1=11;1;11;13\n2=13;11\n");
    // The s suffix on the literal above matters: without it the string would end at the embedded
    // zero byte, and the rest of the list and the edges would be lost.
    EXPECT_EQ(RunCliWith({"route", in, "1", "13"}).out, "Start-->Mid-->Goal\n");
    EXPECT_EQ(RunCliWith({"connections", in, "11"}).out, "11\tMid\t13\tGoal\n11\tMid\t1\tStart\n");
    ASSERT_EQ(RunCliWith({"normalize", in, Path("out.ini")}).nExit, CLI_OK);
    // Searching with the line breaks on both sides proves that nothing follows Mid on its line;
    // the bare name would also match if the tail had been kept.
    EXPECT_NE(ReadBytes(Path("out.ini")).find("\r\n11_name=Mid\r\n"), std::string::npos);
    EXPECT_NE(RunCliWith({"dot", in}).out.find("label=\"11: Mid\""), std::string::npos);
}

// Input far beyond any world is refused from its size or as soon as the limit is passed, never
// read until memory runs out.
TEST_F(CliFiles, InputOverTheLimitIsRefusedWithItsCause)
{
    const std::string sparse = Path("sparse.ini");
    // File writes only the header, and resize_file then extends it to one byte over the limit.
    // Where the file system supports sparse files, the added gigabyte takes up almost no disk
    // space.
    std::filesystem::resize_file(File("sparse.ini", "[List]\n"), MAX_LINK_FILE_BYTES + 1);
    std::vector<std::string> paths = {sparse};
#ifndef _WIN32
    // Endless, so only the limit stops it; Windows has no such file.
    paths.push_back("/dev/zero");
#endif
    for (const std::string& path : paths)
    {
        const CliRun run = RunCliWith({"check", path});
        EXPECT_EQ(run.nExit, CLI_CANNOT_OPEN) << path;
        EXPECT_EQ(run.err, "Cannot read " + path + ": the file is larger than 1 GiB.\n");
    }
}

TEST_F(CliFiles, NormalizeIsStableFromTheSecondPassAndKeepsTheWorld)
{
    std::string in = Example("world.ini");
    std::vector<std::string> passes;
    // Each pass reads what the one before wrote, starting from the sample, so in must be moved on
    // to out at the end of the loop.
    for (int nPass = 1; nPass <= 3; ++nPass)
    {
        const std::string out = Path("pass" + std::to_string(nPass) + ".ini");
        ASSERT_EQ(RunCliWith({"normalize", in, out}).nExit, CLI_OK);
        passes.push_back(ReadBytes(out));
        in = out;
    }
    // Only the second and third passes have to be byte for byte equal. The first may differ in its
    // text, and is compared below by names and connections instead.
    EXPECT_EQ(passes[1], passes[2]);

    IniDocument original, normalized;
    ASSERT_TRUE(original.Load(Example("world.ini")));
    normalized.Read(passes[0]);
    const LinkFile before = ReadLinkFile(original);
    const LinkFile after = ReadLinkFile(normalized);
    EXPECT_EQ(before.names, after.names);
    // Collects the (from, to) pairs into a set, so that a different order of edges, which
    // normalizing may bring about, does not count as a difference, while a lost or added pair
    // does.
    auto connections = [](const SparseGraph& graph)
    {
        std::set<std::pair<int, int>> result;
        for (int i = 0; i < graph.NodeSlotCount(); ++i)
        {
            for (const MapEdge& edge : graph.EdgesOf(i))
                result.emplace(edge.GetFrom(), edge.GetTo());
        }
        return result;
    };
    EXPECT_EQ(connections(*before.pGraph), connections(*after.pGraph));
}

// route makes the names well-formed beside the search or before it.
class CliRouteBothWays : public CliFiles, public ::testing::WithParamInterface<SecondThreads>
{
protected:
    // The mode outlives the test object, so it is set before each test from the parameter that the
    // test was instantiated with.
    void SetUp() override { SetSecondThreads(GetParam()); }
    // GoogleTest calls this even after a fatal assertion in the test body, so a failed test cannot
    // leave its mode behind for the tests that follow.
    void TearDown() override { SetSecondThreads(SecondThreads::WhenWorthIt); }
};

TEST_P(CliRouteBothWays, RouteShowsWhatThePathFinderShows)
{
    struct Case
    {
        std::vector<int> route;
        std::string text;
    };
    // The route is the chain to build and the text is what must be shown, which may leave out maps
    // on the way: 31, 40, 5, 41, 42 is shown without 40, whereas 31, 40, 41 is shown whole. The
    // start and the goal appear in each of these cases. A chain of one map asks for the route from
    // that map to itself.
    const Case cases[] = {
        {{31}, "m31"},
        {{5}, "m5"},
        {{31, 40, 41}, "m31-->m40-->m41"},
        {{31, 40, 5, 41, 42}, "m31-->m5-->m41-->m42"},
        {{31, 2, 40, 3, 41}, "m31-->m3-->m41"},
        {{31, 40, 12}, "m31-->m12"},
        {{2, 40, 41}, "m2-->m40-->m41"},
        {{11, 13, 21, 0}, "m11-->m13-->m21-->m0"},
        {{30, 224, 225}, "m30-->m224-->m225"},
    };
    for (const Case& c : cases)
    {
        // The highest map used in the cases is 225, hence 226 maps. The chain is the only set of
        // connections in the file, so there is just one way from its front to its back.
        const std::string in = File("chain.ini", ChainWorld(226, {c.route}));
        const CliRun run = RunCliWith(
            {"route", in, std::to_string(c.route.front()), std::to_string(c.route.back())});
        EXPECT_EQ(run.nExit, CLI_OK);
        EXPECT_EQ(run.out, c.text + "\n");
    }
    // Two chains with no edge between them: 1 and 4 both exist but cannot reach each other, which
    // is an answer on standard output and not a usage error.
    const std::string islands = File("islands.ini", ChainWorld(5, {{1, 2}, {3, 4}}));
    EXPECT_EQ(RunCliWith({"route", islands, "1", "4"}).out, "Path not found!\n");

    const std::string world = Example("world.ini");
    EXPECT_EQ(RunCliWith({"route", world, "24", "36"}).out,
              "Tinker's Row-->Quillmere Harbour-->Pilgrim's Steps-->Moss Cellar-->Sunken "
              "Library-->Forgotten Well-->Kestrel Heights\n");
    EXPECT_EQ(RunCliWith({"route", world, "39", "1"}).out,
              "The Last Lighthouse-->Quillmere Harbour\n");
    EXPECT_EQ(RunCliWith({"route", world, "35", "41"}).out, "Path not found!\n");
    // The replacement character must show up in both threading modes, since the names may be
    // repaired beside the search or before it.
    const std::string illFormed =
        File("ill-formed.ini", "[List]\nCount=2\n0_name=Bad \xFF\n1_name=Gate\n[Edges]\n0=0;1\n");
    EXPECT_EQ(RunCliWith({"route", illFormed, "0", "1"}).out, "Bad \xEF\xBF\xBD-->Gate\n");
    // Map 41 was accepted just above, so 42 is the first number past the end, and -1 is the last
    // one before the start.
    EXPECT_EQ(RunCliWith({"route", world, "0", "42"}).nExit, CLI_USAGE);
    EXPECT_EQ(RunCliWith({"route", world, "-1", "3"}).nExit, CLI_USAGE);

    // Without [Edges] the maps still load; without maps nothing is shown, whatever the numbers.
    const CliRun noEdges = RunCliWith({"route", Example("missing-edges.ini"), "2", "2"});
    // Unlike normalize, route still exits with CLI_OK here and only reports the absent section on
    // standard error.
    EXPECT_EQ(noEdges.nExit, CLI_OK);
    EXPECT_EQ(noEdges.out, "North Gate\n");
    EXPECT_EQ(noEdges.err, "Cannot read [Edges] section.\n");
    // Without a Count there are no maps, and 7 and -7 are then not checked against any range.
    const CliRun empty = RunCliWith({"route", File("empty.ini", "[List]\n[Edges]\n"), "7", "-7"});
    EXPECT_EQ(empty.nExit, CLI_OK);
    EXPECT_EQ(empty.out + empty.err, "");
}

// A TEST_P body runs only for parameter values that an instantiation supplies, so the route test
// depends on this line.
RUN_BOTH_WAYS(CliRouteBothWays);

TEST_F(CliFiles, ConnectionsListsRowsAsTheEditorInsertsThem)
{
    const std::string in = File("four.ini", FOUR_MAPS);
    struct Case
    {
        std::string map;
        int nExit;
        std::string out;
    };
    // The file lists map 1's connections as 2, 3, 0 and the rows come out as 0, 3, 2, the reverse.
    // Map 0 is connected to map 1, yet asking for it gives no rows, and so does a negative number;
    // only a number past the last map is refused.
    const Case cases[] = {
        {"1", CLI_OK, "1\tB\t0\tA\n1\tB\t3\tD\n1\tB\t2\tC\n"},
        {"2", CLI_OK, "2\tC\t1\tB\n"},
        {"0", CLI_OK, ""},
        {"-3", CLI_OK, ""},
        {"4", CLI_USAGE, ""},
    };
    for (const Case& c : cases)
    {
        const CliRun run = RunCliWith({"connections", in, c.map});
        EXPECT_EQ(run.nExit, c.nExit) << c.map;
        EXPECT_EQ(run.out, c.out) << c.map;
    }
    // The plain letter e after \xA9 is written as \x65 because a hex escape takes in each hex
    // digit that follows it: \xA9e would be read as a single escape.
    EXPECT_EQ(RunCliWith({"connections", Example("world.ini"), "22"}).out,
              "22\tNordheim \xC3\x98st\t23\tBr\xC3\xBBl\xC3\xA9\x65 Hollow\n"
              "22\tNordheim \xC3\x98st\t20\tStarfall Ridge\n");
    EXPECT_EQ(RunCliWith({"connections", Example("missing-edges.ini"), "1"}).nExit, CLI_OK);
}

TEST_F(CliFiles, FindListsMatchesBestFirstOneLineEach)
{
    const std::string in = File("mills.ini", "[List]\nCount=5\n0_name=Windmill\n1_name=MILL\n"
                                             "2_name=Old mill\n3_name=Mill\tstone\n"
                                             "4_name=Mill\xFF\n[Edges]\n");
    struct Case
    {
        std::string text;
        std::string out;
    };
    // For mill, the full match in any letter case comes first, then names that begin with it, then
    // one with it at the start of a later word, then one with it inside a word. The two that begin
    // with it, 3 and 4, stay in map order. The text 3 finds a map by its number, as no name
    // contains that digit. A tab in a name is shown as U+2409, so the only real tab in a row is
    // the one after the number. No match is an empty answer with CLI_OK.
    const Case cases[] = {
        {"mill", "1\tMILL\n3\tMill\xE2\x90\x89stone\n4\tMill\xEF\xBF\xBD\n2\tOld mill\n"
                 "0\tWindmill\n"},
        {"3", "3\tMill\xE2\x90\x89stone\n"},
        {"nothing", ""},
    };
    for (const Case& c : cases)
    {
        const CliRun run = RunCliWith({"find", in, c.text});
        EXPECT_EQ(run.nExit, CLI_OK) << c.text;
        EXPECT_EQ(run.out, c.out) << c.text;
        EXPECT_EQ(run.err, "") << c.text;
    }
    EXPECT_EQ(RunCliWith({"find", in}).nExit, CLI_USAGE);
}

TEST_F(CliFiles, DotDrawsEveryMapAndEachConnectionOnce)
{
    const std::string in = File("three.ini", "[List]\nCount=3\n0_name=Harbor\n"
                                             "1_name=Old \"Mill\" & <b>\n2_name=a\\b\\N\x01\n"
                                             "[Edges]\n0=0;1\n1=1;0;1;2\n2=2;1;2;2\n");
    const CliRun run = RunCliWith({"dot", in});
    EXPECT_EQ(run.nExit, CLI_OK);
    // The file lists 0;1 and 1;0 but only one line is drawn for them, and the loop 2;2 is drawn
    // once. Backslashes are doubled because Graphviz would replace \N in a label with the node's
    // name, and & becomes &amp; because it decodes entities. The control byte 1 is shown as
    // U+2401.
    EXPECT_EQ(run.out, "graph quillmere {\n"
                       "    node [shape=box];\n"
                       "    0 [label=\"0: Harbor\"];\n"
                       "    1 [label=\"1: Old \\\"Mill\\\" &amp; <b>\", style=\"filled,bold\", "
                       "fillcolor=gold];\n"
                       "    2 [label=\"2: a\\\\b\\\\N\xE2\x90\x81\", style=\"filled,bold\", "
                       "fillcolor=gold];\n"
                       "    0 -- 1;\n"
                       "    1 -- 2;\n"
                       "    2 -- 2;\n"
                       "}\n");
}

// The executable itself: its exit codes, and its DOT read by Graphviz for hostile names.
TEST_F(CliFiles, ExecutableAnswersAndGraphvizReadsItsDot)
{
    // Going through a shell covers what the in-process tests cannot: the real process exit code
    // and the bytes that arrive in a redirected file.
    const std::string cli = Quoted(QUILLMERE_CLI);
    // Standard output is binary on every system: one LF, no CR.
    EXPECT_EQ(Shell(cli + " --version > " + Quoted(Path("version.txt"))), CLI_OK);
    EXPECT_EQ(ReadBytes(Path("version.txt")), "quillmere-cli "s + QUILLMERE_VERSION + "\n");
    EXPECT_EQ(Shell(cli + " check " + Quoted(Path("absent.ini")) + " 2> " + NULL_DEVICE),
              CLI_CANNOT_OPEN);
    EXPECT_EQ(Shell(cli + " route " + Quoted(Example("world.ini")) + " 1 1 > " + NULL_DEVICE),
              CLI_OK);

#ifdef _WIN32
    GTEST_SKIP() << "Graphviz is not part of the Windows build; the Linux suite checks the DOT";
#endif
    if (Shell("command -v dot > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "Graphviz is not installed";
    // Each name tries a different way of breaking a quoted DOT string: quotes, a backslash at the
    // very end, control bytes, invalid UTF-8, DOT and HTML syntax, and a zero byte, for which the
    // s suffix is needed. The edges touch all seven maps and include the loop 5;5.
    const std::string hostile =
        File("hostile.ini", "[List]\r\nCount=7\r\n"
                            "0_name=\"quoted\" \\ ends in a backslash \\\r\n"
                            "1_name=\x01\x02\x7F tab\there \r CR inside\r\n"
                            "2_name=bad \xFF\xFE UTF-8 \xC3\r\n"
                            "3_name={ } [ ] ; -- -> <b>html</b> &amp; &#65; \\N \\G\r\n"
                            "4_name=\xE2\x80\xAE right to left \xEF\xBF\xBF \xF4\x8F\xBF\xBF\r\n"
                            "5_name=\x00zero"s +
                                "\r\n6_name=\\\r\n[Edges]\r\n0=0;1;1;2;2;3;3;4;4;5;5;5;6;0\r\n");
    for (const std::string& in : {hostile, Example("world.ini")})
    {
        const CliRun run = RunCliWith({"dot", in});
        ASSERT_EQ(run.nExit, CLI_OK);
        WriteBytes(Path("graph.dot"), run.out);
        EXPECT_EQ(Shell("dot -Tsvg '" + Path("graph.dot") + "' -o '" + Path("graph.svg") +
                        "' 2> '" + Path("dot.err") + "'"),
                  0)
            << in << "\n"
            << ReadBytes(Path("dot.err"));
        // Graphviz can warn and still exit with 0, so its error output has to be empty as well.
        EXPECT_EQ(ReadBytes(Path("dot.err")), "") << in;
    }
}

// Memory running out ends as a message and exit 2, never as an abort. A sanitizer needs more
// address space than the limit leaves, so only a plain build can show it.
TEST_F(CliFiles, RunningOutOfMemoryIsSaid)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer cannot run under a memory limit";
#elif defined(_WIN32)
    GTEST_SKIP() << "cmd.exe has no ulimit to cap the program's memory";
#endif
    // The single name is 100 MiB long, so the size of the file alone drives the memory use.
    const std::string in =
        File("long.ini",
             "[List]\nCount=1\n0_name=" + std::string(100 * 1024 * 1024, 'x') + "\n[Edges]\n");
    const std::string err = Path("err.txt");
    // The shell counts this limit in KiB, so 250000 is about 244 MiB: room for two copies of the
    // name but not for three. It is set in the shell that starts the program, so the test process
    // itself is not limited.
    EXPECT_EQ(Shell("ulimit -v 250000; '" + std::string(QUILLMERE_CLI) + "' route '" + in +
                    "' 0 0 2> '" + err + "'"),
              CLI_CANNOT_OPEN);
    EXPECT_EQ(ReadBytes(err), "Not enough memory to read " + in + ".\n");
}

// Whatever a file holds, opening it takes at most four times its size and 100 MiB: sections the
// layout ignores are never stored, in order or not, and a key written again and again takes no
// memory per line. The program runs with that much data memory and no more.
TEST_F(CliFiles, MemoryStaysWithinFourTimesTheFileAndAHundredMiB)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer cannot run under a memory limit";
#elif defined(_WIN32)
    GTEST_SKIP() << "cmd.exe has no ulimit to cap the program's memory";
#endif
    constexpr int SECTIONS = 2000000, ENTRIES = 10000000;
    // Builds two million distinct section headers of 9 bytes each, about 18 MB, either sorted by
    // name or scattered.
    const auto sections = [](bool bInOrder)
    {
        constexpr std::uint64_t NAMES = 26ull * 26 * 26 * 26 * 26 * 26;
        std::string text;
        for (std::uint64_t i = 0; i < SECTIONS; ++i)
        {
            // The multiplier shares no factor with 26, so the remainders differ for all i below
            // NAMES and no section repeats. The product stays near 2.5e14, far within 64 bits.
            std::uint64_t n = bInOrder ? i : i * 123456791 % NAMES;
            char name[] = "[aaaaaa]\n";
            // Writes n as six base-26 digits from the right, with a standing for 0: n = 27 gives
            // b, then b, then a four times, so the header is [aaaabb].
            for (int k = 6; k >= 1; --k, n /= 26)
                name[k] = static_cast<char>('a' + n % 26);
            text += name;
        }
        return text;
    };
    // The key a is neither Count nor a name, so the ten million lines, 40 MB in all, add nothing
    // to the world, and the route from map 0 to itself still prints Only.
    std::string oneKey = "[List]\nCount=1\n0_name=Only\n";
    for (int i = 0; i < ENTRIES; ++i)
        oneKey += "a=b\n";
    oneKey += "[Edges]\n0=0;0\n";
    struct Case
    {
        const char* name;
        std::string text;
        int nExit;
        std::string out;
    };
    const Case cases[] = {
        {"sections in order", sections(true), CLI_NO_LIST, ""},
        {"sections out of order", sections(false), CLI_NO_LIST, ""},
        {"one key again and again", std::move(oneKey), CLI_OK, "Only\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string in = File("shape.ini", c.text);
        // The limit is in KiB, rounded down. The section cases have 18,000,000 bytes, so 4 *
        // 18,000,000 + 104,857,600 = 176,857,600 bytes, which gives 172712 KiB.
        const std::size_t nLimitKiB = (4 * c.text.size() + (std::size_t{100} << 20)) / 1024;
        // Checking the exact exit code tells the expected answer from a run that hit the limit:
        // the section files must end as CLI_NO_LIST, not as a memory failure.
        EXPECT_EQ(Shell("ulimit -d " + std::to_string(nLimitKiB) + "; '" +
                        std::string(QUILLMERE_CLI) + "' route " + Quoted(in) + " 0 0 > " +
                        Quoted(Path("out.txt")) + " 2> " + Quoted(Path("err.txt"))),
                  c.nExit)
            << ReadBytes(Path("err.txt"));
        EXPECT_EQ(ReadBytes(Path("out.txt")), c.out);
    }
}

TEST_F(CliFiles, NeighbourhoodPrintsTheLayoutAndDrawsIt)
{
    // Map 2 has map 3 behind it, so its wedge is the wider one, capped below half the circle.
    const std::string in = File("star.ini", "[List]\nCount=4\n0_name=Hub\n1_name=A\t<&>\n"
                                            "2_name=B\n3_name=C\n[Edges]\n0=0;1;0;2\n1=2;3\n");
    const CliRun two = RunCliWith({"neighbourhood", in, "0", "--svg", Path("view.svg")});
    EXPECT_EQ(two.nExit, CLI_OK);
    EXPECT_EQ(two.err, "");
    // After number, name and depth come the angle in degrees and the position, which is depth
    // times cosine and sine. Map 3 at depth 2 and 240 degrees is at 2 * -0.5 = -1.000 and 2 *
    // -0.866 = -1.732, straight behind map 2. The tab in the name of map 1 is replaced, so the
    // columns stay aligned.
    EXPECT_EQ(two.out, "0\tHub\t0\t0.00\t0.000\t0.000\t0\n"
                       "1\tA\xE2\x90\x89<&>\t1\t108.00\t-0.309\t0.951\t0\n"
                       "2\tB\t1\t240.00\t-0.500\t-0.866\t0\n"
                       "3\tC\t2\t240.00\t-1.000\t-1.732\t0\n");
    const std::string svg = ReadBytes(Path("view.svg"));
    EXPECT_TRUE(svg.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg "));
    EXPECT_NE(svg.find("<title>Neighbourhood of Hub</title>"), std::string::npos);
    // The name needs the tab replaced as in the rows, and also &, < and > escaped, or the SVG
    // would not be well-formed XML.
    EXPECT_NE(svg.find(">A\xE2\x90\x89&lt;&amp;&gt;</text>"), std::string::npos);
    EXPECT_EQ(std::count(svg.begin(), svg.end(), '\n'), 25) << svg;

    // At depth 1 from map 3 only map 2 is within reach; maps 0 and 1 lie further off and are left
    // out.
    EXPECT_EQ(RunCliWith({"neighbourhood", in, "3", "--depth", "1"}).out,
              "3\tC\t0\t0.00\t0.000\t0.000\t0\n2\tB\t1\t180.00\t-1.000\t0.000\t0\n");

    struct Refused
    {
        std::vector<std::string> args;
        int nExit;
        std::string err;
    };
    // An empty err means that the wording is not pinned and the message only has to mention
    // --depth. The last case has valid numbers and fails on writing, because the SVG path is a
    // folder.
    const Refused refused[] = {
        {{"neighbourhood", in, "4"},
         CLI_USAGE,
         "MAP must be a map from 0 to 3.\nRun with --help for more information.\n"},
        {{"neighbourhood", in, "x"},
         CLI_USAGE,
         "MAP must be a decimal map number.\nRun with --help for more information.\n"},
        {{"neighbourhood", in, "1", "--depth", "4"}, CLI_USAGE, ""},
        {{"neighbourhood", in, "1", "--svg", Folder()},
         CLI_CANNOT_WRITE,
         "Cannot write " + Folder() + ".\n"},
    };
    for (const Refused& r : refused)
    {
        const CliRun run = RunCliWith(r.args);
        EXPECT_EQ(run.nExit, r.nExit) << r.args.back();
        if (!r.err.empty())
        {
            EXPECT_EQ(run.err, r.err);
        }
        else
        {
            EXPECT_NE(run.err.find("--depth"), std::string::npos) << run.err;
        }
    }
}
