#include "linkfile/MapSearch.h"
#include "linkfile/CaseFold.h"
#include "tests/common/SecondThreads.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace
{
std::vector<int> Find(const std::vector<std::string>& names, const std::string& text)
{
    const MapSearchIndex index(static_cast<int>(names.size()), [&names](int i)
                               { return std::string_view(names[static_cast<std::size_t>(i)]); });
    const MapSearchResult result = FindMaps(index, text);
    EXPECT_FALSE(result.bCancelled);
    return {result.maps.begin(), result.maps.end()};
}

TEST(CaseFoldTest, FoldsLettersOfEveryScriptAsUnicodeDoes)
{
    const std::pair<char32_t, char32_t> cases[] = {
        {U'A', U'a'},
        {U'z', U'z'},
        {U'0', U'0'},
        {U'\u00C4', U'\u00E4'}, // Ä
        {U'\u00DF', U'\u00DF'}, // ß has no one-character folding
        {U'\u1E9E', U'\u00DF'}, // capital sharp s
        {U'\u0130', U'\u0130'}, // dotted capital I folds only in full or Turkish folding
        {U'\u03A3', U'\u03C3'},
        {U'\u03C2', U'\u03C3'}, // both sigmas
        {U'\u0416', U'\u0436'}, // Cyrillic Zhe
        {U'\u212A', U'k'},      // Kelvin sign
        {U'\u017F', U's'},      // long s
        {U'\u13F8', U'\u13F0'},
        {U'\uAB70', U'\u13A0'},         // Cherokee folds to upper case
        {U'\U00010400', U'\U00010428'}, // Deseret, beyond the basic plane
        {U'\u0100', U'\u0101'},
        {U'\u0101', U'\u0101'}, // a run where every other one folds
        {U'\u65E5', U'\u65E5'},
        {U'\uFFFD', U'\uFFFD'},
    };
    for (auto [from, to] : cases)
        EXPECT_EQ(static_cast<unsigned>(FoldCase(from)), static_cast<unsigned>(to))
            << std::hex << static_cast<unsigned>(from);
}

class MapSearchBothWaysTest : public BothWaysTest
{
};

TEST_P(MapSearchBothWaysTest, MatchesAndRanksAsTheTableSays)
{
    // Names by index; the expected maps are in the order the search gives them.
    const std::vector<std::string> world = {
        "Start",              // 0
        "Old Mill (north) 2", // 1
        "Mill",               // 2
        "Millstone",          // 3
        "Windmill",           // 4
        "North mill",         // 5
        "\xC3\x84ra",         // 6 Ära
        "Stra\xC3\x9F"
        "e",                            // 7 Straße
        "12 Oaks",                      // 8
        "Map 12",                       // 9
        "\xD0\x96\xD0\xB0\xD1\x80",     // 10 Жар
        "(mill)",                       // 11
        "a\xE2\x80\x94mill",            // 12 a—mill: a dash begins a word
        "\xE6\x97\xA5\xE6\x9C\xACmill", // 13 日本mill: a letter of any script does not
        "Bad\xFF"
        "name",       // 14 ill-formed
        "Cut\0Mill"s, // 15 a zero byte ends the name
    };
    struct Case
    {
        std::string text;
        std::vector<int> maps;
    };
    const Case cases[] = {
        {"mill", {2, 3, 1, 5, 11, 12, 4, 13}},
        {"MILL", {2, 3, 1, 5, 11, 12, 4, 13}},
        {"mILLs", {3}},
        {"north", {5, 1}},
        {"\xC3\x84RA", {6}}, // ÄRA finds Ära
        {"\xC3\xA4ra", {6}}, // and so does ära
        {"STRASSE", {}},     // simple folding: ß is not ss
        {"\xE1\xBA\x9E"
         "E",
         {7}},                              // ẞE: capital sharp s finds ß
        {"\xD0\xB6\xD0\x90\xD0\xA0", {10}}, // жАР
        {"12", {12, 8, 9}},                 // map 12 by its index, then the names
        {"012", {12}},                      // digits are read as a number
        {"99", {}},                         // no map 99, no name with 99
        {"0", {0}},
        {"cut", {15}},
        {"cut\0mill"s, {15}},   // a text is cut as a name is
        {"\xEF\xBF\xBD", {14}}, // U+FFFD finds the name that shows one
        {"\xFF", {14}},         // as does the ill-formed byte itself
        {"oaks", {8}},
        {" ", {1, 5, 8, 9}},
        {"zzz", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Find(world, c.text), c.maps) << "text \"" << c.text << '"';
}

TEST_P(MapSearchBothWaysTest, EmptyTextListsEveryMapAndEmptyWorldNone)
{
    EXPECT_EQ(Find({"b", "a", ""}, ""), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Find({}, ""), std::vector<int>{});
    EXPECT_EQ(Find({}, "a"), std::vector<int>{});
    EXPECT_EQ(Find({"", "x"}, "0"), std::vector<int>{0}) << "an empty name is still map 0";
}

TEST(MapSearchTest, DigitsNameAnIndexWithinTheWorld)
{
    const std::pair<const char*, int> cases[] = {
        {"0", 0},   {"7", 7},   {"007", 7}, {"9", -1},           {"", -1},
        {"-1", -1}, {"1a", -1}, {" 1", -1}, {"99999999999", -1}, {"4294967303", -1},
    };
    for (auto [pszText, nMap] : cases)
        EXPECT_EQ(MapIndexOfText(pszText, 9), nMap) << pszText;
}

TEST_P(MapSearchBothWaysTest, ACancelledSearchStopsAndSaysSo)
{
    const MapSearchIndex index(100000, [](int) { return std::string_view("name"); });
    std::atomic<bool> bCancel{true};
    const MapSearchResult result = FindMaps(index, "a", &bCancel);
    EXPECT_TRUE(result.bCancelled);
    bCancel = false;
    EXPECT_EQ(FindMaps(index, "a", &bCancel).maps.size(), 100000u);
}

std::vector<std::string> RandomNames(std::mt19937& random, const std::string& letters)
{
    // Bytes, not characters: names cut in the middle of one read it as U+FFFD.
    std::uniform_int_distribution<std::size_t> letter(0, letters.size() - 1);
    std::uniform_int_distribution<int> length(0, 150);
    std::vector<std::string> names(3000);
    for (std::string& strName : names)
    {
        const int nLength = length(random) < 140 ? length(random) % 12 : length(random);
        for (int i = 0; i < nLength; ++i)
            strName += letters[letter(random)];
    }
    return names;
}

void ExpectRanksOfEveryName(const std::vector<std::string>& names)
{
    const MapSearchIndex index(static_cast<int>(names.size()), [&names](int i)
                               { return std::string_view(names[static_cast<std::size_t>(i)]); });
    for (const std::string text :
         {"a", "b", " ", "ab", "aa", "a b", "ba-", "abab", "\xC3\xA4",
          "\xC3\xA4"
          "a",
          "bbbbbbbb", "12", "1a", "b.", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})
    {
        std::array<std::vector<std::int32_t>, 4> expected;
        for (int i = 0; i < index.size(); ++i)
        {
            MapMatch match{};
            std::string strFolded;
            AppendFoldedUtf8(strFolded, text);
            if (i == MapIndexOfText(strFolded, index.size()))
                expected[0].push_back(i);
            else if (MatchFoldedName(index.Folded(i), strFolded, match))
                expected[static_cast<std::size_t>(match)].push_back(i);
        }
        std::vector<std::int32_t> all;
        for (const auto& rank : expected)
            all.insert(all.end(), rank.begin(), rank.end());
        const MapSearchResult result = FindMaps(index, text);
        EXPECT_EQ(result.maps, all) << "text \"" << text << '"';
    }
}

// The search scans the names side by side in blocks; whatever the lengths, where a match falls in a
// block or how often a name holds the text, it ranks each map as the one-name match does. The
// second alphabet has words begin after digits' neighbours and after a dash outside ASCII.
TEST_P(MapSearchBothWaysTest, RanksEveryNameAsTheOneNameMatchDoes)
{
    for (const std::string letters : {"ab -\xC3\x84\xC3\xA4", "ab1\xE2\x80\x94\xC3\xA4."})
    {
        std::mt19937 random(25);
        ExpectRanksOfEveryName(RandomNames(random, letters));
    }
}

RUN_BOTH_WAYS(MapSearchBothWaysTest);
} // namespace
