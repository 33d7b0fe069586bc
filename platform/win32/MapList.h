// The map lists on Windows: drop-down lists whose names live in the layer. The system's combo box
// stores every string itself, one message and allocation each, and Wine grows its table item by
// item: two lists of a million names took from 16 s to two minutes to fill. Here a name costs an
// append to CMapListItems, and the open list is the system's list view in owner-data mode, which
// asks for the names of the rows it shows.
//
// The closed list is drawn from the theme's combo box parts (classic edges where no theme is on)
// and works by keyboard as a drop-down list does; the keyboard focus stays on it while the list is
// open. It answers the combo box messages the layer and tools send (CB_GETCURSEL, CB_GETCOUNT,
// CB_GETLBTEXT, CB_SHOWDROPDOWN, ...) and tells its parent of changes with the combo box's
// notifications. Screen readers get a combo box named as the dialog template says, whose value is
// the chosen name, and the open list's rows through the list view.
#pragma once

#include "platform/MapListItems.h"
#include "platform/win32/AccessibleObject.h"
#include "platform/win32/Win32.h"

#include <uxtheme.h>

#include <string>

class CMapListAccessible;

class CMapList
{
public:
    // The class name dialog templates give their drop-down lists; registered on first use.
    static LPCWSTR ClassName();
    // The list of a window of the class, null for any other window.
    static CMapList* FromHandle(HWND hWnd);

    int GetCount() const { return m_items.GetCount(); }
    int GetCurSel() const { return m_nCurSel; }
    // Chooses an item without telling the parent; -1 chooses none. CB_ERR when nSelect names
    // no item.
    int SetCurSel(int nSelect);
    int AddString(std::wstring_view strName);
    void ResetContent();
    void Reserve(int nItems) { m_items.Reserve(nItems); }
    const CMapListItems& Items() const { return m_items; }
    void SetAccessibleName(std::wstring strName) { m_strAccessibleName = std::move(strName); }
    const std::wstring& AccessibleName() const { return m_strAccessibleName; }

    bool IsDropped() const { return m_bDropped; }
    // Opens or closes the list as Alt+Down does.
    void ShowDropDown(bool bShow);
    HWND Handle() const { return m_hWnd; }
    // The open list's list view; null until the list first opens.
    HWND ListHandle() const { return m_hList; }

private:
    explicit CMapList(HWND hWnd) : m_hWnd(hWnd) {}
    ~CMapList();

    static LRESULT CALLBACK WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK PopupProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK RowsProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR nID, DWORD_PTR dwData);
    static LRESULT CALLBACK MouseHook(int nCode, WPARAM wParam, LPARAM lParam);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT PopupNotify(const NMHDR* pHeader);
    LRESULT RowsMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // What the user did to the choice: moves it and tells the parent. Returns false when the
    // parent destroyed the list meanwhile.
    bool ChooseByUser(int nItem);
    bool HandleKey(UINT nKey);
    void HandleChar(wchar_t ch);
    void HandleWheel(int nDelta);
    enum class CloseHow
    {
        Keep,   // the choice stays as it is
        Choose, // the highlighted row becomes the choice
        Revert  // the choice goes back to what it was when the list opened
    };
    // Closes the open list; false when the parent destroyed the list meanwhile.
    bool CloseUp(CloseHow how);
    void DropDown();
    void CreatePopup();
    void Highlight(int nItem, bool bScrollToTop);
    int RowAt(POINT ptRows) const;
    int RowHeight();
    int PageRows();

    void Paint(HDC hDC);
    void FitHeight();
    // Tells the parent; false when its handler destroyed the list, and this with it.
    bool Notify(WORD nCode);
    void NotifyAccessible(DWORD dwEvent) const;

    HWND m_hWnd;
    HWND m_hPopup = nullptr;
    HWND m_hList = nullptr;
    HFONT m_hFont = nullptr;
    HTHEME m_hTheme = nullptr;
    CMapListItems m_items;
    CMapListTypeAhead m_typeAhead;
    int m_nCurSel = -1;
    int m_nHighlight = -1; // the row marked in the open list
    int m_nChosenBeforeDrop = -1;
    // The height the template gives, the open list included, in pixels.
    int m_nDroppedHeight = 0;
    int m_nWheelDelta = 0;
    bool m_bDropped = false;
    bool m_bHot = false;
    bool m_bRowPressed = false;
    std::wstring m_strAccessibleName;
    std::wstring m_strRowText; // a row's name on its way to the list view
    CMapListAccessible* m_pAccessible = nullptr;
};

// The accessible object of a map list: a combo box with the list's name, the chosen name as its
// value and, while the list is open, the list view as its child. It outlives the list when a
// reader still holds it, and then answers that the list is gone.
class CMapListAccessible final : public CAccessibleObject
{
public:
    explicit CMapListAccessible(CMapList* pList) : m_pList(pList) {}
    void Detach() { m_pList = nullptr; }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** ppdispParent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* pcountChildren) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT varChild, IDispatch** ppdispChild) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT varChild, BSTR* pszName) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT varChild, BSTR* pszValue) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT varChild, BSTR* pszDescription) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT varChild, VARIANT* pvarRole) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT varChild, VARIANT* pvarState) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT varChild, BSTR* pszHelp) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT varChild,
                                                      BSTR* pszKeyboardShortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* pvarChild) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* pvarChildren) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT varChild,
                                                   BSTR* pszDefaultAction) override;
    HRESULT STDMETHODCALLTYPE accSelect(LONG flagsSelect, VARIANT varChild) override;
    HRESULT STDMETHODCALLTYPE accLocation(LONG* pxLeft, LONG* pyTop, LONG* pcxWidth,
                                          LONG* pcyHeight, VARIANT varChild) override;
    HRESULT STDMETHODCALLTYPE accNavigate(LONG navDir, VARIANT varStart,
                                          VARIANT* pvarEndUpAt) override;
    HRESULT STDMETHODCALLTYPE accHitTest(LONG xLeft, LONG yTop, VARIANT* pvarChild) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT varChild) override;

private:
    ~CMapListAccessible() override = default;
    // S_OK when the list is there and the id names the list itself (the only element it
    // answers for; the open list's rows are the list view's).
    HRESULT Check(const VARIANT& varChild) const;
    // The open list's list view as a reader sees it; null while the list is closed.
    IDispatch* OpenListObject() const;

    CMapList* m_pList;
};
