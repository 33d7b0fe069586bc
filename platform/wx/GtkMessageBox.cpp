// The native message box; a text too tall for the screen goes into a scrolling area of it, from
// which it is copied without the line breaks the area added.
#include "platform/TestSupport.h"
#include "platform/Text.h"
#include "platform/wx/Toolkit.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Gives the native window to parent a dialog on. A null window, or one whose widget is not a
// GtkWindow, gives null, and the dialog is then made without a parent.
GtkWindow* GtkWindowOf(wxWindow* pWindow)
{
    return pWindow != nullptr && GTK_IS_WINDOW(pWindow->m_widget) ? GTK_WINDOW(pWindow->m_widget)
                                                                  : nullptr;
}

// NewTextArea puts this tag on the line breaks that were not in the caller's text, and AreaText
// looks it up by the same name to leave them out. It sets no appearance.
constexpr const char* SOFT_BREAK_TAG = "quillmere-soft-break";

// While this is set, a message box is answered through it once drawn, without waiting for a click.
// An empty one leaves the box to the user.
MessageBoxObserver g_messageBoxObserver;

// Tries the parent's monitor, then the primary one, then the first one. A parent not yet realized
// has no GdkWindow and is passed over like a null parent.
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
    // Steps from one tag toggle to the next, so each stretch is either wholly tagged or wholly
    // untagged. With "ab", a tagged break and "cd", the stretches are 0-2, 2-3 and 3-5; the middle
    // one is skipped and the result is "abcd". The toggle search looks past its starting place, so
    // the loop moves on each time.
    while (gtk_text_iter_compare(&at, pTo) < 0)
    {
        GtkTextIter next = at;
        // No further toggle, or one beyond the end of the range: the last stretch is cut at the
        // end, so a partial selection gives no more than was selected.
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

// Runs before the text view's own copy handler. Stopping the signal keeps that handler from
// putting the text with the added breaks on the clipboard. With nothing selected the clipboard
// stays as it was.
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
    std::vector<int> softBreaks;
    const std::string strShown = AfxWideToUtf8(AfxCutIntoLines(strText, softBreaks));
    GtkTextBuffer* pBuffer = gtk_text_buffer_new(nullptr);
    gtk_text_buffer_set_text(pBuffer, strShown.c_str(), static_cast<gint>(strShown.size()));
    GtkTextTag* pTag = gtk_text_buffer_create_tag(pBuffer, SOFT_BREAK_TAG, nullptr);
    for (const int nOffset : softBreaks)
    {
        GtkTextIter from;
        GtkTextIter to;
        // The offset counts characters, not UTF-8 bytes, so it must be the place of the break in
        // the cut text before its conversion to UTF-8.
        gtk_text_buffer_get_iter_at_offset(pBuffer, &from, nOffset);
        to = from;
        gtk_text_iter_forward_char(&to);
        gtk_text_buffer_apply_tag(pBuffer, pTag, &from, &to);
    }
    GtkWidget* pView = gtk_text_view_new_with_buffer(pBuffer);
    // The view holds its own reference to the buffer; this drops the one from its creation, so the
    // buffer goes with the view.
    g_object_unref(pBuffer);
    gtk_text_view_set_editable(GTK_TEXT_VIEW(pView), FALSE);
    gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(pView), TRUE);
    // Wrapping done by the view adds no characters to the buffer, so it needs no tag and cannot
    // reach the clipboard.
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(pView), GTK_WRAP_WORD_CHAR);
    gtk_text_view_set_left_margin(GTK_TEXT_VIEW(pView), 4);
    gtk_text_view_set_right_margin(GTK_TEXT_VIEW(pView), 4);
    g_signal_connect(pView, "copy-clipboard", G_CALLBACK(CopyAreaSelection), nullptr);

    // The font is that of a widget already in use, here the dialog. Pango measures in units of
    // 1/PANGO_SCALE pixel, hence the divisions.
    PangoContext* pContext = gtk_widget_get_pango_context(pNear);
    PangoFontMetrics* pMetrics =
        pango_context_get_metrics(pContext, pango_context_get_font_description(pContext), nullptr);
    const int nCharWidth = pango_font_metrics_get_approximate_char_width(pMetrics) / PANGO_SCALE;
    const int nLineHeight =
        (pango_font_metrics_get_ascent(pMetrics) + pango_font_metrics_get_descent(pMetrics)) /
        PANGO_SCALE;
    pango_font_metrics_unref(pMetrics);

    GtkWidget* pScrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(pScrolled), GTK_POLICY_NEVER,
                                   GTK_POLICY_ALWAYS);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(pScrolled), GTK_SHADOW_IN);
    gtk_scrolled_window_set_min_content_width(GTK_SCROLLED_WINDOW(pScrolled),
                                              nCharWidth *
                                                  static_cast<int>(AFX_TEXT_AREA_LINE_CHARS + 6));
    gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(pScrolled),
                                               nLineHeight * AFX_TEXT_AREA_LINES);
    gtk_container_add(GTK_CONTAINER(pScrolled), pView);
    // Shown here because gtk_dialog_run shows the dialog itself but not the children added to it.
    gtk_widget_show_all(pScrolled);
    return pScrolled;
}

// Ascent plus descent of the widget's font in whole pixels: 11264 + 3072 units at 1024 to the
// pixel make 14. The result is at least 1, whatever the font reports.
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

// Lives on the stack of AfxRunNativeMessageBox while the dialog runs. The draw handler and the
// idle callback hold plain pointers to it, so neither may outlast that call.
struct ShownBox
{
    GtkWidget* pDialog;
    GtkWidget* pArea; // the scrolling text area, null when the label shows the text
    MessageBoxShown shown;
    // Source id of the waiting AnswerForObserver, 0 when none waits.
    guint nIdle = 0;
};

// Once the box has been drawn, and before the text area lays out the lines out of view, tells
// the observer what is on screen and answers for the user.
gboolean AnswerForObserver(gpointer pData)
{
    auto* pBox = static_cast<ShownBox*>(pData);
    // Returning G_SOURCE_REMOVE ends this source, so its id is cleared first; otherwise
    // AfxRunNativeMessageBox would remove a source that no longer exists.
    pBox->nIdle = 0;
    GtkAllocation allocation{};
    gtk_widget_get_allocation(pBox->pDialog, &allocation);
    pBox->shown.nWidth = allocation.width;
    pBox->shown.nHeight = allocation.height;
    if (pBox->pArea != nullptr)
    {
        GtkTextBuffer* pBuffer =
            gtk_text_view_get_buffer(GTK_TEXT_VIEW(gtk_bin_get_child(GTK_BIN(pBox->pArea))));
        GtkTextIter from;
        GtkTextIter to;
        gtk_text_buffer_get_bounds(pBuffer, &from, &to);
        pBox->shown.bTextArea = true;
        pBox->shown.strCopied = AfxUtf8ToWide(AreaText(pBuffer, &from, &to));
    }
    // The observer's return value becomes the dialog's response and ends gtk_dialog_run, as a
    // pressed button would.
    gtk_dialog_response(GTK_DIALOG(pBox->pDialog), g_messageBoxObserver(pBox->shown));
    return G_SOURCE_REMOVE;
}

// Connected to run after the default drawing. Drawing may happen several times; the id check keeps
// a second answer from being queued while one waits. FALSE lets the signal go on.
gboolean BoxDrawn(GtkWidget*, cairo_t*, gpointer pData)
{
    auto* pBox = static_cast<ShownBox*>(pData);
    if (pBox->nIdle == 0 && g_messageBoxObserver)
    {
        pBox->shown.drawnAt = std::chrono::steady_clock::now();
        pBox->nIdle = g_idle_add_full(G_PRIORITY_HIGH_IDLE, AnswerForObserver, pBox, nullptr);
    }
    return FALSE;
}
} // namespace

// Hands back the observer it replaces, so a caller can restore it afterwards.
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

// Builds the box, runs it modally and returns the ID of the chosen button. The dialog is made with
// no text at first, because its font is needed to decide whether the text fits a label.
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
    GtkWidget* pDialog = gtk_message_dialog_new(pParentWindow, GTK_DIALOG_MODAL, messageType,
                                                GTK_BUTTONS_NONE, "%s", "");
    const bool bArea =
        AfxTooTallForMessageBox(strWide, LineHeightOf(pDialog), WorkAreaHeight(pParentWindow));
    // Set as a property, the text is never read as a printf format. The cast is needed because a
    // variable argument list does not convert the wxString buffer to a pointer.
    if (!bArea)
        g_object_set(pDialog, "text", static_cast<const char*>(strText.utf8_str()), nullptr);
    gtk_window_set_title(GTK_WINDOW(pDialog), strCaption.utf8_str());
    // Message dialogs of this toolkit version show no picture of their own.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget* pImage = gtk_image_new_from_icon_name(pszIcon, GTK_ICON_SIZE_DIALOG);
    gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(pDialog), pImage);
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
            // Keeps a later gtk_widget_show_all from bringing the empty labels back.
            gtk_widget_set_no_show_all(GTK_WIDGET(pNode->data), TRUE);
            gtk_widget_hide(GTK_WIDGET(pNode->data));
        }
        g_list_free(pChildren);
        box.pArea = NewTextArea(strWide, pDialog);
        gtk_box_pack_start(GTK_BOX(pMessageArea), box.pArea, TRUE, TRUE, 0);
    }
    if (g_messageBoxObserver)
        g_signal_connect_after(pDialog, "draw", G_CALLBACK(BoxDrawn), &box);

    struct Button
    {
        const char* pszLabel;
        int nID;
    };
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
    // The dialog may end while an answer still waits; left queued, it would run with a pointer to
    // a box that is gone.
    if (box.nIdle != 0)
        g_source_remove(box.nIdle);
    gtk_widget_destroy(pDialog);
    // The button IDs are positive, while GTK's own responses, such as the one for a closed window,
    // are negative.
    if (nResponse > 0)
        return nResponse;
    // Closed without a button: Escape or the close box.
    const bool bHasCancel = std::any_of(buttons.begin(), buttons.end(),
                                        [](const Button& b) { return b.nID == IDCANCEL; });
    return bHasCancel ? IDCANCEL : buttons.front().nID;
}
