// The map lists are the system's own drop-down lists: the control keeps the strings, so screen
// readers, type-ahead and high-contrast drawing are the system's.
#include "platform/Controls.h"
#include "platform/win32/RedrawHold.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// Under Wine the list keeps no reservation: its table of items and its strings grow piece by
// piece out of the process heap. Growing the heap once ahead of a long fill made a first fill of
// 2 x 100,000 names about three times faster there. The blocks go back to the heap at once, as
// room for the list; blocks this size still come from the heap's own areas, not from separate
// mappings.
void ReserveHeap(int nItems, UINT nBytes)
{
    constexpr size_t BLOCK_BYTES = 256 * 1024;
    // A name, the heap's bookkeeping, and as much again for the list filled beside it.
    constexpr size_t BYTES_PER_STRING = 128;
    const size_t nTotal =
        nBytes > 0 ? nBytes : static_cast<size_t>(std::max(nItems, 0)) * BYTES_PER_STRING;
    std::vector<void*> blocks;
    blocks.reserve(nTotal / BLOCK_BYTES + 1);
    const HANDLE hHeap = GetProcessHeap();
    for (size_t nDone = 0; nDone < nTotal; nDone += BLOCK_BYTES)
    {
        void* pBlock = HeapAlloc(hHeap, 0, BLOCK_BYTES);
        if (pBlock == nullptr)
            break;
        blocks.push_back(pBlock);
    }
    for (void* pBlock : blocks)
        HeapFree(hHeap, 0, pBlock);
}

LRESULT Send(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return SendMessageW(hWnd, message, wParam, lParam);
}
} // namespace

int CComboBox::GetCount() const
{
    return m_hWnd != nullptr ? static_cast<int>(Send(m_hWnd, CB_GETCOUNT)) : CB_ERR;
}

int CComboBox::GetCurSel() const
{
    return m_hWnd != nullptr ? static_cast<int>(Send(m_hWnd, CB_GETCURSEL)) : CB_ERR;
}

int CComboBox::SetCurSel(int nSelect)
{
    if (m_hWnd == nullptr)
        return CB_ERR;
    return static_cast<int>(Send(m_hWnd, CB_SETCURSEL, static_cast<WPARAM>(nSelect)));
}

int CComboBox::AddString(LPCTSTR lpszString)
{
    if (m_hWnd == nullptr)
        return CB_ERR;
    // Strings come in runs; the first of a run holds the list's redrawing, the rest find it held.
    AfxHoldRedraw(m_hWnd);
    return static_cast<int>(
        Send(m_hWnd, CB_ADDSTRING, 0,
             reinterpret_cast<LPARAM>(lpszString != nullptr ? lpszString : L"")));
}

int CComboBox::AddString(const std::wstring& strString)
{
    // The system's list keeps a string up to its first zero character; names never hold one.
    return AddString(strString.c_str());
}

void CComboBox::ResetContent()
{
    if (m_hWnd != nullptr)
        Send(m_hWnd, CB_RESETCONTENT);
}

int CComboBox::InitStorage(int nItems, UINT nBytes)
{
    if (m_hWnd == nullptr)
        return CB_ERR;
    // A list that repaints after each string takes seconds to fill with 100,000 names.
    AfxHoldRedraw(m_hWnd);
    ReserveHeap(nItems, nBytes);
    return static_cast<int>(Send(m_hWnd, CB_INITSTORAGE, static_cast<WPARAM>(nItems), nBytes));
}

int CComboBox::GetLBTextLen(int nIndex) const
{
    if (m_hWnd == nullptr)
        return CB_ERR;
    return static_cast<int>(Send(m_hWnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex)));
}

void CComboBox::GetLBText(int nIndex, std::wstring& rString) const
{
    const int nLength = GetLBTextLen(nIndex);
    if (nLength == CB_ERR)
        throw std::invalid_argument("The list has no item at index " + std::to_string(nIndex) +
                                    ".");
    std::wstring strText(static_cast<size_t>(nLength) + 1, L'\0');
    const auto nCopied = Send(m_hWnd, CB_GETLBTEXT, static_cast<WPARAM>(nIndex),
                              reinterpret_cast<LPARAM>(strText.data()));
    strText.resize(nCopied > 0 ? static_cast<size_t>(nCopied) : 0);
    rString = std::move(strText);
}
