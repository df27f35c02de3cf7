#pragma once
// Modal dialogs, headless: CDialog with its message map, data exchange and
// timers, and the two controls the modules use (CListBox, CStatic).
//
// DoModal runs the dialog without a screen:
// 1. "[dialog ID] open" goes to the transcript, then OnInitDialog runs
//    (the base version exchanges data: DoDataExchange attaches the
//    controls named by DDX_Control).
// 2. While the dialog has timers and has not ended, the timer due next
//    fires (WM_TIMER through the message map, OnTimer), after a Sleep of
//    the time to it (win/winsys.h: recorded, not slept, unless real sleep
//    is asked for). dv::setDialogTickLimit caps the number of ticks a
//    dialog may take (0, the default: no cap).
// 3. Until the dialog ends, each user action takes the next answer word and
//    writes its transcript line "[dialog ID] WORD": a number N selects line
//    N (from 1) of the dialog's first list box and sends its selection
//    change (LBN_SELCHANGE) through the message map; "ok" presses the
//    default button (OnOK), "cancel" presses Cancel (OnCancel); with no
//    word left the dialog is cancelled ("[dialog ID] cancel"). Another word
//    is written with "(not understood)" and passed over.
// 4. DoModal answers what EndDialog was given (IDOK, IDCANCEL).
// A timer's OnTimer may end the dialog (EndDialog); the remaining steps
// are then skipped.
//
// Message maps: DECLARE_MESSAGE_MAP in the class, then
// BEGIN_MESSAGE_MAP(Class, Base), ON_WM_TIMER(), ON_LBN_SELCHANGE(id,
// handler), ON_BN_CLICKED(id, handler), END_MESSAGE_MAP() in its source.
// A message the class's map lacks goes to its base's map.
//
// CListBox keeps its lines (InsertString(-1) appends); CStatic::SetBitmap
// keeps the bitmap and answers the one before (the caller frees bitmaps,
// win/wingdi.h); a bitmap shown in a dialog's picture control is a
// transcript line "[dialog ID] picture CONTROL: SOURCE, W x H pixels" (the
// name the bitmap was made with, its width and rows).

#include <map>
#include <string>
#include <vector>

#include "mfc/cstring.h"
#include "mfc/cwnd.h"
#include "win/winmsg.h"

constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT LBN_SELCHANGE = 1;
constexpr UINT BN_CLICKED = 0;
constexpr int LB_ERR = -1;

struct AFX_MSGMAP_ENTRY {
  UINT message;
  UINT code;  // notification code (WM_COMMAND)
  UINT id;    // control id (WM_COMMAND)
  void (*handler)(CWnd* self, WPARAM wParam, LPARAM lParam);
};
struct AFX_MSGMAP {
  const AFX_MSGMAP* (*base)();
  const AFX_MSGMAP_ENTRY* entries;
};

#define DECLARE_MESSAGE_MAP()                   \
 protected:                                     \
  static const AFX_MSGMAP* GetThisMessageMap(); \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                             \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }        \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                        \
    using ThisClass = theClass;                                                            \
    using TheBaseClass = baseClass;                                                        \
    static const AFX_MSGMAP_ENTRY entries[] = {
#define ON_WM_TIMER()                                                                     \
  {WM_TIMER, 0, 0,                                                                        \
   [](CWnd* self, WPARAM wParam, LPARAM) { static_cast<ThisClass*>(self)->OnTimer(wParam); }},
#define ON_LBN_SELCHANGE(id, memberFn) \
  {WM_COMMAND, LBN_SELCHANGE, (id), [](CWnd* self, WPARAM, LPARAM) { static_cast<ThisClass*>(self)->memberFn(); }},
#define ON_BN_CLICKED(id, memberFn) \
  {WM_COMMAND, BN_CLICKED, (id), [](CWnd* self, WPARAM, LPARAM) { static_cast<ThisClass*>(self)->memberFn(); }},
#define END_MESSAGE_MAP()                                             \
  {0, 0, 0, nullptr}                                                  \
  }                                                                   \
  ;                                                                   \
  static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries}; \
  return &map;                                                        \
  }

class CDataExchange {
 public:
  CDataExchange(CDialog* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
  CDialog* m_pDlgWnd;
  BOOL m_bSaveAndValidate;
};

// Attaches `control` to the dialog under `id`.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

class CListBox : public CWnd {
 public:
  int GetCount() const { return static_cast<int>(lines_.size()); }
  int AddString(LPCTSTR text);
  int InsertString(int index, LPCTSTR text);  // -1 appends
  int DeleteString(UINT index);                // the count left, or LB_ERR
  void ResetContent();
  int GetText(int index, CString& text) const;  // its length, or LB_ERR
  int GetTextLen(int index) const;
  int GetCurSel() const { return sel_; }
  int SetCurSel(int index);  // -1, or a line that is not there, clears it (LB_ERR)

 private:
  std::vector<CString> lines_;
  int sel_ = LB_ERR;
};

class CStatic : public CWnd {
 public:
  HBITMAP SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const { return bitmap_; }

 private:
  HBITMAP bitmap_ = nullptr;
};

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  ~CDialog() override = default;

  virtual INT_PTR DoModal();
  virtual BOOL OnInitDialog();
  void EndDialog(int result);
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  UINT_PTR SetTimer(UINT_PTR id, UINT elapse, void* unusedProc);
  BOOL KillTimer(UINT_PTR id);
  // Sends a message through the class's message map; false when no entry
  // takes it.
  bool SendMessageToMap(UINT message, WPARAM wParam, LPARAM lParam);

  // The controls attached by DDX_Control.
  void attachControl(int id, CWnd* control) { controls_[id] = control; }
  // Writes "[dialog ID] WHAT" on a line of its own.
  void writeTranscript(const std::wstring& what) const;

 protected:
  virtual void DoDataExchange(CDataExchange* dx) {}
  virtual void OnOK();
  virtual void OnCancel();
  void OnTimer(UINT_PTR id) {}

  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const { return GetThisMessageMap(); }

 private:
  struct Timer {
    UINT elapse;
    unsigned long long due;
  };
  UINT templateId_;
  bool ended_ = false;
  int result_ = IDCANCEL;
  unsigned long long clock_ = 0;  // the dialog's own milliseconds
  std::map<UINT_PTR, Timer> timers_;
  std::map<int, CWnd*> controls_;
};

namespace dv {
// The most timer ticks one dialog may take; 0 for no cap.
void setDialogTickLimit(unsigned long long ticks);
}  // namespace dv
