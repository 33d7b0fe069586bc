// Helpers for tests and benchmarks that drive the layer as a user would: real input events
// through the display server, and a wait until the toolkit has nothing left to do.
#pragma once

#include "platform/Input.h"
#include "platform/Wnd.h"

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Key codes for AfxSimulateKeyPress besides the letters 'A' to 'Z', digits and those of
// platform/Input.h; on Windows the system's own.
#ifndef _WIN32
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_END = 0x23;

constexpr UINT MOD_ALT = 0x0001;
constexpr UINT MOD_CONTROL = 0x0002;
constexpr UINT MOD_SHIFT = 0x0004;
#endif

// Handles every pending event, deferred updates of the controls included.
void AfxPumpMessages();
// Handles events until bDone says so or the time is up; FALSE when the time ran out.
BOOL AfxPumpMessagesUntil(const std::function<bool()>& bDone, int nTimeoutMs);
// Brings a top-level window to the front with the keyboard focus; FALSE when it did not get it.
BOOL AfxActivateWindow(CWnd* pWnd);
// Presses and releases a key, with modifiers held, as the display server would deliver it.
BOOL AfxSimulateKeyPress(UINT nKey, UINT nModifiers = 0);
// Presses several keys one after the other with no pause between them, as a fast typist does,
// then handles what they caused.
BOOL AfxSimulateKeyPresses(const std::vector<std::pair<UINT, UINT>>& keys);
// Moves the pointer to the middle of the window and clicks the left button.
BOOL AfxSimulateClick(CWnd* pWnd);
// Drops files on the window as the desktop's drag and drop would, through the window's drop target.
BOOL AfxSimulateFileDrop(CWnd* pWnd, const std::vector<std::wstring>& files);
// A native message box as it stands on screen once drawn.
struct MessageBoxShown
{
    std::wstring strText;
    std::wstring strCaption;
    int nWidth = 0; // of the whole box, in pixels
    int nHeight = 0;
    bool bTextArea = false;      // the text is in a scrolling area, not in the label
    std::wstring strCopied = {}; // what copying the whole area gives
    // When the box was seen on screen and drawn, before it was described.
    std::chrono::steady_clock::time_point drawnAt = {};
};
// While set, each native message box (shown when no message box hook is set) is described to the
// observer once it is on screen and closed with the button id the observer returns. Returns the
// observer it replaces.
using MessageBoxObserver = std::function<int(const MessageBoxShown&)>;
MessageBoxObserver AfxSetMessageBoxObserver(MessageBoxObserver observer);
// The height of the screen's work area, in pixels.
int AfxScreenHeight();
// Failed internal checks the toolkit has reported since it opened.
int AfxToolkitCheckFailures();
// The native single-choice control the layer's drop-down list replaces, filled one name at a
// time in a window on screen; the comparison the benchmark draws.
void AfxFillStockChoice(const std::vector<std::wstring>& names);
