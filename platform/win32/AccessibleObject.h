// What every accessible object the layer serves on Windows shares: COM's reference counting and
// interface lookup, no IDispatch (no reader needs it), and the few answers alike for all of them.
// A derived object answers for its window until Detach, and outlives it when a reader still holds
// it.
#pragma once

#include "platform/win32/Win32.h"

#include <oleacc.h>

#include <string_view>

class CAccessibleObject : public IAccessible
{
public:
    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override;
    // IAccessible: what no object of the layer offers.
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* pszHelpFile, VARIANT varChild,
                                               LONG* pidTopic) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT varChild, BSTR szName) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT varChild, BSTR szValue) override;

protected:
    CAccessibleObject() = default;
    virtual ~CAccessibleObject() = default;

    // A text as a reader receives it: S_FALSE and null when empty.
    static HRESULT Answer(std::wstring_view strText, BSTR* pszText);
    static HRESULT NoAnswer(BSTR* pszText);
    static void SetEmpty(VARIANT* pvar);
    // The child id of an element: CHILDID_SELF for the object itself.
    static void SetChild(VARIANT* pvar, LONG nChild);
    static HRESULT SetNumber(VARIANT* pvar, LONG nValue);
    // The object the system makes for hWnd's frame, the parent of its client area's.
    static HRESULT WindowObject(HWND hWnd, IDispatch** ppdispParent);

private:
    LONG m_nRefs = 1;
};
