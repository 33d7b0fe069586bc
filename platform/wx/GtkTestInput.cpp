// Key presses through the display server, for tests: real key events reach the toolkit the way a
// person's do, mnemonics and focus handling included. Kept apart so that only tests link XTest.
#include "platform/TestSupport.h"
#include "platform/wx/Toolkit.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <vector>

// Turns a virtual key into a keysym and then a keycode, and sends press and release with the
// modifiers held around them. False means no X11 display or no key for it; true means the events
// were sent, not that a window has handled them.
bool AfxSendKeyThroughDisplay(UINT nKey, UINT nModifiers)
{
    GdkDisplay* pDisplay = gdk_display_get_default();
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
    case VK_SPACE:
        keysym = XK_space;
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
    case VK_DELETE:
        keysym = XK_Delete;
        break;
    case VK_APPS:
        keysym = XK_Menu;
        break;
    case VK_F10:
        keysym = XK_F10;
        break;
    default:
        // Letters and digits follow each other in both codings: 'C' gives XK_a + 2, which is XK_c.
        // The lower-case keysym is used, so Shift comes from nModifiers alone.
        if (nKey >= 'A' && nKey <= 'Z')
            keysym = XK_a + (nKey - 'A');
        else if (nKey >= '0' && nKey <= '9')
            keysym = XK_0 + (nKey - '0');
        break;
    }
    // A keycode of 0 means that no key of the current keyboard mapping yields the keysym.
    const KeyCode keycode = XKeysymToKeycode(pX, keysym);
    if (keysym == NoSymbol || keycode == 0)
        return false;
    std::vector<KeyCode> held;
    if ((nModifiers & MOD_ALT) != 0)
        held.push_back(XKeysymToKeycode(pX, XK_Alt_L));
    if ((nModifiers & MOD_CONTROL) != 0)
        held.push_back(XKeysymToKeycode(pX, XK_Control_L));
    if ((nModifiers & MOD_SHIFT) != 0)
        held.push_back(XKeysymToKeycode(pX, XK_Shift_L));
    for (KeyCode modifier : held)
        XTestFakeKeyEvent(pX, modifier, True, CurrentTime);
    XTestFakeKeyEvent(pX, keycode, True, CurrentTime);
    XTestFakeKeyEvent(pX, keycode, False, CurrentTime);
    // Released in reverse order, as a hand would: Ctrl and Shift go down in that order, then Shift
    // comes up before Ctrl.
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        XTestFakeKeyEvent(pX, *it, False, CurrentTime);
    // Xlib buffers requests; flushing sends them now but does not wait for the server to act on
    // them.
    XFlush(pX);
    return true;
}
