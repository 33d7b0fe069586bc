// Runs the tests of a threaded path twice: with a second thread forced on, whatever the machine
// and the sizes, and with none, against the same expectations.
#pragma once

#include "parallel/SideBySide.h"

#include <gtest/gtest.h>

#include <string>

class BothWaysTest : public ::testing::TestWithParam<SecondThreads>
{
protected:
    void SetUp() override { SetSecondThreads(GetParam()); }
    void TearDown() override { SetSecondThreads(SecondThreads::WhenWorthIt); }
};

inline std::string SecondThreadsName(const ::testing::TestParamInfo<SecondThreads>& info)
{
    switch (info.param)
    {
    case SecondThreads::Always:
        return "SecondThread";
    case SecondThreads::Never:
        return "OneThread";
    case SecondThreads::NoneToBeHad:
        return "NoThreadToBeHad";
    case SecondThreads::WhenWorthIt:
        break;
    }
    return "WhenWorthIt";
}

// Instantiates the TEST_Ps of fixture, a BothWaysTest, with and without a second thread.
#define RUN_BOTH_WAYS(fixture)                                                                     \
    INSTANTIATE_TEST_SUITE_P(, fixture,                                                            \
                             ::testing::Values(SecondThreads::Always, SecondThreads::Never),       \
                             SecondThreadsName)
