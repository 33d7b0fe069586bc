// What both systems' map lists share: their names, the keys that move the choice and type-ahead.
#include "platform/MapListItems.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Checks the list model, the key arithmetic and the type-ahead without a window. Each test fills a
// CMapListItems through this helper, so an expected index is the name's position in the literal
// list, then compares one call per table row with its expected result. Typing is timed by a number
// the test passes in, so nothing here waits.
CMapListItems Items(const std::vector<std::wstring>& names)
{
    CMapListItems items;
    for (const std::wstring& strName : names)
        items.Add(strName);
    return items;
}

TEST(MapListItemsTest, NamesComeBackAsTheyWereAddedAndAfterAClear)
{
    // The names cover an empty one, two-byte and three-byte UTF-8 characters, one outside the
    // 16-bit range and a length too great for 16 bits.
    const std::vector<std::wstring> names = {L"", L"Harbour", L"Kr\u00E4henfeld \u57CE",
                                             L"\U0001F409 Lair", std::wstring(70000, L'x')};
    CMapListItems items = Items(names);
    // Two clears with other names between them would expose text or positions left over from an
    // earlier filling.
    items.Clear();
    for (int i = 0; i < 3; ++i)
        items.Add(L"gone");
    items.Clear();
    for (const std::wstring& strName : names)
        items.Add(strName);
    ASSERT_EQ(items.GetCount(), static_cast<int>(names.size()));
    for (int i = 0; i < items.GetCount(); ++i)
    {
        EXPECT_EQ(items.Text(i), names[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(items.Length(i), static_cast<int>(names[static_cast<size_t>(i)].size())) << i;
    }
    // In UTF-8 the a-umlaut takes the two bytes C3 A4 and the last character the three bytes E5 9F
    // 8E.
    EXPECT_EQ(items.Utf8(2), "Kr\xC3\xA4henfeld \xE5\x9F\x8E");
}

TEST(MapListItemsTest, APrefixIsFoundFromTheStartRoundPastTheEndWithoutRegardToCase)
{
    const CMapListItems items =
        Items({L"Amber", L"birch", L"Bramble", L"Kr\u00E4he", L"\u00C6r\u00F8 \U0001F409", L"B"});
    struct Case
    {
        const wchar_t* pszPrefix;
        int nStart;
        int nFound;
    };
    // The start itself is a candidate: "B" from 2 gives Bramble at 2. "br" from 3 passes Krähe,
    // Ærø and the too short "B", wraps to 0 and stops at 2. An empty prefix matches where it
    // starts.
    const Case cases[] = {
        {L"b", 0, 1},
        {L"B", 2, 2},
        {L"b", 6, 1},  // a start past the end begins at the top
        {L"br", 3, 2}, // round past the end
        {L"BIRCH", 0, 1},
        {L"birches", 0, -1},
        {L"kr\u00E4", 0, 3},
        {L"kra", 0, -1},
        {L"\u00C6r\u00F8 \U0001F409", 0, 4},
        {L"", 3, 3},
        {L"z", 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(items.FindPrefix(c.pszPrefix, c.nStart), c.nFound)
            << "\"" << std::wstring(c.pszPrefix).size() << "\" from " << c.nStart;
    EXPECT_EQ(CMapListItems().FindPrefix(L"a", 0), -1);
}

TEST(MapListItemsTest, KeysMoveTheChoiceAndHomeAndEndGoToTheEndsWithNothingChosen)
{
    // A current choice of -1 means nothing is chosen; every key but Last then leads to row 0.
    // Otherwise the target is held within 0 to 9, so a page down from 8 stops at 9 instead of 12.
    struct Case
    {
        MapListKey key;
        int nCurSel;
        int nTarget;
    };
    // Ten items, pages of four rows.
    const Case cases[] = {
        {MapListKey::First, -1, 0},   {MapListKey::Last, -1, 9},    {MapListKey::Previous, -1, 0},
        {MapListKey::Next, -1, 0},    {MapListKey::PageUp, -1, 0},  {MapListKey::PageDown, -1, 0},
        {MapListKey::Previous, 0, 0}, {MapListKey::Next, 9, 9},     {MapListKey::Next, 4, 5},
        {MapListKey::PageDown, 4, 8}, {MapListKey::PageDown, 8, 9}, {MapListKey::PageUp, 2, 0},
        {MapListKey::First, 5, 0},    {MapListKey::Last, 5, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AfxMapListKeyTarget(c.key, c.nCurSel, 10, 4), c.nTarget)
            << static_cast<int>(c.key) << " from " << c.nCurSel;
    EXPECT_EQ(AfxMapListKeyTarget(MapListKey::Last, -1, 0, 4), -1) << "an empty list";
}

TEST(MapListItemsTest, LettersTypedInQuickSuccessionFormOnePrefix)
{
    const CMapListItems items = Items({L"Amber", L"Birch", L"Cedar", L"Bramble", L"Brook"});
    CMapListTypeAhead typeAhead;
    long long llNow = 100000;
    int nChosen = -1;
    // Moves the clock on before typing and keeps the old choice when nothing is found, so each
    // search depends on the steps before it.
    const auto Type = [&](wchar_t ch, long long llAfterMs)
    {
        llNow += llAfterMs;
        const int nFound = typeAhead.Type(ch, llNow, items, nChosen);
        if (nFound >= 0)
            nChosen = nFound;
        return nFound;
    };
    EXPECT_EQ(Type(L'b', 0), 1);
    EXPECT_EQ(Type(L'r', 200), 3) << "\"br\"";
    EXPECT_EQ(Type(L'o', 200), 4) << "\"bro\"";
    EXPECT_EQ(Type(L'x', 200), -1) << "\"brox\" names nothing; the choice stays";
    EXPECT_EQ(Type(L'b', CMapListTypeAhead::PAUSE_MS + 1), 1) << "a pause starts afresh";
    // Read as a prefix, "bB" would match nothing. A repeated letter steps through its names
    // instead: Birch at 1, Bramble at 3, Brook at 4, then Birch again.
    EXPECT_EQ(Type(L'B', 200), 3) << "the same letter again steps on";
    EXPECT_EQ(Type(L'b', 200), 4);
    EXPECT_EQ(Type(L'b', 200), 1) << "round past the end";
}
} // namespace
