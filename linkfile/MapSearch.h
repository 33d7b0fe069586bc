// Finding maps by any part of their names, for a world of a million. A text matches a name that
// holds it anywhere, letter case ignored (FoldCase); a text of digits also matches the map with
// that index. Matches come in four ranks, each in index order: the map whose index or whole name
// equals the text, names that start with it, names with a word that starts with it, the rest.
// An empty text matches every map. A name counts up to its first zero byte, as a link file's
// names do, and ill-formed UTF-8 in it reads as U+FFFD, as the map lists show it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class MapMatch
{
    Equal,     // the index or the whole name
    Start,     // the name starts with the text
    WordStart, // a word of the name starts with it
    Inside,    // anywhere else
};

// The names folded once, side by side, so that each search is a scan of one buffer.
class MapSearchIndex
{
public:
    MapSearchIndex() = default;
    // Reads nMaps names, name(i) for map i, as UTF-8.
    MapSearchIndex(int nMaps, const std::function<std::string_view(int)>& name);

    int size() const { return static_cast<int>(m_Starts.size()) - 1; }
    // The folded name of a map, as the search compares it.
    std::string_view Folded(int nMap) const
    {
        const auto i = static_cast<std::size_t>(nMap);
        return {m_Text.data() + m_Starts[i], m_Starts[i + 1] - m_Starts[i] - 1};
    }

    // Every folded name, each followed by a zero byte.
    std::string_view Text() const { return m_Text; }
    // Where the folded name of a map ends in Text().
    std::size_t End(int nMap) const { return m_Starts[static_cast<std::size_t>(nMap) + 1] - 1; }

private:
    std::string m_Text;
    std::vector<std::uint32_t> m_Starts{0};
};

struct MapSearchResult
{
    std::vector<std::int32_t> maps; // the matches, best rank first, by index within a rank
    bool bCancelled = false;        // the search stopped early; maps is incomplete
};

// Searches the index for the text. A search that sees *pCancel set stops soon after.
MapSearchResult FindMaps(const MapSearchIndex& index, std::string_view text,
                         const std::atomic<bool>* pCancel = nullptr);

// How one folded name matches the folded text; false when it does not.
bool MatchFoldedName(std::string_view name, std::string_view text, MapMatch& match);

// The map a text of decimal digits names, -1 when the text is not one or names no map.
int MapIndexOfText(std::string_view text, int nMaps);
