#include "editor/view.h"

namespace dv {
namespace {
struct ViewState {
  double pixel = 0.1;
  int previous = 0;
};
ViewState& view() {
  static ViewState v;
  return v;
}
constexpr int kMaxPreviousViews = 10;
}  // namespace

double pixelSize() { return view().pixel; }
bool setPixelSize(double drawingUnits) {
  if (!(drawingUnits > 0.0)) return false;
  view().pixel = drawingUnits;
  return true;
}

void pushPreviousView() {
  if (view().previous < kMaxPreviousViews) ++view().previous;
}
bool popPreviousView() {
  if (view().previous == 0) return false;
  --view().previous;
  return true;
}
int previousViewCount() { return view().previous; }
void resetView() { view() = ViewState{}; }

}  // namespace dv

bool acedCoordFromPixelToWorld(const CPoint& ptIn, AcGePoint3d& ptOut) {
  const double s = dv::pixelSize();
  ptOut.set(ptIn.x * s, -ptIn.y * s, 0.0);
  return true;
}

bool acedCoordFromPixelToWorld(int, CPoint ptIn, ads_point ptOut) {
  if (!ptOut) return false;
  AcGePoint3d p;
  acedCoordFromPixelToWorld(ptIn, p);
  ptOut[0] = p.x;
  ptOut[1] = p.y;
  ptOut[2] = p.z;
  return true;
}
