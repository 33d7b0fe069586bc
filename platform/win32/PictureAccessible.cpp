// A drawn picture as screen readers read it on Windows: the client area's object, named as the
// picture, whose one child (id 1) is the part with the focus.
#include "platform/Accessible.h"
#include "platform/win32/AccessibleObject.h"

#include <string>
#include <unordered_map>

namespace
{
constexpr LONG PART = 1;

// Answers from copies kept here of the picture's name and of the part's name and rectangle, so a
// screen reader's call never goes back to the drawing code. Methods that take a child id run it
// through Check first and pass on its error; the other methods test the window handle themselves.
class CPictureAccessible final : public CAccessibleObject
{
public:
    explicit CPictureAccessible(HWND hWnd) : m_hWnd(hWnd) {}
    // A client can hold its own reference after the window is gone. Clearing the handle makes
    // later calls return CO_E_OBJNOTCONNECTED rather than use a dead handle.
    void Detach() { m_hWnd = nullptr; }
    // Whether the part was named anew.
    bool Set(const std::wstring& strName, const std::wstring& strPart, const RECT& rcPart)
    {
        // The name and rectangle are stored before the part names are compared, so a part that
        // moves but keeps its name still reports its new place, though the result is false.
        m_strName = strName;
        m_rcPart = rcPart;
        if (m_strPart == strPart)
            return false;
        m_strPart = strPart;
        return true;
    }
    // An empty part name means no part. Child id 1 is valid only while this holds, so an id a
    // client has kept can become invalid after a later Set.
    bool HasPart() const { return !m_strPart.empty(); }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** ppdispParent) override
    {
        if (ppdispParent == nullptr)
            return E_INVALIDARG;
        *ppdispParent = nullptr;
        return m_hWnd != nullptr ? WindowObject(m_hWnd, ppdispParent) : CO_E_OBJNOTCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* pcountChildren) override
    {
        if (pcountChildren == nullptr)
            return E_INVALIDARG;
        *pcountChildren = HasPart() ? 1 : 0;
        return m_hWnd != nullptr ? S_OK : CO_E_OBJNOTCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT varChild, IDispatch** ppdispChild) override
    {
        if (ppdispChild == nullptr)
            return E_INVALIDARG;
        *ppdispChild = nullptr;
        // The part is a simple element: this object answers for it.
        const HRESULT hr = Check(varChild);
        // S_FALSE with the null pointer set above tells the client to keep asking this object with
        // the same child id. An id that Check refuses keeps its error.
        return hr == S_OK ? S_FALSE : hr;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT varChild, BSTR* pszName) override
    {
        const HRESULT hr = Check(varChild);
        if (hr != S_OK)
            return hr;
        return Answer(varChild.lVal == PART ? m_strPart : m_strName, pszName);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT varChild, BSTR* pszValue) override
    {
        const HRESULT hr = Check(varChild);
        return hr == S_OK ? NoAnswer(pszValue) : hr;
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT varChild, BSTR* pszDescription) override
    {
        const HRESULT hr = Check(varChild);
        return hr == S_OK ? NoAnswer(pszDescription) : hr;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT varChild, VARIANT* pvarRole) override
    {
        const HRESULT hr = Check(varChild);
        if (hr != S_OK)
            return hr;
        return SetNumber(pvarRole,
                         varChild.lVal == PART ? ROLE_SYSTEM_LISTITEM : ROLE_SYSTEM_CLIENT);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT varChild, VARIANT* pvarState) override
    {
        const HRESULT hr = Check(varChild);
        if (hr != S_OK)
            return hr;
        // The child id is not used beyond Check: the part and the picture both take their focus
        // and visibility from the one window.
        LONG nState = STATE_SYSTEM_FOCUSABLE;
        if (::GetFocus() == m_hWnd)
            nState |= STATE_SYSTEM_FOCUSED;
        if (!::IsWindowVisible(m_hWnd))
            nState |= STATE_SYSTEM_INVISIBLE;
        return SetNumber(pvarState, nState);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT varChild, BSTR* pszHelp) override
    {
        const HRESULT hr = Check(varChild);
        return hr == S_OK ? NoAnswer(pszHelp) : hr;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT varChild, BSTR* pszShortcut) override
    {
        const HRESULT hr = Check(varChild);
        return hr == S_OK ? NoAnswer(pszShortcut) : hr;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* pvarChild) override
    {
        if (pvarChild == nullptr)
            return E_INVALIDARG;
        SetEmpty(pvarChild);
        if (m_hWnd == nullptr)
            return CO_E_OBJNOTCONNECTED;
        if (::GetFocus() != m_hWnd)
            return S_FALSE;
        // With the focus in the window, the part is named as its holder when there is one,
        // otherwise the picture itself.
        SetChild(pvarChild, HasPart() ? PART : CHILDID_SELF);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* pvarChildren) override
    {
        if (pvarChildren == nullptr)
            return E_INVALIDARG;
        SetEmpty(pvarChildren);
        // S_FALSE with the empty variant means that nothing is selected, which is the answer for
        // every picture still attached.
        return m_hWnd != nullptr ? S_FALSE : CO_E_OBJNOTCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT varChild, BSTR* pszAction) override
    {
        const HRESULT hr = Check(varChild);
        return hr == S_OK ? NoAnswer(pszAction) : hr;
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flagsSelect, VARIANT varChild) override
    {
        const HRESULT hr = Check(varChild);
        if (hr != S_OK)
            return hr;
        // An exact comparison, so a request that combines taking the focus with another selection
        // flag is refused too. Either child id leads to the same window getting the focus.
        if (flagsSelect != SELFLAG_TAKEFOCUS)
            return DISP_E_MEMBERNOTFOUND;
        ::SetFocus(m_hWnd);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* pxLeft, LONG* pyTop, LONG* pcxWidth,
                                          LONG* pcyHeight, VARIANT varChild) override
    {
        const HRESULT hr = Check(varChild);
        if (hr != S_OK)
            return hr;
        if (pxLeft == nullptr || pyTop == nullptr || pcxWidth == nullptr || pcyHeight == nullptr)
            return E_INVALIDARG;
        // Both rectangles start in client coordinates and are mapped to the screen as two points.
        // With the client origin at (100, 200), a part of {10, 20, 60, 40} gives left 110, top
        // 220, width 50 and height 20.
        RECT rect = varChild.lVal == PART ? m_rcPart : RECT{};
        if (varChild.lVal != PART)
            ::GetClientRect(m_hWnd, &rect);
        ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&rect), 2);
        *pxLeft = rect.left;
        *pyTop = rect.top;
        *pcxWidth = rect.right - rect.left;
        *pcyHeight = rect.bottom - rect.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG navDir, VARIANT varStart,
                                          VARIANT* pvarEndUpAt) override
    {
        const HRESULT hr = Check(varStart);
        if (hr != S_OK)
            return hr;
        if (pvarEndUpAt == nullptr)
            return E_INVALIDARG;
        SetEmpty(pvarEndUpAt);
        // The one move there is leads from the picture down to its part, which is both first and
        // last child. The part has no siblings, so any move from it ends in S_FALSE.
        if (varStart.lVal != CHILDID_SELF || !HasPart() ||
            (navDir != NAVDIR_FIRSTCHILD && navDir != NAVDIR_LASTCHILD))
            return S_FALSE;
        SetChild(pvarEndUpAt, PART);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG xLeft, LONG yTop, VARIANT* pvarChild) override
    {
        if (pvarChild == nullptr)
            return E_INVALIDARG;
        SetEmpty(pvarChild);
        if (m_hWnd == nullptr)
            return CO_E_OBJNOTCONNECTED;
        // The point comes in screen coordinates, while the part's rectangle is in client
        // coordinates.
        POINT pt{xLeft, yTop};
        ::ScreenToClient(m_hWnd, &pt);
        RECT rcClient{};
        ::GetClientRect(m_hWnd, &rcClient);
        // The part is tested first, because a point in it is normally in the client area too and
        // would otherwise be reported as the picture. PtInRect leaves out the right and bottom
        // edges: for {10, 20, 60, 40}, x = 59 can hit and x = 60 cannot.
        if (HasPart() && ::PtInRect(&m_rcPart, pt))
            SetChild(pvarChild, PART);
        else if (::PtInRect(&rcClient, pt))
            SetChild(pvarChild, CHILDID_SELF);
        else
            return S_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT varChild) override
    {
        const HRESULT hr = Check(varChild);
        return hr == S_OK ? DISP_E_MEMBERNOTFOUND : hr;
    }

private:
    // Private, so outside code cannot delete the object or put one on the stack; holders give up
    // their reference with Release.
    ~CPictureAccessible() override = default;
    // S_OK only for an attached window and an id that exists now: CHILDID_SELF, or 1 while there
    // is a part. The handle is tested first, so a detached object reports the lost window even for
    // a bad id.
    HRESULT Check(const VARIANT& varChild) const
    {
        if (m_hWnd == nullptr)
            return CO_E_OBJNOTCONNECTED;
        if (varChild.vt != VT_I4)
            return E_INVALIDARG;
        return varChild.lVal == CHILDID_SELF || (varChild.lVal == PART && HasPart()) ? S_OK
                                                                                     : E_INVALIDARG;
    }

    HWND m_hWnd;
    std::wstring m_strName;
    std::wstring m_strPart;
    // In client coordinates of m_hWnd; it means something only while HasPart is true.
    RECT m_rcPart{};
};

// One reference each, given up when the window goes.
std::unordered_map<HWND, CPictureAccessible*>& Pictures()
{
    static std::unordered_map<HWND, CPictureAccessible*> s_pictures;
    return s_pictures;
}
} // namespace

void AfxSetAccessiblePicture(CWnd* pWnd, const std::wstring& strName,
                             const std::wstring& strPartName, const RECT& rcPart)
{
    const HWND hWnd = pWnd != nullptr ? pWnd->GetSafeHwnd() : nullptr;
    if (hWnd == nullptr)
        return;
    // A reference to the map's own slot, which starts as null for a new window, so the assignment
    // below also registers the object.
    CPictureAccessible*& pPicture = Pictures()[hWnd];
    if (pPicture == nullptr)
        pPicture = new CPictureAccessible(hWnd);
    // Set must stay first in this condition, as it stores the new values even when no event
    // follows. Clearing the part counts as a new name but raises nothing, since HasPart is then
    // false.
    if (pPicture->Set(strName, strPartName, rcPart) && pPicture->HasPart() && ::GetFocus() == hWnd)
        ::NotifyWinEvent(EVENT_OBJECT_FOCUS, hWnd, OBJID_CLIENT, PART);
}

BOOL AfxPictureAccessibleMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                                 LRESULT* pResult)
{
    // A window that was never given a picture has no entry, and its messages are left alone.
    auto it = Pictures().find(hWnd);
    if (it == Pictures().end())
        return FALSE;
    CPictureAccessible* pPicture = it->second;
    switch (message)
    {
    case WM_GETOBJECT:
        // Object ids are negative 32-bit numbers; OBJID_CLIENT is -4. Cutting lParam to 32 bits
        // first makes 0xFFFFFFFC match whether or not it was sign-extended to 64 bits.
        if (static_cast<LONG>(static_cast<DWORD>(lParam)) != OBJID_CLIENT)
            return FALSE;
        *pResult = ::LresultFromObject(__uuidof(IAccessible), wParam, pPicture);
        return TRUE;
    case WM_SETFOCUS:
        // The window itself is announced by the system; the part it holds is announced here.
        if (pPicture->HasPart())
            ::NotifyWinEvent(EVENT_OBJECT_FOCUS, hWnd, OBJID_CLIENT, PART);
        return FALSE;
    case WM_NCDESTROY:
        // Detach comes before Release, because after Release the object may be gone. The entry is
        // erased as well, since Windows can reuse a handle value and a new window would otherwise
        // find the old pointer.
        pPicture->Detach();
        pPicture->Release();
        Pictures().erase(it);
        return FALSE;
    default:
        return FALSE;
    }
}
