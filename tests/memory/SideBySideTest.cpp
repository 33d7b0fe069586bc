#include "memory/SideBySide.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

// Both jobs always run, whichever throws, and the first job's exception wins when both do: callers
// rely on both to hand over or release what they hold.
TEST(SideBySide, BothJobsRunAndTheFirstJobsExceptionWins)
{
    struct Case
    {
        const char* name;
        bool bFirstThrows, bSecondThrows;
        const char* thrown; // null: nothing
    };
    const Case cases[] = {
        {"neither throws", false, false, nullptr},
        {"the first throws", true, false, "first"},
        {"the second throws", false, true, "second"},
        {"both throw", true, true, "first"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::atomic<int> nEnded = 0;
        const auto job = [&nEnded](bool bThrows, const char* name)
        {
            ++nEnded;
            if (bThrows)
                throw std::runtime_error(name);
        };
        try
        {
            RunSideBySide([&] { job(c.bFirstThrows, "first"); },
                          [&] { job(c.bSecondThrows, "second"); });
            EXPECT_EQ(c.thrown, nullptr);
        }
        catch (const std::runtime_error& error)
        {
            ASSERT_NE(c.thrown, nullptr);
            EXPECT_STREQ(error.what(), c.thrown);
        }
        EXPECT_EQ(nEnded, 2);
    }
}
