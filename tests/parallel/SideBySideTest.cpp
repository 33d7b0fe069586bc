#include "parallel/SideBySide.h"

#include "tests/common/SecondThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

class SideBySide : public BothWaysTest
{
};

// Both jobs always run, whichever throws, and the first job's exception wins when both do:
// callers rely on both to hand over or release what they hold. Without a thread to be had the
// jobs run one after the other on the caller's thread, first first.
TEST_P(SideBySide, BothJobsRunAndTheFirstJobsExceptionWins)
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
        std::atomic<bool> bFirstOnCaller = false;
        const std::thread::id caller = std::this_thread::get_id();
        const auto job = [&nEnded](bool bThrows, const char* name)
        {
            ++nEnded;
            if (bThrows)
                throw std::runtime_error(name);
        };
        try
        {
            RunSideBySide(
                [&]
                {
                    bFirstOnCaller = std::this_thread::get_id() == caller;
                    if (bFirstOnCaller)
                    {
                        EXPECT_EQ(nEnded, 0);
                    }
                    job(c.bFirstThrows, "first");
                },
                [&] { job(c.bSecondThrows, "second"); });
            EXPECT_EQ(c.thrown, nullptr);
        }
        catch (const std::runtime_error& error)
        {
            ASSERT_NE(c.thrown, nullptr);
            EXPECT_STREQ(error.what(), c.thrown);
        }
        EXPECT_EQ(nEnded, 2);
        EXPECT_EQ(bFirstOnCaller, GetParam() == SecondThreads::NoneToBeHad);
    }
}

// SideTask runs its work once, beside the caller or at the first Wait, and Wait throws what it
// threw.
TEST_P(SideBySide, ASideTaskRunsOnceAndWaitThrowsWhatItThrew)
{
    for (const bool bThrows : {false, true})
    {
        SCOPED_TRACE(bThrows ? "throws" : "returns");
        std::atomic<int> nRuns = 0;
        SideTask task(SideJob::CheckNames, 0,
                      [&]
                      {
                          ++nRuns;
                          if (bThrows)
                              throw std::runtime_error("work");
                      });
        if (bThrows)
            EXPECT_THROW(task.Wait(), std::runtime_error);
        else
            EXPECT_NO_THROW(task.Wait());
        EXPECT_NO_THROW(task.Wait());
        EXPECT_EQ(nRuns, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(, SideBySide,
                         ::testing::Values(SecondThreads::Always, SecondThreads::NoneToBeHad),
                         SecondThreadsName);

// Forced either way, the rule ignores the sizes and the machine; left alone, it asks both.
TEST(SecondThreadRule, ForcedSettingsOverrideSizeAndMachine)
{
    const bool bTwoCores = std::thread::hardware_concurrency() > 1;
    const std::size_t nFrom = SecondThreadFrom(SideJob::ReadLines);
    EXPECT_FALSE(WorthASecondThread(SideJob::ReadLines, nFrom - 1));
    EXPECT_EQ(WorthASecondThread(SideJob::ReadLines, nFrom), bTwoCores);
    SetSecondThreads(SecondThreads::Always);
    EXPECT_TRUE(WorthASecondThread(SideJob::ReadLines, 0));
    SetSecondThreads(SecondThreads::Never);
    EXPECT_FALSE(WorthASecondThread(SideJob::ReadLines, nFrom * 1000));
    SetSecondThreads(SecondThreads::WhenWorthIt);
}
