#pragma once
// CWnd: a window of the framework. Headless, a window is its handle (a
// dummy value, for owner-window arguments) and, for a dialog's controls,
// the control id and the dialog that holds it.

#include "win/wintypes.h"

class CDataExchange;
class CDialog;

class CWnd {
 public:
  CWnd() = default;
  virtual ~CWnd() = default;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND GetSafeHwnd() const { return m_hWnd; }
  int GetDlgCtrlID() const { return m_nID; }

  HWND m_hWnd = nullptr;

 protected:
  friend void DDX_Control(CDataExchange* dx, int id, CWnd& control);
  int m_nID = 0;
  CDialog* m_pDialog = nullptr;  // the dialog a control belongs to
};
