#include "editor/display.h"

#include <cstdint>

namespace dv {
namespace {

struct DisplayState {
  std::vector<ProgressMeterRecord> meters;
  bool meterShown = false;
  std::vector<RedrawRecord> redraws;
  int updates = 0;
};
DisplayState& display() {
  static DisplayState s;
  return s;
}

template <typename Window>
Window* dummyWindow(std::uintptr_t handle) {
  static Window w;
  w.m_hWnd = reinterpret_cast<HWND>(handle);
  return &w;
}

}  // namespace

const std::vector<ProgressMeterRecord>& progressMeters() { return display().meters; }

const ProgressMeterRecord* activeProgressMeter() {
  const DisplayState& s = display();
  return s.meterShown ? &s.meters.back() : nullptr;
}

const std::vector<RedrawRecord>& redrawLog() { return display().redraws; }
int updateDisplayCount() { return display().updates; }
void resetDisplayRecords() { display() = DisplayState{}; }

}  // namespace dv

int acedSetStatusBarProgressMeter(const ACHAR* label, int minPos, int maxPos) {
  if (minPos > maxPos) return -1;
  dv::DisplayState& s = dv::display();
  s.meters.push_back({label ? label : L"", minPos, maxPos, {}, false});
  s.meterShown = true;
  return 0;
}

int acedSetStatusBarProgressMeterPos(int pos) {
  dv::DisplayState& s = dv::display();
  if (!s.meterShown) return -1;
  s.meters.back().positions.push_back(pos);
  return 0;
}

void acedRestoreStatusBar() {
  dv::DisplayState& s = dv::display();
  if (s.meterShown) s.meters.back().restored = true;
  s.meterShown = false;
}

int acedRedraw(const ads_name ent, int mode) {
  if (mode < 1 || mode > 4) return RTERROR;
  dv::RedrawRecord r;
  if (ent) {
    r.ent[0] = ent[0];
    r.ent[1] = ent[1];
  }
  r.mode = mode;
  dv::display().redraws.push_back(r);
  return RTNORM;
}

void acedUpdateDisplay() { ++dv::display().updates; }

CView* acedGetAcadDwgView() { return dv::dummyWindow<CView>(0x2002); }
CMDIFrameWnd* acedGetAcadFrame() { return dv::dummyWindow<CMDIFrameWnd>(0x1001); }
