// What the toolkit does not offer, done on its native widgets: accessible names, roles and values
// for windows the layer draws itself (the toolkit exposes nothing of its own for them), settings
// of the native table, and key presses through the display server for tests.
#include "platform/TestSupport.h"
#include "platform/Toolkit.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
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
    // A window may have one widget in both roles; the comparison keeps fn from running twice on
    // it.
    if (pInner != nullptr && pInner != pOuter)
        fn(pInner);
}

GtkWidget* TreeViewOf(wxDataViewCtrl* pView)
{
    return pView->GtkGetTreeView();
}
} // namespace

void AfxAccessibleDescribe(wxWindow* pWindow, const wxString& strName, AccessibleRole role)
{
    // For this role pWindow must really be a wxDataViewCtrl, as the cast is not checked.
    if (role == AccessibleRole::Table)
    {
        // The native table speaks for itself; it only lacks a name.
        if (GtkWidget* pTree = TreeViewOf(static_cast<wxDataViewCtrl*>(pWindow));
            pTree != nullptr && !strName.empty())
            atk_object_set_name(gtk_widget_get_accessible(pTree), strName.utf8_str());
        return;
    }
    ForEachWidget(pWindow,
                  [&](GtkWidget* pWidget)
                  {
                      AtkObject* pAccessible = gtk_widget_get_accessible(pWidget);
                      if (!strName.empty())
                          atk_object_set_name(pAccessible, strName.utf8_str());
                      // Each role other than Table ends up as a combo box here. An empty strName
                      // leaves the name as it was.
                      atk_object_set_role(pAccessible, ATK_ROLE_COMBO_BOX);
                      // AfxAccessibleSetValue stores the value in this same description, so
                      // describing a window again wipes its value, which must then be set anew.
                      // ATK sends no notice for the first description an object gets; with the
                      // empty one in place, the first real value is already a change and is
                      // announced.
                      atk_object_set_description(pAccessible, "");
                  });
}

void AfxAccessibleSetValue(wxWindow* pWindow, const wxString& strValue)
{
    // The selection is read as the description, which screen readers speak after the name and
    // role; changing it notifies them.
    ForEachWidget(
        pWindow, [&](GtkWidget* pWidget)
        { atk_object_set_description(gtk_widget_get_accessible(pWidget), strValue.utf8_str()); });
}

void AfxTableSetGridLines(wxDataViewCtrl* pView, bool bGrid)
{
    if (GtkWidget* pTree = TreeViewOf(pView))
        gtk_tree_view_set_grid_lines(GTK_TREE_VIEW(pTree), bGrid ? GTK_TREE_VIEW_GRID_LINES_BOTH
                                                                 : GTK_TREE_VIEW_GRID_LINES_NONE);
}

void AfxTableSetFixedHeightMode(wxDataViewCtrl* pView, bool bFixed)
{
    // GTK expects every column to have fixed sizing before this mode is switched on. It then takes
    // all rows to be of one height instead of measuring each.
    if (GtkWidget* pTree = TreeViewOf(pView))
        gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(pTree), bFixed ? TRUE : FALSE);
}

int AfxTableFrameWidth(wxDataViewCtrl* pView)
{
    GtkWidget* pScrolled = pView->m_widget;
    // A table without a scrolled window around it, or with one that draws no shadow, has no frame
    // and so a width of 0.
    if (pScrolled == nullptr || !GTK_IS_SCROLLED_WINDOW(pScrolled) ||
        gtk_scrolled_window_get_shadow_type(GTK_SCROLLED_WINDOW(pScrolled)) == GTK_SHADOW_NONE)
        return 0;
    GtkStyleContext* pStyle = gtk_widget_get_style_context(pScrolled);
    GtkBorder border{};
    gtk_style_context_get_border(pStyle, gtk_style_context_get_state(pStyle), &border);
    // The left border stands for the frame's width; the other sides are not looked at.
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
    // An index that names no column gives 0.
    return pColumn != nullptr ? gtk_tree_view_column_get_fixed_width(pColumn) : 0;
}

// Presses the key as if on the real keyboard, so it goes to whatever has the focus on the display.
// True means that the events were sent, not that a window has handled them. Of the modifiers only
// MOD_ALT and MOD_SHIFT are acted on.
bool AfxSendKeyThroughDisplay(UINT nKey, UINT nModifiers)
{
    GdkDisplay* pDisplay = gdk_display_get_default();
    // The key events need the X server's test extension, so on another kind of display nothing is
    // sent.
    if (pDisplay == nullptr || !GDK_IS_X11_DISPLAY(pDisplay))
        return false;
    Display* pX = gdk_x11_display_get_xdisplay(pDisplay);
    KeySym keysym = NoSymbol;
    switch (nKey)
    {
    case VK_TAB:
        keysym = XK_Tab;
        break;
    case VK_RETURN:
        keysym = XK_Return;
        break;
    case VK_ESCAPE:
        keysym = XK_Escape;
        break;
    case VK_PRIOR:
        keysym = XK_Page_Up;
        break;
    case VK_NEXT:
        keysym = XK_Page_Down;
        break;
    case VK_END:
        keysym = XK_End;
        break;
    case VK_HOME:
        keysym = XK_Home;
        break;
    case VK_UP:
        keysym = XK_Up;
        break;
    case VK_DOWN:
        keysym = XK_Down;
        break;
    default:
        // Letters map to the lower-case keysym: 'C' is 'A' + 2 and gives XK_a + 2, which is XK_c.
        // A capital needs MOD_SHIFT as well.
        if (nKey >= 'A' && nKey <= 'Z')
            keysym = XK_a + (nKey - 'A');
        else if (nKey >= '0' && nKey <= '9')
            keysym = XK_0 + (nKey - '0');
        break;
    }
    const KeyCode keycode = XKeysymToKeycode(pX, keysym);
    // A key the switch does not know and a key the current keyboard layout lacks both end here,
    // before any modifier is pressed, so none stays held down.
    if (keysym == NoSymbol || keycode == 0)
        return false;
    std::vector<KeyCode> held;
    if ((nModifiers & MOD_ALT) != 0)
        held.push_back(XKeysymToKeycode(pX, XK_Alt_L));
    if ((nModifiers & MOD_SHIFT) != 0)
        held.push_back(XKeysymToKeycode(pX, XK_Shift_L));
    for (KeyCode modifier : held)
        XTestFakeKeyEvent(pX, modifier, True, CurrentTime);
    XTestFakeKeyEvent(pX, keycode, True, CurrentTime);
    XTestFakeKeyEvent(pX, keycode, False, CurrentTime);
    // Releases run in reverse order: Alt+Shift+Tab goes Alt, Shift and Tab down, then Tab, Shift
    // and Alt up.
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        XTestFakeKeyEvent(pX, *it, False, CurrentTime);
    // Xlib buffers requests; without the flush the events could wait in this process until some
    // later call sends them.
    XFlush(pX);
    return true;
}

void AfxIterateToolkit()
{
    // Handles what is pending without waiting and returns once nothing is ready. A source that is
    // ready again each time would keep it here.
    while (g_main_context_iteration(nullptr, FALSE))
    {
    }
}

int AfxRunNativeMessageBox(wxWindow* pParent, const wxString& strText, const wxString& strCaption,
                           UINT nType)
{
    // The warning look also serves any request whose icon bits match none of the cases below.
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
    GtkWindow* pParentWindow = pParent != nullptr && GTK_IS_WINDOW(pParent->m_widget)
                                   ? GTK_WINDOW(pParent->m_widget)
                                   : nullptr;
    // The text goes in through "%s", so a percent sign in it is shown and not read as a format.
    // GTK's own buttons are left out because the ids added below must be the ones returned.
    GtkWidget* pDialog =
        gtk_message_dialog_new(pParentWindow, GTK_DIALOG_MODAL, messageType, GTK_BUTTONS_NONE, "%s",
                               static_cast<const char*>(strText.utf8_str()));
    gtk_window_set_title(GTK_WINDOW(pDialog), strCaption.utf8_str());
    // Message dialogs of this toolkit version show no picture of their own.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget* pImage = gtk_image_new_from_icon_name(pszIcon, GTK_ICON_SIZE_DIALOG);
    gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(pDialog), pImage);
    // Running the dialog shows only the dialog itself, so a picture added to it has to be shown
    // separately.
    gtk_widget_show(pImage);
    G_GNUC_END_IGNORE_DEPRECATIONS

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
    // The button's id doubles as GTK's response code, so no table is needed to translate the
    // answer. The underscore marks the letter that works with Alt.
    for (const Button& button : buttons)
        gtk_dialog_add_button(GTK_DIALOG(pDialog), button.pszLabel, button.nID);
    gtk_dialog_set_default_response(GTK_DIALOG(pDialog), buttons.front().nID);

    const int nResponse = gtk_dialog_run(GTK_DIALOG(pDialog));
    // gtk_dialog_run leaves the dialog in existence, so it is destroyed here, after the response
    // has been taken.
    gtk_widget_destroy(pDialog);
    // The ids given to the buttons are positive and GTK's own responses, such as the one for a
    // closed window, are negative, so the sign tells a pressed button from the rest.
    if (nResponse > 0)
        return nResponse;
    // Closed without a button: Escape or the close box.
    const bool bHasCancel = std::any_of(buttons.begin(), buttons.end(),
                                        [](const Button& b) { return b.nID == IDCANCEL; });
    // Closing an MB_YESNOCANCEL box thus gives IDCANCEL, and closing a plain OK box gives IDOK.
    return bHasCancel ? IDCANCEL : buttons.front().nID;
}
