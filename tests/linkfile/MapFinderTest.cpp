/*
 * Feeds a MapFinder texts as someone typing would and checks that only the newest is answered,
 * with or without a second thread. The finder reports through ReadyMark::Ready, and
 * ReadyMark::Take sleeps until finder.Take hands over a result. Gate stops a search while it reads
 * the names, so that later texts arrive in the middle of it. Each test sets the names before its
 * first Find.
 */
#include "linkfile/MapFinder.h"

#include "tests/common/SecondThreads.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// What the window would do: count the calls and wake whoever waits for a result.
class ReadyMark
{
public:
    void Ready()
    {
        {
            // ReadyMark::Take holds this mutex from its failed look until it sleeps, so a call
            // cannot slip in between and leave it waiting for good.
            const std::lock_guard<std::mutex> lock(m_Mutex);
            ++m_nCalls;
        }
        m_Called.notify_all();
    }

    // Waits for ready() and takes the result, as the window does once its message arrives.
    MapFinder::Result Take(MapFinder& finder)
    {
        MapFinder::Result result;
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            // Looked at before any wait, since a search run within Find has already called Ready.
            // The loop also covers a wake-up that brings no result.
            if (finder.Take(result))
                return result;
            m_Called.wait(lock);
        }
    }

    int Calls()
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        return m_nCalls;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Called;
    int m_nCalls = 0;
};

// Holds the reading of the names until opened: a search stays under way meanwhile.
class Gate
{
public:
    void Pass()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_bReached = true;
        m_Changed.notify_all();
        // Waiting lets go of the mutex, so WaitReached and Open can get in. m_bOpen never goes
        // back to false, so later searches pass straight through.
        m_Changed.wait(lock, [this] { return m_bOpen; });
    }
    void WaitReached()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [this] { return m_bReached; });
    }
    void Open()
    {
        {
            const std::lock_guard<std::mutex> lock(m_Mutex);
            m_bOpen = true;
        }
        m_Changed.notify_all();
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_bReached = false;
    bool m_bOpen = false;
};

const std::vector<std::string> WORLD = {"Start", "Old Mill", "Mill", "Windmill", "Harbour"};

std::function<std::string_view(int)> NamesOf(const std::vector<std::string>& names)
{
    // Holds a reference to the vector and returns views into its strings, so the names must
    // outlive every search that reads them.
    return [&names](int i) { return std::string_view(names[static_cast<std::size_t>(i)]); };
}

class MapFinderTest : public BothWaysTest
{
};

TEST_P(MapFinderTest, TheNewestTextIsTheOneAnswered)
{
    ReadyMark mark;
    MapFinder finder([&mark] { mark.Ready(); });
    finder.SetNames(static_cast<int>(WORLD.size()), NamesOf(WORLD));
    EXPECT_EQ(finder.Threaded(), false);

    const struct
    {
        std::vector<std::string> typed; // one text after the other, without waiting
        // Best match first: "mill" begins Mill (2), begins a later word of Old Mill (1) and sits
        // inside a word of Windmill (3). "3" is in no name but is the index of Windmill.
        std::vector<std::int32_t> expected;
    } cases[] = {
        {{"m"}, {2, 1, 3}},
        {{"m", "mi", "mil", "mill"}, {2, 1, 3}},
        {{"mill", "wind"}, {3}},
        {{"x", ""}, {0, 1, 2, 3, 4}},
        {{"h", "ha", "har", "harx"}, {}},
        {{"3"}, {3}},
    };
    for (const auto& c : cases)
    {
        for (const std::string& text : c.typed)
            finder.Find(text);
        // All texts are in by now, so a result already finished for an earlier one must have been
        // dropped, not handed over here.
        const MapFinder::Result result = mark.Take(finder);
        EXPECT_EQ(result.strText, c.typed.back());
        EXPECT_EQ(result.maps, c.expected) << c.typed.back();
        // Taken once.
        MapFinder::Result again;
        EXPECT_FALSE(finder.Take(again));
    }
    EXPECT_EQ(finder.Threaded(), GetParam() == SecondThreads::Always);
}

TEST_P(MapFinderTest, ATextTypedDuringASearchReplacesItsResult)
{
    Gate gate;
    const auto name = [&gate](int i) -> std::string_view
    {
        if (i == 0)
            gate.Pass();
        return WORLD[static_cast<std::size_t>(i)];
    };
    ReadyMark mark;
    MapFinder finder([&mark] { mark.Ready(); });
    finder.SetNames(static_cast<int>(WORLD.size()), name);
    // Without a thread, Find itself would block in Pass, and nobody would be left to open the
    // gate.
    if (GetParam() == SecondThreads::Never)
    {
        // Searched within Find: nothing can come between.
        gate.Open();
        finder.Find("mill");
        EXPECT_EQ(mark.Take(finder).strText, "mill");
        finder.Find("start");
        EXPECT_EQ(mark.Take(finder).maps, std::vector<std::int32_t>{0});
        return;
    }
    finder.Find("mill");
    // Makes sure "mill" is really being searched; otherwise the next texts could replace it before
    // it began.
    gate.WaitReached();
    // The first search is under way; these come while it runs.
    finder.Find("har");
    finder.Find("start");
    gate.Open();
    const MapFinder::Result result = mark.Take(finder);
    EXPECT_EQ(result.strText, "start");
    EXPECT_EQ(result.maps, std::vector<std::int32_t>{0});
    finder.Stop();
    // Neither older text was ever answered.
    EXPECT_EQ(mark.Calls(), 1);
}

TEST_P(MapFinderTest, NewNamesAreSearchedOnceTheOldOnesAreLetGo)
{
    ReadyMark mark;
    MapFinder finder([&mark] { mark.Ready(); });
    auto pOld = std::make_unique<std::vector<std::string>>(WORLD);
    finder.SetNames(static_cast<int>(pOld->size()), NamesOf(*pOld));
    finder.Find("mill");
    EXPECT_EQ(mark.Take(finder).maps.size(), 3u);
    finder.Find("mi");
    // As an Open does: the searching stops before the names go.
    finder.Stop();
    pOld.reset();
    const std::vector<std::string> fresh = {"Mine", "Quarry", "mIll"};
    finder.SetNames(static_cast<int>(fresh.size()), NamesOf(fresh));
    MapFinder::Result stale;
    // The second search was never taken. Its indices belong to names that are gone, so it must not
    // turn up now.
    EXPECT_FALSE(finder.Take(stale));
    finder.Find("mi");
    const MapFinder::Result result = mark.Take(finder);
    EXPECT_EQ(result.maps, (std::vector<std::int32_t>{0, 2}));
}

RUN_BOTH_WAYS(MapFinderTest);

TEST(MapFinderNoThreadTest, SearchesWithinFindWhenNoThreadCanBeHad)
{
    SetSecondThreads(SecondThreads::NoneToBeHad);
    ReadyMark mark;
    MapFinder finder([&mark] { mark.Ready(); });
    finder.SetNames(static_cast<int>(WORLD.size()), NamesOf(WORLD));
    finder.Find("wind");
    EXPECT_FALSE(finder.Threaded());
    // Find has made the call before returning, so the result can be taken without waiting.
    EXPECT_EQ(mark.Calls(), 1);
    MapFinder::Result result;
    ASSERT_TRUE(finder.Take(result));
    EXPECT_EQ(result.maps, std::vector<std::int32_t>{3});
    SetSecondThreads(SecondThreads::WhenWorthIt);
}
} // namespace
