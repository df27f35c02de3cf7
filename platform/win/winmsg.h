#pragma once
// Window messages and the host's message filters.
//
// A module registers a filter to see every window message before the host
// handles it; a filter that answers true makes the host discard the
// message. There is no message loop here: the host (or a test) sends a
// message through the filters with dv::dispatchWinMsg, for example an Esc
// key press.
//
// - Filters run in the order they were registered; the first that answers
//   true discards the message and the later ones do not see it.
// - Registering a filter twice is refused (false); removing one that is not
//   registered answers false. A filter may register or remove filters while
//   it runs; the change applies from the next message.
// - dv::winMsgFilterCount tells how many are registered: a module must
//   leave none behind when it unloads.

#include <cstddef>

#include "win/wintypes.h"

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
using LPMSG = MSG*;

constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr WPARAM VK_RETURN = 0x0D;
constexpr WPARAM VK_ESCAPE = 0x1B;
constexpr WPARAM VK_SPACE = 0x20;

using AcedFilterWinMsgFn = bool (*)(MSG*);

bool acedRegisterFilterWinMsg(const AcedFilterWinMsgFn filter);
bool acedRemoveFilterWinMsg(const AcedFilterWinMsgFn filter);

namespace dv {
// Runs the registered filters on `msg`; true when one discarded it.
bool dispatchWinMsg(MSG& msg);
// A key message (WM_KEYDOWN or WM_KEYUP) for virtual key `key`.
MSG makeKeyMsg(UINT message, WPARAM key);
std::size_t winMsgFilterCount();
// Forgets every filter (a test's fresh start).
void clearWinMsgFilters();
}  // namespace dv
