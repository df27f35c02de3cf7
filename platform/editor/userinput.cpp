#include "editor/userinput.h"

#include <cmath>
#include <cwchar>
#include <optional>
#include <string>

#include "base/session.h"
#include "base/userbreak.h"
#include "editor/inputwords.h"
#include "editor/keywords.h"
#include "editor/ssget.h"
#include "editor/sysvars.h"
#include "editor/ucs.h"
#include "win/winmsg.h"

namespace dv {
namespace {

struct InputState {
  int bits = 0;
  std::wstring keywords;
  std::optional<std::wstring> lastKeyword;
};
InputState& input() {
  static InputState s;
  return s;
}

// The acedInitGet settings of one request; taking them clears them.
struct Settings {
  int bits = 0;
  KeywordList keywords;
};
Settings takeSettings() {
  InputState& s = input();
  Settings r{s.bits, KeywordList(s.keywords)};
  s.bits = 0;
  s.keywords.clear();
  s.lastKeyword.reset();
  return r;
}

enum class Kind { kCancel, kEnter, kWord };
struct Answer {
  Kind kind;
  std::wstring word;
};

}  // namespace

bool isCancelWord(const std::wstring& w) { return w == kAnswerCancel || w == kAnswerEsc; }

// A scripted Esc is a key press first: its down and up messages go through
// the window-message filters, and a filter that discards the press keeps
// the Esc from the request.
static bool escDiscarded() {
  MSG down = makeKeyMsg(WM_KEYDOWN, VK_ESCAPE);
  MSG up = makeKeyMsg(WM_KEYUP, VK_ESCAPE);
  const bool discarded = dispatchWinMsg(down);
  dispatchWinMsg(up);
  return discarded;
}

std::optional<std::wstring> nextAnswerWord() {
  for (;;) {
    std::optional<std::wstring> w = popAnswer();
    if (!w || !isCancelWord(*w) || !escDiscarded()) return w;
  }
}

namespace {

// Shows the prompt and takes the next answer word, echoing it.
Answer ask(const ACHAR* prompt) {
  if (prompt) transcriptWrite(prompt);
  std::optional<std::wstring> w = nextAnswerWord();
  if (!w || isCancelWord(*w)) {
    transcriptWrite(L"*Cancel*");
    return {Kind::kCancel, {}};
  }
  transcriptWrite(*w);
  if (w->empty()) return {Kind::kEnter, {}};
  return {Kind::kWord, std::move(*w)};
}

// What a request makes of a word: a final status, or nothing with a
// complaint, after which keywords are tried and then the word is refused.
using ValueFn = std::function<std::optional<int>(const std::wstring& word, std::wstring& complaint)>;

int request(const ACHAR* prompt, const Settings& settings, int enterStatus, const ValueFn& value) {
  for (;;) {
    Answer a = ask(prompt);
    if (a.kind == Kind::kCancel) return RTCAN;
    if (a.kind == Kind::kEnter) {
      if (!(settings.bits & RSG_NONULL)) return enterStatus;
      transcriptWrite(L"\nRequires a value.");
      continue;
    }
    std::wstring complaint;
    if (auto status = value(a.word, complaint)) return *status;
    if (auto k = settings.keywords.match(a.word)) {
      input().lastKeyword = *k;
      return RTKWORD;
    }
    if (settings.bits & RSG_OTHER) {
      input().lastKeyword = a.word;
      return RTKWORD;
    }
    transcriptWrite(L"\n" + complaint);
  }
}

// Checks a number against RSG_NOZERO and RSG_NONEG.
std::optional<int> numberAllowed(double v, const Settings& s, std::wstring& complaint) {
  if ((s.bits & RSG_NOZERO) && v == 0.0) {
    complaint = L"Value must be nonzero.";
    return std::nullopt;
  }
  if ((s.bits & RSG_NONEG) && v < 0.0) {
    complaint = L"Value must be positive.";
    return std::nullopt;
  }
  return RTNORM;
}


// Copies text into a caller's buffer of `chars` characters, cutting it to
// fit; false when it had to be cut.
bool copyOut(const std::wstring& text, ACHAR* buf, std::size_t chars) {
  if (chars == 0) return text.empty();
  const std::size_t n = std::min(text.size(), chars - 1);
  std::wmemcpy(buf, text.data(), n);
  buf[n] = L'\0';
  return n == text.size();
}

int pointRequest(const ACHAR* prompt, const Settings& s, AcGePoint3d& picked) {
  int status = request(prompt, s, RTNONE, [&](const std::wstring& w, std::wstring& complaint) -> std::optional<int> {
    if (auto p = parsePointWord(w)) {
      picked = *p;
      return RTNORM;
    }
    complaint = s.keywords.empty() ? L"Invalid point." : L"Point or option keyword required.";
    return std::nullopt;
  });
  if (status == RTNORM) setSysVarInternal(L"LASTPOINT", SysVarValue::pointValue(picked));
  return status;
}

}  // namespace

void resetUserInput() {
  InputState& s = input();
  s.bits = 0;
  s.keywords.clear();
  s.lastKeyword.reset();
}

}  // namespace dv

int acedInitGet(int val, const ACHAR* kwl) {
  dv::InputState& s = dv::input();
  s.bits = val;
  s.keywords = kwl ? kwl : L"";
  return RTNORM;
}

// The base point only draws the rubber band on a screen.
int acedGetPoint(const ads_point, const ACHAR* prompt, ads_point result) {
  if (!result) return RTERROR;
  AcGePoint3d p;
  const int status = dv::pointRequest(prompt, dv::takeSettings(), p);
  if (status == RTNORM) dv::storePoint(p, result);
  return status;
}

int acedGetCorner(const ads_point pt, const ACHAR* prompt, ads_point result) {
  dv::Settings s = dv::takeSettings();
  if (!pt || !result) return RTERROR;
  AcGePoint3d p;
  const int status = dv::pointRequest(prompt, s, p);
  if (status == RTNORM) dv::storePoint(p, result);
  return status;
}

int acedGetDist(const ads_point pt, const ACHAR* prompt, ads_real* result) {
  if (!result) return RTERROR;
  dv::Settings s = dv::takeSettings();
  for (;;) {
    double dist = 0.0;
    std::optional<AcGePoint3d> first;
    int status = dv::request(prompt, s, RTNONE, [&](const std::wstring& w, std::wstring& complaint) -> std::optional<int> {
      if (auto v = dv::parseNumberWord(w)) {
        dist = *v;
        return dv::numberAllowed(dist, s, complaint);
      }
      if (auto p = dv::parsePointWord(w)) {
        first = *p;
        return RTNORM;
      }
      complaint = L"Requires numeric distance or two points.";
      return std::nullopt;
    });
    if (status != RTNORM) return status;
    if (first) {
      AcGePoint3d from = *first, to = *first;
      if (pt) {
        from.set(pt[0], pt[1], pt[2]);
      } else {
        // No base point: the answered point is the first of two.
        status = dv::pointRequest(L"\nSecond point: ", dv::Settings{RSG_NONULL, {}}, to);
        if (status != RTNORM) return status;
      }
      if (s.bits & RSG_2D) to.z = from.z;
      dist = from.distanceTo(to);
      if ((s.bits & RSG_NOZERO) && dist == 0.0) {
        dv::transcriptWrite(L"\nValue must be nonzero.");
        continue;
      }
    }
    *result = dist;
    return RTNORM;
  }
}

int acedGetInt(const ACHAR* prompt, int* result) {
  if (!result) return RTERROR;
  dv::Settings s = dv::takeSettings();
  int value = 0;
  int status = dv::request(prompt, s, RTNONE, [&](const std::wstring& w, std::wstring& complaint) -> std::optional<int> {
    auto v = dv::parseIntegerWord(w);
    if (!v) {
      complaint = L"Requires an integer value.";
      return std::nullopt;
    }
    if (*v < -32768 || *v > 32767) {
      complaint = L"Requires an integer between -32768 and 32767.";
      return std::nullopt;
    }
    value = static_cast<int>(*v);
    return dv::numberAllowed(value, s, complaint);
  });
  if (status == RTNORM) *result = value;
  return status;
}

int acedGetReal(const ACHAR* prompt, ads_real* result) {
  if (!result) return RTERROR;
  dv::Settings s = dv::takeSettings();
  double value = 0.0;
  int status = dv::request(prompt, s, RTNONE, [&](const std::wstring& w, std::wstring& complaint) -> std::optional<int> {
    auto v = dv::parseNumberWord(w);
    if (!v) {
      complaint = L"Requires numeric value.";
      return std::nullopt;
    }
    value = *v;
    return dv::numberAllowed(value, s, complaint);
  });
  if (status == RTNORM) *result = value;
  return status;
}

int acedGetString(int cronly, const ACHAR* prompt, ACHAR* result, std::size_t bufLen) {
  if (!result) return RTERROR;
  dv::takeSettings();
  dv::Answer a = dv::ask(prompt);
  if (a.kind == dv::Kind::kCancel) return RTCAN;
  std::wstring text = a.word;
  // Without cronly a blank ends the input, as Enter does.
  if (!cronly) {
    const std::size_t blank = text.find(L' ');
    if (blank != std::wstring::npos) text.resize(blank);
  }
  return dv::copyOut(text, result, bufLen) ? RTNORM : RTINPUTTRUNCATED;
}

int acedGetString(int cronly, const ACHAR* prompt, ACHAR* result) {
  return acedGetString(cronly, prompt, result, dv::kInputBufferChars);
}

int acedGetKword(const ACHAR* prompt, ACHAR* result, std::size_t bufLen) {
  if (!result) return RTERROR;
  dv::Settings s = dv::takeSettings();
  if (s.keywords.empty() && !(s.bits & RSG_OTHER)) return RTERROR;
  std::wstring keyword;
  int status = dv::request(prompt, s, RTNONE, [&](const std::wstring&, std::wstring& complaint) -> std::optional<int> {
    complaint = L"Invalid option keyword.";
    return std::nullopt;
  });
  if (status == RTKWORD) {
    keyword = *dv::input().lastKeyword;
    status = RTNORM;
  }
  if (status != RTNORM && status != RTNONE) return status;
  return dv::copyOut(keyword, result, bufLen) ? status : RTINPUTTRUNCATED;
}

int acedGetKword(const ACHAR* prompt, ACHAR* result) { return acedGetKword(prompt, result, dv::kInputBufferChars); }

int acedGetInput(ACHAR* result, std::size_t bufLen) {
  if (!result || !dv::input().lastKeyword) return RTERROR;
  return dv::copyOut(*dv::input().lastKeyword, result, bufLen) ? RTNORM : RTINPUTTRUNCATED;
}

int acedGetInput(ACHAR* result) { return acedGetInput(result, dv::kInputBufferChars); }

int acedEntSel(const ACHAR* prompt, ads_name result, ads_point ptres) {
  if (!result || !ptres) return RTERROR;
  dv::Settings s = dv::takeSettings();
  AcGePoint3d picked;
  int status = dv::request(prompt ? prompt : L"\nSelect object: ", s, RTERROR,
                           [&](const std::wstring& w, std::wstring& complaint) -> std::optional<int> {
                             if (auto p = dv::parsePointWord(w)) {
                               picked = *p;
                               return RTNORM;
                             }
                             complaint = L"*Invalid selection*";
                             return std::nullopt;
                           });
  if (status != RTNORM) return status;
  ads_name found = {0, 0};
  if (!dv::pickEntityAt(dv::ucsToWcs(picked), found)) return RTERROR;
  ads_name_set(found, result);
  dv::storePoint(picked, ptres);
  return RTNORM;
}

int acedUsrBrk() {
  // The user's break (Ctrl-C, SIGTERM) answers first, and stays pending so
  // that the evaluation around the caller ends too.
  if (dv::pollBreak()) return 1;
  std::optional<std::wstring> w = dv::nextAnswerWord();
  return w && dv::isCancelWord(*w) ? 1 : 0;
}
