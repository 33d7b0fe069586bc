/*
 * Gives accessible objects their COM groundwork: interface lookup, reference counting, refusals
 * for the automation and setter calls, and helpers that fill in results. Text results follow one
 * convention: S_OK comes with a string the caller must free, S_FALSE with a null pointer.
 */
#include "platform/win32/AccessibleObject.h"

HRESULT CAccessibleObject::QueryInterface(REFIID riid, void** ppvObject)
{
    if (ppvObject == nullptr)
        return E_POINTER;
    // One pointer serves all three, since IAccessible derives from IDispatch and that from
    // IUnknown. The reference added here is the caller's to release.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == __uuidof(IAccessible))
    {
        *ppvObject = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG CAccessibleObject::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&m_nRefs));
}

ULONG CAccessibleObject::Release()
{
    // The count is kept in a local because the member is gone after the delete. Objects must
    // therefore be created with new.
    const LONG nRefs = InterlockedDecrement(&m_nRefs);
    if (nRefs == 0)
        delete this;
    return static_cast<ULONG>(nRefs);
}

HRESULT CAccessibleObject::GetTypeInfoCount(UINT* pctinfo)
{
    if (pctinfo == nullptr)
        return E_INVALIDARG;
    *pctinfo = 0;
    return S_OK;
}

HRESULT CAccessibleObject::GetTypeInfo(UINT, LCID, ITypeInfo**)
{
    return E_NOTIMPL;
}

HRESULT CAccessibleObject::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

HRESULT CAccessibleObject::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                  UINT*)
{
    return E_NOTIMPL;
}

HRESULT CAccessibleObject::get_accHelpTopic(BSTR* pszHelpFile, VARIANT, LONG* pidTopic)
{
    // The outputs are cleared although the call fails, so the caller is not left with stale
    // values.
    if (pszHelpFile != nullptr)
        *pszHelpFile = nullptr;
    if (pidTopic != nullptr)
        *pidTopic = 0;
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT CAccessibleObject::put_accName(VARIANT, BSTR)
{
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT CAccessibleObject::put_accValue(VARIANT, BSTR)
{
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT CAccessibleObject::Answer(std::wstring_view strText, BSTR* pszText)
{
    if (pszText == nullptr)
        return E_INVALIDARG;
    *pszText = nullptr;
    // An empty text counts as no answer and allocates nothing.
    if (strText.empty())
        return S_FALSE;
    *pszText = SysAllocStringLen(strText.data(), static_cast<UINT>(strText.size()));
    // A null result for a text that is not empty means the allocation failed.
    return *pszText != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT CAccessibleObject::NoAnswer(BSTR* pszText)
{
    if (pszText == nullptr)
        return E_INVALIDARG;
    *pszText = nullptr;
    return S_FALSE;
}

// pvar must not be null. VariantInit releases nothing, so a string or object already held there
// would leak.
void CAccessibleObject::SetEmpty(VARIANT* pvar)
{
    VariantInit(pvar);
    pvar->vt = VT_EMPTY;
}

void CAccessibleObject::SetChild(VARIANT* pvar, LONG nChild)
{
    VariantInit(pvar);
    pvar->vt = VT_I4;
    pvar->lVal = nChild;
}

HRESULT CAccessibleObject::SetNumber(VARIANT* pvar, LONG nValue)
{
    if (pvar == nullptr)
        return E_INVALIDARG;
    // A number has the same form as a child id: 3 is stored as VT_I4 with lVal 3.
    SetChild(pvar, nValue);
    return S_OK;
}

HRESULT CAccessibleObject::WindowObject(HWND hWnd, IDispatch** ppdispParent)
{
    // On success the caller owns the reference returned in ppdispParent.
    return AccessibleObjectFromWindow(hWnd, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                      reinterpret_cast<void**>(ppdispParent));
}
