#include "linkfile/MapSearch.h"

#include "linkfile/CaseFold.h"
#include "linkfile/Utf8.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace
{
// Names searched between two looks at the cancel flag.
constexpr int CANCEL_CHECK_MAPS = 1 << 14;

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
    std::array<std::vector<std::int32_t>, 4> ranks;
    // One scan of all the names side by side: the names without a match cost no step of their
    // own, and only the names with one are ranked. No match spans two names, as the text holds
    // no zero byte.
    const std::string_view all = index.Text();
    std::size_t nAt = 0;
    int nMap = 0;
    std::size_t nChecked = 0;
    while ((nAt = FindFrom(all, strFolded, nAt)) != std::string_view::npos)
    {
        if (pCancel != nullptr && ++nChecked % CANCEL_CHECK_MAPS == 0 &&
            pCancel->load(std::memory_order_relaxed))
        {
            result.bCancelled = true;
            return result;
        }
        nMap = index.MapAt(nAt, nMap);
        if (nMap != nIndexMatch)
        {
            const std::size_t nStart = index.End(nMap) - index.Folded(nMap).size();
            const MapMatch match = RankMatch(index.Folded(nMap), strFolded, nAt - nStart);
            ranks[static_cast<std::size_t>(match)].push_back(nMap);
        }
        nAt = index.End(nMap) + 1;
    }
    if (nIndexMatch >= 0)
    {
        auto& equal = ranks[static_cast<std::size_t>(MapMatch::Equal)];
        equal.insert(std::lower_bound(equal.begin(), equal.end(), nIndexMatch), nIndexMatch);
    }
    std::size_t nTotal = 0;
    for (const auto& rank : ranks)
        nTotal += rank.size();
    result.maps.reserve(nTotal);
    for (const auto& rank : ranks)
        result.maps.insert(result.maps.end(), rank.begin(), rank.end());
    return result;
}
