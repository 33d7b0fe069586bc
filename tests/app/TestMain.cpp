// The desktop tests need a display: the toolkit opens once for the whole run.
#include "platform/TestSupport.h"
#include "platform/WinApp.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
// A failed internal check of the toolkit is a fault of the layer; fail the test it happened in.
class ToolkitCheckListener : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo&) override { m_nBefore = AfxToolkitCheckFailures(); }
    void OnTestEnd(const testing::TestInfo&) override
    {
        EXPECT_EQ(AfxToolkitCheckFailures(), m_nBefore) << "the toolkit reported a failed check";
    }
    int m_nBefore = 0;
};
} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    if (!AfxWinInit(argc, argv))
    {
        std::fprintf(stderr, "app_tests: cannot open a display; run under xvfb-run "
                             "(make test starts one)\n");
        return 1;
    }
    testing::UnitTest::GetInstance()->listeners().Append(new ToolkitCheckListener);
    const int nResult = RUN_ALL_TESTS();
    AfxWinTerm();
    return nResult;
}
