#include "linkfile/MapSearch.h"

#include "linkfile/CaseFold.h"
#include "text/Utf8.h"

#include "parallel/SideBySide.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
std::string_view UpToZero(std::string_view bytes)
{
    return bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
}

// Letters and digits make words; so does every character outside the punctuation and spaces
// below, which keeps scripts without spaces in one word.
constexpr bool IsWordCharacter(char32_t cp)
{
    if (cp < 0x80)
        return (cp >= U'0' && cp <= U'9') || (cp >= U'a' && cp <= U'z') ||
               (cp >= U'A' && cp <= U'Z');
    if (cp <= 0xBF)
        return cp == 0xAA || cp == 0xB5 || cp == 0xBA;
    return !(cp == 0xD7 || cp == 0xF7 || (cp >= 0x2000 && cp <= 0x206F) ||
             (cp >= 0x2E00 && cp <= 0x2E7F) || (cp >= 0x3000 && cp <= 0x303F) ||
             (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF01 && cp <= 0xFF0F) ||
             (cp >= 0xFF1A && cp <= 0xFF20) || (cp >= 0xFF3B && cp <= 0xFF40) ||
             (cp >= 0xFF5B && cp <= 0xFF65) || cp == REPLACEMENT_CHARACTER);
}

// Whether each ASCII byte makes words, looked up rather than worked out for every match.
constexpr std::array<bool, 0x80> ASCII_WORD_CHARACTERS = []
{
    std::array<bool, 0x80> table{};
    for (char32_t c = 0; c < 0x80; ++c)
        table[c] = IsWordCharacter(c);
    return table;
}();

// Whether a word starts at byte nAt of a well-formed name.
bool StartsWord(std::string_view name, std::size_t nAt)
{
    if (nAt == 0)
        return true;
    if (static_cast<unsigned char>(name[nAt - 1]) < 0x80)
        return !IsWordCharacter(static_cast<unsigned char>(name[nAt - 1]));
    std::size_t nLead = nAt - 1;
    while (nLead > 0 && (static_cast<unsigned char>(name[nLead]) & 0xC0) == 0x80)
        --nLead;
    char32_t cp = 0;
    ForEachUtf8CodePoint(name.substr(nLead, nAt - nLead), [&cp](char32_t c) { cp = c; });
    return !IsWordCharacter(cp);
}

std::size_t FindFrom(std::string_view name, std::string_view text, std::size_t nFrom)
{
    // memchr finds the first byte faster than a general search on the short names of a world.
    const char* const pEnd = name.data() + name.size();
    const char* p = name.data() + nFrom;
    while (static_cast<std::size_t>(pEnd - p) >= text.size())
    {
        p = static_cast<const char*>(
            std::memchr(p, text[0], static_cast<std::size_t>(pEnd - p) - text.size() + 1));
        if (p == nullptr)
            return std::string_view::npos;
        if (std::memcmp(p + 1, text.data() + 1, text.size() - 1) == 0)
            return static_cast<std::size_t>(p - name.data());
        ++p;
    }
    return std::string_view::npos;
}
} // namespace

MapSearchIndex::MapSearchIndex(int nMaps, const std::function<std::string_view(int)>& name)
{
    m_Starts.reserve(static_cast<std::size_t>(std::max(nMaps, 0)) + 1);
    for (int i = 0; i < nMaps; ++i)
    {
        AppendFoldedUtf8(m_Text, UpToZero(name(i)));
        m_Text.push_back('\0');
        if (m_Text.size() > std::numeric_limits<std::uint32_t>::max())
            throw std::length_error("map names longer than 4 GiB in all");
        m_Starts.push_back(static_cast<std::uint32_t>(m_Text.size()));
    }
}

namespace
{
// The rank of a name whose first match of the text starts at byte nAt.
MapMatch RankMatch(std::string_view name, std::string_view text, std::size_t nAt)
{
    if (nAt == 0)
        return name.size() == text.size() ? MapMatch::Equal : MapMatch::Start;
    for (; nAt != std::string_view::npos; nAt = FindFrom(name, text, nAt + 1))
    {
        if (StartsWord(name, nAt))
            return MapMatch::WordStart;
    }
    return MapMatch::Inside;
}
} // namespace

bool MatchFoldedName(std::string_view name, std::string_view text, MapMatch& match)
{
    if (text.empty())
    {
        match = name.empty() ? MapMatch::Equal : MapMatch::Inside;
        return true;
    }
    const std::size_t nAt = FindFrom(name, text, 0);
    if (nAt == std::string_view::npos)
        return false;
    match = RankMatch(name, text, nAt);
    return true;
}

int MapIndexOfText(std::string_view text, int nMaps)
{
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != text.npos)
        return -1;
    long long nValue = 0;
    for (const char c : text)
        nValue = nValue * 10 + (c - '0');
    return nValue < nMaps ? static_cast<int>(nValue) : -1;
}

namespace
{
// A map's rank so far, or none: the ranks in order of precedence, so the better of two is the
// least.
constexpr std::uint8_t NO_MATCH = 4;

// The matches of one stretch of maps, by rank, each rank in index order. Room for every map of
// the stretch is taken for each rank at once, untouched until written, so that a text most names
// hold neither grows nor copies a table on the way.
struct RankedMaps
{
    explicit RankedMaps(std::size_t nMaps)
        : pRoom(std::make_unique_for_overwrite<std::int32_t[]>(4 * nMaps))
    {
        for (std::size_t r = 0; r < 4; ++r)
            ranks[r] = pRoom.get() + r * nMaps;
    }

    std::unique_ptr<std::int32_t[]> pRoom;
    std::array<std::int32_t*, 4> ranks{};
    std::array<std::size_t, 4> counts{};
    bool bCancelled = false;
};

// The scan looks at the names 64 bytes at a time, one bit a byte.
using ByteMask = std::uint64_t;
constexpr std::size_t BLOCK_BYTES = 64;
// Blocks scanned between two looks at the cancel flag: 256 KiB, some ten thousand names.
constexpr std::size_t CANCEL_CHECK_BLOCKS = std::size_t{1} << 12;

// The bits of the bytes from nBit on.
ByteMask BitsFrom(std::size_t nBit)
{
    return nBit >= BLOCK_BYTES ? 0 : ~ByteMask{0} << nBit;
}

// The bits of the bytes up to and with nBit.
ByteMask BitsTo(unsigned nBit)
{
    return (ByteMask{2} << nBit) - 1;
}

// What the scan knows of the bytes of one block, beyond where the text may start.
struct BlockShape
{
    ByteMask zeros;    // the ends of names
    ByteMask nonWord;  // ASCII bytes that make no words, zero included
    ByteMask nonASCII; // bytes of longer characters
};

#if defined(__SSE2__)
ByteMask EqualBytes(const char* p, __m128i needle)
{
    ByteMask mask = 0;
    for (std::size_t k = 0; k < BLOCK_BYTES / 16; ++k)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const auto bits =
            static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, needle)));
        mask |= ByteMask{bits} << (16 * k);
    }
    return mask;
}

// The bytes of [cLow, cLow + nSpan], unsigned.
__m128i InRange(__m128i bytes, char cLow, char nSpan)
{
    const __m128i offset = _mm_sub_epi8(bytes, _mm_set1_epi8(cLow));
    return _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(nSpan)), offset);
}
#endif

ByteMask ZeroBytes(const char* p)
{
#if defined(__SSE2__)
    return EqualBytes(p, _mm_setzero_si128());
#else
    ByteMask zeros = 0;
    for (std::size_t k = 0; k < BLOCK_BYTES; ++k)
        zeros |= ByteMask{p[k] == '\0'} << k;
    return zeros;
#endif
}

void ShapeOfBytes(const char* p, std::size_t nBytes, BlockShape& shape)
{
    shape.nonWord = 0;
    shape.nonASCII = 0;
    for (std::size_t k = 0; k < std::min(nBytes, BLOCK_BYTES); ++k)
    {
        const auto c = static_cast<unsigned char>(p[k]);
        shape.nonWord |= ByteMask{c < 0x80 && !ASCII_WORD_CHARACTERS[c]} << k;
        shape.nonASCII |= ByteMask{c >= 0x80} << k;
    }
}

// The shape of a whole block, the zeros aside.
void ShapeOfBlock(const char* p, BlockShape& shape)
{
#if defined(__SSE2__)
    shape.nonWord = 0;
    shape.nonASCII = 0;
    for (std::size_t k = 0; k < BLOCK_BYTES / 16; ++k)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i word = _mm_or_si128(
            _mm_or_si128(InRange(bytes, '0', 9), InRange(bytes, 'a', 25)), InRange(bytes, 'A', 25));
        const auto high = static_cast<std::uint16_t>(_mm_movemask_epi8(bytes));
        const auto words = static_cast<std::uint16_t>(_mm_movemask_epi8(word));
        shape.nonWord |= ByteMask{static_cast<std::uint16_t>(~(words | high))} << (16 * k);
        shape.nonASCII |= ByteMask{high} << (16 * k);
    }
#else
    ShapeOfBytes(p, BLOCK_BYTES, shape);
#endif
}

// Where in one block of the names a match may start: the text's first and last bytes in place,
// and its second. For a block whose last candidate's last byte is still inside the buffer.
ByteMask WholeBlock(const char* p, std::string_view text)
{
    const char cFirst = text.front();
    const char cLast = text.back();
    const std::size_t nLastAt = text.size() - 1;
#if defined(__SSE2__)
    ByteMask candidates = EqualBytes(p, _mm_set1_epi8(cFirst));
    if (nLastAt > 0)
        candidates &= EqualBytes(p + nLastAt, _mm_set1_epi8(cLast));
    // Most candidates of a longer text go here, without a comparison each.
    if (nLastAt > 1)
        candidates &= EqualBytes(p + 1, _mm_set1_epi8(text[1]));
    return candidates;
#else
    ByteMask candidates = 0;
    for (std::size_t k = 0; k < BLOCK_BYTES; ++k)
        candidates |= ByteMask{p[k] == cFirst && p[k + nLastAt] == cLast} << k;
    return candidates;
#endif
}

// The same for the last block, of nBytes up to the end of the buffer.
ByteMask LastBlock(const char* p, std::size_t nBytes, char cFirst, char cLast, std::size_t nLastAt)
{
    ByteMask candidates = 0;
    for (std::size_t k = 0; k < std::min(nBytes, BLOCK_BYTES); ++k)
        candidates |= ByteMask{p[k] == cFirst && k + nLastAt < nBytes && p[k + nLastAt] == cLast}
                      << k;
    return candidates;
}

// Whether a candidate, its first and last bytes already compared, holds the text's others.
bool MiddleMatches(const char* p, std::string_view text)
{
    return text.size() <= 2 || std::memcmp(p + 1, text.data() + 1, text.size() - 2) == 0;
}

// The rank of a name by what its matches in a block are: (any match) + 2 (one starts a word) +
// 4 (one starts the name) + 8 (the name is the text).
constexpr std::array<std::uint8_t, 16> RANK_OF_SHAPE = []
{
    std::array<std::uint8_t, 16> ranks{};
    for (unsigned nShape = 0; nShape < 16; ++nShape)
    {
        MapMatch match = MapMatch::Inside;
        if ((nShape & 8) != 0)
            match = MapMatch::Equal;
        else if ((nShape & 4) != 0)
            match = MapMatch::Start;
        else if ((nShape & 2) != 0)
            match = MapMatch::WordStart;
        ranks[nShape] = (nShape & 1) != 0 ? static_cast<std::uint8_t>(match) : NO_MATCH;
    }
    return ranks;
}();

// Ranks the maps from nFirstMap whose names fill bytes [nBegin, nEnd) of the index's text, every
// map of them in turn. A block's bits give the text's starts, the ends of names and the bytes
// that begin words without a step per byte; each name of a block with a match is ranked from
// them, one that runs on into the next block carrying its rank so far.
void ScanNames(const MapSearchIndex& index, std::string_view text, int nIndexMatch,
               std::size_t nBegin, std::size_t nEnd, int nFirstMap,
               const std::atomic<bool>* pCancel, RankedMaps& out)
{
    const std::string_view all = index.Text();
    const std::size_t nLastAt = text.size() - 1;
    const char cFirst = text.front();
    const char cLast = text.back();
    int nMap = nFirstMap;             // the map whose name holds byte nCounted
    std::size_t nCounted = nBegin;    // the names before it are ranked
    std::uint8_t nCarried = NO_MATCH; // map nMap's rank from the blocks before
    std::size_t nBlocks = 0;
    // Where each rank's next match goes; a map without a match goes to a place of its own that
    // is never read, which spares a guess whether it matched.
    std::int32_t nUnmatched = 0;
    std::array<std::int32_t*, 5> next = {out.ranks[0], out.ranks[1], out.ranks[2], out.ranks[3],
                                         &nUnmatched};
    const auto add = [&](std::uint8_t nRank)
    {
        nRank = nMap == nIndexMatch ? NO_MATCH : nRank;
        *next[nRank] = nMap;
        next[nRank] += nRank != NO_MATCH;
        ++nMap;
        nCarried = NO_MATCH;
    };
    for (std::size_t nBlock = nBegin; nBlock < nEnd; nBlock += BLOCK_BYTES)
    {
        if (pCancel != nullptr && nBlocks++ % CANCEL_CHECK_BLOCKS == 0 &&
            pCancel->load(std::memory_order_relaxed))
        {
            out.bCancelled = true;
            break;
        }
        const char* const p = all.data() + nBlock;
        const std::size_t nLeft = all.size() - nBlock;
        const bool bWhole = nLeft >= BLOCK_BYTES + nLastAt;
        const ByteMask inShare = ~BitsFrom(nEnd - nBlock);
        ByteMask candidates =
            (bWhole ? WholeBlock(p, text) : LastBlock(p, nLeft, cFirst, cLast, nLastAt)) & inShare;
        if (text.size() > 2)
            for (ByteMask unchecked = candidates; unchecked != 0; unchecked &= unchecked - 1)
            {
                const auto nBit = static_cast<unsigned>(std::countr_zero(unchecked));
                if (!MiddleMatches(p + nBit, text))
                    candidates &= ~(ByteMask{1} << nBit);
            }
        // A block without a match is passed over; the names are counted again from the next
        // block that has one.
        if (candidates == 0)
            continue;
        if (nCounted != nBlock)
        {
            if (nCarried != NO_MATCH && index.End(nMap) < nBlock)
                add(nCarried);
            // Mostly a few names on: a walk is quicker than a search.
            while (index.End(nMap) < nBlock)
                ++nMap;
        }
        nCounted = nBlock + BLOCK_BYTES;
        BlockShape shape{};
        if (bWhole)
            shape.zeros = ZeroBytes(p);
        else
            for (std::size_t k = 0; k < std::min(nLeft, BLOCK_BYTES); ++k)
                shape.zeros |= ByteMask{p[k] == '\0'} << k;
        shape.zeros &= inShare;
        if (bWhole)
            ShapeOfBlock(p, shape);
        else
            ShapeOfBytes(p, nLeft, shape);
        // The byte before each, the one before the block included (none before the first name).
        const auto cBefore = static_cast<unsigned char>(nBlock > 0 ? p[-1] : '\0');
        const ByteMask startsName = shape.zeros << 1 | ByteMask{cBefore == 0};
        ByteMask startsWord =
            shape.nonWord << 1 | ByteMask{cBefore < 0x80 && !ASCII_WORD_CHARACTERS[cBefore]};
        // After a longer character the character itself tells.
        for (ByteMask after = candidates & (shape.nonASCII << 1 | ByteMask{cBefore >= 0x80});
             after != 0; after &= after - 1)
        {
            const auto nBit = static_cast<unsigned>(std::countr_zero(after));
            if (StartsWord(all, nBlock + nBit))
                startsWord |= ByteMask{1} << nBit;
        }
        const auto rankOf = [&](ByteMask matches)
        {
            const ByteMask atStart = matches & startsName;
            // No match spans two names, as the text holds no zero byte: the name is the text
            // when a zero follows the match at its start. Read whether or not there is one, as
            // a guess would be wrong too often.
            const std::size_t nAfter =
                atStart != 0
                    ? nBlock + static_cast<std::size_t>(std::countr_zero(atStart)) + text.size()
                    : nBlock;
            const bool bStart = atStart != 0;
            const unsigned nShape = (matches != 0 ? 1U : 0U) |
                                    ((matches & startsWord) != 0 ? 2U : 0U) | (bStart ? 4U : 0U) |
                                    ((bStart & (all[nAfter] == '\0')) ? 8U : 0U);
            return RANK_OF_SHAPE[nShape];
        };
        ByteMask rest = ~ByteMask{0}; // the bytes of names that have not ended yet
        for (ByteMask ends = shape.zeros; ends != 0; ends &= ends - 1)
        {
            const ByteMask name = rest & BitsTo(static_cast<unsigned>(std::countr_zero(ends)));
            add(std::min(nCarried, rankOf(candidates & name)));
            rest &= ~name;
        }
        nCarried = std::min(nCarried, rankOf(candidates & rest));
    }
    // The last name with a match may end in a block without one.
    if (nCarried != NO_MATCH && !out.bCancelled)
        add(nCarried);
    for (std::size_t r = 0; r < 4; ++r)
        out.counts[r] = static_cast<std::size_t>(next[r] - out.ranks[r]);
}
} // namespace

MapSearchResult FindMaps(const MapSearchIndex& index, std::string_view text,
                         const std::atomic<bool>* pCancel)
{
    MapSearchResult result;
    const int nMaps = index.size();
    std::string strFolded;
    AppendFoldedUtf8(strFolded, UpToZero(text));
    const int nIndexMatch = MapIndexOfText(strFolded, nMaps);
    if (strFolded.empty())
    {
        // Every map, in index order: nothing to rank.
        result.maps.resize(static_cast<std::size_t>(nMaps));
        for (int i = 0; i < nMaps; ++i)
            result.maps[static_cast<std::size_t>(i)] = i;
        return result;
    }
    // Each share ranks a half of the maps; the second half's matches follow the first's in every
    // rank, which keeps index order within it.
    const std::size_t nTextBytes = index.Text().size();
    const bool bSplit =
        nMaps > 1 && WorthASecondThread(SideJob::SearchNames, static_cast<std::size_t>(nMaps));
    const int nMid = bSplit ? nMaps / 2 : nMaps;
    std::array<RankedMaps, 2> shares = {RankedMaps(static_cast<std::size_t>(nMid)),
                                        RankedMaps(static_cast<std::size_t>(nMaps - nMid))};
    if (bSplit)
    {
        const auto nMidByte =
            static_cast<std::size_t>(index.Folded(nMid).data() - index.Text().data());
        RunSideBySide(
            [&] {
                ScanNames(index, strFolded, nIndexMatch, nMidByte, nTextBytes, nMid, pCancel,
                          shares[1]);
            },
            [&] { ScanNames(index, strFolded, nIndexMatch, 0, nMidByte, 0, pCancel, shares[0]); });
    }
    else
        ScanNames(index, strFolded, nIndexMatch, 0, nTextBytes, 0, pCancel, shares[0]);
    if (shares[0].bCancelled || shares[1].bCancelled)
    {
        result.bCancelled = true;
        return result;
    }
    std::size_t nTotal = nIndexMatch >= 0 ? 1 : 0;
    for (const RankedMaps& share : shares)
        for (const std::size_t nCount : share.counts)
            nTotal += nCount;
    result.maps.reserve(nTotal);
    for (std::size_t r = 0; r < 4; ++r)
    {
        for (const RankedMaps& share : shares)
            result.maps.insert(result.maps.end(), share.ranks[r], share.ranks[r] + share.counts[r]);
        if (r == static_cast<std::size_t>(MapMatch::Equal) && nIndexMatch >= 0)
            result.maps.insert(
                std::lower_bound(result.maps.begin(), result.maps.end(), nIndexMatch), nIndexMatch);
    }
    return result;
}
