#pragma once
// What the host would show on screen, recorded for tests: the status-bar
// progress meter, redraws and display updates; and the dummy drawing view
// and main frame windows that calls hand out as owner windows.
//
// Progress meter: acedSetStatusBarProgressMeter starts a meter (0, or -1 for
// a range with min > max); acedSetStatusBarProgressMeterPos records a
// position as given (0, or -1 when no meter is shown); acedRestoreStatusBar
// ends the meter. A meter started while another is shown replaces it.
// acedRedraw takes modes 1 to 4 (RTERROR for others).

#include <cstdint>
#include <string>
#include <vector>

#include "ads/adscodes.h"
#include "editor/edwindow.h"

int acedSetStatusBarProgressMeter(const ACHAR* label, int minPos, int maxPos);
int acedSetStatusBarProgressMeterPos(int pos);
void acedRestoreStatusBar();

int acedRedraw(const ads_name ent, int mode);
void acedUpdateDisplay();

CView* acedGetAcadDwgView();
CMDIFrameWnd* acedGetAcadFrame();

namespace dv {

struct ProgressMeterRecord {
  std::wstring label;
  int min = 0;
  int max = 0;
  std::vector<int> positions;
  bool restored = false;  // acedRestoreStatusBar ended it
};
const std::vector<ProgressMeterRecord>& progressMeters();
// The meter on show, or null.
const ProgressMeterRecord* activeProgressMeter();

struct RedrawRecord {
  std::int64_t ent[2] = {0, 0};  // {0, 0}: the whole view
  int mode = 0;
};
const std::vector<RedrawRecord>& redrawLog();
int updateDisplayCount();

void resetDisplayRecords();

}  // namespace dv
