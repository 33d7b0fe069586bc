// The map lists are the system's own drop-down lists: the control keeps the strings, so screen
// readers, type-ahead and high-contrast drawing are the system's.
#include "platform/Controls.h"
#include "platform/win32/RedrawHold.h"

#include <stdexcept>
#include <string>

namespace
{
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
