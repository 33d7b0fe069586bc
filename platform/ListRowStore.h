// The rows of a report list, which the layer keeps beside the view that shows them (the system's
// list view, or one the layer draws), and the bookkeeping of their selection. Free of any toolkit:
// both backends keep their lists' rows here and tell their view what changed.
//
// Changes can be held: a backend holds them while a handler deletes rows or rebuilds the list,
// and tells its table once when the handler returns, so that deleting or inserting many rows
// costs time in proportion to the rows, never a message to the table for each. While held, the
// store keeps the selection itself, and the rows and their selection read as the table will show
// them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ListRowStore
{
public:
    // Runs of selected rows, first and last row of each, top to bottom.
    using Runs = std::vector<std::pair<int, int>>;

    int Count() const { return static_cast<int>(m_slots.size() - m_nGapSize); }
    bool HasRow(int nItem) const { return nItem >= 0 && nItem < Count(); }
    // A cell's text, empty when the row or the cell is not there. It stays valid until the next
    // change to the rows.
    std::wstring_view CellText(int nItem, int nCell) const;
    // Sets a cell's text, giving the row every cell up to it; false when there is no such row or
    // nCell is negative.
    bool SetCellText(int nItem, int nCell, std::wstring_view strText);
    // 0 when there is no such row.
    std::uint64_t Data(int nItem) const;
    bool SetData(int nItem, std::uint64_t nData);
    // Inserts a row with the text of its first cell before nItem, at the end when nItem is past
    // it; returns the row's index, -1 when nItem is negative. The new row is not selected.
    int Insert(int nItem, std::wstring_view strFirstCell);
    // Removes a row; the rows below move up with their selection. false when there is no such row.
    bool Erase(int nItem);
    void Clear();

    // From here on the table hears of nothing until Release. shown: the rows the table shows
    // selected now (it may be left empty when every row is about to go).
    void Hold(const Runs& shown);
    bool IsHeld() const { return m_bHeld; }
    // What the table must be told when a hold ends.
    struct Changes
    {
        Runs shownBefore; // what the table still shows selected, cut to the rows there are now
        Runs selected;    // what it must show selected
        int nCursor;      // where its cursor goes: the place of the last row removed; -1 to stay
        bool bCleared;    // every row went at some point, as a new list starts at its top
    };
    Changes Release();

    // The selection while held; outside a hold the table keeps it, and these find none.
    bool IsSelected(int nItem) const;
    // Selects or unselects a row, or every row when nItem is -1; false when there is no such row.
    // Held or not, the mark below follows.
    bool SetSelected(int nItem, bool bSelected);
    int SelectedCount() const { return m_nSelected; }
    // The next selected row after nItem (-1: from the top), -1 when there is none.
    int NextSelected(int nItem);

    // Every row above a mark is known to be unselected, held or not: Delete asks for the first
    // selected row after each removal, and starting there keeps a large selection low in the list
    // from costing the square of its size. A backend that searches its table itself starts at
    // SearchStart and reports what it found; it reports the selections it did not make too.
    int SearchStart(int nItem) const { return std::max(nItem + 1, m_nUnselectedAbove); }
    void Searched(int nStart, int nFound);
    // Rows from nFirst on (-1: any row) may have been selected.
    void NoteSelected(int nFirst);
    void NoteNoneSelected() { m_nUnselectedAbove = Count(); }

private:
    // A row is its place in the cell table and its data: nothing of its own to allocate or free,
    // so that a rebuild or a Clear of 100,000 rows costs a few allocations in all.
    struct Slot
    {
        std::uint64_t nData = 0;
        std::uint32_t nFirstCell = 0;
        std::uint32_t nCells = 0;
        bool bSelected = false; // only while held
    };
    // Where a cell's text lies in the text pool.
    struct Cell
    {
        std::uint32_t nOffset = 0;
        std::uint32_t nLength = 0;
    };
    Slot& SlotAt(int nItem);
    const Slot& SlotAt(int nItem) const;
    void MoveGap(size_t nAt);
    void Grow();
    // Room for nCells cells at the end of the cell table, empty.
    std::uint32_t NewCells(std::uint32_t nCells);
    std::uint32_t NewText(std::wstring_view strText);
    // What a removed row or a replaced text leaves behind is reclaimed once it outweighs what is
    // still used, so every change costs constant time on average.
    void Unused(const Slot& slot);
    void CompactIfWasteful();

    // A gap buffer: a rebuild inserts every row at the top and Delete removes rows one after the
    // other from the top down, so the gap is where the next change is, and no row moves twice.
    std::vector<Slot> m_slots;
    size_t m_nGapAt = 0;
    size_t m_nGapSize = 0;
    // Every row's cells, a run of them per row, and their texts side by side.
    std::vector<Cell> m_cells;
    std::vector<wchar_t> m_text;
    size_t m_nUnusedCells = 0;
    size_t m_nUnusedText = 0;
    // Cells a new row gets: as many as the widest row has needed, so that a row filled cell by
    // cell, as the table's columns ask, does not move.
    std::uint32_t m_nCellsPerRow = 1;
    int m_nUnselectedAbove = 0;
    bool m_bHeld = false;
    bool m_bCleared = false;
    int m_nSelected = 0;
    int m_nCursor = -1;
    Runs m_shown;
};
