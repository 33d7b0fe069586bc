// Mouse and key input that a window handles itself, as a drawn view does: the messages, their
// flags and key codes (the system's own on Windows), and the message map entries for them. Keys
// reach such a window through PreTranslateMessage on every system, the mouse through its map.
#pragma once

#include "platform/MessageMap.h"

#ifndef _WIN32
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;

// Which keys and buttons were down with a mouse message, in its wParam.
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;

constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_ADD = 0x6B;
constexpr UINT VK_SUBTRACT = 0x6D;
constexpr UINT VK_OEM_PLUS = 0xBB;
constexpr UINT VK_OEM_MINUS = 0xBD;
#endif

// clang-format off
#define AFX_MOUSE_ENTRY(message, memberFxn)                                                        \
    {message, 0, 0,                                                                                \
     [](CCmdTarget* pTarget, WPARAM wParam, LPARAM lParam) -> LRESULT                              \
     {                                                                                             \
         static_cast<ThisClass*>(pTarget)->memberFxn(                                              \
             static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));       \
         return 0;                                                                                 \
     }},
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_SIZE()                                                                               \
    {WM_SIZE, 0, 0,                                                                                \
     [](CCmdTarget* pTarget, WPARAM wParam, LPARAM lParam) -> LRESULT                              \
     {                                                                                             \
         static_cast<ThisClass*>(pTarget)->OnSize(static_cast<UINT>(wParam), LOWORD(lParam),       \
                                                  HIWORD(lParam));                                 \
         return 0;                                                                                 \
     }},
// clang-format on
