// Text conversions and the application name.
#include "platform/Text.h"
#include "platform/WinApp.h"
#include "tests/common/Utf8Cases.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

namespace
{
// Code points as the system's wide strings hold them: UTF-16 where wchar_t has 16 bits.
std::wstring WideOf(std::u32string_view text)
{
    std::wstring wide;
    for (const char32_t c : text)
    {
        // Only a 16-bit wchar_t needs two units. U+1F5FA less 0x10000 is 0xF5FA: its upper bits,
        // 0x3D, give 0xD83D and its lower ten, 0x1FA, give 0xDDFA.
        if (sizeof(wchar_t) < 4 && c > 0xFFFF)
        {
            wide.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
            wide.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
        else
            wide.push_back(static_cast<wchar_t>(c));
    }
    return wide;
}

TEST(TextTest, Utf8DecodesAndReplacesEachMaximalInvalidSubpart)
{
    // Into one reused buffer as well, after longer and shorter texts alike.
    std::wstring buffer = L"left over";
    for (const Utf8Case& c : UTF8_CASES)
    {
        SCOPED_TRACE(c.name);
        const std::wstring wide = WideOf(c.text);
        EXPECT_EQ(AfxUtf8ToWide(c.bytes), wide);
        // The overload with a buffer must replace what the last case left there, not add to it.
        AfxUtf8ToWide(c.bytes, buffer);
        EXPECT_EQ(buffer, wide);
    }
}

TEST(TextTest, WideEncodesToUtf8AndBack)
{
    // Beside plain letters the text has characters of two, three and four bytes in UTF-8.
    const std::wstring text = L"Map \u00E9\u4E16\U0001F5FA";
    EXPECT_EQ(AfxWideToUtf8(text), "Map \xC3\xA9\xE4\xB8\x96\xF0\x9F\x97\xBA");
    EXPECT_EQ(AfxUtf8ToWide(AfxWideToUtf8(text)), text);
    std::string buffer = "left over, longer than the text";
    AfxWideToUtf8(text, buffer);
    EXPECT_EQ(buffer, AfxWideToUtf8(text));
    AfxWideToUtf8(L"ok", buffer);
    EXPECT_EQ(buffer, "ok");
    // Half a surrogate pair stands for no character, so it is written as U+FFFD, the bytes EF BF
    // BD.
    EXPECT_EQ(AfxWideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
}

TEST(TextTest, ANameGoesBackToAFileAsTheLinkFileLayerCleansIt)
{
    // The window and the command-line tool must write the same bytes for a damaged name.
    const std::string damaged[] = {"a\xF1\x80\x80\xE1\x80\xC2"
                                   "b\x80",
                                   "\xED\xA0\x80\xC0\xAF",
                                   "x\xE2\x82",
                                   "\xFE\xFF",
                                   std::string("a\0b", 3),
                                   "Sk\xC3\xA5l"};
    // Decoding and encoding again must equal SanitizeUtf8 byte for byte. The list includes a name
    // with a zero byte inside, built with its length so that it does not end there, and an intact
    // name that must pass unchanged.
    for (const std::string& bytes : damaged)
        EXPECT_EQ(AfxWideToUtf8(AfxUtf8ToWide(bytes)), SanitizeUtf8(bytes)) << bytes;
}

TEST(TextTest, PathsReachTheFileSystemInItsEncoding)
{
    const std::wstring path = L"/tmp/Kr\u00E5ke \u57CE/w\u00F6rld \U0001F5FA.ini";
    EXPECT_EQ(AfxWideToFileName(path),
              "/tmp/Kr\xC3\xA5ke \xE5\x9F\x8E/w\xC3\xB6rld \xF0\x9F\x97\xBA.ini");
    // A valid path survives both conversions. The stray byte E9 below does not: it becomes U+FFFD,
    // so that conversion cannot be reversed.
    EXPECT_EQ(AfxFileNameToWide(AfxWideToFileName(path)), path);
    EXPECT_EQ(AfxFileNameToWide("/tmp/caf\xE9"), L"/tmp/caf\uFFFD")
        << "a name in another encoding shows with a replacement";
}

TEST(AppNameTest, IsTheExecutablesFileNameWithoutExtension)
{
    // Both kinds of slash end the folder part. A dot at the very start of the name begins no
    // extension, so ".hidden" stays whole.
    EXPECT_EQ(AfxAppNameFromPath("/usr/local/bin/Quillmere"), L"Quillmere");
    EXPECT_EQ(AfxAppNameFromPath("..\\build\\Quillmere.exe"), L"Quillmere");
    EXPECT_EQ(AfxAppNameFromPath("Quillmere"), L"Quillmere");
    EXPECT_EQ(AfxAppNameFromPath("/opt/.hidden"), L".hidden");
    EXPECT_EQ(std::wstring(AfxGetAppName()), L"app_tests");
}
} // namespace
