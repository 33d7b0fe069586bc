/*
 * Parses one command line with CLI11 and runs the chosen subcommand on a link file, with results
 * on out and messages on err. RunCli binds the arguments to local variables, turns map numbers
 * into ints with ParseMapArgument and calls one handler, whose return value becomes the exit code.
 * The handlers other than Check load through OpenLinkFile and may use the graph only when IsOpen
 * accepts its code; Check works on the raw bytes. A file without an edge section still counts as
 * open: the message goes to err, but only Normalize passes that code on.
 */
#include "cli/Cli.h"

#include "ai/RouteShortening.h"
#include "cli/Check.h"
#include "cli/CliText.h"
#include "cli/NeighbourhoodSvg.h"
#include "ini/FileBytes.h"
#include "linkfile/LinkFile.h"
#include "linkfile/MapSearch.h"
#include "parallel/SideBySide.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>
#include <new>
#include <ostream>
#include <string>
#include <utility>

namespace
{
// A map argument: plain decimal with an optional "-". A value beyond int saturates; it names no
// map either way.
bool ParseMapArgument(const std::string& strText, int& nMap)
{
    // The sign's length, 0 or 1, is also the index of the first digit, so an empty text and a lone
    // "-" both have exactly this size and are refused.
    const std::size_t nDigits = strText.starts_with('-') ? 1 : 0;
    if (strText.size() == nDigits ||
        strText.find_first_not_of("0123456789", nDigits) != std::string::npos)
        return false;
    long long nValue = 0;
    // Capping at each step keeps a digit string of any length from overflowing. The cap is one
    // above INT_MAX so that "-2147483648" still comes out exactly, while "99999999999" stops at
    // 2147483648 and is clamped to INT_MAX below.
    for (std::size_t i = nDigits; i < strText.size(); ++i)
        nValue = std::min<long long>(nValue * 10 + (strText[i] - '0'), INT_MAX + 1LL);
    nValue = nDigits == 1 ? -nValue : nValue;
    nMap = static_cast<int>(std::clamp<long long>(nValue, INT_MIN, INT_MAX));
    return true;
}

int UsageError(std::ostream& err, const std::string& strText)
{
    err << strText << "\nRun with --help for more information.\n";
    return CLI_USAGE;
}

// Shared by OpenLinkFile and Check, which read the file through different calls, so a failed read
// gives the same text and exit code in both.
int CannotRead(std::ostream& err, const std::string& strPath, const std::string& strCause)
{
    err << "Cannot read " << strPath << ": " << strCause << ".\n";
    return CLI_CANNOT_OPEN;
}

// How OpenLinkFile leaves the names.
enum class NameForm
{
    WellFormed, // as the editor's map list holds them
    AsInFile    // for ReplaceIllFormedUtf8 to be called before any is shown
};

// Opens the file as the editor's Open does. On CLI_OK and CLI_NO_EDGES file holds a graph and one
// name per map; every message has gone to err.
int OpenLinkFile(const std::string& strPath, LinkFile& file, std::ostream& err,
                 NameForm form = NameForm::WellFormed)
{
    if (std::string strCause; !LoadLinkFile(strPath, file, &strCause))
        return CannotRead(err, strPath, strCause);
    if (file.status == LinkFileStatus::NoList)
    {
        err << "Cannot read [List] section.\n";
        return CLI_NO_LIST;
    }
    if (file.status == LinkFileStatus::TooManyMaps)
    {
        err << "Too many maps in [List] section.\n";
        return CLI_TOO_MANY_MAPS;
    }
    // NoEdges is tested only after this step, because callers treat it as open and go on to print
    // or save the names, which must be repaired by then.
    if (form == NameForm::WellFormed)
        file.names.ReplaceIllFormedUtf8();
    if (file.status == LinkFileStatus::NoEdges)
    {
        err << "Cannot read [Edges] section.\n";
        return CLI_NO_EDGES;
    }
    return CLI_OK;
}

// True for the two codes under which file.pGraph may be dereferenced. Callers return any other
// code at once, since OpenLinkFile has already reported it.
bool IsOpen(int nExit)
{
    return nExit == CLI_OK || nExit == CLI_NO_EDGES;
}

// Returns nOpen at the end, so a file without an edge section is written out and still exits with
// CLI_NO_EDGES. A failed write takes precedence and gives CLI_CANNOT_WRITE.
int Normalize(const std::string& strIn, const std::string& strOut, std::ostream& err)
{
    LinkFile file;
    const int nOpen = OpenLinkFile(strIn, file, err);
    if (!IsOpen(nOpen))
        return nOpen;
    // The text goes straight to the file: the same bytes as the editor's document saves, without
    // a second copy of the world beside the graph.
    std::string strCause;
    if (!SaveLinkFile(*file.pGraph, file.names, strOut, &strCause))
    {
        err << "Cannot write " << strOut << ": " << strCause << ".\n";
        return CLI_CANNOT_WRITE;
    }
    return nOpen;
}

int Route(const std::string& strIn, int nFrom, int nTo, std::ostream& out, std::ostream& err)
{
    LinkFile file;
    if (const int nOpen = OpenLinkFile(strIn, file, err, NameForm::AsInFile); !IsOpen(nOpen))
        return nOpen;
    const int nCount = file.pGraph->NodeSlotCount();
    if (nCount == 0)
        return CLI_OK; // the editor shows nothing without maps
    // Both numbers are used as node indexes from here on. Saturated values from ParseMapArgument
    // fail this test too, as INT_MAX is never below nCount.
    if (nFrom < 0 || nFrom >= nCount || nTo < 0 || nTo >= nCount)
        return UsageError(err,
                          "FROM and TO must be maps from 0 to " + std::to_string(nCount - 1) + ".");
    // Only the route's text needs the names, so a large world's are made well-formed beside the
    // search; a small world's take less than a thread would.
    SideTask named(SideJob::CheckNames, file.names.size(),
                   [&file] { file.names.ReplaceIllFormedUtf8(); });
    // The side task may still be rewriting file.names while this runs, so the callback waits
    // before it reads a name. The task leaves the graph alone, so the search need not wait for it.
    const std::string strRoute =
        PathFinderText(*file.pGraph, nFrom, nTo,
                       [&file, &named](int nMap)
                       {
                           named.Wait();
                           return std::string(file.names[static_cast<std::size_t>(nMap)]);
                       });
    // A text that asked for no name has not waited yet, and the task must be done with file.names
    // before file goes out of scope.
    named.Wait();
    out << strRoute << '\n';
    return CLI_OK;
}

int Connections(const std::string& strIn, int nMap, std::ostream& out, std::ostream& err)
{
    LinkFile file;
    if (const int nOpen = OpenLinkFile(strIn, file, err); !IsOpen(nOpen))
        return nOpen;
    const int nCount = file.pGraph->NodeSlotCount();
    // This test comes before the one for an empty file, so map 0 and negative numbers end quietly
    // with CLI_OK even when the file has no maps.
    if (nMap <= 0)
        return CLI_OK; // the editor keeps its list when map 0 or nothing is chosen
    if (nCount == 0)
        return UsageError(err, strIn + " has no maps.");
    if (nMap >= nCount)
        return UsageError(err, "MAP must be a map below " + std::to_string(nCount) + ".");
    // The editor inserts every row at the top, so the connection added last stands first.
    const EdgeList& edges = file.pGraph->EdgesOf(nMap);
    for (auto it = edges.rbegin(); it != edges.rend(); ++it)
    {
        out << it->GetFrom() << '\t' << file.names[static_cast<std::size_t>(it->GetFrom())] << '\t'
            << it->GetTo() << '\t' << file.names[static_cast<std::size_t>(it->GetTo())] << '\n';
    }
    return CLI_OK;
}

int Find(const std::string& strIn, const std::string& strText, std::ostream& out, std::ostream& err)
{
    LinkFile file;
    if (const int nOpen = OpenLinkFile(strIn, file, err); !IsOpen(nOpen))
        return nOpen;
    // Position i in the index is the map number, so a result indexes file.names directly. A search
    // without a match prints nothing and still returns CLI_OK.
    const MapSearchIndex index(static_cast<int>(file.names.size()),
                               [&file](int i) { return file.names[static_cast<std::size_t>(i)]; });
    for (const std::int32_t nMap : FindMaps(index, strText).maps)
        out << nMap << '\t' << PrintableText(file.names[static_cast<std::size_t>(nMap)]) << '\n';
    return CLI_OK;
}

int Check(const std::string& strIn, std::ostream& out, std::ostream& err)
{
    ByteBuffer bytes;
    std::string strCause;
    // OpenLinkFile is not used here, so a missing section does not end in CLI_NO_LIST or
    // CLI_NO_EDGES; whatever CheckLinkFile returns is printed and gives CLI_FINDINGS.
    if (!ReadFileBytes(strIn, bytes, &strCause))
        return CannotRead(err, strIn, strCause);
    const std::vector<std::string> findings = CheckLinkFile(bytes.View());
    for (const std::string& strFinding : findings)
        out << strFinding << '\n';
    return findings.empty() ? CLI_OK : CLI_FINDINGS;
}

int Dot(const std::string& strIn, std::ostream& out, std::ostream& err)
{
    LinkFile file;
    if (const int nOpen = OpenLinkFile(strIn, file, err); !IsOpen(nOpen))
        return nOpen;
    const SparseGraph& graph = *file.pGraph;
    out << "graph quillmere {\n"
           "    node [shape=box];\n";
    for (int i = 0; i < graph.NodeSlotCount(); ++i)
    {
        out << "    " << i << " [label="
            << DotString(std::to_string(i) + ": " +
                         std::string(file.names[static_cast<std::size_t>(i)]));
        if (IsAnchorMap(i))
            out << ", style=\"filled,bold\", fillcolor=gold";
        out << "];\n";
    }
    // Every connection is stored under both of its maps; it is drawn from the lower one.
    for (int i = 0; i < graph.NodeSlotCount(); ++i)
    {
        for (const MapEdge& edge : graph.EdgesOf(i))
        {
            // A connection between 3 and 7 is printed under map 3 as 3 to 7 and skipped under map
            // 7, where it reads 7 to 3. The equal sign keeps a connection from a map to itself,
            // which has no lower end.
            if (edge.GetFrom() <= edge.GetTo())
                out << "    " << edge.GetFrom() << " -- " << edge.GetTo() << ";\n";
        }
    }
    out << "}\n";
    return CLI_OK;
}
// The rows go to out before the picture is attempted, so a failed SVG write still leaves the full
// table and shows only in err and the exit code. The range check on --depth in RunCli has already
// limited nDepth.
int Neighbourhood(const std::string& strIn, int nMap, int nDepth, const std::string& strSvg,
                  std::ostream& out, std::ostream& err)
{
    LinkFile file;
    if (const int nOpen = OpenLinkFile(strIn, file, err); !IsOpen(nOpen))
        return nOpen;
    const int nCount = file.pGraph->NodeSlotCount();
    if (nCount == 0)
        return UsageError(err, strIn + " has no maps.");
    if (nMap < 0 || nMap >= nCount)
        return UsageError(err, "MAP must be a map from 0 to " + std::to_string(nCount - 1) + ".");
    NeighbourhoodLayout layout;
    layout.Build(*file.pGraph, nMap, nDepth);
    auto name = [&file](int nNamed)
    { return std::string(file.names[static_cast<std::size_t>(nNamed)]); };
    // The layout's angles are in radians; a quarter turn of 1.5708 prints as 90.00.
    constexpr double DEGREES = 180 / 3.14159265358979323846;
    for (const NeighbourhoodMap& map : layout.Maps())
    {
        out << map.nMap << '\t' << PrintableText(name(map.nMap)) << '\t' << map.nRing << '\t'
            << FixedText(map.dAngle * DEGREES, 2) << '\t' << FixedText(map.dX, 3) << '\t'
            << FixedText(map.dY, 3) << '\t' << map.nHidden << '\n';
    }
    if (strSvg.empty())
        return CLI_OK;
    std::ofstream svg(strSvg, std::ios::binary);
    svg << NeighbourhoodSvg(layout, name);
    // Closing flushes what is still buffered, so a full disk shows in the stream state tested
    // next. A file that could not be opened fails the same test.
    svg.close();
    if (!svg)
    {
        err << "Cannot write " << strSvg << ".\n";
        return CLI_CANNOT_WRITE;
    }
    return CLI_OK;
}
} // namespace

int RunCli(int argc, const char* const argv[], std::ostream& out, std::ostream& err)
{
    CLI::App app("Checks and queries Quillmere link files without a window.", "quillmere-cli");
    app.set_version_flag("--version", std::string("quillmere-cli ") + QUILLMERE_VERSION);
    app.require_subcommand(1);
    // A Windows path may start with "/"; it is never an option.
    app.allow_windows_style_options(false);

    // CLI11 keeps references to these variables and fills them during parse. The subcommands can
    // share strIn and strMap because only one of them runs per call. Map numbers are taken as
    // text, which leaves their format to ParseMapArgument.
    std::string strIn, strOut, strFrom, strTo, strMap, strSvg;
    int nDepth = NeighbourhoodLayout::DEFAULT_DEPTH;
    // CLI11 fills positional arguments in the order they were added, so addIn has to come before a
    // command's other arguments.
    auto addIn = [&strIn](CLI::App* pCommand)
    { pCommand->add_option("IN", strIn, "The link file to read.")->required()->type_name("FILE"); };

    CLI::App* pNormalize = app.add_subcommand(
        "normalize", "Open IN as the editor does and save it to OUT as the editor does.");
    addIn(pNormalize);
    pNormalize->add_option("OUT", strOut, "The link file to write.")->required()->type_name("FILE");

    CLI::App* pRoute =
        app.add_subcommand("route", "Print the route the editor's Path Finder shows.");
    addIn(pRoute);
    pRoute->add_option("FROM", strFrom, "The map the route starts at.")
        ->required()
        ->type_name("INT");
    pRoute->add_option("TO", strTo, "The map the route ends at.")->required()->type_name("INT");

    CLI::App* pConnections = app.add_subcommand(
        "connections", "Print the editor's connection list of MAP, one tab-separated row a line.");
    addIn(pConnections);
    pConnections->add_option("MAP", strMap, "The map chosen in From.")
        ->required()
        ->type_name("INT");

    std::string strText;
    CLI::App* pFind = app.add_subcommand(
        "find", "Print the maps whose names hold TEXT, in the order the editor's Find map lists "
                "them, one \"index<TAB>name\" line each.");
    addIn(pFind);
    pFind->add_option("TEXT", strText, "Any part of a name, letter case ignored, or a map index.")
        ->required();

    CLI::App* pCheck = app.add_subcommand(
        "check", "Print everything wrong or suspicious in IN; exit 1 when there is anything.");
    addIn(pCheck);

    CLI::App* pDot = app.add_subcommand("dot", "Print the maps and connections as Graphviz DOT.");
    addIn(pDot);

    CLI::App* pNeighbourhood = app.add_subcommand(
        "neighbourhood", "Print the editor's neighbourhood view of MAP as tab-separated rows: map, "
                         "name, ring, angle in degrees, x, y and the number of maps left out.");
    addIn(pNeighbourhood);
    pNeighbourhood->add_option("MAP", strMap, "The map in the centre.")
        ->required()
        ->type_name("INT");
    pNeighbourhood
        ->add_option("--depth", nDepth, "How many rings of neighbours to draw: 1, 2 or 3.")
        ->check(CLI::Range(NeighbourhoodLayout::MIN_DEPTH, NeighbourhoodLayout::MAX_DEPTH))
        ->capture_default_str();
    pNeighbourhood->add_option("--svg", strSvg, "Also draw the picture into this SVG file.")
        ->type_name("OUT");

    // CLI11 would only say that a subcommand is required.
    const CLI::App* const commands[] = {pNormalize, pRoute, pConnections,  pFind,
                                        pCheck,     pDot,   pNeighbourhood};
    // Options such as --help are left to CLI11, and argc is tested first because argv[1] may be
    // null. The message below spells the names out and must be kept in step with the array.
    if (argc > 1 && argv[1][0] != '-' &&
        std::none_of(std::begin(commands), std::end(commands),
                     [&](const CLI::App* pCommand) { return pCommand->get_name() == argv[1]; }))
    {
        return UsageError(err, std::string("Unknown subcommand \"") + argv[1] +
                                   "\"; the subcommands are normalize, route, connections, "
                                   "find, check, dot and neighbourhood.");
    }
    try
    {
        app.parse(argc, argv);
    }
    catch (const CLI::ParseError& error)
    {
        // Help and version requests also arrive as a ParseError, with exit code 0. CLI11's other
        // codes are folded into CLI_USAGE, so none can be mistaken for a code of this program.
        return app.exit(error, out, err) == 0 ? CLI_OK : CLI_USAGE;
    }

    // Memory runs out only on inputs far beyond any world the editor can hold; say so rather
    // than abort.
    try
    {
        int nFirst = 0, nSecond = 0;
        if (pRoute->parsed())
        {
            if (!ParseMapArgument(strFrom, nFirst) || !ParseMapArgument(strTo, nSecond))
                return UsageError(err, "FROM and TO must be decimal map numbers.");
            return Route(strIn, nFirst, nSecond, out, err);
        }
        if (pConnections->parsed())
        {
            if (!ParseMapArgument(strMap, nFirst))
                return UsageError(err, "MAP must be a decimal map number.");
            return Connections(strIn, nFirst, out, err);
        }
        if (pNeighbourhood->parsed())
        {
            if (!ParseMapArgument(strMap, nFirst))
                return UsageError(err, "MAP must be a decimal map number.");
            return Neighbourhood(strIn, nFirst, nDepth, strSvg, out, err);
        }
        if (pNormalize->parsed())
            return Normalize(strIn, strOut, err);
        if (pFind->parsed())
            return Find(strIn, strText, out, err);
        if (pCheck->parsed())
            return Check(strIn, out, err);
        // Only dot is left: require_subcommand(1) makes parse throw when no subcommand is given.
        return Dot(strIn, out, err);
    }
    catch (const std::bad_alloc&)
    {
        err << "Not enough memory to read " << strIn << ".\n";
        return CLI_CANNOT_OPEN;
    }
}
