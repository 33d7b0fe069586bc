/*
 * Answers a screen reader's IAccessible calls by reading the list's state through m_pList at the
 * moment of each call; nothing is cached, so answers follow the list as it opens, closes and
 * changes its choice. Calls that take an id pass through Check, except get_accChild, which accepts
 * the open list's id instead. OpenListObject supplies the list view's own object to the child,
 * navigation and hit-test calls. After Detach has cleared m_pList, calls with valid pointers fail
 * with CO_E_OBJNOTCONNECTED.
 */
#include "platform/win32/MapList.h"

HRESULT CMapListAccessible::Check(const VARIANT& varChild) const
{
    // Tested before the id, so a caller that gets S_OK may use m_pList without a null test of its
    // own.
    if (m_pList == nullptr)
        return CO_E_OBJNOTCONNECTED;
    // The type comes first because lVal means something only under VT_I4. Id 0 (CHILDID_SELF)
    // passes; id 1, the open list, gets E_INVALIDARG here.
    return varChild.vt == VT_I4 && varChild.lVal == CHILDID_SELF ? S_OK : E_INVALIDARG;
}

// The pointer returned carries a reference that the caller must release or hand on.
IDispatch* CMapListAccessible::OpenListObject() const
{
    if (m_pList == nullptr || !m_pList->IsDropped() || m_pList->ListHandle() == nullptr)
        return nullptr;
    IDispatch* pList = nullptr;
    if (FAILED(AccessibleObjectFromWindow(m_pList->ListHandle(), static_cast<DWORD>(OBJID_CLIENT),
                                          IID_IDispatch, reinterpret_cast<void**>(&pList))))
        return nullptr;
    return pList;
}

HRESULT CMapListAccessible::get_accParent(IDispatch** ppdispParent)
{
    if (ppdispParent == nullptr)
        return E_INVALIDARG;
    *ppdispParent = nullptr;
    if (m_pList == nullptr)
        return CO_E_OBJNOTCONNECTED;
    return WindowObject(m_pList->Handle(), ppdispParent);
}

HRESULT CMapListAccessible::get_accChildCount(LONG* pcountChildren)
{
    if (pcountChildren == nullptr)
        return E_INVALIDARG;
    *pcountChildren = m_pList != nullptr && m_pList->IsDropped() ? 1 : 0;
    // The count is already written, so a detached object gives 0 together with the error.
    return m_pList != nullptr ? S_OK : CO_E_OBJNOTCONNECTED;
}

HRESULT CMapListAccessible::get_accChild(VARIANT varChild, IDispatch** ppdispChild)
{
    if (ppdispChild == nullptr)
        return E_INVALIDARG;
    *ppdispChild = nullptr;
    if (m_pList == nullptr)
        return CO_E_OBJNOTCONNECTED;
    // Child ids start at 1 and there is at most one child. While the list is closed, id 1 is still
    // valid but yields null and S_FALSE.
    if (varChild.vt != VT_I4 || varChild.lVal != 1)
        return E_INVALIDARG;
    *ppdispChild = OpenListObject();
    return *ppdispChild != nullptr ? S_OK : S_FALSE;
}

HRESULT CMapListAccessible::get_accName(VARIANT varChild, BSTR* pszName)
{
    if (const HRESULT hr = Check(varChild); hr != S_OK)
        return hr;
    return Answer(m_pList->AccessibleName(), pszName);
}

HRESULT CMapListAccessible::get_accValue(VARIANT varChild, BSTR* pszValue)
{
    if (const HRESULT hr = Check(varChild); hr != S_OK)
        return hr;
    // The value follows the choice, not the highlighted row. Index 0 is a real choice; -1 means
    // none and must not reach Text.
    const int nChosen = m_pList->GetCurSel();
    return Answer(nChosen >= 0 ? m_pList->Items().Text(nChosen) : std::wstring(), pszValue);
}

HRESULT CMapListAccessible::get_accDescription(VARIANT varChild, BSTR* pszDescription)
{
    if (const HRESULT hr = Check(varChild); hr != S_OK)
        return hr;
    return NoAnswer(pszDescription);
}

HRESULT CMapListAccessible::get_accRole(VARIANT varChild, VARIANT* pvarRole)
{
    if (const HRESULT hr = Check(varChild); hr != S_OK)
        return hr;
    if (pvarRole == nullptr)
        return E_INVALIDARG;
    // VariantInit overwrites without freeing, as an out parameter may hold garbage that
    // VariantClear would try to release.
    VariantInit(pvarRole);
    pvarRole->vt = VT_I4;
    pvarRole->lVal = ROLE_SYSTEM_COMBOBOX;
    return S_OK;
}

HRESULT CMapListAccessible::get_accState(VARIANT varChild, VARIANT* pvarState)
{
    if (const HRESULT hr = Check(varChild); hr != S_OK)
        return hr;
    if (pvarState == nullptr)
        return E_INVALIDARG;
    const HWND hWnd = m_pList->Handle();
    // Exactly one of expanded and collapsed is set. A closed, focused, enabled and visible list
    // gives focusable, has-popup, collapsed and focused: 0x40100404.
    LONG nState = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_HASPOPUP |
                  (m_pList->IsDropped() ? STATE_SYSTEM_EXPANDED : STATE_SYSTEM_COLLAPSED);
    // GetFocus sees only the calling thread's focus, so this matches only on the thread that owns
    // the list.
    if (GetFocus() == hWnd)
        nState |= STATE_SYSTEM_FOCUSED;
    if (!IsWindowEnabled(hWnd))
        nState |= STATE_SYSTEM_UNAVAILABLE;
    if (!IsWindowVisible(hWnd))
        nState |= STATE_SYSTEM_INVISIBLE;
    VariantInit(pvarState);
    pvarState->vt = VT_I4;
    pvarState->lVal = nState;
    return S_OK;
}

HRESULT CMapListAccessible::get_accHelp(VARIANT varChild, BSTR* pszHelp)
{
    if (const HRESULT hr = Check(varChild); hr != S_OK)
        return hr;
    return NoAnswer(pszHelp);
}

HRESULT CMapListAccessible::get_accKeyboardShortcut(VARIANT varChild, BSTR* pszKeyboardShortcut)
{
    if (const HRESULT hr = Check(varChild); hr != S_OK)
        return hr;
    return NoAnswer(pszKeyboardShortcut);
}

HRESULT CMapListAccessible::get_accFocus(VARIANT* pvarChild)
{
    if (pvarChild == nullptr)
        return E_INVALIDARG;
    if (m_pList == nullptr)
        return CO_E_OBJNOTCONNECTED;
    // The focus stays on the closed part while the list is open, so the answer is the list itself
    // in both states.
    if (GetFocus() != m_pList->Handle())
    {
        SetEmpty(pvarChild);
        return S_FALSE;
    }
    SetChild(pvarChild, CHILDID_SELF);
    return S_OK;
}

HRESULT CMapListAccessible::get_accSelection(VARIANT* pvarChildren)
{
    if (pvarChildren == nullptr)
        return E_INVALIDARG;
    SetEmpty(pvarChildren);
    return m_pList != nullptr ? S_FALSE : CO_E_OBJNOTCONNECTED;
}

HRESULT CMapListAccessible::get_accDefaultAction(VARIANT varChild, BSTR* pszDefaultAction)
{
    if (const HRESULT hr = Check(varChild); hr != S_OK)
        return hr;
    return Answer(m_pList->IsDropped() ? L"Close" : L"Open", pszDefaultAction);
}

HRESULT CMapListAccessible::accSelect(LONG flagsSelect, VARIANT varChild)
{
    if (const HRESULT hr = Check(varChild); hr != S_OK)
        return hr;
    // An exact match: SELFLAG_TAKEFOCUS (1) combined with SELFLAG_TAKESELECTION (2) makes 3 and is
    // refused.
    if (flagsSelect != SELFLAG_TAKEFOCUS)
        return DISP_E_MEMBERNOTFOUND;
    SetFocus(m_pList->Handle());
    return S_OK;
}

HRESULT CMapListAccessible::accLocation(LONG* pxLeft, LONG* pyTop, LONG* pcxWidth, LONG* pcyHeight,
                                        VARIANT varChild)
{
    if (const HRESULT hr = Check(varChild); hr != S_OK)
        return hr;
    if (pxLeft == nullptr || pyTop == nullptr || pcxWidth == nullptr || pcyHeight == nullptr)
        return E_INVALIDARG;
    // Screen coordinates of the list's own window; the open list view reports its own place. Edges
    // 100 and 300 give a width of 200.
    RECT rcWindow{};
    GetWindowRect(m_pList->Handle(), &rcWindow);
    *pxLeft = rcWindow.left;
    *pyTop = rcWindow.top;
    *pcxWidth = rcWindow.right - rcWindow.left;
    *pcyHeight = rcWindow.bottom - rcWindow.top;
    return S_OK;
}

HRESULT CMapListAccessible::accNavigate(LONG navDir, VARIANT varStart, VARIANT* pvarEndUpAt)
{
    if (const HRESULT hr = Check(varStart); hr != S_OK)
        return hr;
    if (pvarEndUpAt == nullptr)
        return E_INVALIDARG;
    SetEmpty(pvarEndUpAt);
    // Siblings are the window's object's to find; the one child is the open list.
    if (navDir != NAVDIR_FIRSTCHILD && navDir != NAVDIR_LASTCHILD)
        return S_FALSE;
    IDispatch* pList = OpenListObject();
    if (pList == nullptr)
        return S_FALSE;
    // The reference from OpenListObject moves into the variant, and the caller's VariantClear
    // releases it; releasing it here as well would drop it twice.
    pvarEndUpAt->vt = VT_DISPATCH;
    pvarEndUpAt->pdispVal = pList;
    return S_OK;
}

HRESULT CMapListAccessible::accHitTest(LONG xLeft, LONG yTop, VARIANT* pvarChild)
{
    if (pvarChild == nullptr)
        return E_INVALIDARG;
    SetEmpty(pvarChild);
    if (m_pList == nullptr)
        return CO_E_OBJNOTCONNECTED;
    const POINT pt{xLeft, yTop};
    RECT rcWindow{};
    GetWindowRect(m_pList->Handle(), &rcWindow);
    // PtInRect leaves out the right and bottom edges: with left 100 and right 300, x = 299 hits
    // and x = 300 misses.
    if (PtInRect(&rcWindow, pt))
    {
        SetChild(pvarChild, CHILDID_SELF);
        return S_OK;
    }
    RECT rcList{};
    // ListHandle can stay set after the list closes, so IsDropped is asked first; otherwise a
    // hidden list view's rectangle could count as a hit.
    if (m_pList->IsDropped() && GetWindowRect(m_pList->ListHandle(), &rcList) &&
        PtInRect(&rcList, pt))
    {
        // Without an object the variant stays empty and the answer falls through to S_FALSE.
        if (IDispatch* pList = OpenListObject())
        {
            pvarChild->vt = VT_DISPATCH;
            pvarChild->pdispVal = pList;
            return S_OK;
        }
    }
    return S_FALSE;
}

HRESULT CMapListAccessible::accDoDefaultAction(VARIANT varChild)
{
    if (const HRESULT hr = Check(varChild); hr != S_OK)
        return hr;
    // Closing may run the parent's handler, which can destroy the list, so m_pList is not used
    // after this call.
    m_pList->ShowDropDown(!m_pList->IsDropped());
    return S_OK;
}
