/*
 * Builds HATCH and 3DFACE lists item by item with acutBuildList and writes them to the drawing
 * through Make. A hatch list is chained in a fixed order: a head holding the pattern and one
 * boundary path, then the path's edges, then a tail with the pattern type and seed point. A face
 * is first made as a default unit square, and its corners, edge flags, layer and colour are then
 * set in memory and written back.
 */
#include "adsface.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "adspline.h"

namespace {

constexpr double kUp[3] = {0.0, 0.0, 1.0};
// Group 70 of a 3DFACE: the invisible-edge bits.
constexpr int kEdgeFlags = 70;
// The pattern every hatch of the library uses.
constexpr const wchar_t* kHatchPattern = L"ANSI31";

// Appends the items to the chain's end (the chain may be null).
void append(resbuf*& chain, resbuf* items) {
  // An empty chain simply becomes the new items; otherwise they hang off its last item.
  if (!chain) {
    chain = items;
    return;
  }
  dv::rbLast(chain)->rbnext = items;
}

resbuf* lineEdge(const CGePiont& a, const CGePiont& b) {
  double p[3], q[3];
  a.GetAdsPoint(p);
  b.GetAdsPoint(q);
  return acutBuildList(72, 1, 10, p, 11, q, 0);
}

}  // namespace

// ---- HATCH ----------------------------------------------------------------------------------

namespace {

resbuf* hatchHead() {
  // Group 91 promises one boundary path, so the path must be joined directly after this head.
  return acutBuildList(RTDXF0, L"HATCH", 100, L"AcDbEntity", 100, L"AcDbHatch", 10, kAdsOrigin, 210, kUp, 2,
                       kHatchPattern, 70, 1, 71, 0, 91, 1, 92, 1, 0);
}

// Pattern type 1 (predefined) and one seed point at the origin close the list.
resbuf* hatchTail() { return acutBuildList(97, 0, 75, 2, 76, 1, 98, 1, 10, kAdsOrigin, 0); }

}  // namespace

int CAdsResbufHatch::Create(CAdsEntity& entity, const CAdsResbufPolyline& boundary) {
  const int n = boundary.getPointCount();
  // One edge per segment, plus the closing one when closed: 4 vertices give 3 edges open and 4
  // closed; no vertices clamp to 0.
  const int count = n - 1 + (boundary.isClose() ? 1 : 0);
  resbuf* path = acutBuildList(93, count > 0 ? count : 0, 0);
  for (int i = 0; i < count; ++i) {
    CGeLine line;
    CGeArc arc;
    int isLine = 1;
    if (!boundary.getSegmentAt(i, line, arc, isLine)) continue;
    if (isLine) {
      append(path, lineEdge(line.m_ptStart, line.m_ptEnd));
      continue;
    }
    double a = arc.getStartAngle();
    double b = arc.m_dEndAngle;
    // A start angle at or below zero moves both angles up by kGeFullTurn, so the start becomes
    // positive and the sweep stays the same.
    if (CTolDouble(a) <= CTolDouble(0.0)) {
      a += kGeFullTurn;
      b += kGeFullTurn;
    }
    double c[3];
    arc.m_ptCenter.GetAdsPoint(c);
    // Edge type 2 is an arc given by centre, radius and angles; 73 set to 1 marks it
    // counter-clockwise.
    append(path, acutBuildList(72, 2, 10, c, 40, arc.m_dRadius, 50, a, 51, b, 73, 1, 0));
  }
  // Head, path and tail must be chained in this order before Make writes the list.
  Attach(hatchHead(), 1);
  Join(path);
  resbuf* tail = hatchTail();
  Join(tail);
  return Make(entity);
}

int CAdsResbufHatch::Create(CAdsEntity& entity) {
  const CGePiont pts[] = {CGePiont(0, 1, 0), CGePiont(2, 1, 0), CGePiont(1, 2, 0)};
  const int n = static_cast<int>(std::size(pts));
  resbuf* path = acutBuildList(93, n - 1, 0);
  for (int i = 0; i + 1 < n; ++i) append(path, lineEdge(pts[i], pts[i + 1]));
  Attach(hatchHead(), 1);
  Join(path);
  resbuf* tail = hatchTail();
  Join(tail);
  return Make(entity);
}

int CAdsResbufHatch::setPatternScale(double s) {
  const double old = getPatternScale();
  // A list without a scale (no hatch made yet) cannot be rescaled.
  if (old == 0.0) return 0;
  // The offsets in 45 and 46 scale with the pattern: going from scale 1 to 2, an offset of 0.125
  // becomes 0.25.
  resbuf* o45 = Find(45, 0, 0);
  resbuf* o46 = Find(46, 0, 0);
  const double v45 = o45 ? o45->resval.rreal : 0.0;
  const double v46 = o46 ? o46->resval.rreal : 0.0;
  SetDouble(41, s, 0);
  if (o45) o45->resval.rreal = v45 * s / old;
  // Without group 46 the answer is 0, though 41 and any 45 have already been changed.
  if (!o46) return 0;
  o46->resval.rreal = v46 * s / old;
  return 1;
}

// ---- 3DFACE ---------------------------------------------------------------------------------

int CAdsResbuf3DFace::Create(CAdsEntity& entity) {
  const double c1[3] = {1, 0, 0}, c2[3] = {1, 1, 0}, c3[3] = {0, 1, 0};
  Attach(acutBuildList(RTDXF0, L"3DFACE", 10, kAdsOrigin, 11, c1, 12, c2, 13, c3, kEdgeFlags, 0, 0), 1);
  return Make(entity);
}

// A face the drawing refuses leaves nothing (not the default face): 0.
int CAdsResbuf3DFace::Create(CGePiont* const corners) {
  CAdsEntity made;
  // The four corners replace the default square in the list only; ModifyMade writes them.
  if (Create(made) != RTNORM) return 0;
  for (int k = 0; k < 4; ++k) SetPoint(k, corners[k]);
  return ModifyMade();
}

int CAdsResbuf3DFace::SetPoint(int k, const CGePiont& p) {
  if (k < 0 || k > 3) return 0;
  // Corner k lives in group 10 + k; a list without that group is left as it is.
  resbuf* rb = Find(10 + k, 0, 0);
  if (!rb) return 0;
  CAdsResbuf::SetPoint(rb->resval, CAdsGePoint3d(p));
  return 1;
}

CGePiont CAdsResbuf3DFace::GetPoint(int k) const {
  if (k < 0 || k > 3) return CGePiont();
  resbuf* rb = Find(10 + k, 0, 0);
  return rb ? CGePiont(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]) : CGePiont();
}

int CAdsResbuf3DFace::setEdgeVisibleAt(int k, const int& visible) {
  int flags = 0;
  GetInt(kEdgeFlags, flags);
  const int bit = 1 << k;
  // Visible clears bit k and hidden sets it: flags 0 with edge 3 hidden give 8.
  flags = visible ? (flags & ~bit) : (flags | bit);
  if (!hasGroup(kEdgeFlags)) {
    resbuf* item = acutBuildList(kEdgeFlags, flags, 0);
    JoinGroup(item);
    return 1;
  }
  return SetInt(kEdgeFlags, flags);
}

int CAdsResbuf3DFace::CreateLine(const CGeLine& lower, const CGeLine& upper) {
  // This corner order makes edge 1 the side at the ends and edge 3 the side at the starts, the two
  // sides CreateArc shows or hides.
  CGePiont corners[4] = {lower.m_ptStart, lower.m_ptEnd, upper.m_ptEnd, upper.m_ptStart};
  return Create(corners);
}

int CAdsResbuf3DFace::CreateArc(const CGeArc& lower, const CGeArc& upper, int density, const CString& layer,
                                int colour, int showFirst, int showLast) {
  // No density or no sweep: no piece to make.
  if (density <= 0 || CTolDouble(lower.GetAngleWithDir()) == CTolDouble(0.0)) return 1;
  CArray<CGePiont> p1, p2;
  lower.GetDividePoint(p1, density, 1);
  // The upper arc is divided into as many points as the lower one got, so the faces pair up point
  // for point.
  upper.GetDividePoint(p2, static_cast<int>(p1.GetSize()), 2);
  const int n1 = static_cast<int>(p1.GetSize());
  const int n2 = static_cast<int>(p2.GetSize());
  for (int i = 0; i + 1 < n1 && i + 1 < n2; ++i) {
    CAdsResbuf3DFace face;
    // A face that cannot be made is skipped, and the answer is still 1.
    if (!face.CreateLine(CGeLine(p1[i], p1[i + 1]), CGeLine(p2[i], p2[i + 1]))) continue;
    face.setEdgeVisibleAt(3, showFirst && i == 0);
    // Only the last face shows its end side: 5 division points give 4 faces, and i = 3 is the
    // last.
    face.setEdgeVisibleAt(1, showLast && (i >= n1 - 2 || i >= n2 - 2));
    face.SetLayer(layer);
    face.SetColorIndex(colour);
    face.Modify();
  }
  return 1;
}

int CAdsResbuf3DFace::CreateCircleFace(const CGeCircle& lower, const CGeCircle& upper, int density,
                                       const CString& layer, int colour, int showFirst, int showLast) {
  auto half = [](const CGeCircle& c, double from, double to) {
    CGeArc a;
    a.m_ptCenter = c.m_ptCenter;
    a.m_dRadius = c.m_dRadius;
    a.SetStartAngle(from);
    a.m_dEndAngle = to;
    return a;
  };
  // Each half is a strip of its own, so its sides at angles 0 and pi follow showFirst and
  // showLast.
  const double pi = std::numbers::pi;
  CreateArc(half(lower, 0.0, pi), half(upper, 0.0, pi), density, layer, colour, showFirst, showLast);
  CreateArc(half(lower, pi, 2.0 * pi), half(upper, pi, 2.0 * pi), density, layer, colour, showFirst, showLast);
  return 1;
}

int CAdsResbuf3DFace::CreateCircleSolid(const CGeCircle& lower, const CGeCircle& upper, int density,
                                        const CString& layer, int colour, int capLower, int capUpper) {
  const bool lowerZero = CTolDouble(lower.m_dRadius) == CTolDouble(0.0);
  const bool upperZero = CTolDouble(upper.m_dRadius) == CTolDouble(0.0);
  if (lowerZero && upperZero) return 0;
  CreateCircleFace(lower, upper, density, layer, colour, 1, 1);
  // A cap is a wall from the circle in to a zero-radius circle at its centre, with hidden seams; a
  // circle that is already a point gets none.
  if (!lowerZero && capLower) CreateCircleFace(lower, CGeCircle(lower.m_ptCenter, 0.0), density, layer, colour, 0, 0);
  if (!upperZero && capUpper) CreateCircleFace(upper, CGeCircle(upper.m_ptCenter, 0.0), density, layer, colour, 0, 0);
  return 1;
}
