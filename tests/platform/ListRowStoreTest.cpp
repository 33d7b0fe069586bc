// The connection list's row store alone: rows and their selection through insertions, removals
// and holds, against a plain vector that does the same the slow way.
#include "platform/ListRowStore.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
struct ModelRow
{
    std::uint64_t nData;
    bool bSelected;
};
using Model = std::vector<ModelRow>;
using Runs = ListRowStore::Runs;

ListRowStore::Row MakeRow(std::uint64_t nData)
{
    return ListRowStore::Row{{std::to_wstring(nData)}, nData};
}

Runs SelectedRuns(const Model& model)
{
    Runs runs;
    for (int nRow = 0; nRow < static_cast<int>(model.size()); ++nRow)
    {
        if (!model[static_cast<size_t>(nRow)].bSelected)
            continue;
        if (!runs.empty() && runs.back().second == nRow - 1)
            runs.back().second = nRow;
        else
            runs.emplace_back(nRow, nRow);
    }
    return runs;
}

int FirstSelectedAfter(const Model& model, int nItem)
{
    for (int nRow = nItem + 1; nRow < static_cast<int>(model.size()); ++nRow)
        if (model[static_cast<size_t>(nRow)].bSelected)
            return nRow;
    return -1;
}

void ExpectSameRows(const ListRowStore& store, const Model& model, int nStep)
{
    ASSERT_EQ(store.Count(), static_cast<int>(model.size())) << "step " << nStep;
    for (int nRow = 0; nRow < store.Count(); ++nRow)
    {
        const ListRowStore::Row* pRow = store.RowAt(nRow);
        ASSERT_NE(pRow, nullptr);
        ASSERT_EQ(pRow->nData, model[static_cast<size_t>(nRow)].nData)
            << "row " << nRow << ", step " << nStep;
        ASSERT_EQ(pRow->cells, std::vector<std::wstring>{std::to_wstring(pRow->nData)});
    }
    EXPECT_EQ(store.RowAt(-1), nullptr);
    EXPECT_EQ(store.RowAt(store.Count()), nullptr);
}

// Random insertions, removals and selections, the way a rebuild (at the top), Delete (from the
// top down) and the user (anywhere) make them, held and outside a hold. Outside a hold the test
// plays the table, whose selection the store only hears of.
TEST(ListRowStoreTest, RowsAndSelectionFollowEveryChangeAsAPlainListWould)
{
    for (const bool bHeld : {false, true})
    {
        std::mt19937 random(bHeld ? 7 : 11);
        ListRowStore store;
        Model model;
        std::uint64_t nNext = 0;
        if (bHeld)
            store.Hold({});
        for (int nStep = 0; nStep < 6000; ++nStep)
        {
            const int nCount = static_cast<int>(model.size());
            const auto Pick = [&](int nBound)
            { return std::uniform_int_distribution<int>(0, std::max(nBound, 0))(random); };
            switch (Pick(9))
            {
            case 0:
            case 1: // a rebuild inserts at the top; sometimes past the end, which appends
            {
                const int nAt = Pick(3) == 0 ? Pick(nCount + 2) : 0;
                const int nInserted = store.Insert(nAt, MakeRow(nNext));
                ASSERT_EQ(nInserted, std::min(nAt, nCount));
                model.insert(model.begin() + nInserted, ModelRow{nNext++, false});
                break;
            }
            case 2:
            case 3: // Delete removes the first selected row, or any row
            case 4:
            {
                int nAt = FirstSelectedAfter(model, -1);
                if (nAt < 0 || Pick(2) == 0)
                    nAt = Pick(nCount);
                ASSERT_EQ(store.Erase(nAt), nAt < nCount);
                if (nAt < nCount)
                    model.erase(model.begin() + nAt);
                break;
            }
            case 5:
            case 6: // a row selected or unselected, by the user or by code
            {
                const int nAt = Pick(nCount) - 1;
                const bool bSelected = Pick(2) != 0;
                if (nAt >= nCount)
                    break;
                store.SetSelected(nAt, bSelected);
                for (int nRow = 0; nRow < nCount; ++nRow)
                    if (nAt == -1 || nRow == nAt)
                        model[static_cast<size_t>(nRow)].bSelected = bSelected;
                break;
            }
            case 7: // the whole list rebuilt, or the table told and a new hold begun
                if (Pick(20) == 0)
                {
                    store.Clear();
                    model.clear();
                }
                else if (bHeld && Pick(10) == 0)
                {
                    const Runs selected = store.Release().selected;
                    ASSERT_EQ(selected, SelectedRuns(model)) << "step " << nStep;
                    store.Hold(selected);
                }
                break;
            default: // a search for the next selected row, which moves the mark
            {
                const int nFrom = Pick(nCount + 1) - 1;
                const int nExpected = FirstSelectedAfter(model, nFrom);
                if (bHeld)
                {
                    EXPECT_EQ(store.NextSelected(nFrom), nExpected) << "step " << nStep;
                }
                else
                {
                    const int nStart = store.SearchStart(nFrom);
                    const int nFound = FirstSelectedAfter(model, nStart - 1);
                    EXPECT_EQ(nFound, nExpected) << "the mark hid a row, step " << nStep;
                    store.Searched(nStart, nFound);
                }
                break;
            }
            }
            ExpectSameRows(store, model, nStep);
            // Every row above the mark is unselected.
            EXPECT_EQ(FirstSelectedAfter(model, store.SearchStart(-1) - 1),
                      FirstSelectedAfter(model, -1))
                << "step " << nStep;
            if (bHeld)
            {
                int nSelected = 0;
                for (int nRow = 0; nRow < store.Count(); ++nRow)
                {
                    EXPECT_EQ(store.IsSelected(nRow), model[static_cast<size_t>(nRow)].bSelected);
                    nSelected += model[static_cast<size_t>(nRow)].bSelected ? 1 : 0;
                }
                EXPECT_EQ(store.SelectedCount(), nSelected);
            }
        }
        if (bHeld)
        {
            EXPECT_EQ(store.Release().selected, SelectedRuns(model));
        }
    }
}

TEST(ListRowStoreTest, AHoldEndsWithWhatTheTableMustBeTold)
{
    struct Case
    {
        const char* pszWhat;
        int nRows;
        Runs shown;
        std::vector<int> erased; // in order; -1 empties the list
        int nInserted;           // rows inserted at the top afterwards
        Runs shownBefore;
        Runs selected;
        int nCursor;
        bool bCleared;
    };
    const Case cases[] = {
        {"nothing changed", 5, {{1, 2}}, {}, 0, {{1, 2}}, {{1, 2}}, -1, false},
        {"the selected rows deleted from the top down, as Delete does",
         10,
         {{1, 1}, {4, 5}, {9, 9}},
         {1, 3, 3, 6},
         0,
         {{1, 1}, {4, 5}},
         {},
         5,
         false},
        {"unselected rows deleted: the selected ones move up",
         10,
         {{4, 5}},
         {0, 8},
         0,
         {{4, 5}},
         {{3, 4}},
         7,
         false},
        {"a run of the table's past the rows left is cut",
         6,
         {{3, 7}},
         {0, 0, 0},
         0,
         {},
         {{0, 2}},
         0,
         false},
        {"every row deleted", 3, {{0, 2}}, {0, 0, 0}, 0, {}, {}, -1, false},
        {"the list rebuilt", 4, {{2, 3}}, {-1}, 3, {{2, 2}}, {}, -1, true},
        {"an empty list filled", 0, {}, {}, 4, {}, {}, -1, false},
    };
    for (const Case& c : cases)
    {
        ListRowStore store;
        for (int i = 0; i < c.nRows; ++i)
            store.Insert(i, MakeRow(static_cast<std::uint64_t>(i)));
        store.Hold(c.shown);
        ASSERT_TRUE(store.IsHeld());
        for (const int nRow : c.erased)
        {
            if (nRow < 0)
                store.Clear();
            else
                ASSERT_TRUE(store.Erase(nRow)) << c.pszWhat;
        }
        for (int i = 0; i < c.nInserted; ++i)
            store.Insert(0, MakeRow(100));
        const ListRowStore::Changes changes = store.Release();
        EXPECT_FALSE(store.IsHeld());
        EXPECT_EQ(changes.shownBefore, c.shownBefore) << c.pszWhat;
        EXPECT_EQ(changes.selected, c.selected) << c.pszWhat;
        EXPECT_EQ(changes.nCursor, c.nCursor) << c.pszWhat;
        EXPECT_EQ(changes.bCleared, c.bCleared) << c.pszWhat;
        EXPECT_EQ(store.SelectedCount(), 0) << "outside a hold the table keeps the selection";
        if (!c.selected.empty())
        {
            EXPECT_LE(store.SearchStart(-1), c.selected.front().first) << c.pszWhat;
        }
    }
}
} // namespace
