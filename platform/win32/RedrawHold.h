// Long runs of control messages with the screen left alone. A control that repaints after every
// added string or row turns a fill of 100,000 into seconds; held, it redraws once, when the
// message loop next runs, before any input or paint message is taken.
#pragma once

#include "platform/Types.h"

// Stops the window's redrawing until the message loop reaches a message posted now; then it
// redraws in full and *pbHeld (when given) turns false. TRUE when this call began the hold.
BOOL AfxHoldRedraw(HWND hWnd, bool* pbHeld = nullptr);
// Ends a hold at once, as the posted message would, e.g. before the window goes away.
void AfxReleaseRedraw(HWND hWnd);
