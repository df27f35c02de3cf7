#include <gtest/gtest.h>

#include "base/session.h"
#include "mfc/afxmsgbox.h"

TEST(AfxMessageBox, AnswersFromTheScriptByBoxType) {
  struct Case {
    UINT type;
    std::vector<std::wstring> script;
    int answer;
    std::size_t left;  // answer words still queued afterwards
  };
  const Case cases[] = {
      {MB_OK, {L"no"}, IDOK, 1},  // an OK box takes no word
      {MB_OK | MB_ICONINFORMATION, {}, IDOK, 0},
      {MB_YESNO, {L"YES"}, IDYES, 0},
      {MB_YESNO | MB_ICONQUESTION, {L"no", L"yes"}, IDNO, 1},
      {MB_YESNO, {}, IDNO, 0},
      {MB_YESNO, {L"1,2"}, IDNO, 0},  // not a button of the box: the way out
      {MB_YESNO, {L"*cancel*"}, IDNO, 0},
      {MB_OKCANCEL, {L"ok"}, IDOK, 0},
      {MB_OKCANCEL, {}, IDCANCEL, 0},
      {MB_YESNOCANCEL, {L"*cancel*"}, IDCANCEL, 0},
      {MB_YESNOCANCEL, {L"no"}, IDNO, 0},
      {MB_RETRYCANCEL, {L"retry"}, IDRETRY, 0},
      {MB_ABORTRETRYIGNORE, {}, IDABORT, 0},
      {MB_ABORTRETRYIGNORE, {L"Ignore"}, IDIGNORE, 0},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    dv::resetSession();
    for (const auto& w : cases[i].script) dv::pushAnswer(w);
    EXPECT_EQ(cases[i].answer, AfxMessageBox(L"question", cases[i].type)) << "case " << i;
    EXPECT_EQ(cases[i].left, dv::answersLeft()) << "case " << i;
    ASSERT_EQ(1u, dv::messageBoxes().size());
    EXPECT_EQ(cases[i].answer, dv::messageBoxes()[0].answer);
    EXPECT_EQ(cases[i].type, dv::messageBoxes()[0].type);
  }
  dv::resetSession();
}

TEST(AfxMessageBox, WritesOneTranscriptLinePerBox) {
  dv::resetSession();
  dv::transcriptWrite(L"\nworking");
  AfxMessageBox(L"Sorry!!! Same points");
  AfxMessageBox(L"the Odd point unequal to the Even point,\nso can't continue", MB_OK);
  EXPECT_EQ(L"\nworking\n[box] Sorry!!! Same points\n[box] the Odd point unequal to the Even point,\nso can't continue\n",
            dv::transcript());
  EXPECT_EQ(L"Sorry!!! Same points", dv::messageBoxes()[0].text);
  dv::resetSession();
}
