#pragma once
// The few window types of the framework that the editor's calls hand out:
// the drawing view and the main frame (dummy windows with a fixed handle, for
// owner-window arguments) and pixel points.

struct HWND__;
typedef HWND__* HWND;

class CPoint {
 public:
  int x = 0;
  int y = 0;
  CPoint() = default;
  CPoint(int xx, int yy) : x(xx), y(yy) {}
};

class CWnd {
 public:
  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return m_hWnd; }
};

class CView : public CWnd {};
class CMDIFrameWnd : public CWnd {};
