#include "bridge.h"

#include <cmath>
#include <utility>
#include <vector>

#include "adsbase.h"
#include "adsface.h"
#include "ads/ads.h"
#include "getolerance.h"
#include "lisptable.h"

namespace {

constexpr int kXdApp = 1001;
constexpr int kXdPoint = 1010;
constexpr int kXdHandle = 1005;

// The first vertex of the stretch at a point: the vertex there, else the
// start of the point's segment; the last: the vertex there, else the end of
// its segment. -1 for a point on no segment.
int stretchStart(const CAdsResbufPolyline& contour, const CGePiont& p) {
  const int v = contour.FindVectexAt(p);
  return v >= 0 ? v : contour.IndexOnLine(p);
}
int stretchEnd(const CAdsResbufPolyline& contour, const CGePiont& p) {
  const int v = contour.FindVectexAt(p);
  if (v >= 0) return v;
  const int i = contour.IndexOnLine(p);
  return i < 0 ? -1 : i + 1;
}

resbuf* pointItem(const CGePiont& p) {
  resbuf* rb = acutNewRb(kXdPoint);
  p.GetAdsPoint(rb->resval.rpoint);
  return rb;
}

// Cuts a copy of the contour down to the open stretch from vertex i to j.
void cutToStretch(CAdsResbufPolyline& piece, int i, int j) {
  int n = piece.getPointCount();
  if (piece.isClose()) {
    CGePiont v0;
    piece.getPointAt(0, v0);
    piece.appendPoint(v0);
    piece.setBulgeAt(n, 0.0);
    ++n;
  }
  if (j + 1 <= n - 1) piece.RemovePoint(j + 1, n - 1);
  if (i - 1 >= 0) piece.RemovePoint(0, i - 1);
  piece.SetClose(0);
  piece.Modify();
}

}  // namespace

int CPartang::SetPolyline(const CAdsName& entity) {
  m_contour.init(entity, 1);
  if (m_contour.isLWPolyline()) return 1;
  acutPrintf(L"\n不是Polyline!\n");
  return 0;
}

int CPartang::GetVertexIndex(const CGePiont& p) {
  const int v = m_contour.FindVectexAt(p);
  return v >= 0 ? v : m_contour.insertPointAt(p);
}

int CPartang::RemoveBridges(const CGePiont& p1, const CGePiont& p2) {
  int a = stretchStart(m_contour, p1), b = stretchEnd(m_contour, p2);
  if (a < 0 || b < 0) return 0;
  if (b < a) {
    a = stretchStart(m_contour, p2);
    b = stretchEnd(m_contour, p1);
  }
  CAdsResbufXData xdata;
  if (!m_contour.getXData(xdata)) return 0;
  resbuf* last = nullptr;
  resbuf* block = xdata.findXdata(kPartAngApp, last);
  if (!block || !last || last == block) return 0;
  // Another application's items after the block are no bridge records.
  resbuf* after = last->rbnext;
  last->rbnext = nullptr;
  resbuf* at = nullptr;
  for (resbuf* from = block->rbnext; from;) {
    resbuf* handle = xdata.findHandle(from, a, b, m_contour, at);
    if (!handle) break;
    if (handle->restype == kXdHandle) {
      const CString text = CAdsResbuf::GetStr(handle->resval);
      CAdsResbuf::SetStr(handle->resval, CString());
      CAdsName name;
      if (!text.IsEmpty() && name.init(text)) CAdsEntity(name).Del();
    }
    from = handle->rbnext;
  }
  last->rbnext = after;
  m_contour.Modify();
  return 1;
}

int CPartang::AddBridgeXData(const CGePiont& p1, const CGePiont& p2, const CString& handle) {
  CAdsResbufXData xdata;
  if (!m_contour.getXData(xdata)) {
    m_contour.NewXData();
    m_contour.getXData(xdata);
  }
  resbuf* last = nullptr;
  resbuf* block = xdata.findXdata(kPartAngApp, last);
  resbuf* record = pointItem(p1);
  record->rbnext = pointItem(p2);
  record->rbnext->rbnext = acutBuildList(kXdHandle, handle.GetString(), 0);
  if (block && last && last != block) {
    record->rbnext->rbnext->rbnext = last->rbnext;
    last->rbnext = record;
    return 1;
  }
  resbuf* head = acutBuildList(kXdApp, kPartAngApp, 0);
  head->rbnext = record;
  xdata.AddXData(head);
  return 1;
}

namespace {

// Finds the stretch from p1 to p2 on the contour (splitting segments in
// memory), erasing the parallels recorded for it; false when there is
// none. p1 and p2 become the whole segment's vertices for equal points.
bool findStretch(CPartang& bridge, CGePiont& p1, CGePiont& p2, int& i, int& j) {
  CAdsResbufPolyline& poly = bridge.m_contour;
  if (p1 == p2) {
    i = poly.IndexOnLine(p1);
    if (i < 0) return false;
    j = i + 1;
    bridge.RemoveBridges(p1, p2);
    poly.getPointAt(i, p1);
    if (j < poly.getPointCount()) poly.getPointAt(j, p2);
    else if (poly.isClose()) poly.getPointAt(0, p2);
    return true;
  }
  bridge.RemoveBridges(p1, p2);
  i = bridge.GetVertexIndex(p1);
  if (i < 0) return false;
  j = bridge.GetVertexIndex(p2);
  if (j < 0) {
    acutPrintf(L"\n输入的Pt2点不在该PLINE上!");
    return false;
  }
  i = bridge.GetVertexIndex(p1);
  if (i < 0) return false;
  if (j < i) std::swap(i, j);
  return true;
}

// The band between a parallel and its stretch as one closed outline: the
// parallel, a line to the stretch's end, the stretch backwards (its bulges
// negated), and the closing line.
bool makeBand(const CAdsResbufPolyline& parallel, const CAdsResbufPolyline& piece, CAdsResbufPolyline& band) {
  CAdsEntity made;
  if (band.Create(made) != RTNORM) return false;
  std::vector<std::pair<CGePiont, double>> vertices;
  const int m = parallel.getPointCount(), n = piece.getPointCount();
  for (int k = 0; k < m; ++k) {
    CGePiont p;
    double bulge = 0.0;
    parallel.getPointAt(k, p);
    if (k + 1 < m) parallel.getBulgeAt(k, bulge);
    vertices.emplace_back(p, bulge);
  }
  for (int k = n - 1; k >= 0; --k) {
    CGePiont q;
    double bulge = 0.0;
    piece.getPointAt(k, q);
    if (k > 0) piece.getBulgeAt(k - 1, bulge);
    vertices.emplace_back(q, -bulge);
  }
  vertices.back().second = 0.0;
  for (std::size_t k = 0; k < vertices.size(); ++k) {
    const int at = k < 2 ? static_cast<int>(k) : band.appendPoint(vertices[k].first);
    if (k < 2) band.setPointAt(at, vertices[k].first, 0, 0);
    band.setBulgeAt(at, vertices[k].second);
  }
  band.SetClose(1);
  return band.Modify() != 0;
}

}  // namespace

int InsertBridge(const CAdsName& contour, CGePiont p1, CGePiont p2, double width, double distance,
                 const CString& layer) {
  CPartang bridge;
  if (!bridge.SetPolyline(contour)) return 0;
  CAdsResbufPolyline& poly = bridge.m_contour;
  int i = -1, j = -1;
  if (!findStretch(bridge, p1, p2, i, j)) return 0;
  poly.setSegmentWidth(i, j, width);
  poly.Modify();
  if (std::fabs(width) < CTolerance::getTolerance()) return 1;

  // The direction from the area of the contour closed on a scratch copy, so
  // that an open contour gets no closing segment written back.
  CAdsResbufPolyline scratch;
  scratch.init(poly.getEntName(), 0);
  scratch.MakeClosed();
  const double area = scratch.PathArea();

  CAdsResbufPolyline piece;
  if (!poly.getCopy(piece)) return 0;
  cutToStretch(piece, i, j);
  if (area > 0.0) distance = -distance;
  CAdsResbufPolyline parallel;
  if (!piece.getOffset(distance, parallel) || parallel.IsNULL()) {
    piece.Del();  // no parallel: the copied stretch goes too
    return 0;
  }
  piece.Del();
  parallel.SetLayer(layer);
  parallel.setSegmentWidth(0, parallel.getPointCount() - 1, 0.0);
  parallel.SetColorIndex(256);
  parallel.SetLineType(L"ByLayer");
  parallel.Modify();
  parallel.RemoveXDataAll();
  bridge.AddBridgeXData(p1, p2, parallel.getHandle());
  poly.Modify();
  return 1;
}

namespace {

// The contour at a point: a crossing window of no size there, polylines
// only; else one interactive pick.
bool pickContour(const CGePiont& p, CAdsName& picked) {
  resbuf* filter = acutBuildList(-4, L"<OR", RTDXF0, L"LWPOLYLINE", RTDXF0, L"POLYLINE", -4, L"OR>", 0);
  double at[3];
  p.GetAdsPoint(at);
  CAdsSelectionSets set;
  int status = set.Get(L"C", at, at, filter);
  if (status != RTNORM || set.Length() == 0) status = set.Get(L":S", nullptr, nullptr, nullptr);
  acutRelRb(filter);
  if (status != RTNORM || set.Length() == 0) return false;
  picked = set[0];
  return true;
}

}  // namespace

int LispIPartAng() {
  CAdsResbuf args;
  args.Attach(acedGetArgs(), 1);
  dv::entry::ArgCursor rb(args.getList());
  AcGePoint3d at1, at2;
  if (!rb.point(at1) || !rb.point(at2) || rb.atEnd()) return RTERROR;
  const CGePiont p1(at1.x, at1.y, at1.z), p2(at2.x, at2.y, at2.z);
  double width = 0.0, distance = 0.0;
  if (!rb.is(RTREAL)) {
    acutPrintf(L"\n qev_ipartang() 第三个参数应该是float型!\n");
    return RTERROR;
  }
  CString layer;
  if (!rb.number(width) || !rb.is(RTREAL) || !rb.number(distance) || !rb.text(layer)) return RTERROR;

  CAdsName picked;
  if (!pickContour(p1, picked)) {
    acutPrintf(L"\n输入的Pt1点不在Pline实体上!");
    return RTERROR;
  }
  InsertBridge(picked, p1, p2, width, distance, layer);
  return RTNORM;
}

int HatchBridge(const CAdsName& contour, double distance, CGePiont ptS, CGePiont pt2, const CGePiont& pt3,
                const CString& layer, double scale) {
  CPartang bridge;
  if (!bridge.SetPolyline(contour)) return 0;
  CAdsResbufPolyline& poly = bridge.m_contour;
  int i = -1, j = -1;
  if (!findStretch(bridge, ptS, pt2, i, j)) return 0;
  poly.Modify();
  const double area = poly.PathArea();

  CAdsResbufPolyline piece;
  if (!poly.getCopy(piece)) return 0;
  const int k = piece.IndexOnLine(pt3);
  if (k < i || k >= j) {
    // Pt3 lies on the other part of the contour: that part is the stretch.
    piece.ChangeHeader(j);
    i = piece.IndexOnLine(ptS);
    j = piece.IndexOnLine(pt2);
    if (j < i) std::swap(i, j);
    ++j;
  }
  cutToStretch(piece, i, j);
  CAdsResbufPolyline parallel;
  if (!piece.getOffset(area > 0.0 ? -distance : distance, parallel) || parallel.IsNULL()) {
    piece.Del();  // no parallel: the copied stretch goes too
    return 0;
  }
  CAdsResbufPolyline band;
  const bool banded = makeBand(parallel, piece, band);
  piece.Del();
  parallel.Del();
  if (!banded) {
    if (!band.IsNULL()) band.Del();
    return 0;
  }
  CAdsResbufHatch hatch;
  CAdsEntity made;
  const int status = hatch.Create(made, band);
  band.Del();
  if (status != RTNORM) return 0;
  hatch.SetLayer(layer);
  hatch.setPatternScale(scale);
  hatch.Modify();
  return 1;
}

int LispPartHat() {
  CAdsResbuf args;
  args.Attach(acedGetArgs(), 1);
  dv::entry::ArgCursor item(args.getList());
  double width = 0.0, scale = 0.0;
  AcGePoint3d s, e, m;
  CString pattern;
  if (!CheckedReal(item, width) || !CheckedPoint(item, s) || !CheckedPoint(item, e) || !CheckedPoint(item, m) ||
      !CheckedText(item, pattern) || !CheckedReal(item, scale))
    return RTERROR;
  const auto point = [](const AcGePoint3d& p) { return CGePiont(p.x, p.y, p.z); };
  const CGePiont ptS = point(s);
  CAdsName picked;
  if (!pickContour(ptS, picked)) {
    acutPrintf(L"\n输入的PtS点不在Pline实体上!");
    return RTERROR;
  }
  HatchBridge(picked, width, ptS, point(e), point(m), pattern, scale);
  return RTNORM;
}
