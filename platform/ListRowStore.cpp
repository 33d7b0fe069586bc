#include "platform/ListRowStore.h"

#include <iterator>

namespace
{
// Room the gap gets when it is used up: as many rows as the store holds, so a rebuild moves each
// row about twice in all, and at least this many (2.5 KiB of slots), so a short list does not
// grow row by row.
constexpr size_t MIN_GAP_ROWS = 64;
} // namespace

ListRowStore::Slot& ListRowStore::SlotAt(int nItem)
{
    const auto nAt = static_cast<size_t>(nItem);
    return m_slots[nAt < m_nGapAt ? nAt : nAt + m_nGapSize];
}

const ListRowStore::Slot& ListRowStore::SlotAt(int nItem) const
{
    return const_cast<ListRowStore*>(this)->SlotAt(nItem);
}

ListRowStore::Row* ListRowStore::RowAt(int nItem)
{
    return nItem >= 0 && nItem < Count() ? &SlotAt(nItem).row : nullptr;
}

const ListRowStore::Row* ListRowStore::RowAt(int nItem) const
{
    return nItem >= 0 && nItem < Count() ? &SlotAt(nItem).row : nullptr;
}

void ListRowStore::MoveGap(size_t nAt)
{
    const auto Pos = [this](size_t n) { return m_slots.begin() + static_cast<std::ptrdiff_t>(n); };
    if (nAt < m_nGapAt)
        std::move_backward(Pos(nAt), Pos(m_nGapAt), Pos(m_nGapAt + m_nGapSize));
    else if (nAt > m_nGapAt)
        std::move(Pos(m_nGapAt + m_nGapSize), Pos(nAt + m_nGapSize), Pos(m_nGapAt));
    m_nGapAt = nAt;
}

void ListRowStore::Grow()
{
    const size_t nExtra = std::max(MIN_GAP_ROWS, m_slots.size());
    m_slots.insert(m_slots.begin() + static_cast<std::ptrdiff_t>(m_nGapAt), nExtra, Slot());
    m_nGapSize = nExtra;
}

int ListRowStore::Insert(int nItem, Row row)
{
    if (nItem < 0)
        return -1;
    nItem = std::min(nItem, Count());
    if (m_nGapSize == 0)
        Grow();
    MoveGap(static_cast<size_t>(nItem));
    m_slots[m_nGapAt] = Slot{std::move(row)};
    ++m_nGapAt;
    --m_nGapSize;
    if (nItem <= m_nUnselectedAbove)
        ++m_nUnselectedAbove;
    return nItem;
}

bool ListRowStore::Erase(int nItem)
{
    if (nItem < 0 || nItem >= Count())
        return false;
    MoveGap(static_cast<size_t>(nItem));
    Slot& slot = m_slots[m_nGapAt + m_nGapSize];
    if (slot.bSelected)
        --m_nSelected;
    slot = Slot();
    ++m_nGapSize;
    if (nItem < m_nUnselectedAbove)
        --m_nUnselectedAbove;
    if (m_bHeld)
        m_nCursor = nItem;
    return true;
}

void ListRowStore::Clear()
{
    m_slots = {};
    m_nGapAt = 0;
    m_nGapSize = 0;
    m_nUnselectedAbove = 0;
    m_nSelected = 0;
    m_nCursor = -1;
    m_bCleared = m_bHeld;
}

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
        const int nEnd = std::min(nLast + 1, Count());
        if (nFirst < 0 || nFirst >= nEnd)
            continue;
        m_shown.emplace_back(nFirst, nEnd - 1);
        for (int nRow = nFirst; nRow < nEnd; ++nRow)
        {
            Slot& slot = SlotAt(nRow);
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
        if (nFirst < nCount)
            changes.shownBefore.emplace_back(nFirst, std::min(nLast, nCount - 1));
    }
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

void ListRowStore::NoteSelected(int nFirst)
{
    m_nUnselectedAbove = std::min(m_nUnselectedAbove, std::max(nFirst, 0));
}
