// Long runs of control messages with the screen left alone. A control that repaints after every
// added string or row turns a fill of 100,000 into seconds; held, it redraws once, when the
// message loop next runs, before any input or paint message is taken.
#pragma once

#include "platform/Types.h"

#include <functional>

// Stops the window's redrawing until the message loop reaches a message posted now; then the
// redrawing is turned on, onResume (when given) runs, and the window redraws in full. TRUE when
// this call began the hold; a window already held keeps the hold it has.
BOOL AfxHoldRedraw(HWND hWnd, std::function<void()> onResume = {});
// Ends a hold at once, as the posted message would, e.g. before the window goes away.
void AfxReleaseRedraw(HWND hWnd);
