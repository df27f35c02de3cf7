#include "mfc/afxmsgbox.h"

#include <string>
#include <vector>

#include "base/session.h"
#include "base/strutil.h"

namespace {

struct Button {
  const wchar_t* word;
  int id;
};

// The buttons of a box type, the way out first.
std::vector<Button> buttonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{L"cancel", IDCANCEL}, {L"ok", IDOK}};
    case MB_ABORTRETRYIGNORE: return {{L"abort", IDABORT}, {L"retry", IDRETRY}, {L"ignore", IDIGNORE}};
    case MB_YESNOCANCEL: return {{L"cancel", IDCANCEL}, {L"yes", IDYES}, {L"no", IDNO}};
    case MB_YESNO: return {{L"no", IDNO}, {L"yes", IDYES}};
    case MB_RETRYCANCEL: return {{L"cancel", IDCANCEL}, {L"retry", IDRETRY}};
    default: return {{L"ok", IDOK}};
  }
}

int answerFor(UINT type) {
  const std::vector<Button> buttons = buttonsOf(type);
  if (buttons.size() == 1) return buttons[0].id;
  const auto word = dv::popAnswer();
  if (!word) return buttons[0].id;
  if (*word == dv::kAnswerCancel) {
    for (const auto& b : buttons) {
      if (b.id == IDCANCEL) return IDCANCEL;
    }
  }
  for (const auto& b : buttons) {
    if (dv::equalsNoCase(*word, b.word)) return b.id;
  }
  return buttons[0].id;
}

}  // namespace

int AfxMessageBox(LPCTSTR text, UINT type, UINT) {
  const std::wstring message = text ? text : L"";
  const int answer = answerFor(type);
  const std::wstring& sofar = dv::transcript();
  std::wstring line;
  if (!sofar.empty() && sofar.back() != L'\n') line += L'\n';
  line += L"[box] " + message + L"\n";
  dv::transcriptWrite(line);
  dv::recordMessageBox({message, type, answer});
  return answer;
}
