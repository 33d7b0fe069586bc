#include "linkfile/MapNames.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

// All names' text is checked at once first: names that are well formed only side by side, or
// beside text a name no longer uses, must still be sanitised one by one.
TEST(Utf8, EveryMapNameIsSanitisedAsOnItsOwn)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> sets; // "<index>=<bytes>", in the order they are set
    };
    const Case cases[] = {
        {"all well formed", {"0=Sk\xC3\xA5l", "1=", "2=\xF0\x9F\x97\xBA"}},
        {"a character split over two names", {"0=x\xC3", "1=\xA9y"}},
        {"a lead byte before replaced text", {"0=a\xE2\x82", "1=\xAC", "1=ok"}},
        {"replaced text cut short", {"0=\xC3", "0=fine", "1=\xA9"}},
        {"ill formed alone", {"0=ok", "1=\xFF", "2=ok"}},
    };
    for (const Case& c : cases)
    {
        MapNames names;
        names.Resize(3);
        for (const std::string& set : c.sets)
            names.Set(static_cast<std::size_t>(set[0] - '0'), std::string_view(set).substr(2));
        std::vector<std::string> expected;
        for (const std::string_view name : names)
            expected.push_back(SanitizeUtf8(name));
        names.ReplaceIllFormedUtf8();
        EXPECT_EQ(names, expected) << c.what;
    }
}
