// The wrapper of the map lists (MapList.h): every call goes straight to the list in the layer, so
// that filling one costs no message for each name.
#include "platform/Controls.h"
#include "platform/Text.h"
#include "platform/win32/MapList.h"

#include <stdexcept>
#include <string>

int CComboBox::GetCount() const
{
    const CMapList* pList = CMapList::FromHandle(m_hWnd);
    return pList != nullptr ? pList->GetCount() : CB_ERR;
}

int CComboBox::GetCurSel() const
{
    const CMapList* pList = CMapList::FromHandle(m_hWnd);
    return pList != nullptr ? pList->GetCurSel() : CB_ERR;
}

int CComboBox::SetCurSel(int nSelect)
{
    CMapList* pList = CMapList::FromHandle(m_hWnd);
    return pList != nullptr ? pList->SetCurSel(nSelect) : CB_ERR;
}

int CComboBox::AddString(LPCTSTR lpszString)
{
    CMapList* pList = CMapList::FromHandle(m_hWnd);
    return pList != nullptr ? pList->AddString(lpszString != nullptr ? lpszString : L"") : CB_ERR;
}

int CComboBox::AddString(const std::wstring& strString)
{
    // Names never hold a zero character; the list keeps the whole string all the same.
    CMapList* pList = CMapList::FromHandle(m_hWnd);
    return pList != nullptr ? pList->AddString(strString) : CB_ERR;
}

void CComboBox::ResetContent()
{
    if (CMapList* pList = CMapList::FromHandle(m_hWnd))
        pList->ResetContent();
}

int CComboBox::InitStorage(int nItems, UINT /*nBytes*/)
{
    CMapList* pList = CMapList::FromHandle(m_hWnd);
    if (pList == nullptr)
        return CB_ERR;
    pList->Reserve(nItems);
    return nItems;
}

int CComboBox::GetLBTextLen(int nIndex) const
{
    const CMapList* pList = CMapList::FromHandle(m_hWnd);
    if (pList == nullptr || nIndex < 0 || nIndex >= pList->GetCount())
        return CB_ERR;
    return pList->Items().Length(nIndex);
}

void CComboBox::GetLBText(int nIndex, std::wstring& rString) const
{
    const CMapList* pList = CMapList::FromHandle(m_hWnd);
    if (pList == nullptr || nIndex < 0 || nIndex >= pList->GetCount())
        throw std::invalid_argument("The list has no item at index " + std::to_string(nIndex) +
                                    ".");
    // Into the caller's room: a rebuild asks for a name a row.
    AfxUtf8ToWide(pList->Items().Utf8(nIndex), rString);
}

const CMapListItems* CComboBox::GetItems() const
{
    const CMapList* pList = CMapList::FromHandle(m_hWnd);
    return pList != nullptr ? &pList->Items() : nullptr;
}
