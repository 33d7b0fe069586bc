// The connection list's row store alone: rows, their texts and their selection through insertions,
// removals and holds, against a plain vector that does the same the slow way.
#include "platform/ListRowStore.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{
struct ModelRow
{
    std::uint64_t nData;
    bool bSelected;
    std::vector<std::wstring> cells;
};
using Model = std::vector<ModelRow>;
using Runs = ListRowStore::Runs;

// A row whose first cell is its data in decimal.
int InsertRow(ListRowStore& store, int nItem, std::uint64_t nData)
{
    const int nInserted = store.Insert(nItem, std::to_wstring(nData));
    store.SetData(nInserted, nData);
    return nInserted;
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
        const ModelRow& row = model[static_cast<size_t>(nRow)];
        ASSERT_EQ(store.Data(nRow), row.nData) << "row " << nRow << ", step " << nStep;
        for (int nCell = 0; nCell <= static_cast<int>(row.cells.size()); ++nCell)
        {
            const std::wstring strExpected = nCell < static_cast<int>(row.cells.size())
                                                 ? row.cells[static_cast<size_t>(nCell)]
                                                 : std::wstring();
            ASSERT_EQ(store.CellText(nRow, nCell), strExpected)
                << "row " << nRow << ", cell " << nCell << ", step " << nStep;
        }
    }
    EXPECT_FALSE(store.HasRow(-1));
    EXPECT_FALSE(store.HasRow(store.Count()));
    EXPECT_EQ(store.Data(store.Count()), 0u);
    EXPECT_TRUE(store.CellText(store.Count(), 0).empty());
    EXPECT_TRUE(store.CellText(0, -1).empty());
}

// Random insertions, removals, selections and texts, the way a rebuild (at the top), Delete (from
// the top down) and the user (anywhere) make them, held and outside a hold. Outside a hold the
// test plays the table, whose selection the store only hears of.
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
            switch (Pick(10))
            {
            case 0:
            case 1: // a rebuild inserts at the top; sometimes past the end, which appends
            {
                const int nAt = Pick(3) == 0 ? Pick(nCount + 2) : 0;
                const int nInserted = InsertRow(store, nAt, nNext);
                ASSERT_EQ(nInserted, std::min(nAt, nCount));
                model.insert(model.begin() + nInserted,
                             ModelRow{nNext, false, {std::to_wstring(nNext)}});
                ++nNext;
                break;
            }
            case 9: // a cell's text set: longer, shorter, past the row's cells, or the store's own
            {
                const int nAt = Pick(nCount);
                const int nCell = Pick(5) - 1;
                std::wstring strText(static_cast<size_t>(Pick(40)),
                                     static_cast<wchar_t>(L'a' + Pick(25)));
                std::wstring_view strSet = strText;
                if (nCount > 0 && Pick(3) == 0)
                {
                    // A text of the store itself, which making room for it may move.
                    strSet = store.CellText(Pick(nCount - 1), Pick(4));
                    strText = std::wstring(strSet);
                }
                ASSERT_EQ(store.SetCellText(nAt, nCell, strSet), nAt < nCount && nCell >= 0);
                if (nAt >= nCount || nCell < 0)
                    break;
                std::vector<std::wstring>& cells = model[static_cast<size_t>(nAt)].cells;
                if (static_cast<size_t>(nCell) >= cells.size())
                    cells.resize(static_cast<size_t>(nCell) + 1);
                cells[static_cast<size_t>(nCell)] = strText;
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
            InsertRow(store, i, static_cast<std::uint64_t>(i));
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
            InsertRow(store, 0, 100);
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

// A hub's rows, four cells each, deleted from the top down as Delete does, and some texts made
// longer on the way: the room the gone rows and texts leave is reclaimed, and the rows left keep
// their texts.
TEST(ListRowStoreTest, RowsKeepTheirTextsWhileTheRoomOfGoneOnesIsReclaimed)
{
    constexpr int ROWS = 30000;
    const auto Text = [](int nRow, int nCell, bool bLonger)
    {
        return std::to_wstring(nRow) + L"/" + std::to_wstring(nCell) +
               (bLonger ? std::wstring(40, L'x') : std::wstring());
    };
    ListRowStore store;
    store.Hold({});
    for (int nRow = ROWS - 1; nRow >= 0; --nRow)
    {
        ASSERT_EQ(store.Insert(0, Text(nRow, 0, false)), 0);
        for (int nCell = 1; nCell < 4; ++nCell)
            store.SetCellText(0, nCell, Text(nRow, nCell, false));
        store.SetData(0, static_cast<std::uint64_t>(nRow));
    }
    std::vector<int> left; // the rows kept, in order
    for (int nRow = 0; nRow < ROWS; ++nRow)
    {
        if (nRow % 7 == 0)
        {
            left.push_back(nRow);
            ASSERT_TRUE(
                store.SetCellText(static_cast<int>(left.size()) - 1, 3, Text(nRow, 3, true)));
        }
        else
        {
            ASSERT_TRUE(store.Erase(static_cast<int>(left.size())));
        }
    }
    ASSERT_EQ(store.Count(), static_cast<int>(left.size()));
    for (int nAt = 0; nAt < store.Count(); ++nAt)
    {
        const int nRow = left[static_cast<size_t>(nAt)];
        ASSERT_EQ(store.Data(nAt), static_cast<std::uint64_t>(nRow));
        for (int nCell = 0; nCell < 4; ++nCell)
            ASSERT_EQ(store.CellText(nAt, nCell), Text(nRow, nCell, nCell == 3)) << nRow;
    }
    while (store.Count() > 0)
        store.Erase(0);
    EXPECT_TRUE(store.CellText(0, 0).empty());
    store.Release();
}
} // namespace
