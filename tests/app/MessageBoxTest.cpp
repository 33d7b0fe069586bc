// Native message boxes as they stand on screen: a text that fits is the box's label, as always;
// one too tall for the screen scrolls in a bounded area inside the box and copies unchanged.
#include "EditorFixture.h"
#include "platform/WinApp.h"

namespace
{
// Shows real message boxes and judges them by what an observer is told: text, caption, height,
// whether a scrolling area was used and what copying gives. Route makes the long texts; three maps
// give "Map 0-->Map 1-->Map 2", with the arrow only between names.
std::wstring Route(int nMaps)
{
    std::wstring strRoute;
    for (int i = 0; i < nMaps; ++i)
        strRoute += (i > 0 ? L"-->" : L"") + (L"Map " + std::to_wstring(i));
    return strRoute;
}

TEST(MessageBoxTest, ATextTooTallForTheScreenScrollsInsideABoxThatFits)
{
    struct Case
    {
        const char* pszWhat;
        std::wstring strText;
        bool bTextArea;
    };
    std::wstring strLines;
    for (int i = 0; i < 400; ++i)
        strLines += L"line " + std::to_wstring(i) + L"\n";
    const Case cases[] = {
        {"a short route", Route(3), false},
        {"a route of twenty maps", Route(20), false},
        {"the route of a 50,000-map chain", Route(50000), true},
        {"many short lines", strLines, true},
        {"one name longer than a line", std::wstring(30000, L'x'), true},
        {"names with spaces and a multi-byte one", Route(4000) + L"-->Ærø Øst", true},
    };
    const int nScreen = AfxScreenHeight();
    for (const Case& c : cases)
    {
        std::vector<MessageBoxShown> shown;
        // The observer answers IDOK in place of a user. It refers to this pass's vector, so the
        // previous observer has to be back before the vector goes out of scope.
        const MessageBoxObserver previous = AfxSetMessageBoxObserver(
            [&shown](const MessageBoxShown& box)
            {
                shown.push_back(box);
                return IDOK;
            });
        const int nResult = AfxMessageBox(c.strText.c_str());
        AfxSetMessageBoxObserver(previous);

        EXPECT_EQ(nResult, IDOK) << c.pszWhat;
        ASSERT_EQ(shown.size(), 1u) << c.pszWhat;
        EXPECT_EQ(shown[0].strText, c.strText) << c.pszWhat;
        EXPECT_EQ(shown[0].strCaption, AfxGetAppName()) << c.pszWhat;
        EXPECT_EQ(shown[0].bTextArea, c.bTextArea) << c.pszWhat;
        EXPECT_LE(shown[0].nHeight, nScreen) << c.pszWhat;
        if (c.bTextArea)
        {
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing both texts; the longest
            // route runs to over half a million characters.
            EXPECT_TRUE(shown[0].strCopied == c.strText) << c.pszWhat << ": copying changes it";
        }
    }
}
} // namespace
