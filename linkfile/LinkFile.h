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

#include <bit>
#include <cstdint>
#include <cstring>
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

// Word-at-a-time helpers of the [Edges] token reader; a word holds eight bytes of text in order.
namespace edge_tokens
{
inline constexpr std::uint64_t ONES = 0x0101010101010101;
inline constexpr std::uint64_t HIGH_BITS = 0x8080808080808080;

// The bytes of word equal to ';' have their high bit set; above the first such byte there may
// be false ones.
constexpr std::uint64_t SeparatorBits(std::uint64_t word) noexcept
{
    const std::uint64_t x = word ^ (ONES * ';');
    return (x - ONES) & ~x & HIGH_BITS;
}

// The high bit of every byte that is not a decimal digit, and possibly of bytes above one.
constexpr std::uint64_t NonDigitBits(std::uint64_t word) noexcept
{
    return ((word - ONES * '0') | (word + ONES * (0x7F - '9'))) & HIGH_BITS;
}

// Eight digits in text order, leading ones zero bytes, as a number.
constexpr std::uint32_t EightDigits(std::uint64_t word) noexcept
{
    word = ((word & (ONES * 0x0F)) * 2561) >> 8;
    word = ((word & 0x00FF00FF00FF00FF) * 6553601) >> 16;
    return static_cast<std::uint32_t>(((word & 0x0000FFFF0000FFFF) * 42949672960001) >> 32);
}
} // namespace edge_tokens

// Walks one [Edges] value as reading does: tokens between runs of ";", read with ReadMapIndex and
// taken two at a time. Calls pair(from, to) for every pair, whether or not its maps exist, and
// lone(index) for an index left over at the end.
template <typename Pair, typename Lone>
void ForEachEdgePair(std::string_view value, Pair&& pair, Lone&& lone)
{
    using namespace edge_tokens;
    int nFrom = 0;
    bool bHaveFrom = false;
    const auto addIndex = [&](int nIndex)
    {
        if (bHaveFrom)
            pair(nFrom, nIndex);
        else
            nFrom = nIndex;
        bHaveFrom = !bHaveFrom;
    };
    std::size_t nPos = 0;
    while (nPos < value.size())
    {
        // Tokens are a few digits: eight bytes at a time, a token of up to seven plain digits
        // and its separator are found and read at once.
        if constexpr (std::endian::native == std::endian::little)
        {
            if (value.size() - nPos >= sizeof(std::uint64_t))
            {
                std::uint64_t word = 0;
                std::memcpy(&word, value.data() + nPos, sizeof word);
                const std::uint64_t separators = SeparatorBits(word);
                const int nLength = separators != 0 ? std::countr_zero(separators) / 8 : 8;
                const std::uint64_t token =
                    nLength < 8 ? (std::uint64_t{1} << (8 * nLength)) - 1 : 0;
                if (nLength < 8 && (NonDigitBits(word) & token) == 0)
                {
                    if (nLength > 0)
                        addIndex(
                            static_cast<int>(EightDigits((word & token) << (64 - 8 * nLength))));
                    nPos += static_cast<std::size_t>(nLength) + 1;
                    continue;
                }
            }
        }
        // Otherwise a plain loop, which beats a library search call for each token and reads
        // a token of up to nine plain digits on the way; any other goes to ReadMapIndex.
        std::size_t nSeparator = nPos;
        std::uint32_t nDigits = 0;
        bool bPlain = true;
        while (nSeparator < value.size() && value[nSeparator] != ';')
        {
            const unsigned nDigit = static_cast<unsigned char>(value[nSeparator]) - unsigned{'0'};
            bPlain = bPlain && nDigit <= 9 && nSeparator - nPos < 9;
            nDigits = nDigits * 10 + nDigit; // meaningless unless plain
            ++nSeparator;
        }
        if (nSeparator > nPos)
            addIndex(bPlain ? static_cast<int>(nDigits)
                            : ReadMapIndex(value.substr(nPos, nSeparator - nPos)));
        nPos = nSeparator + 1;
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
