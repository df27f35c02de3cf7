#pragma once
// User input, answered from the session's script (base/session.h).
//
// Each request writes its prompt into the transcript and takes the next
// answer word, which is echoed after the prompt:
// - "*cancel*" (or "*esc*") cancels: RTCAN, echoed "*Cancel*". With no
//   answer left the request cancels the same way.
// - "" is Enter: RTNONE where the request allows it (not after
//   acedInitGet(RSG_NONULL)); acedGetString answers RTNORM and "" for it,
//   acedEntSel RTERROR.
// - A word of the value asked for ("x,y" or "x,y,z" for a point, a number, a
//   whole number in 16 bits for acedGetInt) answers RTNORM.
// - A word that matches a keyword of the last acedInitGet answers RTKWORD
//   (acedGetKword: RTNORM) and acedGetInput gives the keyword in its full
//   form (see keywords.h); with RSG_OTHER any other word is taken as a
//   keyword as typed.
// - Any other word, or a value the control bits refuse (RSG_NOZERO,
//   RSG_NONEG), prints a message and the request takes the next word, as the
//   host asks again.
// acedInitGet settings apply to the next request only. Points are in the UCS
// (the answer words too); a point answered also becomes LASTPOINT.
// acedUsrBrk answers true while the user's break is pending
// (base/userbreak.h), taking no word; otherwise it takes the next word: true
// for "*esc*" or "*cancel*", false for any other word and when none is left.
// A scripted Esc ("*cancel*", "*esc*") is first a key press sent through the
// window-message filters (WM_KEYDOWN, then WM_KEYUP, VK_ESCAPE): when a
// filter discards the press, the Esc never reaches the request, which takes
// the next word instead (an Esc poll then answers "not pressed" when no word
// is left). The user's break never passes through the filters.
// Text results go into the caller's buffer: the forms without a size assume
// the host's 133 characters; a longer answer is cut to fit and the request
// answers RTINPUTTRUNCATED.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "ads/adscodes.h"
#include "ge/gevec.h"

int acedInitGet(int val, const ACHAR* kwl);
int acedGetPoint(const ads_point pt, const ACHAR* prompt, ads_point result);
int acedGetCorner(const ads_point pt, const ACHAR* prompt, ads_point result);
int acedGetDist(const ads_point pt, const ACHAR* prompt, ads_real* result);
int acedGetInt(const ACHAR* prompt, int* result);
int acedGetReal(const ACHAR* prompt, ads_real* result);
int acedGetString(int cronly, const ACHAR* prompt, ACHAR* result);
int acedGetString(int cronly, const ACHAR* prompt, ACHAR* result, std::size_t bufLen);
int acedGetKword(const ACHAR* prompt, ACHAR* result);
int acedGetKword(const ACHAR* prompt, ACHAR* result, std::size_t bufLen);
int acedGetInput(ACHAR* result);
int acedGetInput(ACHAR* result, std::size_t bufLen);
// Picks an entity at an answered point (dv::pickEntityAt, editor/ssget.h);
// RTERROR when nothing is there.
int acedEntSel(const ACHAR* prompt, ads_name result, ads_point ptres);
int acedUsrBrk();

namespace dv {

// The buffer size the forms without a size assume.
inline constexpr std::size_t kInputBufferChars = 133;

// The next answer word for a request: scripted Esc words that a
// window-message filter discards are passed over (see above).
std::optional<std::wstring> nextAnswerWord();
bool isCancelWord(const std::wstring& word);

// Clears pending acedInitGet settings and the last keyword.
void resetUserInput();

}  // namespace dv
