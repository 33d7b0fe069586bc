/*
 * Checks which map indices count as anchors and how a route is shortened to its start followed by
 * everything from the last anchor on.
 */
#include "ai/RouteShortening.h"

#include <gtest/gtest.h>

#include <vector>

TEST(RouteShortening, AnchorMaps)
{
    std::vector<int> anchors;
    // The range takes in negative indices and values past 224, the highest anchor.
    for (int i = -5; i < 300; ++i)
        if (IsAnchorMap(i))
            anchors.push_back(i);
    EXPECT_EQ(anchors, (std::vector<int>{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 12, 14, 15, 16,
                                         17, 18, 19, 20, 22, 23, 24, 25, 26, 27, 28, 29, 224}));
}

TEST(RouteShortening, CutsAtTheLastAnchorAfterTheStart)
{
    struct Case
    {
        std::vector<int> route;
        std::vector<int> shown;
    };
    // In {31, 2, 40, 3, 41} the last anchor is 3, so 2 and 40 go. An anchor at the start doesn't
    // count: {2, 40, 41} stays whole.
    const Case cases[] = {
        {{31}, {31}},
        {{5}, {5}},
        {{31, 40, 41}, {31, 40, 41}},
        {{31, 40, 5, 41, 42}, {31, 5, 41, 42}},
        {{31, 2, 40, 3, 41}, {31, 3, 41}},
        {{31, 40, 12}, {31, 12}},
        {{2, 40, 41}, {2, 40, 41}},
        {{11, 13, 21, 0}, {11, 13, 21, 0}},
        {{30, 224, 225}, {30, 224, 225}},
        {{30, 223, 225}, {30, 223, 225}},
        {{5, 3}, {5, 3}},
        {{1, 2, 3, 4}, {1, 4}},
        {{40, 29, 30, 21, 11}, {40, 29, 30, 21, 11}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortenRoute(c.route), c.shown) << ::testing::PrintToString(c.route);
}
