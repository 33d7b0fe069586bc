// The link-file layout on top of an INI document: [List] holds Count and one "<i>_name" key per
// map, [Edges] holds lines "0", "1", ... of ";"-separated index pairs, one pair per connection.
// Reading builds a new undirected graph and one name per map; writing fills a document that the
// INI writer saves, or makes that document's text straight away. Names are UTF-8 bytes of any
// length; nothing here converts them.
#pragma once

#include "ai/SparseGraph.h"
#include "ini/FileBytes.h"
#include "ini/IniDocument.h"
#include "linkfile/MapNames.h"

#include <cstddef>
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
    // names[i] belongs to map i: its value up to the first zero byte, empty when its key is absent
    MapNames names;
    std::vector<int> absentNames; // ascending map indices whose "<i>_name" key was absent
};

// Reads Count and the [Edges] indices like atoi: leading C white space, an optional sign, digits
// up to the first other byte, no digits giving 0; but the result saturates at the limits of int
// instead of overflowing.
int ReadMapIndex(std::string_view text);

inline constexpr std::string_view NAME_KEY_SUFFIX = "_name";

// The n whose plain decimal form followed by suffix is a key the document's lookup matches with
// key ("12_name" and "12_NAME" for 12 with NAME_KEY_SUFFIX, "7" for 7 with no suffix); -1 when
// there is none, as for "01", "+1" or "x".
int KeyIndex(std::string_view key, std::string_view suffix);

namespace edge_tokens
{
// Tokens handed over by one call of ReadTokens: a hub's line of 100,000 connections is then a
// few thousand calls, and the batch stays in the first-level cache. With 64, ReadLinkFile of
// 1,000,000 maps takes 221-236 ms of CPU against 237-251 ms with the reader inlined here.
inline constexpr std::size_t BATCH = 64;
using Batch = int[BATCH];

// Reads the tokens of value from nPos on as ForEachEdgePair takes them: the bytes between runs of
// ";", each read with ReadMapIndex; empty ones are passed over. Stops at the end of value or once
// tokens is full, with nPos after what was read, and returns how many it wrote.
std::size_t ReadTokens(std::string_view value, std::size_t& nPos, Batch& tokens);
} // namespace edge_tokens

// Walks one [Edges] value as reading does: tokens between runs of ";", read with ReadMapIndex and
// taken two at a time. Calls pair(from, to) for every pair, whether or not its maps exist, and
// lone(index) for an index left over at the end.
template <typename Pair, typename Lone>
void ForEachEdgePair(std::string_view value, Pair&& pair, Lone&& lone)
{
    int nFrom = 0;
    bool bHaveFrom = false;
    edge_tokens::Batch tokens;
    std::size_t nPos = 0;
    while (nPos < value.size())
    {
        const std::size_t nRead = edge_tokens::ReadTokens(value, nPos, tokens);
        for (std::size_t i = 0; i < nRead; ++i)
        {
            if (bHaveFrom)
                pair(nFrom, tokens[i]);
            else
                nFrom = tokens[i];
            bHaveFrom = !bHaveFrom;
        }
    }
    if (bHaveFrom)
        lone(nFrom);
}

// Keys are matched exactly as the document matches them ("Count", "<i>_name", "<n>" in plain
// decimal); "01" or "+1_name" never match. [Edges] is read from line 0 up to the first absent
// line. A pair with an index outside the maps is skipped, and a lone index left at the end of a
// line is ignored; the rest of the line and the following lines are still read.
LinkFile ReadLinkFile(const IniDocument& document);
// The same, but the document is cleared as soon as the names and pairs are out of it, before the
// graph is built, so that a large file and its graph are never held at once.
LinkFile ReadLinkFile(IniDocument&& document);
// Reads the file into file as Open does: of its sections only [List] and [Edges] are stored while
// it is read, so that the rest costs no memory, and the document goes before the graph is built.
// False, with file untouched and *pCause (when given) saying why, when IniDocument::Load fails.
bool LoadLinkFile(const std::string& path, LinkFile& file, std::string* pCause = nullptr);

// Fills an empty document with the layout: Count is the graph's slot count, map i's name is
// names[i] (empty for an index past the end of names), and each map with connections gets the
// next [Edges] line listing its edge list in stored order. The document's text is then exactly
// what a save writes.
void WriteLinkFile(const SparseGraph& graph, const std::vector<std::string>& names,
                   IniDocument& document);
void WriteLinkFile(const SparseGraph& graph, const MapNames& names, IniDocument& document);

// The text a save of that document writes, made without the document and handed to sink piece by
// piece, so that a large world's text is never held whole. False once the sink refused a piece.
bool WriteLinkFileText(const SparseGraph& graph, const std::vector<std::string>& names,
                       ByteSink& sink);
bool WriteLinkFileText(const SparseGraph& graph, const MapNames& names, ByteSink& sink);
// That text saved to the file as IniDocument::Save saves, with its errors.
bool SaveLinkFile(const SparseGraph& graph, const MapNames& names, const std::string& path,
                  std::string* pCause = nullptr);
