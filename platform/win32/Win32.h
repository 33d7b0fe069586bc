// The Windows backend's side of the layer: how a system window finds the C++ object attached to
// it, and what the dialogs and controls of this backend tell each other. Only the layer includes
// this.
#pragma once

#include "platform/Backend.h"
#include "platform/Controls.h"

// Ties a system window to the object that handles its messages (null unties it). A window with
// no object gets a stand-in CWnd from AfxWndFromHandle, kept until the window goes.
void AfxAttachWindow(HWND hWnd, CWnd* pWnd);
// Forgets the window: its object is untied and its stand-in goes.
void AfxForgetWindow(HWND hWnd);

// The dialog that is running its modal loop, else the most recently created one still open;
// message boxes and file choosers are owned by it. Null when there is none.
HWND AfxActiveDialog();

// The module whose resources (icon 128, the version) the program carries.
HINSTANCE AfxResourceHandle();

// Connection lists are list views in owner-data mode: their rows live in a store of the layer,
// made for each list view when its dialog is built and freed with it.
void AfxCreateListStore(HWND hList);
void AfxDestroyListStore(HWND hList);
// Answers a list view's notification to its dialog (the text of a row, a search); FALSE when the
// notification is not one of those, and the dialog handles it as usual.
BOOL AfxListNotify(const NMHDR* pHeader, LRESULT* pResult);
// Keys a list view of the layer takes that the system's list view leaves alone: Ctrl+A chooses
// every row. TRUE when the key was taken.
BOOL AfxListKeyDown(const MSG* pMsg);

// Hands a message taken from the queue to the layer's dialog it is meant for, as a dialog's loop
// does: its PreTranslateMessage first, then the dialog manager's keyboard handling (tab order,
// mnemonics, Escape). TRUE when the message was handled and must not be dispatched. The modal
// loop and the tests' message pump both go through here.
BOOL AfxPreTranslateDialogMessage(MSG* pMsg);

// The accessible object of a window that names its picture (platform/Accessible.h): answers
// WM_GETOBJECT for the client area, announces the focused part when the window takes the focus and
// lets the object go with the window. TRUE when the message is answered with *pResult.
BOOL AfxPictureAccessibleMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                                 LRESULT* pResult);
