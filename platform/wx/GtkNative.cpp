// What the toolkit does not offer, done on its native widgets: accessible names, roles and values
// for windows the layer draws itself (the toolkit exposes nothing of its own for them), settings
// of the native table, the native message box and file chooser.
#include "platform/TestSupport.h"
#include "platform/Text.h"
#include "platform/wx/Toolkit.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
// The widgets that stand for a window: the outer one and the one that takes the focus.
template <typename Fn> void ForEachWidget(wxWindow* pWindow, Fn fn)
{
    GtkWidget* pOuter = pWindow->m_widget;
    GtkWidget* pInner = pWindow->m_wxwindow;
    if (pOuter != nullptr)
        fn(pOuter);
    if (pInner != nullptr && pInner != pOuter)
        fn(pInner);
}

GtkWidget* TreeViewOf(wxDataViewCtrl* pView)
{
    return pView->GtkGetTreeView();
}

// The result is used as the parent of dialogs. Null comes back for a null window and for one whose
// widget is not a GtkWindow, and GTK takes that as no parent.
GtkWindow* GtkWindowOf(wxWindow* pWindow)
{
    return pWindow != nullptr && GTK_IS_WINDOW(pWindow->m_widget) ? GTK_WINDOW(pWindow->m_widget)
                                                                  : nullptr;
}

// The chooser matches patterns with case; file names on the editor's home platform do not.
std::string CaseBlindGlob(const std::wstring& strPattern)
{
    // As a glob, "*.*" would demand a dot in the name and hide files such as "README"; "*" lets
    // them all through.
    if (strPattern == L"*.*")
        return "*";
    std::string glob;
    for (const wchar_t c : strPattern)
    {
        // Only ASCII letters become a pair in brackets: "*.map" turns into "*.[mM][aA][pP]". Other
        // characters, the wildcards among them, are passed on in UTF-8.
        if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'))
        {
            // Setting bit 0x20 makes an ASCII letter lower case: 'M' (0x4D) becomes 'm' (0x6D),
            // and 'm' stays. The capital is then 32 lower.
            const auto lower = static_cast<char>(c | 0x20);
            glob += '[';
            glob += lower;
            glob += static_cast<char>(lower - ('a' - 'A'));
            glob += ']';
        }
        else
        {
            glob += AfxWideToUtf8(std::wstring_view(&c, 1));
        }
    }
    return glob;
}

// Asked over the chooser, which stays open when the user declines.
bool ConfirmReplace(GtkWindow* pChooser, const std::wstring& strPath)
{
    const std::string strName = AfxWideToFileName(strPath);
    // The base name is in the file system's encoding; the display name is valid UTF-8, which the
    // dialog's text needs. Both strings are ours to free, and the dialog has formatted its own
    // text by the time they are freed.
    gchar* pszBase = g_path_get_basename(strName.c_str());
    gchar* pszShown = g_filename_display_name(pszBase);
    GtkWidget* pDialog = gtk_message_dialog_new(
        pChooser, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s already exists.\nDo you want to replace it?",
        pszShown);
    g_free(pszShown);
    g_free(pszBase);
    gtk_window_set_title(GTK_WINDOW(pDialog), "Confirm Save As");
    gtk_dialog_add_button(GTK_DIALOG(pDialog), "_No", GTK_RESPONSE_NO);
    gtk_dialog_add_button(GTK_DIALOG(pDialog), "_Yes", GTK_RESPONSE_YES);
    // Replacing needs a deliberate choice.
    gtk_dialog_set_default_response(GTK_DIALOG(pDialog), GTK_RESPONSE_NO);
    // Closing the question without a button gives another response than GTK_RESPONSE_YES and so
    // counts as No.
    const bool bReplace = gtk_dialog_run(GTK_DIALOG(pDialog)) == GTK_RESPONSE_YES;
    gtk_widget_destroy(pDialog);
    return bReplace;
}

// Shared between NewTextArea, which makes the tag, and AreaText, which finds it by name. Both must
// use the same string, or the added breaks would turn up in copied text.
constexpr const char* SOFT_BREAK_TAG = "quillmere-soft-break";

// Read when a box is built, to connect the draw handler, and again when it is drawn, since it may
// have been taken away in between.
MessageBoxObserver g_messageBoxObserver;

// Height of the work area, which leaves out panels and docks, on the monitor where the box is
// expected. The choice falls from the parent's monitor to the primary one and then to the first; a
// parent without a GdkWindow is not on any monitor yet.
int WorkAreaHeight(GtkWindow* pParent)
{
    GdkDisplay* pDisplay = gdk_display_get_default();
    GdkMonitor* pMonitor = nullptr;
    if (pParent != nullptr && gtk_widget_get_window(GTK_WIDGET(pParent)) != nullptr)
        pMonitor =
            gdk_display_get_monitor_at_window(pDisplay, gtk_widget_get_window(GTK_WIDGET(pParent)));
    if (pMonitor == nullptr)
        pMonitor = gdk_display_get_primary_monitor(pDisplay);
    if (pMonitor == nullptr && gdk_display_get_n_monitors(pDisplay) > 0)
        pMonitor = gdk_display_get_monitor(pDisplay, 0);
    // With no monitor to ask, callers still get a usable height.
    if (pMonitor == nullptr)
        return 768;
    GdkRectangle area{};
    gdk_monitor_get_workarea(pMonitor, &area);
    return area.height;
}

// The text between two places of the area, without the breaks it added.
std::string AreaText(GtkTextBuffer* pBuffer, const GtkTextIter* pFrom, const GtkTextIter* pTo)
{
    GtkTextTag* pTag =
        gtk_text_tag_table_lookup(gtk_text_buffer_get_tag_table(pBuffer), SOFT_BREAK_TAG);
    std::string strText;
    GtkTextIter at = *pFrom;
    // Each turn handles one stretch between toggles of the tag and appends it if it is untagged.
    // For "one", a tagged break and "two", it appends 0-3, skips 3-4 and appends 4-7, giving
    // "onetwo". Breaks that were in the text from the start carry no tag and are kept.
    while (gtk_text_iter_compare(&at, pTo) < 0)
    {
        GtkTextIter next = at;
        if (!gtk_text_iter_forward_to_tag_toggle(&next, pTag) ||
            gtk_text_iter_compare(&next, pTo) > 0)
            next = *pTo;
        if (!gtk_text_iter_has_tag(&at, pTag))
        {
            gchar* pszPart = gtk_text_iter_get_text(&at, &next);
            strText += pszPart;
            g_free(pszPart);
        }
        at = next;
    }
    return strText;
}

// The handler runs ahead of the view's built-in one, which would copy the buffer as shown. The
// signal is stopped before the selection is looked at, so an empty selection leaves the clipboard
// alone too.
void CopyAreaSelection(GtkTextView* pView, gpointer)
{
    g_signal_stop_emission_by_name(pView, "copy-clipboard");
    GtkTextBuffer* pBuffer = gtk_text_view_get_buffer(pView);
    GtkTextIter from;
    GtkTextIter to;
    if (!gtk_text_buffer_get_selection_bounds(pBuffer, &from, &to))
        return;
    const std::string strText = AreaText(pBuffer, &from, &to);
    gtk_clipboard_set_text(gtk_widget_get_clipboard(GTK_WIDGET(pView), GDK_SELECTION_CLIPBOARD),
                           strText.c_str(), static_cast<gint>(strText.size()));
}

// A read-only, selectable, scrolling text of bounded size; copying gives the text unchanged.
GtkWidget* NewTextArea(const std::wstring& strText, GtkWidget* pNear)
{
    // Filled by AfxCutIntoLines with the places of the breaks it put in, as offsets into the cut
    // text. They are used as character offsets below, so they must not be counted in UTF-8 bytes.
    std::vector<int> softBreaks;
    const std::string strShown = AfxWideToUtf8(AfxCutIntoLines(strText, softBreaks));
    GtkTextBuffer* pBuffer = gtk_text_buffer_new(nullptr);
    gtk_text_buffer_set_text(pBuffer, strShown.c_str(), static_cast<gint>(strShown.size()));
    GtkTextTag* pTag = gtk_text_buffer_create_tag(pBuffer, SOFT_BREAK_TAG, nullptr);
    for (const int nOffset : softBreaks)
    {
        GtkTextIter from;
        GtkTextIter to;
        gtk_text_buffer_get_iter_at_offset(pBuffer, &from, nOffset);
        to = from;
        gtk_text_iter_forward_char(&to);
        gtk_text_buffer_apply_tag(pBuffer, pTag, &from, &to);
    }
    GtkWidget* pView = gtk_text_view_new_with_buffer(pBuffer);
    // The view has taken a reference of its own, so the buffer now lives as long as the view does.
    g_object_unref(pBuffer);
    gtk_text_view_set_editable(GTK_TEXT_VIEW(pView), FALSE);
    // A read-only view still needs a visible cursor for someone selecting text with the keyboard.
    gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(pView), TRUE);
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(pView), GTK_WRAP_WORD_CHAR);
    gtk_text_view_set_left_margin(GTK_TEXT_VIEW(pView), 4);
    gtk_text_view_set_right_margin(GTK_TEXT_VIEW(pView), 4);
    g_signal_connect(pView, "copy-clipboard", G_CALLBACK(CopyAreaSelection), nullptr);

    // The new view is not in a window yet, so the font is measured on the widget it will sit
    // beside.
    PangoContext* pContext = gtk_widget_get_pango_context(pNear);
    PangoFontMetrics* pMetrics =
        pango_context_get_metrics(pContext, pango_context_get_font_description(pContext), nullptr);
    const int nCharWidth = pango_font_metrics_get_approximate_char_width(pMetrics) / PANGO_SCALE;
    const int nLineHeight =
        (pango_font_metrics_get_ascent(pMetrics) + pango_font_metrics_get_descent(pMetrics)) /
        PANGO_SCALE;
    pango_font_metrics_unref(pMetrics);

    GtkWidget* pScrolled = gtk_scrolled_window_new(nullptr, nullptr);
    // No horizontal scrolling, since long lines wrap; the vertical bar is there from the start, so
    // its appearance cannot change the width the text has.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(pScrolled), GTK_POLICY_NEVER,
                                   GTK_POLICY_ALWAYS);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(pScrolled), GTK_SHADOW_IN);
    gtk_scrolled_window_set_min_content_width(GTK_SCROLLED_WINDOW(pScrolled),
                                              nCharWidth *
                                                  static_cast<int>(AFX_TEXT_AREA_LINE_CHARS + 6));
    gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(pScrolled),
                                               nLineHeight * AFX_TEXT_AREA_LINES);
    gtk_container_add(GTK_CONTAINER(pScrolled), pView);
    gtk_widget_show_all(pScrolled);
    return pScrolled;
}

// Line height of the widget's font in whole pixels, fractions dropped. It is kept at 1 or more, so
// the caller that weighs the text against the screen never works with a height of zero.
int LineHeightOf(GtkWidget* pWidget)
{
    PangoContext* pContext = gtk_widget_get_pango_context(pWidget);
    PangoFontMetrics* pMetrics =
        pango_context_get_metrics(pContext, pango_context_get_font_description(pContext), nullptr);
    const int nHeight =
        (pango_font_metrics_get_ascent(pMetrics) + pango_font_metrics_get_descent(pMetrics)) /
        PANGO_SCALE;
    pango_font_metrics_unref(pMetrics);
    return std::max(1, nHeight);
}

// State shared by AfxRunNativeMessageBox, BoxDrawn and AnswerForObserver. It is a local variable
// of the first, and the other two reach it through a raw pointer, so the queued callback has to be
// removed before that function returns.
struct ShownBox
{
    GtkWidget* pDialog;
    GtkWidget* pArea; // the scrolling text area, null when the label shows the text
    MessageBoxShown shown;
    // Not 0 while AnswerForObserver is queued; it doubles as the flag that stops BoxDrawn from
    // queuing it twice.
    guint nIdle = 0;
};

// Once the box has been drawn, and before the text area lays out the lines out of view, tells
// the observer what is on screen and answers for the user.
gboolean AnswerForObserver(gpointer pData)
{
    auto* pBox = static_cast<ShownBox*>(pData);
    // Cleared before anything else, because the source ends with this call and its id must not be
    // removed a second time.
    pBox->nIdle = 0;
    GtkAllocation allocation{};
    gtk_widget_get_allocation(pBox->pDialog, &allocation);
    pBox->shown.nWidth = allocation.width;
    pBox->shown.nHeight = allocation.height;
    if (pBox->pArea != nullptr)
    {
        // A text view scrolls by itself, so the scrolled window holds it directly, without a
        // viewport between them.
        GtkTextBuffer* pBuffer =
            gtk_text_view_get_buffer(GTK_TEXT_VIEW(gtk_bin_get_child(GTK_BIN(pBox->pArea))));
        GtkTextIter from;
        GtkTextIter to;
        gtk_text_buffer_get_bounds(pBuffer, &from, &to);
        pBox->shown.bTextArea = true;
        // Takes the same path as a copy by the user, over the whole buffer, so the observer sees
        // what the clipboard would get.
        pBox->shown.strCopied = AfxUtf8ToWide(AreaText(pBuffer, &from, &to));
    }
    // Ends gtk_dialog_run with the observer's answer; AfxRunNativeMessageBox treats it like the
    // response of a button.
    gtk_dialog_response(GTK_DIALOG(pBox->pDialog), g_messageBoxObserver(pBox->shown));
    return G_SOURCE_REMOVE;
}

gboolean BoxDrawn(GtkWidget*, cairo_t*, gpointer pData)
{
    auto* pBox = static_cast<ShownBox*>(pData);
    // The answer is put off to an idle callback, so the dialog is not ended in the middle of its
    // own drawing. The high idle priority ranks ahead of GTK's redraws.
    if (pBox->nIdle == 0 && g_messageBoxObserver)
        pBox->nIdle = g_idle_add_full(G_PRIORITY_HIGH_IDLE, AnswerForObserver, pBox, nullptr);
    return FALSE;
}
// ---------------------------------------------------------------------------------------------
// The map lists as assistive technology reads them, as it reads a native combo box: the list
// as the combo box's one child, the maps as the list's items, made only when asked for, so a
// list of 100,000 names costs nothing until a reader walks it; the chosen map as the selected
// item, in both; a change of it announced.

struct MapItemAccessible
{
    AtkObject parent;
    CMapComboBox* pCombo; // null once the item or its list is gone
    int nIndex;
};
struct MapItemAccessibleClass
{
    AtkObjectClass parent;
};

// The list between the combo box and its items. pItems is a pointer because GObject runs no C++
// constructors on its instances: MapListInit creates the map and MapListFinalize deletes it.
struct MapListAccessible
{
    AtkObject parent;
    CMapComboBox* pCombo;
    std::unordered_map<int, AtkObject*>* pItems; // items made so far, each holding a reference
};
struct MapListAccessibleClass
{
    AtkObjectClass parent;
};

// What the combo box's accessible object knows beyond the toolkit's: kept on the object.
struct MapComboData
{
    CMapComboBox* pCombo;
    AtkObject* pList;
};

GType MapItemAccessibleType();
GType MapListAccessibleType();

GQuark MapComboQuark()
{
    static const GQuark s_quark = g_quark_from_static_string("quillmere-map-combo");
    return s_quark;
}

// Null for an object without the data. The selection functions rely on this to tell the combo
// box's object from the list's.
MapComboData* MapComboDataOf(gpointer pObject)
{
    return static_cast<MapComboData*>(g_object_get_qdata(G_OBJECT(pObject), MapComboQuark()));
}

// Items kept made at most; a reader walking a long list makes many, and gets new ones later.
constexpr size_t MAX_KEPT_ITEMS = 1024;

// Finds or makes the item for one row. The pointer is borrowed, as the reference belongs to the
// map; whoever hands it to a reader must add one. A detached list, a negative index or one past
// the end gives null: with 3 names, 0 to 2 are valid.
AtkObject* ItemOf(MapListAccessible* pList, int nIndex)
{
    if (pList->pCombo == nullptr || nIndex < 0 || nIndex >= pList->pCombo->GetCount())
        return nullptr;
    auto& items = *pList->pItems;
    if (auto it = items.find(nIndex); it != items.end())
        return it->second;
    // The map is emptied as a whole when full: the request for item 1025 drops the 1024 kept ones,
    // and the new item starts the map afresh. An item that a reader holds lives on through the
    // reader's reference.
    if (items.size() >= MAX_KEPT_ITEMS)
    {
        for (auto& [nKept, pItem] : items)
            g_object_unref(pItem);
        items.clear();
    }
    auto* pItem = static_cast<MapItemAccessible*>(g_object_new(MapItemAccessibleType(), nullptr));
    pItem->pCombo = pList->pCombo;
    pItem->nIndex = nIndex;
    AtkObject* pObject = ATK_OBJECT(pItem);
    pObject->role = ATK_ROLE_LIST_ITEM;
    // The item takes a reference to its list here, while the list's map holds the item.
    // ForgetItems breaks that circle.
    atk_object_set_parent(pObject, ATK_OBJECT(pList));
    items[nIndex] = pObject;
    return pObject;
}

// Items made for the names before a change name nothing any more.
void ForgetItems(MapListAccessible* pList)
{
    // The order matters for each item: pCombo goes null first, so a listener asking during the
    // notification already finds the item defunct, and the map's reference goes last, so the
    // object is alive while it is announced.
    for (auto& [nIndex, pItem] : *pList->pItems)
    {
        reinterpret_cast<MapItemAccessible*>(pItem)->pCombo = nullptr;
        atk_object_notify_state_change(pItem, ATK_STATE_DEFUNCT, TRUE);
        g_object_unref(pItem);
    }
    // The pointers left in the map may be dead by now and must not be found by ItemOf.
    pList->pItems->clear();
}

// The item interface ------------------------------------------------------------------------

const gchar* MapItemGetName(AtkObject* pObject)
{
    auto* pItem = reinterpret_cast<MapItemAccessible*>(pObject);
    // The count is checked again, as the list may be shorter than when the item was made.
    if (pItem->pCombo == nullptr || pItem->nIndex >= pItem->pCombo->GetCount())
        return "";
    // Kept on the object, which returns it without handing it over.
    const std::string strName(pItem->pCombo->ItemUtf8(pItem->nIndex));
    // Each call replaces the string and frees the one before, so a returned pointer holds until
    // the next request for the same item's name.
    g_object_set_data_full(G_OBJECT(pObject), "quillmere-name", g_strdup(strName.c_str()), g_free);
    return static_cast<const gchar*>(g_object_get_data(G_OBJECT(pObject), "quillmere-name"));
}

gint MapItemGetIndexInParent(AtkObject* pObject)
{
    return reinterpret_cast<MapItemAccessible*>(pObject)->nIndex;
}

// Builds a fresh set for each request and gives it to the caller. A detached item reports itself
// as defunct and nothing else, since there is no control left to ask.
AtkStateSet* MapItemRefStateSet(AtkObject* pObject)
{
    auto* pItem = reinterpret_cast<MapItemAccessible*>(pObject);
    AtkStateSet* pStates = atk_state_set_new();
    if (pItem->pCombo == nullptr)
    {
        atk_state_set_add_state(pStates, ATK_STATE_DEFUNCT);
        return pStates;
    }
    for (AtkStateType state :
         {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_SELECTABLE, ATK_STATE_VISIBLE})
        atk_state_set_add_state(pStates, state);
    // Visible says the item may be seen, showing that it is on screen now; the second holds only
    // while the list is dropped down.
    if (pItem->pCombo->IsPopupShown())
        atk_state_set_add_state(pStates, ATK_STATE_SHOWING);
    // The chosen map also counts as the focused item, which lets a reader follow the choice.
    if (pItem->pCombo->GetCurSel() == pItem->nIndex)
    {
        atk_state_set_add_state(pStates, ATK_STATE_SELECTED);
        atk_state_set_add_state(pStates, ATK_STATE_FOCUSED);
    }
    return pStates;
}

// Slots not set here keep what AtkObject provides, because GObject copies the parent's class
// structure before calling this.
void MapItemClassInit(gpointer pClass, gpointer)
{
    auto* pAtk = ATK_OBJECT_CLASS(pClass);
    pAtk->get_name = MapItemGetName;
    pAtk->get_index_in_parent = MapItemGetIndexInParent;
    pAtk->ref_state_set = MapItemRefStateSet;
}

// The selection, alike in the combo box and its list --------------------------------------

CMapComboBox* ComboOfSelection(AtkSelection* pSelection)
{
    // The selection interface sits on two kinds of object with the same functions. The combo box's
    // object is known by its data; anything else is taken to be a MapListAccessible, so no third
    // kind may use these functions without a case of its own here.
    if (MapComboData* pData = MapComboDataOf(pSelection))
        return pData->pCombo;
    return reinterpret_cast<MapListAccessible*>(pSelection)->pCombo;
}

MapListAccessible* ListOfSelection(AtkSelection* pSelection)
{
    if (MapComboData* pData = MapComboDataOf(pSelection))
        return reinterpret_cast<MapListAccessible*>(pData->pList);
    return reinterpret_cast<MapListAccessible*>(pSelection);
}

// The index counts maps, also when the call comes through the combo box, whose only child is the
// list. An index out of range, or a detached control, is refused with FALSE.
gboolean MapSelectionAdd(AtkSelection* pSelection, gint i)
{
    CMapComboBox* pCombo = ComboOfSelection(pSelection);
    if (pCombo == nullptr || i < 0 || i >= pCombo->GetCount())
        return FALSE;
    // As if the user chose it: the dialog hears of the change.
    pCombo->SelectByUser(i, false);
    return TRUE;
}

gboolean MapSelectionClear(AtkSelection*)
{
    return FALSE; // a drop-down list always keeps the map chosen
}

// There is at most one selected item, so 0 is the one valid index here: it asks for the first
// selected item, not for the first map. The caller receives a reference of its own.
AtkObject* MapSelectionRef(AtkSelection* pSelection, gint i)
{
    CMapComboBox* pCombo = ComboOfSelection(pSelection);
    if (pCombo == nullptr || i != 0 || pCombo->GetCurSel() < 0)
        return nullptr;
    AtkObject* pItem = ItemOf(ListOfSelection(pSelection), pCombo->GetCurSel());
    return pItem != nullptr ? ATK_OBJECT(g_object_ref(pItem)) : nullptr;
}

// Either 1 or 0; a negative GetCurSel means that no map is chosen.
gint MapSelectionCount(AtkSelection* pSelection)
{
    CMapComboBox* pCombo = ComboOfSelection(pSelection);
    return pCombo != nullptr && pCombo->GetCurSel() >= 0 ? 1 : 0;
}

gboolean MapSelectionIsSelected(AtkSelection* pSelection, gint i)
{
    CMapComboBox* pCombo = ComboOfSelection(pSelection);
    // Without the test for i >= 0, an index of -1 would match a GetCurSel of -1 and report a
    // selected item where none is chosen.
    return pCombo != nullptr && i >= 0 && pCombo->GetCurSel() == i ? TRUE : FALSE;
}

void MapSelectionInit(gpointer pInterface, gpointer)
{
    auto* pSelection = static_cast<AtkSelectionIface*>(pInterface);
    pSelection->add_selection = MapSelectionAdd;
    pSelection->clear_selection = MapSelectionClear;
    pSelection->ref_selection = MapSelectionRef;
    pSelection->get_selection_count = MapSelectionCount;
    pSelection->is_child_selected = MapSelectionIsSelected;
}

// The list ----------------------------------------------------------------------------------

gint MapListGetNChildren(AtkObject* pObject)
{
    // The count comes from the control, so asking for it makes no items. A detached list has no
    // children.
    CMapComboBox* pCombo = reinterpret_cast<MapListAccessible*>(pObject)->pCombo;
    return pCombo != nullptr ? pCombo->GetCount() : 0;
}

AtkObject* MapListRefChild(AtkObject* pObject, gint i)
{
    // ItemOf lends its pointer, while ref_child must give the caller a reference, hence the
    // g_object_ref.
    AtkObject* pItem = ItemOf(reinterpret_cast<MapListAccessible*>(pObject), i);
    return pItem != nullptr ? ATK_OBJECT(g_object_ref(pItem)) : nullptr;
}

gint MapListGetIndexInParent(AtkObject*)
{
    // The list is the one child that MapComboRefChild gives, at index 0.
    return 0;
}

// Like the items' state set: built anew for the caller, defunct once the control is detached, and
// showing while the list is dropped down.
AtkStateSet* MapListRefStateSet(AtkObject* pObject)
{
    CMapComboBox* pCombo = reinterpret_cast<MapListAccessible*>(pObject)->pCombo;
    AtkStateSet* pStates = atk_state_set_new();
    if (pCombo == nullptr)
    {
        atk_state_set_add_state(pStates, ATK_STATE_DEFUNCT);
        return pStates;
    }
    // Readers must not walk a list of this size by themselves.
    for (AtkStateType state :
         {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_MANAGES_DESCENDANTS, ATK_STATE_VISIBLE})
        atk_state_set_add_state(pStates, state);
    if (pCombo->IsPopupShown())
        atk_state_set_add_state(pStates, ATK_STATE_SHOWING);
    return pStates;
}

// Runs for each new list object, before g_object_new returns, so the map is there before
// MakeComboAccessible fills in the rest.
void MapListInit(GTypeInstance* pInstance, gpointer)
{
    reinterpret_cast<MapListAccessible*>(pInstance)->pItems =
        new std::unordered_map<int, AtkObject*>();
}

// Set once by MapListClassInit, which runs before the first list object exists; MapListFinalize
// needs it to reach the parent's finalize.
gpointer g_pMapListParentClass = nullptr;

void MapListFinalize(GObject* pObject)
{
    auto* pList = reinterpret_cast<MapListAccessible*>(pObject);
    ForgetItems(pList);
    delete pList->pItems;
    // The parent's finalize comes last, as it takes down the base object that the steps above
    // still work with.
    G_OBJECT_CLASS(g_pMapListParentClass)->finalize(pObject);
}

void MapListClassInit(gpointer pClass, gpointer)
{
    g_pMapListParentClass = g_type_class_peek_parent(pClass);
    G_OBJECT_CLASS(pClass)->finalize = MapListFinalize;
    auto* pAtk = ATK_OBJECT_CLASS(pClass);
    pAtk->get_n_children = MapListGetNChildren;
    pAtk->ref_child = MapListRefChild;
    pAtk->get_index_in_parent = MapListGetIndexInParent;
    pAtk->ref_state_set = MapListRefStateSet;
}

// Registers a kind derived from AtkObject with sizes taken from the two structures. A type name
// can be registered only once in a process, so callers keep the result in a static variable.
template <typename Instance, typename Class>
GType RegisterType(const char* pszName, GClassInitFunc classInit, GInstanceInitFunc instanceInit,
                   bool bSelection)
{
    // The fields go by position: class size, three of the class callbacks, then a last class
    // callback and its data, instance size, preallocation, instance initializer and value table.
    const GTypeInfo info = {sizeof(Class), nullptr,          nullptr, classInit,    nullptr,
                            nullptr,       sizeof(Instance), 0,       instanceInit, nullptr};
    const GType type = g_type_register_static(ATK_TYPE_OBJECT, pszName, &info, GTypeFlags(0));
    if (bSelection)
    {
        const GInterfaceInfo selection = {MapSelectionInit, nullptr, nullptr};
        // The interface has to be added before the first object of the type is made, while its
        // class is not yet set up.
        g_type_add_interface_static(type, ATK_TYPE_SELECTION, &selection);
    }
    return type;
}

// The static variable is initialized on the first call, so nothing is registered until a first
// item is wanted.
GType MapItemAccessibleType()
{
    static const GType s_type = RegisterType<MapItemAccessible, MapItemAccessibleClass>(
        "QuillmereMapItemAccessible", MapItemClassInit, nullptr, false);
    return s_type;
}

GType MapListAccessibleType()
{
    static const GType s_type = RegisterType<MapListAccessible, MapListAccessibleClass>(
        "QuillmereMapListAccessible", MapListClassInit, MapListInit, true);
    return s_type;
}

// The combo box -----------------------------------------------------------------------------
// The toolkit has made the combo box's widget an accessible object of its own kind, which knows
// its place, focus and extents; the object is moved to a kind derived from that one, which adds
// the list as its child and the selection. The derived kind adds no data to the object, so the
// object stays as it is.

AtkObjectClass* MapComboParentClass(AtkObject* pObject)
{
    // Takes the parent of the object's actual class, because there can be several derived kinds
    // with different parents. This holds as long as nothing derives from such a kind: the parent
    // would then be the kind itself, and MapComboRefStateSet would call itself without end.
    return ATK_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(pObject)));
}

gint MapComboGetNChildren(AtkObject* pObject)
{
    // The list counts as the one child; without the attached data there is none to offer.
    return MapComboDataOf(pObject) != nullptr ? 1 : 0;
}

AtkObject* MapComboRefChild(AtkObject* pObject, gint i)
{
    MapComboData* pData = MapComboDataOf(pObject);
    return i == 0 && pData != nullptr ? ATK_OBJECT(g_object_ref(pData->pList)) : nullptr;
}

// The toolkit's own states come first, from the parent class, and the drop-down states are added
// to that set. After AfxAccessibleDetach the toolkit's states are returned unchanged.
AtkStateSet* MapComboRefStateSet(AtkObject* pObject)
{
    AtkStateSet* pStates = MapComboParentClass(pObject)->ref_state_set(pObject);
    MapComboData* pData = MapComboDataOf(pObject);
    if (pData != nullptr && pData->pCombo != nullptr)
    {
        atk_state_set_add_state(pStates, ATK_STATE_EXPANDABLE);
        if (pData->pCombo->IsPopupShown())
            atk_state_set_add_state(pStates, ATK_STATE_EXPANDED);
    }
    return pStates;
}

void MapComboClassInit(gpointer pClass, gpointer)
{
    auto* pAtk = ATK_OBJECT_CLASS(pClass);
    pAtk->get_n_children = MapComboGetNChildren;
    pAtk->ref_child = MapComboRefChild;
    pAtk->ref_state_set = MapComboRefStateSet;
}

// Makes one derived kind for each parent type and remembers it, since registering the same name
// again would fail. The name is built from the parent's: "GtkComboBoxAccessible" gives
// "QuillmereMapComboGtkComboBoxAccessible".
GType MapComboAccessibleType(GType parent)
{
    static std::unordered_map<GType, GType> s_types;
    if (auto it = s_types.find(parent); it != s_types.end())
        return it->second;
    // The sizes are those of the parent as registered, so the derived kind asks for exactly the
    // same memory. Objects of the parent kind already exist when they are moved, and a larger
    // instance size would reach past their end.
    GTypeQuery query{};
    g_type_query(parent, &query);
    const GTypeInfo info = {static_cast<guint16>(query.class_size),
                            nullptr,
                            nullptr,
                            MapComboClassInit,
                            nullptr,
                            nullptr,
                            static_cast<guint16>(query.instance_size),
                            0,
                            nullptr,
                            nullptr};
    const std::string strName = std::string("QuillmereMapCombo") + g_type_name(parent);
    const GType type = g_type_register_static(parent, strName.c_str(), &info, GTypeFlags(0));
    const GInterfaceInfo selection = {MapSelectionInit, nullptr, nullptr};
    g_type_add_interface_static(type, ATK_TYPE_SELECTION, &selection);
    s_types[parent] = type;
    return type;
}

// Called by GObject when the data is removed or its object is finalized. The items are dropped
// first, as each holds a reference to the list as its parent and would keep it alive after the
// unref below.
void FreeMapComboData(gpointer pData)
{
    auto* pCombo = static_cast<MapComboData*>(pData);
    auto* pList = reinterpret_cast<MapListAccessible*>(pCombo->pList);
    ForgetItems(pList);
    // A reader may still hold the list; with a null pCombo it answers as defunct.
    pList->pCombo = nullptr;
    g_object_unref(pCombo->pList);
    delete pCombo;
}

// Null when the window has no widget or was never given to MakeComboAccessible. The functions that
// report changes take that as nothing to do.
MapComboData* ComboDataOfWindow(wxWindow* pWindow)
{
    GtkWidget* pWidget = pWindow->m_widget;
    return pWidget != nullptr ? MapComboDataOf(gtk_widget_get_accessible(pWidget)) : nullptr;
}

// The first call for a control moves its accessible object to the derived kind and attaches the
// list. Later calls find the data there and just set the name and role again.
void MakeComboAccessible(CMapComboBox* pCombo, const wxString& strName)
{
    GtkWidget* pWidget = pCombo->m_widget;
    if (pWidget == nullptr)
        return;
    AtkObject* pObject = gtk_widget_get_accessible(pWidget);
    if (MapComboDataOf(pObject) == nullptr)
    {
        const GType type = MapComboAccessibleType(G_OBJECT_TYPE(pObject));
        GTypeClass* pPrevious = reinterpret_cast<GTypeInstance*>(pObject)->g_class;
        // An object holds a reference to its class. The new class is therefore referenced on the
        // object's behalf before the reference to the former one is given up.
        reinterpret_cast<GTypeInstance*>(pObject)->g_class =
            static_cast<GTypeClass*>(g_type_class_ref(type));
        g_type_class_unref(pPrevious);

        auto* pList =
            static_cast<MapListAccessible*>(g_object_new(MapListAccessibleType(), nullptr));
        pList->pCombo = pCombo;
        AtkObject* pListObject = ATK_OBJECT(pList);
        pListObject->role = ATK_ROLE_LIST;
        atk_object_set_parent(pListObject, pObject);
        // The reference from g_object_new passes to the MapComboData, and FreeMapComboData gives
        // it back; that is why the list is not released here.
        g_object_set_qdata_full(G_OBJECT(pObject), MapComboQuark(),
                                new MapComboData{pCombo, pListObject}, FreeMapComboData);
    }
    // An empty name leaves the names as they are. Otherwise the combo box and its list carry the
    // same one.
    if (!strName.empty())
    {
        atk_object_set_name(pObject, strName.utf8_str());
        atk_object_set_name(MapComboDataOf(pObject)->pList, strName.utf8_str());
    }
    atk_object_set_role(pObject, ATK_ROLE_COMBO_BOX);
}
} // namespace

void AfxAccessibleDescribe(wxWindow* pWindow, const wxString& strName, AccessibleRole role)
{
    // The role decides the cast, and nothing checks it: Table must come with a wxDataViewCtrl, any
    // other role with a CMapComboBox.
    if (role == AccessibleRole::Table)
    {
        // The native table speaks for itself; it only lacks a name.
        if (GtkWidget* pTree = TreeViewOf(static_cast<wxDataViewCtrl*>(pWindow));
            pTree != nullptr && !strName.empty())
            atk_object_set_name(gtk_widget_get_accessible(pTree), strName.utf8_str());
        return;
    }
    MakeComboAccessible(static_cast<CMapComboBox*>(pWindow), strName);
}

// To be called after the choice has changed, since the new item is read from GetCurSel while the
// old one comes in as nPrevious.
void AfxAccessibleSelectionChanged(CMapComboBox* pCombo, int nPrevious)
{
    MapComboData* pData = ComboDataOfWindow(pCombo);
    if (pData == nullptr)
        return;
    auto* pList = reinterpret_cast<MapListAccessible*>(pData->pList);
    // The old item is told only if it was already made; a reader cannot know one that was not. An
    // nPrevious of -1 is simply not found.
    if (auto it = pList->pItems->find(nPrevious); it != pList->pItems->end())
        atk_object_notify_state_change(it->second, ATK_STATE_SELECTED, FALSE);
    // The new item is made if need be, because a reader has to have an object to announce. With
    // nothing chosen, ItemOf gives null.
    if (AtkObject* pItem = ItemOf(pList, pCombo->GetCurSel()))
        atk_object_notify_state_change(pItem, ATK_STATE_SELECTED, TRUE);
    // Both objects offer the selection interface, so both report the change.
    g_signal_emit_by_name(pData->pList, "selection-changed");
    g_signal_emit_by_name(gtk_widget_get_accessible(pCombo->m_widget), "selection-changed");
}

void AfxAccessibleItemsChanged(CMapComboBox* pCombo)
{
    // Called for every name a long list is filled with: nothing to do until a reader asked.
    MapComboData* pData = ComboDataOfWindow(pCombo);
    if (pData == nullptr)
        return;
    auto* pList = reinterpret_cast<MapListAccessible*>(pData->pList);
    // The old items turn defunct, and ItemOf makes new ones with the current names on request.
    if (!pList->pItems->empty())
        ForgetItems(pList);
}

// Cuts the accessible objects off from a control that is going away, as readers may hold them
// longer than it lives. It must run while the control still has its widget, through which the data
// is found. From then on the list has no children, refuses selections and reports itself as
// defunct.
void AfxAccessibleDetach(CMapComboBox* pCombo)
{
    MapComboData* pData = ComboDataOfWindow(pCombo);
    if (pData == nullptr)
        return;
    auto* pList = reinterpret_cast<MapListAccessible*>(pData->pList);
    ForgetItems(pList);
    pList->pCombo = nullptr;
    pData->pCombo = nullptr;
}

void AfxTableSetGridLines(wxDataViewCtrl* pView, bool bGrid)
{
    if (GtkWidget* pTree = TreeViewOf(pView))
        gtk_tree_view_set_grid_lines(GTK_TREE_VIEW(pTree), bGrid ? GTK_TREE_VIEW_GRID_LINES_BOTH
                                                                 : GTK_TREE_VIEW_GRID_LINES_NONE);
}

// GTK takes this mode only when all columns have fixed sizing. It then assumes rows of equal
// height and need not measure them one by one.
void AfxTableSetFixedHeightMode(wxDataViewCtrl* pView, bool bFixed)
{
    if (GtkWidget* pTree = TreeViewOf(pView))
        gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(pTree), bFixed ? TRUE : FALSE);
}

// Width of the border the theme draws around the table, read from its left side, or 0 if the
// widget is no scrolled window or has no frame.
int AfxTableFrameWidth(wxDataViewCtrl* pView)
{
    GtkWidget* pScrolled = pView->m_widget;
    if (pScrolled == nullptr || !GTK_IS_SCROLLED_WINDOW(pScrolled) ||
        gtk_scrolled_window_get_shadow_type(GTK_SCROLLED_WINDOW(pScrolled)) == GTK_SHADOW_NONE)
        return 0;
    GtkStyleContext* pStyle = gtk_widget_get_style_context(pScrolled);
    GtkBorder border{};
    gtk_style_context_get_border(pStyle, gtk_style_context_get_state(pStyle), &border);
    return border.left;
}

void AfxTableSetHeadersClickable(wxDataViewCtrl* pView)
{
    if (GtkWidget* pTree = TreeViewOf(pView))
        gtk_tree_view_set_headers_clickable(GTK_TREE_VIEW(pTree), TRUE);
}

int AfxTableColumnWidth(wxDataViewCtrl* pView, unsigned int nCol)
{
    // The width set, not the one drawn: the table stretches its last column over the rest.
    GtkTreeView* pTree = GTK_TREE_VIEW(TreeViewOf(pView));
    GtkTreeViewColumn* pColumn = gtk_tree_view_get_column(pTree, static_cast<gint>(nCol));
    // A column number past the last one gives no column and so a width of 0.
    return pColumn != nullptr ? gtk_tree_view_column_get_fixed_width(pColumn) : 0;
}

// Gives the selected rows as ascending runs with both ends included: rows 7, 2, 4 and 3 become (2,
// 4) and (7, 7). Without a native table the result is empty.
ListRowStore::Runs AfxTableSelectedRuns(wxDataViewCtrl* pView)
{
    std::vector<int> rows;
    ListRowStore::Runs runs;
    GtkWidget* pTree = TreeViewOf(pView);
    if (pTree == nullptr)
        return runs;
    gtk_tree_selection_selected_foreach(
        gtk_tree_view_get_selection(GTK_TREE_VIEW(pTree)),
        [](GtkTreeModel*, GtkTreePath* pPath, GtkTreeIter*, gpointer pData)
        {
            // Only top-level rows count. The row number is the first index of the path; the lambda
            // captures nothing, as GTK calls it as a plain function, and gets the vector through
            // pData.
            if (gtk_tree_path_get_depth(pPath) == 1)
                static_cast<std::vector<int>*>(pData)->push_back(
                    gtk_tree_path_get_indices(pPath)[0]);
        },
        &rows);
    // The loop below compares a row with the end of the last run and nothing else, so it needs
    // them in ascending order.
    std::sort(rows.begin(), rows.end());
    for (const int nRow : rows)
    {
        if (!runs.empty() && runs.back().second == nRow - 1)
            runs.back().second = nRow;
        else
            runs.emplace_back(nRow, nRow);
    }
    return runs;
}

// The counterpart of AfxTableSelectedRuns, with both ends included. It adds to the rows already
// selected; a caller that wants just these runs has to clear the selection before. Selecting
// ranges needs a table that allows several selected rows.
void AfxTableSelectRuns(wxDataViewCtrl* pView, const ListRowStore::Runs& runs)
{
    GtkWidget* pTree = TreeViewOf(pView);
    if (pTree == nullptr)
        return;
    GtkTreeSelection* pSelection = gtk_tree_view_get_selection(GTK_TREE_VIEW(pTree));
    for (const auto& [nFirst, nLast] : runs)
    {
        // The -1 ends the list of indices; the path has one level, a top-level row.
        GtkTreePath* pFirst = gtk_tree_path_new_from_indices(nFirst, -1);
        GtkTreePath* pLast = gtk_tree_path_new_from_indices(nLast, -1);
        gtk_tree_selection_select_range(pSelection, pFirst, pLast);
        gtk_tree_path_free(pLast);
        gtk_tree_path_free(pFirst);
    }
}

void AfxTableSetCursor(wxDataViewCtrl* pView, int nRow)
{
    GtkWidget* pTree = TreeViewOf(pView);
    if (pTree == nullptr)
        return;
    // Setting the cursor selects its row; refusing every change of selection meanwhile keeps the
    // rows selected as they are. The toolkit's own selection function is put back as it was.
    GtkTreeSelection* pSelection = gtk_tree_view_get_selection(GTK_TREE_VIEW(pTree));
    const GtkTreeSelectionFunc pfnPrevious = gtk_tree_selection_get_select_function(pSelection);
    const gpointer pPreviousData = gtk_tree_selection_get_user_data(pSelection);
    gtk_tree_selection_set_select_function(
        pSelection,
        [](GtkTreeSelection*, GtkTreeModel*, GtkTreePath*, gboolean, gpointer) { return FALSE; },
        nullptr, nullptr);
    GtkTreePath* pPath = gtk_tree_path_new_from_indices(nRow, -1);
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(pTree), pPath, nullptr, FALSE);
    gtk_tree_path_free(pPath);
    // Must follow the move of the cursor: restored earlier, the selection would change with it,
    // and left out, the user could no longer select anything.
    gtk_tree_selection_set_select_function(pSelection, pfnPrevious, pPreviousData, nullptr);
}

// Tells whether the code runs in answer to a key, a mouse button or the end of a touch. From a
// timer or an idle callback there is no current event, and the answer is false; mouse movement
// does not count either.
bool AfxHandlingUserInput()
{
    GdkEvent* pEvent = gtk_get_current_event();
    if (pEvent == nullptr)
        return false;
    // GTK gives a copy of the event, so its type is read before the copy is freed.
    const GdkEventType type = gdk_event_get_event_type(pEvent);
    gdk_event_free(pEvent);
    return type == GDK_BUTTON_PRESS || type == GDK_BUTTON_RELEASE || type == GDK_KEY_PRESS ||
           type == GDK_KEY_RELEASE || type == GDK_TOUCH_END;
}

// Moves the old observer out before the new one goes in and returns it, so calls can be nested and
// undone. An empty observer turns the automatic answers off.
MessageBoxObserver AfxSetMessageBoxObserver(MessageBoxObserver observer)
{
    MessageBoxObserver previous = std::move(g_messageBoxObserver);
    g_messageBoxObserver = std::move(observer);
    return previous;
}

int AfxScreenHeight()
{
    return WorkAreaHeight(nullptr);
}

void AfxIterateToolkit()
{
    // Handles what is ready and does not wait for more: FALSE makes each call return at once, and
    // the loop ends when a call found nothing to do.
    while (g_main_context_iteration(nullptr, FALSE))
    {
    }
}

// Runs the chooser until a path is accepted or the user gives up. The path and filter index in
// choice are written only together with IDOK; after IDCANCEL they are as the caller left them.
int AfxRunNativeFileDialog(CWnd* pParentWnd, NativeFileChoice& choice)
{
    wxWindow* pParent = pParentWnd != nullptr && pParentWnd->m_hWnd != nullptr
                            ? pParentWnd->m_hWnd->pWindow
                            : CDialogWindow::Active();
    GtkWidget* pDialog = gtk_file_chooser_dialog_new(
        choice.bOpen ? "Open" : "Save As", GtkWindowOf(pParent),
        choice.bOpen ? GTK_FILE_CHOOSER_ACTION_OPEN : GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel",
        GTK_RESPONSE_CANCEL, choice.bOpen ? "_Open" : "_Save", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* pChooser = GTK_FILE_CHOOSER(pDialog);
    gtk_window_set_modal(GTK_WINDOW(pDialog), TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(pDialog), GTK_RESPONSE_ACCEPT);
    // Restricts the choice to local files, as the result is passed on as a path.
    gtk_file_chooser_set_local_only(pChooser, TRUE);
    // The chooser's own question would name the file before the default extension is added.
    gtk_file_chooser_set_do_overwrite_confirmation(pChooser, FALSE);
    // Without a folder the chooser opens on recently used files; start where the program runs.
    gchar* pszFolder = g_get_current_dir();
    gtk_file_chooser_set_current_folder(pChooser, pszFolder);
    g_free(pszFolder);
    if (!choice.strFileName.empty())
    {
        // To open, the name is given as a path in the file system's encoding, to select a file. To
        // save, it is merely the text in the name field, which GTK wants in UTF-8, and no such
        // file need exist.
        if (choice.bOpen)
            gtk_file_chooser_set_filename(pChooser, AfxWideToFileName(choice.strFileName).c_str());
        else
            gtk_file_chooser_set_current_name(pChooser, AfxWideToUtf8(choice.strFileName).c_str());
    }

    std::vector<GtkFileFilter*> filters;
    for (const FileFilter& filter : choice.filters)
    {
        GtkFileFilter* pFilter = gtk_file_filter_new();
        gtk_file_filter_set_name(pFilter, AfxWideToUtf8(filter.strName).c_str());
        for (const std::wstring& strPattern : filter.patterns)
            gtk_file_filter_add_pattern(pFilter, CaseBlindGlob(strPattern).c_str());
        // The plain pointers kept in filters stay valid while the chooser lives, and their order
        // is that of choice.filters, from which the index below is worked out.
        gtk_file_chooser_add_filter(pChooser, pFilter); // the chooser owns it from here
        filters.push_back(pFilter);
    }
    if (!filters.empty())
        gtk_file_chooser_set_filter(pChooser, filters.front());

    int nResult = IDCANCEL;
    // The dialog is not destroyed by a response, so each continue shows the same chooser again
    // with the user's entries.
    while (gtk_dialog_run(GTK_DIALOG(pDialog)) == GTK_RESPONSE_ACCEPT)
    {
        gchar* pszChosen = gtk_file_chooser_get_filename(pChooser);
        if (pszChosen == nullptr)
            continue; // nothing the file system can open
        const std::wstring strChosen = AfxFileNameToWide(pszChosen);
        g_free(pszChosen);
        const auto itFilter =
            std::find(filters.begin(), filters.end(), gtk_file_chooser_get_filter(pChooser));
        // Counted from 1: the first filter gives 1, the third gives 3, and 0 means that none of
        // ours is active.
        const int nFilterIndex =
            itFilter == filters.end() ? 0 : static_cast<int>(itFilter - filters.begin()) + 1;
        // The existence test and the question use this path and not the one typed, because
        // finalPath may change the name according to the filter.
        const std::wstring strPath = choice.finalPath(strChosen, nFilterIndex);
        if (choice.bConfirmOverwrite &&
            g_file_test(AfxWideToFileName(strPath).c_str(), G_FILE_TEST_EXISTS) &&
            !ConfirmReplace(GTK_WINDOW(pDialog), strPath))
            continue;
        choice.strPathName = strPath;
        choice.nFilterIndex = nFilterIndex;
        nResult = IDOK;
        break;
    }
    gtk_widget_destroy(pDialog);
    return nResult;
}

// Makes the dialog, decides between label and scrolling area, adds the buttons and returns the ID
// of the chosen one. Icons other than error, question and information, and no icon at all, show as
// a warning.
int AfxRunNativeMessageBox(const MessageBoxRequest& request)
{
    wxWindow* pParent = CDialogWindow::Active();
    const wxString strText(request.strText);
    const wxString strCaption(request.strCaption);
    const UINT nType = request.nType;
    GtkMessageType messageType = GTK_MESSAGE_WARNING;
    const char* pszIcon = "dialog-warning";
    switch (nType & MB_ICONMASK)
    {
    case MB_ICONERROR:
        messageType = GTK_MESSAGE_ERROR;
        pszIcon = "dialog-error";
        break;
    case MB_ICONQUESTION:
        messageType = GTK_MESSAGE_QUESTION;
        pszIcon = "dialog-question";
        break;
    case MB_ICONINFORMATION:
        messageType = GTK_MESSAGE_INFO;
        pszIcon = "dialog-information";
        break;
    default:
        break;
    }
    GtkWindow* pParentWindow = GtkWindowOf(pParent);
    const std::wstring strWide = strText.ToStdWstring();
    // Created empty, since the dialog's own font is what the height of the text is measured with.
    // The "%s" keeps the text argument from being read as a format.
    GtkWidget* pDialog = gtk_message_dialog_new(pParentWindow, GTK_DIALOG_MODAL, messageType,
                                                GTK_BUTTONS_NONE, "%s", "");
    const bool bArea =
        AfxTooTallForMessageBox(strWide, LineHeightOf(pDialog), WorkAreaHeight(pParentWindow));
    if (!bArea)
        g_object_set(pDialog, "text", static_cast<const char*>(strText.utf8_str()), nullptr);
    gtk_window_set_title(GTK_WINDOW(pDialog), strCaption.utf8_str());
    // Message dialogs of this toolkit version show no picture of their own.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget* pImage = gtk_image_new_from_icon_name(pszIcon, GTK_ICON_SIZE_DIALOG);
    gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(pDialog), pImage);
    // gtk_dialog_run shows the dialog but not what was added to it, so the picture is shown by
    // itself.
    gtk_widget_show(pImage);
    G_GNUC_END_IGNORE_DEPRECATIONS
    ShownBox box{pDialog, nullptr, {strWide, strCaption.ToStdWstring()}};
    if (bArea)
    {
        // The label stays empty and hidden; the text goes where it can scroll and be copied.
        GtkWidget* pMessageArea = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(pDialog));
        GList* pChildren = gtk_container_get_children(GTK_CONTAINER(pMessageArea));
        for (GList* pNode = pChildren; pNode != nullptr; pNode = pNode->next)
        {
            gtk_widget_set_no_show_all(GTK_WIDGET(pNode->data), TRUE);
            gtk_widget_hide(GTK_WIDGET(pNode->data));
        }
        g_list_free(pChildren);
        box.pArea = NewTextArea(strWide, pDialog);
        gtk_box_pack_start(GTK_BOX(pMessageArea), box.pArea, TRUE, TRUE, 0);
    }
    // Connected after the default handler, so the dialog has been painted when BoxDrawn runs.
    // Without an observer nothing is connected and the user answers.
    if (g_messageBoxObserver)
        g_signal_connect_after(pDialog, "draw", G_CALLBACK(BoxDrawn), &box);

    struct Button
    {
        const char* pszLabel;
        int nID;
    };
    // In display order; the first one is also the default that Enter chooses. The underscore marks
    // the letter for the keyboard shortcut.
    std::vector<Button> buttons;
    switch (nType & MB_TYPEMASK)
    {
    case MB_OKCANCEL:
        buttons = {{"_OK", IDOK}, {"_Cancel", IDCANCEL}};
        break;
    case MB_YESNO:
        buttons = {{"_Yes", IDYES}, {"_No", IDNO}};
        break;
    case MB_YESNOCANCEL:
        buttons = {{"_Yes", IDYES}, {"_No", IDNO}, {"_Cancel", IDCANCEL}};
        break;
    default:
        buttons = {{"_OK", IDOK}};
        break;
    }
    for (const Button& button : buttons)
        gtk_dialog_add_button(GTK_DIALOG(pDialog), button.pszLabel, button.nID);
    gtk_dialog_set_default_response(GTK_DIALOG(pDialog), buttons.front().nID);

    const int nResponse = gtk_dialog_run(GTK_DIALOG(pDialog));
    // An answer still queued would be called with the address of box after this function has
    // returned.
    if (box.nIdle != 0)
        g_source_remove(box.nIdle);
    gtk_widget_destroy(pDialog);
    // A button's ID is positive, and so is an observer's answer that names one. GTK's own
    // responses are negative and fall through to the choice below.
    if (nResponse > 0)
        return nResponse;
    // Closed without a button: Escape or the close box.
    const bool bHasCancel = std::any_of(buttons.begin(), buttons.end(),
                                        [](const Button& b) { return b.nID == IDCANCEL; });
    return bHasCancel ? IDCANCEL : buttons.front().nID;
}
