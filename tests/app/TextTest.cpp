// Text conversions and the application name.
#include "platform/Text.h"
#include "platform/WinApp.h"

#include <gtest/gtest.h>

namespace
{
TEST(TextTest, Utf8DecodesAndReplacesEachMaximalInvalidSubpart)
{
    struct Case
    {
        std::string_view utf8;
        std::wstring_view wide;
    };
    const Case cases[] = {
        {"", L""},
        {"Kr\xC3\xA4henwald", L"Kr\u00E4henwald"},
        {"\xE5\x9F\x8E \xF0\x9F\x97\xBA", L"\u57CE \U0001F5FA"},
        {"a\xFF"
         "b",
         L"a\uFFFDb"},                 // never a lead byte
        {"\xC0\xAF", L"\uFFFD\uFFFD"}, // overlong
        {"\xE2\x82", L"\uFFFD"},       // cut short at the end
        {"\xE2\x82"
         "A",
         L"\uFFFDA"},                                      // cut short by an ASCII byte
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},           // a surrogate
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"}, // beyond U+10FFFF
    };
    for (const Case& c : cases)
        EXPECT_EQ(AfxUtf8ToWide(c.utf8), c.wide) << c.utf8;
}

TEST(TextTest, WideEncodesToUtf8AndBack)
{
    const std::wstring text = L"Map \u00E9\u4E16\U0001F5FA";
    EXPECT_EQ(AfxWideToUtf8(text), "Map \xC3\xA9\xE4\xB8\x96\xF0\x9F\x97\xBA");
    EXPECT_EQ(AfxUtf8ToWide(AfxWideToUtf8(text)), text);
    EXPECT_EQ(AfxWideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
}

TEST(AppNameTest, IsTheExecutablesFileNameWithoutExtension)
{
    EXPECT_EQ(AfxAppNameFromPath("/usr/local/bin/Quillmere"), L"Quillmere");
    EXPECT_EQ(AfxAppNameFromPath("..\\build\\Quillmere.exe"), L"Quillmere");
    EXPECT_EQ(AfxAppNameFromPath("Quillmere"), L"Quillmere");
    EXPECT_EQ(AfxAppNameFromPath("/opt/.hidden"), L".hidden");
    EXPECT_EQ(std::wstring(AfxGetAppName()), L"app_tests");
}
} // namespace
