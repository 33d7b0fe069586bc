// The link-file layout on top of an INI document: [List] holds Count and one "<i>_name" key per
// map, [Edges] holds lines "0", "1", ... of ";"-separated index pairs, one pair per connection.
// Reading builds a new undirected graph and one name per map; writing fills a document that the
// INI writer saves. Names are UTF-8 bytes of any length; nothing here converts them.
#pragma once

#include "ai/SparseGraph.h"
#include "ini/IniDocument.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A larger Count is refused before any graph is built.
inline constexpr int MAX_MAP_COUNT = 1000000;

enum class LinkFileStatus
{
    Complete,
    NoList,     // no [List] section: no graph
    NoEdges,    // no [Edges] section: the maps and names, no connections
    TooManyMaps // Count above MAX_MAP_COUNT: no graph
};

struct LinkFile
{
    LinkFileStatus status = LinkFileStatus::NoList;
    std::unique_ptr<SparseGraph> pGraph; // null for NoList and TooManyMaps
    std::vector<std::string> names;      // names[i] belongs to map i; empty when its key is absent
    std::vector<int> absentNames;        // ascending map indices whose "<i>_name" key was absent
};

// Reads Count and the [Edges] indices like atoi: leading C white space, an optional sign, digits
// up to the first other byte, no digits giving 0; but the result saturates at the limits of int
// instead of overflowing.
int ReadMapIndex(std::string_view text);

// Keys are matched exactly as the document matches them ("Count", "<i>_name", "<n>" in plain
// decimal); "01" or "+1_name" never match. [Edges] is read from line 0 up to the first absent
// line. A pair with an index outside the maps is skipped, and a lone index left at the end of a
// line is ignored; the rest of the line and the following lines are still read.
LinkFile ReadLinkFile(const IniDocument& document);

// Fills an empty document with the layout: Count is the graph's slot count, map i's name is
// names[i] (empty for an index past the end of names), and each map with connections gets the
// next [Edges] line listing its edge list in stored order. The document's text is then exactly
// what a save writes.
void WriteLinkFile(const SparseGraph& graph, const std::vector<std::string>& names,
                   IniDocument& document);
