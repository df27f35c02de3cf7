#pragma once
// The few window types of the framework that the editor's calls hand out:
// the drawing view and the main frame (dummy windows of mfc/cwnd.h with a
// fixed handle, for owner-window arguments) and pixel points.

#include "mfc/cwnd.h"

class CPoint {
 public:
  int x = 0;
  int y = 0;
  CPoint() = default;
  CPoint(int xx, int yy) : x(xx), y(yy) {}
};

class CView : public CWnd {};
class CMDIFrameWnd : public CWnd {};
