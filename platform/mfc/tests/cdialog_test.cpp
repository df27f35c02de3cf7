// The headless modal dialog: timers first, then one answer word per user
// action, each a transcript line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/session.h"
#include "mfc/cdialog.h"
#include "win/winsys.h"

namespace {

class CountingDialog : public CDialog {
 public:
  explicit CountingDialog(int ticksToRun) : CDialog(77), ticksToRun_(ticksToRun) {}
  std::vector<UINT_PTR> ticks;
  std::vector<int> selections;
  int oks = 0;

 protected:
  void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 5, list_); }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    for (const wchar_t* line : {L"one", L"two", L"three"}) list_.AddString(line);
    SetTimer(1, 500, nullptr);
    SetTimer(2, 200, nullptr);
    return TRUE;
  }
  void OnOK() override {
    ++oks;
    CDialog::OnOK();
  }
  void OnTimer(UINT_PTR id) {
    ticks.push_back(id);
    if (static_cast<int>(ticks.size()) >= ticksToRun_) {
      KillTimer(1);
      KillTimer(2);
    }
  }
  void OnSelchange() { selections.push_back(list_.GetCurSel()); }
  DECLARE_MESSAGE_MAP()

 private:
  int ticksToRun_;
  CListBox list_;
};

BEGIN_MESSAGE_MAP(CountingDialog, CDialog)
ON_WM_TIMER()
ON_LBN_SELCHANGE(5, OnSelchange)
END_MESSAGE_MAP()

TEST(CDialog, TimersFireInTimeOrderThenEachWordIsOneAction) {
  dv::resetSession();
  dv::resetSleepRecord();
  for (const wchar_t* word : {L"2", L"hello", L"9", L"3", L"ok", L"left"}) dv::pushAnswer(word);
  CountingDialog dialog(4);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // 200, 400, 500, 600 ms: the short timer twice before the long one.
  EXPECT_EQ(dialog.ticks, (std::vector<UINT_PTR>{2, 2, 1, 2}));
  EXPECT_EQ(dv::sleepTotalMs(), 600u);
  // Line 9 is not there: no line selected, the handler still runs.
  EXPECT_EQ(dialog.selections, (std::vector<int>{1, LB_ERR, 2}));
  EXPECT_EQ(dialog.oks, 1);
  EXPECT_EQ(dv::answersLeft(), 1u);
  EXPECT_EQ(dv::transcript(), L"\n[dialog 77] open\n[dialog 77] 2\n[dialog 77] hello (not understood)"
                              L"\n[dialog 77] 9\n[dialog 77] 3\n[dialog 77] ok");
  dv::resetSession();
}

TEST(CDialog, NoWordLeftCancelsAndTheTickLimitStopsEndlessTimers) {
  dv::resetSession();
  dv::setDialogTickLimit(25);
  CountingDialog dialog(1000);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.ticks.size(), 25u);
  EXPECT_EQ(dv::transcript(), L"\n[dialog 77] open\n[dialog 77] cancel");
  dv::setDialogTickLimit(0);
  dv::resetSession();
}

}  // namespace
