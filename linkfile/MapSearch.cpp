#include "linkfile/MapSearch.h"

#include "linkfile/CaseFold.h"
#include "text/Utf8.h"

#include "parallel/SideBySide.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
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
bool IsWordCharacter(char32_t cp)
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

int MapSearchIndex::MapAt(std::size_t nAt, int nFrom) const
{
    // Matches come in order, mostly a few names apart: gallop from the last one, then halve.
    const auto it = m_Starts.begin() + nFrom;
    std::size_t nStep = 1;
    auto hi = it;
    while (hi + static_cast<std::ptrdiff_t>(nStep) < m_Starts.end() - 1 &&
           *(hi + static_cast<std::ptrdiff_t>(nStep)) <= nAt)
    {
        hi += static_cast<std::ptrdiff_t>(nStep);
        nStep *= 2;
    }
    const auto last = std::min(hi + static_cast<std::ptrdiff_t>(nStep) + 1, m_Starts.end() - 1);
    return static_cast<int>(std::upper_bound(hi, last, static_cast<std::uint32_t>(nAt)) -
                            m_Starts.begin()) -
           1;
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
// The matches of one stretch of maps, by rank, each rank in index order.
struct RankedMaps
{
    std::array<std::vector<std::int32_t>, 4> ranks;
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
#endif

// Where in one block of the names a match may start: the text's first and last bytes in place.
// For a block whose last candidate's last byte is still inside the buffer.
ByteMask WholeBlock(const char* p, char cFirst, char cLast, std::size_t nLastAt)
{
#if defined(__SSE2__)
    const ByteMask first = EqualBytes(p, _mm_set1_epi8(cFirst));
    return nLastAt == 0 ? first : first & EqualBytes(p + nLastAt, _mm_set1_epi8(cLast));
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

// The rank of map nMap, whose name holds the first verified candidate of a block. Its other
// matches are mostly among the block's candidates; only a name that runs past the block is
// searched again.
MapMatch RankInBlock(const MapSearchIndex& index, std::string_view text, int nMap,
                     std::size_t nBlock, ByteMask candidates)
{
    const std::string_view all = index.Text();
    const std::string_view name = index.Folded(nMap);
    const auto nStart = static_cast<std::size_t>(name.data() - all.data());
    std::size_t nAt = nBlock + static_cast<std::size_t>(std::countr_zero(candidates)) - nStart;
    if (nAt == 0)
        return name.size() == text.size() ? MapMatch::Equal : MapMatch::Start;
    for (;;)
    {
        if (StartsWord(name, nAt))
            return MapMatch::WordStart;
        do
        {
            candidates &= candidates - 1;
            if (candidates == 0)
            {
                const std::size_t nPast = nBlock + BLOCK_BYTES - nStart;
                return nPast < name.size() ? RankMatch(name, text, FindFrom(name, text, nPast))
                                           : MapMatch::Inside;
            }
            nAt = nBlock + static_cast<std::size_t>(std::countr_zero(candidates)) - nStart;
            if (nAt >= name.size())
                return MapMatch::Inside;
        } while (!MiddleMatches(name.data() + nAt, text));
    }
}

// Ranks the maps from nFirstMap whose names fill bytes [nBegin, nEnd) of the index's text. A
// block's bits find the text's likely starts without a step per byte; the map of a match is
// found by walking the name ends forward, and the rest of its name is skipped.
void ScanNames(const MapSearchIndex& index, std::string_view text, int nIndexMatch,
               std::size_t nBegin, std::size_t nEnd, int nFirstMap,
               const std::atomic<bool>* pCancel, RankedMaps& out)
{
    const std::string_view all = index.Text();
    const std::size_t nLastAt = text.size() - 1;
    const char cFirst = text.front();
    const char cLast = text.back();
    int nMap = nFirstMap;       // no match before its name
    std::size_t nNext = nBegin; // bytes before it are in names already ranked
    std::size_t nBlocks = 0;
    for (std::size_t nBlock = nBegin; nBlock < nEnd; nBlock += BLOCK_BYTES)
    {
        if (pCancel != nullptr && nBlocks++ % CANCEL_CHECK_BLOCKS == 0 &&
            pCancel->load(std::memory_order_relaxed))
        {
            out.bCancelled = true;
            return;
        }
        const std::size_t nLeft = all.size() - nBlock;
        ByteMask candidates = nLeft >= BLOCK_BYTES + nLastAt
                                  ? WholeBlock(all.data() + nBlock, cFirst, cLast, nLastAt)
                                  : LastBlock(all.data() + nBlock, nLeft, cFirst, cLast, nLastAt);
        candidates &= ~BitsFrom(nEnd - nBlock);
        if (nNext > nBlock)
            candidates &= BitsFrom(nNext - nBlock);
        while (candidates != 0)
        {
            const std::size_t nAt = nBlock + static_cast<std::size_t>(std::countr_zero(candidates));
            if (!MiddleMatches(all.data() + nAt, text))
            {
                candidates &= candidates - 1;
                continue;
            }
            // No match spans two names, as the text holds no zero byte.
            while (index.End(nMap) < nAt)
                ++nMap;
            if (nMap != nIndexMatch)
                out.ranks[static_cast<std::size_t>(
                              RankInBlock(index, text, nMap, nBlock, candidates))]
                    .push_back(nMap);
            nNext = index.End(nMap) + 1;
            candidates &= BitsFrom(nNext - nBlock);
        }
    }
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
    std::array<RankedMaps, 2> shares;
    const std::size_t nTextBytes = index.Text().size();
    if (nMaps > 1 && WorthASecondThread(SideJob::SearchNames, static_cast<std::size_t>(nMaps)))
    {
        const int nMid = nMaps / 2;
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
        for (const auto& rank : share.ranks)
            nTotal += rank.size();
    result.maps.reserve(nTotal);
    for (std::size_t r = 0; r < 4; ++r)
    {
        for (const RankedMaps& share : shares)
            result.maps.insert(result.maps.end(), share.ranks[r].begin(), share.ranks[r].end());
        if (r == static_cast<std::size_t>(MapMatch::Equal) && nIndexMatch >= 0)
            result.maps.insert(
                std::lower_bound(result.maps.begin(), result.maps.end(), nIndexMatch), nIndexMatch);
    }
    return result;
}
