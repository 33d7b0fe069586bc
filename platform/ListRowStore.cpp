/*
 * Stores list rows in three layers: a gap buffer of slots, a cell table in which each slot owns a
 * run, and a text pool the cells point into by offset. Insert and Erase move the gap to the row
 * concerned, while cells and texts are added at the end and what they replace is only counted as
 * unused until CompactIfWasteful rewrites both tables. Between Hold and Release the slots also
 * carry the selection, and Release hands it over as runs. A mark, below which searches begin, is
 * kept in step by insertions, removals, selection changes and searches.
 */
#include "platform/ListRowStore.h"

#include <functional>
#include <iterator>
#include <stdexcept>

namespace
{
// Room the gap gets when it is used up: as many rows as the store holds, so a rebuild moves each
// row about twice in all, and at least this many (1.5 KiB of slots), so a short list does not
// grow row by row.
constexpr size_t MIN_GAP_ROWS = 64;
// What a removal or a replaced text may leave unused before it is reclaimed, besides as much as
// is used: 32 KiB of cells and 256 KiB of text (on Linux), so a short list never compacts.
constexpr size_t MIN_UNUSED_CELLS = 4096;
constexpr size_t MIN_UNUSED_TEXT = 64 * 1024;
// Offsets and lengths are 32 bits wide, which keeps a cell at 8 bytes.
constexpr size_t MAX_POOL = UINT32_MAX;
} // namespace

// Turns a row number into a slot by stepping over the gap: with the gap at 2 and 5 slots long, row
// 1 is slot 1 and row 2 is slot 7. The row must exist, as nothing is checked here.
ListRowStore::Slot& ListRowStore::SlotAt(int nItem)
{
    const auto nAt = static_cast<size_t>(nItem);
    return m_slots[nAt < m_nGapAt ? nAt : nAt + m_nGapSize];
}

const ListRowStore::Slot& ListRowStore::SlotAt(int nItem) const
{
    return const_cast<ListRowStore*>(this)->SlotAt(nItem);
}

std::wstring_view ListRowStore::CellText(int nItem, int nCell) const
{
    if (!HasRow(nItem) || nCell < 0)
        return {};
    const Slot& slot = SlotAt(nItem);
    // Rows can differ in width, since one inserted before the list was widened keeps its shorter
    // run. The cells it lacks read as empty.
    if (static_cast<std::uint32_t>(nCell) >= slot.nCells)
        return {};
    const Cell& cell = m_cells[slot.nFirstCell + static_cast<std::uint32_t>(nCell)];
    return {m_text.data() + cell.nOffset, cell.nLength};
}

bool ListRowStore::SetCellText(int nItem, int nCell, std::wstring_view strText)
{
    if (!HasRow(nItem) || nCell < 0)
        return false;
    if (strText.size() > MAX_POOL)
        throw std::length_error("a list cell longer than 4 Gi characters");
    const auto nAt = static_cast<std::uint32_t>(nCell);
    Slot& slot = SlotAt(nItem);
    if (nAt >= slot.nCells)
    {
        // The row's cells move to the end of the table, with room for this one.
        m_nCellsPerRow = std::max(m_nCellsPerRow, nAt + 1);
        // Writing cell 3 of a row with 1 cell, in a list that needed no more so far, takes a new
        // run of 4 and leaves 1 cell unused. Rows inserted later get 4 from the start.
        const std::uint32_t nFirst = NewCells(m_nCellsPerRow);
        // Only the offsets and lengths are copied; the texts stay where they are in the pool.
        std::copy_n(m_cells.begin() + slot.nFirstCell, slot.nCells, m_cells.begin() + nFirst);
        m_nUnusedCells += slot.nCells;
        slot.nFirstCell = nFirst;
        slot.nCells = m_nCellsPerRow;
    }
    const auto nLength = static_cast<std::uint32_t>(strText.size());
    const size_t nCellAt = slot.nFirstCell + nAt;
    // A text that fits is written over the old one: 4 characters over 10 leave 6 unused. A longer
    // one goes to the end of the pool and all of the old one becomes unused.
    if (nLength <= m_cells[nCellAt].nLength)
    {
        // The text may be part of the pool itself.
        std::char_traits<wchar_t>::move(m_text.data() + m_cells[nCellAt].nOffset, strText.data(),
                                        nLength);
        m_nUnusedText += m_cells[nCellAt].nLength - nLength;
    }
    else
    {
        m_nUnusedText += m_cells[nCellAt].nLength;
        m_cells[nCellAt].nOffset = NewText(strText);
    }
    // Set only now, because both branches need the old length to count what is left unused.
    m_cells[nCellAt].nLength = nLength;
    // Last, since it can renumber cells and move texts, after which slot.nFirstCell and nCellAt no
    // longer agree.
    CompactIfWasteful();
    return true;
}

std::uint64_t ListRowStore::Data(int nItem) const
{
    return HasRow(nItem) ? SlotAt(nItem).nData : 0;
}

bool ListRowStore::SetData(int nItem, std::uint64_t nData)
{
    if (!HasRow(nItem))
        return false;
    SlotAt(nItem).nData = nData;
    return true;
}

// Returns the index of the first new cell. Indexes stay right when the table grows and
// reallocates, whereas references into it do not.
std::uint32_t ListRowStore::NewCells(std::uint32_t nCells)
{
    const size_t nFirst = m_cells.size();
    // Tested before the resize, so a throw leaves the table as it was.
    if (nFirst + nCells > MAX_POOL)
        throw std::length_error("more list cells than 4 Gi");
    m_cells.resize(nFirst + nCells);
    return static_cast<std::uint32_t>(nFirst);
}

std::uint32_t ListRowStore::NewText(std::wstring_view strText)
{
    const size_t nOffset = m_text.size();
    if (nOffset + strText.size() > MAX_POOL)
        throw std::length_error("more list text than 4 Gi characters");
    // std::less orders pointers even when they point into different arrays, which the plain
    // operator does not promise.
    const std::less<const wchar_t*> before;
    const bool bFromPool = !m_text.empty() && !before(strText.data(), m_text.data()) &&
                           before(strText.data(), m_text.data() + m_text.size());
    if (bFromPool)
    {
        // Growing the pool would move the text before it is copied.
        const auto nFrom = static_cast<size_t>(strText.data() - m_text.data());
        // The resize may reallocate and leave strText dangling, so the source is found again by
        // its offset.
        m_text.resize(nOffset + strText.size());
        std::copy_n(m_text.begin() + static_cast<std::ptrdiff_t>(nFrom), strText.size(),
                    m_text.begin() + static_cast<std::ptrdiff_t>(nOffset));
    }
    else
    {
        m_text.insert(m_text.end(), strText.begin(), strText.end());
    }
    return static_cast<std::uint32_t>(nOffset);
}

// Counts a row's cells and texts as unused. It reads the slot, so it has to run before the slot is
// cleared.
void ListRowStore::Unused(const Slot& slot)
{
    m_nUnusedCells += slot.nCells;
    for (std::uint32_t i = 0; i < slot.nCells; ++i)
        m_nUnusedText += m_cells[slot.nFirstCell + i].nLength;
}

void ListRowStore::CompactIfWasteful()
{
    if (Count() == 0)
    {
        m_cells = {};
        m_text = {};
        m_nUnusedCells = 0;
        m_nUnusedText = 0;
        return;
    }
    // With 10,000 cells of which 5,000 are unused, nothing happens; with 5,001 unused against
    // 4,999 used, both tables are rewritten. Either table going over its limit is enough.
    const size_t nUsedCells = m_cells.size() - m_nUnusedCells;
    const size_t nUsedText = m_text.size() - m_nUnusedText;
    if (m_nUnusedCells <= std::max(nUsedCells, MIN_UNUSED_CELLS) &&
        m_nUnusedText <= std::max(nUsedText, MIN_UNUSED_TEXT))
        return;
    std::vector<Cell> cells;
    std::vector<wchar_t> text;
    cells.reserve(nUsedCells);
    text.reserve(nUsedText);
    for (size_t nAt = 0; nAt < m_slots.size(); ++nAt)
    {
        // Slots in the gap hold no rows. When the gap is at the end, the jump lands past the last
        // slot and the loop ends below.
        if (nAt == m_nGapAt)
            nAt += m_nGapSize;
        if (nAt >= m_slots.size())
            break;
        Slot& slot = m_slots[nAt];
        const auto nFirst = static_cast<std::uint32_t>(cells.size());
        for (std::uint32_t i = 0; i < slot.nCells; ++i)
        {
            const Cell& cell = m_cells[slot.nFirstCell + i];
            // The new offset is the size of the text written so far, so it is taken before the
            // characters are added.
            cells.push_back({static_cast<std::uint32_t>(text.size()), cell.nLength});
            text.insert(text.end(), m_text.begin() + cell.nOffset,
                        m_text.begin() + cell.nOffset + cell.nLength);
        }
        // Replaced only after the loop, which still reads the old run through it.
        slot.nFirstCell = nFirst;
    }
    m_cells = std::move(cells);
    m_text = std::move(text);
    m_nUnusedCells = 0;
    m_nUnusedText = 0;
}

// Brings the gap to row nAt, from 0 to Count, by shifting the rows between. From 5 to 2 with a gap
// of 3, slots 2 to 4 go to 5 to 7, copied backward because source and target may overlap; from 5
// to 7, slots 8 and 9 go to 5 and 6.
void ListRowStore::MoveGap(size_t nAt)
{
    const auto Pos = [this](size_t n) { return m_slots.begin() + static_cast<std::ptrdiff_t>(n); };
    if (nAt < m_nGapAt)
        std::move_backward(Pos(nAt), Pos(m_nGapAt), Pos(m_nGapAt + m_nGapSize));
    else if (nAt > m_nGapAt)
        std::move(Pos(m_nGapAt + m_nGapSize), Pos(nAt + m_nGapSize), Pos(m_nGapAt));
    m_nGapAt = nAt;
}

// Opens a new gap, for use only when the old one is used up, because the size is set and not added
// to. A store of 10 rows gets 64 free slots, one of 1,000 gets 1,000.
void ListRowStore::Grow()
{
    const size_t nExtra = std::max(MIN_GAP_ROWS, m_slots.size());
    m_slots.insert(m_slots.begin() + static_cast<std::ptrdiff_t>(m_nGapAt), nExtra, Slot());
    m_nGapSize = nExtra;
}

int ListRowStore::Insert(int nItem, std::wstring_view strFirstCell)
{
    if (nItem < 0)
        return -1;
    if (strFirstCell.size() > MAX_POOL)
        throw std::length_error("a list cell longer than 4 Gi characters");
    nItem = std::min(nItem, Count());
    Slot slot;
    slot.nCells = m_nCellsPerRow;
    // The text first: it may be part of the pool, which the new cells do not move.
    const std::uint32_t nOffset = NewText(strFirstCell);
    slot.nFirstCell = NewCells(slot.nCells);
    // Cell 0 exists, as m_nCellsPerRow starts at 1 and only grows.
    m_cells[slot.nFirstCell] = {nOffset, static_cast<std::uint32_t>(strFirstCell.size())};
    if (m_nGapSize == 0)
        Grow();
    MoveGap(static_cast<size_t>(nItem));
    m_slots[m_nGapAt] = slot;
    ++m_nGapAt;
    --m_nGapSize;
    // The new row is unselected, so one put in at or above the mark extends the known stretch:
    // with the mark at 5, a row inserted at 5 moves it to 6.
    if (nItem <= m_nUnselectedAbove)
        ++m_nUnselectedAbove;
    return nItem;
}

bool ListRowStore::Erase(int nItem)
{
    if (nItem < 0 || nItem >= Count())
        return false;
    MoveGap(static_cast<size_t>(nItem));
    // With the gap moved to nItem, the row is the first slot behind it, and widening the gap by
    // one swallows it without moving another row.
    Slot& slot = m_slots[m_nGapAt + m_nGapSize];
    if (slot.bSelected)
        --m_nSelected;
    Unused(slot);
    slot = Slot();
    ++m_nGapSize;
    if (nItem < m_nUnselectedAbove)
        --m_nUnselectedAbove;
    // Remembered for Release, which puts the table's cursor there; a later removal in the same
    // hold replaces it.
    if (m_bHeld)
        m_nCursor = nItem;
    CompactIfWasteful();
    return true;
}

void ListRowStore::Clear()
{
    m_slots = {};
    m_nGapAt = 0;
    m_nGapSize = 0;
    m_cells = {};
    m_text = {};
    m_nUnusedCells = 0;
    m_nUnusedText = 0;
    m_nUnselectedAbove = 0;
    m_nSelected = 0;
    m_nCursor = -1;
    // Only a hold has a Release to report this to. m_bHeld and m_shown stay, as the table still
    // shows its old selection until then.
    m_bCleared = m_bHeld;
}

// Takes over the table's selection. A call during a hold changes nothing, so the state of the
// first one stands.
void ListRowStore::Hold(const Runs& shown)
{
    if (m_bHeld)
        return;
    m_bHeld = true;
    m_bCleared = false;
    m_nCursor = -1;
    m_shown.clear();
    for (const auto& [nFirst, nLast] : shown)
    {
        // Runs are cut to the rows there are: 8 to 12 in a list of 10 becomes 8 to 9.
        const int nEnd = std::min(nLast + 1, Count());
        if (nFirst < 0 || nFirst >= nEnd)
            continue;
        m_shown.emplace_back(nFirst, nEnd - 1);
        for (int nRow = nFirst; nRow < nEnd; ++nRow)
        {
            Slot& slot = SlotAt(nRow);
            // A row named by two overlapping runs is counted once.
            m_nSelected += slot.bSelected ? 0 : 1;
            slot.bSelected = true;
        }
    }
}

ListRowStore::Changes ListRowStore::Release()
{
    Changes changes{{}, {}, -1, m_bCleared};
    if (!m_bHeld)
        return changes;
    const int nCount = Count();
    for (const auto& [nFirst, nLast] : m_shown)
    {
        // The rows as they were numbered at Hold, since the table has not heard of the removals: a
        // run 10 to 20 with 15 rows left becomes 10 to 14.
        if (nFirst < nCount)
            changes.shownBefore.emplace_back(nFirst, std::min(nLast, nCount - 1));
    }
    // Collects and clears the flags in one pass, ending once the last selected row is found. Rows
    // 3, 4, 5 and 9 give the runs 3 to 5 and 9 to 9.
    for (int nRow = 0; nRow < nCount && m_nSelected > 0; ++nRow)
    {
        Slot& slot = SlotAt(nRow);
        if (!slot.bSelected)
            continue;
        slot.bSelected = false;
        --m_nSelected;
        if (!changes.selected.empty() && changes.selected.back().second == nRow - 1)
            changes.selected.back().second = nRow;
        else
            changes.selected.emplace_back(nRow, nRow);
    }
    // When the last row was the one removed, the cursor goes to the row that is last now.
    if (m_nCursor >= 0 && nCount > 0)
        changes.nCursor = std::min(m_nCursor, nCount - 1);
    m_nUnselectedAbove = changes.selected.empty() ? nCount : changes.selected.front().first;
    m_bHeld = false;
    m_bCleared = false;
    m_nCursor = -1;
    m_nSelected = 0;
    m_shown.clear();
    return changes;
}

bool ListRowStore::IsSelected(int nItem) const
{
    return m_bHeld && nItem >= 0 && nItem < Count() && SlotAt(nItem).bSelected;
}

bool ListRowStore::SetSelected(int nItem, bool bSelected)
{
    if (nItem < -1 || nItem >= Count())
        return false;
    // The mark is lowered for a selection. Unselecting a single row leaves it alone, because a
    // mark that is too low costs time but never hides a selected row.
    if (bSelected)
        NoteSelected(nItem);
    else if (nItem == -1)
        NoteNoneSelected();
    if (!m_bHeld)
        return true;
    const int nFirst = nItem == -1 ? 0 : nItem;
    const int nEnd = nItem == -1 ? Count() : nItem + 1;
    for (int nRow = nFirst; nRow < nEnd; ++nRow)
    {
        Slot& slot = SlotAt(nRow);
        // Only a real change counts, so selecting a selected row again keeps m_nSelected right.
        if (slot.bSelected != bSelected)
            m_nSelected += bSelected ? 1 : -1;
        slot.bSelected = bSelected;
    }
    return true;
}

int ListRowStore::NextSelected(int nItem)
{
    if (!m_bHeld)
        return -1;
    const int nStart = SearchStart(nItem);
    const int nCount = Count();
    // With nothing selected the scan is skipped, and the search reports at once that it found
    // none.
    int nRow = m_nSelected > 0 ? nStart : nCount;
    while (nRow < nCount && !SlotAt(nRow).bSelected)
        ++nRow;
    const int nFound = nRow < nCount ? nRow : -1;
    Searched(nStart, nFound);
    return nFound;
}

void ListRowStore::Searched(int nStart, int nFound)
{
    // Only a search from the mark on has seen every row between it and what it found.
    if (nStart <= m_nUnselectedAbove)
        m_nUnselectedAbove = nFound >= 0 ? nFound : Count();
}

// Lowers the mark and never raises it: from 40, a selection at 12 brings it to 12, one at 60
// leaves it, and -1 brings it to 0.
void ListRowStore::NoteSelected(int nFirst)
{
    m_nUnselectedAbove = std::min(m_nUnselectedAbove, std::max(nFirst, 0));
}
