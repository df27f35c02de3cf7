/*
 * Edits and measures the resbuf chain of one LWPOLYLINE: the vertex count lives in the first group
 * 90 item, vertex i is the i-th group 10 item, and each vertex block is that item plus the 40, 41
 * and 42 items that follow it. Insertions, removals and rotations relink whole blocks and then
 * rewrite the count, so every index-checked reader stays consistent. Segments, lengths and signed
 * path areas are all built from getSegmentAt. PathArea caches its sum in m_dPathArea over the loop
 * bounds m_nLoopFirst..m_nLoopLast, which MakeClosed or Area set from getClosePoint. The
 * CAdsResbufXData lookups use the polyline only to turn extended-data points into vertex indexes.
 */
#include "adspline.h"

#include <cmath>

namespace {

// The group-90 vertex count is a 32-bit value (resval.rlong).
constexpr int kCountGroup = 90;
// Width above which findSegmentWitdh sees a width.
constexpr double kWidthTolerance = 1e-6;
// Distance of the offset side point from vertex 0.
constexpr double kOffsetSideStep = 0.001;
// Distance below which an offset is a copy in place.
constexpr double kZeroOffset = 1e-6;

// Items of these three types belong to the group 10 before them, so a vertex block ends at the
// first item of any other type.
bool isVertexItem(const resbuf* rb) { return rb->restype == 40 || rb->restype == 41 || rb->restype == 42; }

}  // namespace

// Besides the base list, the loop bounds and the cached path area travel with the copy, so a copy
// answers PathArea from the same cache.
CAdsResbufPolyline& CAdsResbufPolyline::operator=(const CAdsResbufPolyline& source) {
  if (this == &source) return *this;
  CAdsResbufEntity::operator=(source);
  m_nLoopFirst = source.m_nLoopFirst;
  m_nLoopLast = source.m_nLoopLast;
  m_dPathArea = source.m_dPathArea;
  return *this;
}

CAdsResbufPolyline& CAdsResbufPolyline::operator=(CAdsResbufPolyline&& source) noexcept {
  if (this == &source) return *this;
  CAdsResbufEntity::operator=(std::move(source));
  m_nLoopFirst = source.m_nLoopFirst;
  m_nLoopLast = source.m_nLoopLast;
  m_dPathArea = source.m_dPathArea;
  return *this;
}

CGePiont CAdsResbufPolyline::getEndPoint() const {
  CGePiont p;
  const int n = getPointCount();
  if (n > 0) getPointAt(n - 1, p);
  return p;
}

// ---- counts, flags and vertex data ----------------------------------------------------------

int CAdsResbufPolyline::getPointCount() const {
  // With no group 90 item the polyline reads as empty, and every index-checked accessor then
  // fails.
  resbuf* rb = Find(kCountGroup, 0, 0);
  return rb ? static_cast<int>(rb->resval.rlong) : 0;
}

// Only rewrites an existing group 90 item; it never creates one, and returns 0 when none is found.
int CAdsResbufPolyline::setPointCount(int n) {
  resbuf* rb = Find(kCountGroup, 0, 0);
  if (!rb) return 0;
  rb->resval.rlong = n;
  return 1;
}

int CAdsResbufPolyline::isClose() const {
  int flags = 0;
  GetInt(kDxfFlags, flags);
  return flags == 1 ? 1 : 0;
}

int CAdsResbufPolyline::SetClose(int closed) { return SetInt(kDxfFlags, closed ? 1 : 0); }

int CAdsResbufPolyline::getPointAt(int i, CGePiont& point) const {
  if (i < 0 || i >= getPointCount()) return 0;
  resbuf* rb = Find(kDxfStart, i, 0);
  if (!rb) return 0;
  point = GetPoint(rb->resval).GePoint();
  return 1;
}

// after ends on the first item past vertex i's 40/41/42 items, or null when that block ends the
// list; e.g. (10)(40)(41)(42)(10) gives the second 10. Unlike the const overload, i is not checked
// against the count.
resbuf* CAdsResbufPolyline::getPointAt(int i, resbuf*& after) {
  after = nullptr;
  resbuf* v = i < 0 ? nullptr : Find(kDxfStart, i, 0);
  if (!v) return nullptr;
  after = v->rbnext;
  while (after && isVertexItem(after)) after = after->rbnext;
  return v;
}

int CAdsResbufPolyline::getBulgeAt(int i, double& bulge) const {
  if (i < 0 || i >= getPointCount()) return 0;
  // Reads the i-th bulge item, which is vertex i's bulge only while every vertex block carries one
  // bulge item.
  bulge = GetDouble(kDxfBulge, i);
  return 1;
}

int CAdsResbufPolyline::setBulgeAt(int i, double bulge) {
  if (i < 0 || i >= getPointCount()) return 0;
  return SetDouble(kDxfBulge, bulge, i);
}

int CAdsResbufPolyline::setStartSegmentWidthAt(int i, double w) {
  if (i < 0 || i >= getPointCount()) return 0;
  return SetDouble(kDxfStartWidth, w, i);
}

int CAdsResbufPolyline::setEndSegmentWidthAt(int i, double w) {
  if (i < 0 || i >= getPointCount()) return 0;
  return SetDouble(kDxfEndWidth, w, i);
}

int CAdsResbufPolyline::setSegmentWidthAt(int i, double w) {
  const int a = setStartSegmentWidthAt(i, w);
  const int b = setEndSegmentWidthAt(i, w);
  return a && b ? 1 : 0;
}

int CAdsResbufPolyline::setSegmentWidth(int first, int last, double w) {
  // -1 stands for the last vertex; widths go on vertices first..last-1, i.e. segments
  // first..last-1. E.g. n=4, (0,-1) sets vertices 0, 1 and 2. Failures on single vertices do not
  // change the result.
  if (last == -1) last = getPointCount() - 1;
  if (first >= last) return 0;
  for (int i = first; i < last; ++i) setSegmentWidthAt(i, w);
  return 1;
}

int CAdsResbufPolyline::findSegmentWitdh() const {
  // Scans every item of the list, not only vertex blocks.
  for (resbuf* rb = m_pList; rb; rb = rb->rbnext)
    if ((rb->restype == 40 || rb->restype == 41) && std::fabs(rb->resval.rreal) > kWidthTolerance) return 1;
  return 0;
}

int CAdsResbufPolyline::Modify() {
  // A constant-width group and per-vertex widths are not kept together: any width removes it, and
  // with no width a 0.0 is added at the flags item. The built item is released when it cannot be
  // linked in.
  if (findSegmentWitdh()) {
    RemoveNode(kDxfConstWidth, 0);
  } else if (!hasGroup(kDxfConstWidth)) {
    resbuf* flags = Find(kDxfFlags, 0, 0);
    resbuf* width = acutBuildList(kDxfConstWidth, 0.0, 0);
    if (!flags || !Insert(width, flags)) acutRelRb(width);
  }
  return CAdsResbufEntity::Modify();
}

// ---- vertex editing -------------------------------------------------------------------------

int CAdsResbufPolyline::insertPointAt(int i, const CGePiont& p, double bulge) {
  const int n = getPointCount();
  // i == n is allowed and appends; the count is rewritten only after the block is linked in.
  if (i < 0 || i > n) return 0;
  resbuf* after = nullptr;
  resbuf* v = getPointAt(i, after);
  double pt[3];
  p.GetAdsPoint(pt);
  // Inserted vertices start with zero start and end widths.
  resbuf* chain = acutBuildList(kDxfStart, pt, 40, 0.0, 41, 0.0, 42, bulge, 0);
  if (v) {
    if (!Insert(chain, v)) {
      // Vertex 0 is never the list's first item; should it be, link by hand.
      resbuf* last = chain;
      while (last->rbnext) last = last->rbnext;
      last->rbnext = m_pList;
      m_pList = chain;
    }
  } else {
    after = nullptr;
    // With no vertex i, the block goes at the item past the last vertex's block; when that block
    // ends the list, JoinGroup takes the chain.
    if (n > 0) getPointAt(n - 1, after);
    if (!after || !Insert(chain, after)) JoinGroup(chain);
  }
  setPointCount(n + 1);
  return 1;
}

int CAdsResbufPolyline::appendPoint(const CGePiont& p) {
  const int n = getPointCount();
  // Returns the new vertex's index (the old count), or -1.
  return insertPointAt(n, p, 0.0) ? n : -1;
}

int CAdsResbufPolyline::insertPointAt(const CGePiont& p) {
  // Splits the first segment that holds p; a line split needs no bulge change, so only arcs set
  // bulges.
  const int i = IndexOnLine(p);
  if (i < 0) return -1;
  CGeLine line;
  CGeArc arc;
  int isLine = 1;
  if (!getSegmentAt(i, line, arc, isLine)) return -1;
  double newBulge = 0.0;
  if (!isLine) {
    CGePiont vi, vn;
    getPointAt(i, vi);
    getPointAt(i + 1 < getPointCount() ? i + 1 : 0, vn);
    // When vertex i is taken to match the arc's start, the arc runs in travel direction: the
    // start-to-p part keeps vertex i's slot and the p-to-end part becomes the new vertex's bulge.
    // Otherwise the arc runs against travel, so each half's bulge is negated.
    if (vi.equalTo(arc.getStartPoint(), arc.getEndPoint())) {
      CGeArc a = arc;
      a.setEndPoint(p);
      CGeArc b = arc;
      b.setStartPoint(p);
      setBulgeAt(i, a.getBulge());
      newBulge = b.getBulge();
    } else {
      CGeArc a = arc;  // from p to the counter-clockwise end (vertex i)
      a.setStartPoint(p);
      CGeArc b = arc;  // from vertex i + 1 (the counter-clockwise start) to p
      b.setEndPoint(p);
      setBulgeAt(i, -a.getBulge());
      newBulge = -b.getBulge();
    }
  }
  return insertPointAt(i + 1, p, newBulge) ? i + 1 : -1;
}

int CAdsResbufPolyline::setPointAt(int i, const CGePiont& p, int fitPrevArc, int fitNextArc) {
  const int n = getPointCount();
  if (i < 0 || i >= n) return 0;
  CGePiont v;
  // v keeps the old position, which the arc matching below needs; the point itself is moved last.
  getPointAt(i, v);
  if (fitPrevArc) {
    // For i = 0 this is n-1, the closing segment.
    const int pre = getPrePos(i);
    CGeLine line;
    CGeArc arc;
    int isLine = 1;
    if (!getSegmentAt(pre, line, arc, isLine)) return 0;
    if (!isLine) {
      // The previous segment ends at v, so an arc starting at v runs against travel and its bulge
      // is stored negated.
      if (v.equalTo(arc.getStartPoint(), arc.getEndPoint())) {
        arc.setStartPoint(p);
        setBulgeAt(pre, -arc.getBulge());
      } else {
        arc.setEndPoint(p);
        setBulgeAt(pre, arc.getBulge());
      }
    }
  }
  // Needs a vertex after i, so the wrap-around segment from the last vertex is never refitted
  // here.
  if (fitNextArc && n >= i + 2) {
    CGeLine line;
    CGeArc arc;
    int isLine = 1;
    if (!getSegmentAt(i, line, arc, isLine)) return 0;
    if (!isLine) {
      // The next segment starts at v, so an arc starting at v runs in travel direction and keeps
      // its sign.
      if (v.equalTo(arc.getStartPoint(), arc.getEndPoint())) {
        arc.setStartPoint(p);
        setBulgeAt(i, arc.getBulge());
      } else {
        arc.setEndPoint(p);
        setBulgeAt(i, -arc.getBulge());
      }
    }
  }
  resbuf* rb = Find(kDxfStart, i, 0);
  if (!rb) return 0;
  SetPoint(rb->resval, CAdsGePoint3d(p));
  return 1;
}

int CAdsResbufPolyline::RemovePointAt(int i) {
  const int n = getPointCount();
  if (i < 0 || i >= n) return 0;
  resbuf* after = nullptr;
  resbuf* v = getPointAt(i, after);
  if (!v) return 0;
  resbuf* pre = GetResbufPre(v);
  resbuf* last = v;
  while (last->rbnext != after) last = last->rbnext;
  if (pre) {
    pre->rbnext = after;
  } else {
    m_pList = after;
  }
  // The block is cut off from the rest before release, since acutRelRb frees the whole chain it is
  // given.
  last->rbnext = nullptr;
  acutRelRb(v);
  setPointCount(n - 1);
  return 1;
}

int CAdsResbufPolyline::RemovePoint(int first, int last) {
  if (last < first || first < 0 || last >= getPointCount()) return 0;
  // Removing from the top down keeps the indices still to be removed valid.
  for (int k = last; k >= first; --k) RemovePointAt(k);
  return 1;
}

int CAdsResbufPolyline::RemoveOverloapPoint() {
  // Walks backwards and compares each vertex with the nearest kept vertex after it, so only runs
  // of equal neighbours collapse. E.g. A A B B: k=2 removes B, k=1 keeps A, k=0 removes A, leaving
  // A B. The first and last vertices are not compared.
  const int n = getPointCount();
  if (n <= 1) return 0;
  CGePiont visited;
  getPointAt(n - 1, visited);
  for (int k = n - 2; k >= 0; --k) {
    CGePiont p;
    getPointAt(k, p);
    if (p == visited) {
      RemovePointAt(k);
    } else {
      visited = p;
    }
  }
  return 1;
}

int CAdsResbufPolyline::ChangeHeader(int i) {
  const int n = getPointCount();
  const bool closed = isClose() != 0;
  // Each step removes one vertex and inserts one, so n stays the vertex count. Closed, n=4, i=1: 3
  // moves give 0123 → 3012 → 2301 → 1230, and each moved vertex takes its own segment's bulge with
  // it.
  const int moves = closed ? n - i : n - i - 1;
  for (int k = 0; k < moves; ++k) {
    CPLineSegment seg;
    if (!getSegmentAt(closed ? n - 1 : n - 2, seg)) break;
    RemovePointAt(n - 1);
    insertPointAt(0, seg.getStartPoint(), seg.getBulge());
  }
  return 0;
}

// ---- segments, navigation and queries -------------------------------------------------------

int CAdsResbufPolyline::getNextPos(int i) const {
  const int n = getPointCount();
  // Wraps the last vertex to 0; an empty polyline gives 0.
  return n > 0 ? (i + 1) % n : 0;
}

int CAdsResbufPolyline::getPrePos(int i) const { return i == 0 ? getPointCount() - 1 : i - 1; }

int CAdsResbufPolyline::getSegmentAt(int i, CGeLine& line, CGeArc& arc, int& isLine) const {
  const int n = getPointCount();
  if (i < 0 || i >= n) return 0;
  CGePiont a, b;
  double bulge = 0.0;
  getPointAt(i, a);
  // Segment n-1 runs back to vertex 0 whatever the closed flag; callers decide whether to use it.
  getPointAt(getNextPos(i), b);
  getBulgeAt(i, bulge);
  // Only the output that matches isLine is written; the other keeps its old value.
  if (std::fabs(bulge) < CTolerance::getBulge()) {
    line = CGeLine(a, b);
    isLine = 1;
  } else {
    arc.set(a, b, bulge);
    isLine = 0;
  }
  return 1;
}

int CAdsResbufPolyline::getSegmentAt(int i, CPLineSegment& segment) const {
  int isLine = 1;
  if (!getSegmentAt(i, segment.m_Line, segment.m_Arc, isLine)) return 0;
  segment.m_nIsLine = isLine;
  return 1;
}

int CAdsResbufPolyline::Explode(CArray<CGeLine, const CGeLine&>& lines, CArray<CGeArc, const CGeArc&>& arcs) const {
  const int n = getPointCount();
  auto take = [&](int i) {
    CGeLine line;
    CGeArc arc;
    int isLine = 1;
    if (!getSegmentAt(i, line, arc, isLine)) return;
    if (isLine) {
      lines.Add(line);
    } else {
      arcs.Add(arc);
    }
  };
  // Open polylines give segments 0..n-2; the closing segment n-1 is added only when closed.
  for (int i = 0; i + 1 < n; ++i) take(i);
  if (isClose() && n > 0) take(n - 1);
  return 1;
}

int CAdsResbufPolyline::OnLineAt(const CGePiont& p, int i) const {
  CGeLine line;
  CGeArc arc;
  int isLine = 1;
  if (!getSegmentAt(i, line, arc, isLine)) return 0;
  return (isLine ? line.OnLine(p, 0) : arc.OnLine(p)) ? 1 : 0;
}

int CAdsResbufPolyline::IndexOnLine(const CGePiont& p) const {
  const int n = getPointCount();
  for (int i = 0; i < n; ++i)
    if (OnLineAt(p, i)) return i;
  return -1;
}

int CAdsResbufPolyline::FindVectexAt(const CGePiont& p) const {
  int i = 0;
  // Vertices are counted by their group 10 items in list order; the match is exact, with no
  // tolerance.
  for (resbuf* rb = m_pList; rb; rb = rb->rbnext) {
    if (rb->restype != kDxfStart) continue;
    if (GetPoint(rb->resval).GePoint() == p) return i;
    ++i;
  }
  return -1;
}

CGePiont CAdsResbufPolyline::getPtCenter() const {
  const int n = getPointCount();
  CGePiont sum;
  if (n <= 0) return sum;  // no vertex: the origin
  for (int i = 0; i < n; ++i) {
    CGePiont p;
    getPointAt(i, p);
    sum = sum + p;
  }
  // Mean of the vertices, not an area centroid: (0,0), (2,0), (2,2) give (4/3, 2/3).
  return sum * (1.0 / n);
}

// ---- metrics --------------------------------------------------------------------------------

double CAdsResbufPolyline::Circumference(int first, int last) const {
  double sum = 0.0;
  // The range is inclusive, and indexes outside 0..n-1 are skipped, so a bound of n adds nothing.
  for (int i = first; i <= last; ++i) {
    CPLineSegment seg;
    if (getSegmentAt(i, seg)) sum += seg.getLength();
  }
  return sum;
}

// Sums segments 0..n-1, so the segment from the last vertex back to vertex 0 counts whatever the
// closed flag.
double CAdsResbufPolyline::Length() const { return Circumference(0, getPointCount() - 1); }

double CAdsResbufPolyline::PathArea(int first, int last) const {
  double sum = 0.0;
  for (int i = first; i <= last; ++i) {
    CPLineSegment seg;
    if (getSegmentAt(i, seg)) sum += seg.PathArea();
  }
  return sum;
}

double CAdsResbufPolyline::PathArea() {
  // A cached value within tolerance of zero cannot be told from "not computed", so it is
  // recomputed on every call.
  if (CTolDouble(m_dPathArea) != CTolDouble(0.0)) return m_dPathArea;
  // Without loop bounds, the exploded segments are summed: the closing one only when the flag is
  // set.
  if (m_nLoopFirst == -1 || m_nLoopLast == -1) {
    CArray<CGeLine, const CGeLine&> lines;
    CArray<CGeArc, const CGeArc&> arcs;
    Explode(lines, arcs);
    double sum = 0.0;
    for (int k = 0; k < lines.GetSize(); ++k) sum += lines[k].PathArea();
    for (int k = 0; k < arcs.GetSize(); ++k) sum += arcs[k].PathArea();
    m_dPathArea = sum;
    return sum;
  }
  m_dPathArea = PathArea(m_nLoopFirst, m_nLoopLast);
  return m_dPathArea;
}

int CAdsResbufPolyline::drawingLoop(CAdsResbufPolyline& copy, int& first, int& last) const {
  // The copy is read back from the drawing, so list edits not yet written are not seen.
  copy.init(getAdsEntity(), 1);
  if (copy.getClosePoint(first, last)) return 1;
  CGePiont v0;
  if (!copy.getPointAt(0, v0)) return 0;
  // The copy gets a duplicate of vertex 0 so its path returns to the start; last = count is one
  // past its final segment, which the range readers skip.
  copy.appendPoint(v0);
  first = 0;
  last = copy.getPointCount();
  return 1;
}

double CAdsResbufPolyline::Area() const {
  CAdsResbufPolyline copy;
  int first = -1, last = -1;
  // The result is not checked: with no vertex the bounds stay -1 and PathArea falls back to
  // Explode.
  drawingLoop(copy, first, last);
  copy.m_nLoopFirst = first;
  copy.m_nLoopLast = last;
  return std::fabs(copy.PathArea());
}

double CAdsResbufPolyline::Circumference() const {
  CAdsResbufPolyline copy;
  int first = -1, last = -1;
  if (!drawingLoop(copy, first, last)) return 0.0;
  // The bounds come from the copy, but the segments measured are this object's.
  return Circumference(first, last);
}

int CAdsResbufPolyline::sameParam(const CAdsResbufPolyline* other) const {
  if (!CAdsResbufEntity::sameParam(other)) return 0;
  if (getPointCount() != other->getPointCount()) return 0;
  // Length and Area are compared within the library tolerance, and Area reads both entities back
  // from the drawing.
  if (CTolDouble(Length()) != CTolDouble(other->Length())) return 0;
  if (CTolDouble(Area()) != CTolDouble(other->Area())) return 0;
  return 1;
}

// ---- closing --------------------------------------------------------------------------------

int CAdsResbufPolyline::CanClose(double tol) const {
  const int n = getPointCount();
  // Needs at least three vertices; the end distance must be strictly below tol.
  if (n <= 2) return 0;
  CGePiont a, b;
  getPointAt(0, a);
  getPointAt(n - 1, b);
  return a.DistanceTo(b) < tol ? 1 : 0;
}

int CAdsResbufPolyline::getClosePoint(int& first, int& last) const {
  const int n = getPointCount();
  if (isClose()) {
    first = 0;
    last = n - 1;
    return 1;
  }
  if (CanClose(CTolerance::getTolerance())) {
    first = 0;
    // The last vertex repeats vertex 0, so segments 0..n-1 form the loop; segment n is out of
    // range and skipped.
    last = n;
    return 1;
  }
  // Takes the earliest vertex that recurs, at its latest repeat at least two vertices on. E.g. A B
  // C A D gives i=0, j=3, so segments 0..2 (A-B, B-C, C-A).
  for (int i = 0; i < n; ++i) {
    CGePiont pi;
    getPointAt(i, pi);
    for (int j = n - 1; j >= i + 2; --j) {
      CGePiont pj;
      getPointAt(j, pj);
      if (pj == pi) {
        first = i;
        last = j - 1;
        return 1;
      }
    }
  }
  return 0;
}

int CAdsResbufPolyline::MakeClosed() {
  int first = -1, last = -1;
  if (!getClosePoint(first, last)) {
    CGePiont v0;
    if (!getPointAt(0, v0)) {
      acutPrintf(L"\nPLINE不闭合,不能处理!");
      return 0;
    }
    appendPoint(v0);
    m_nLoopFirst = 0;
    m_nLoopLast = getPointCount();
    return 1;
  }
  m_nLoopFirst = first;
  // For the closed flag case, last is widened to the count as in the ends-meet case; both give the
  // same segment sum.
  m_nLoopLast = first == 0 && last == getPointCount() - 1 ? getPointCount() : last;
  return 1;
}

void CAdsResbufPolyline::DoWorkClose(double tol) {
  if (!CanClose(tol)) return;
  const int n = getPointCount();
  CPLineSegment first, lastSeg;
  // Segment n-2 is the last real segment; n-1 would be the near-zero closing one.
  if (!getSegmentAt(0, first) || !getSegmentAt(n - 2, lastSeg)) return;
  if (first.IsLine()) {
    CGePiont x;
    if (lastSeg.IsLine()) {
      // Both ends are lines: vertex 0 moves to their crossing; the last vertex is dropped below
      // anyway.
      if (first.m_Line.intersection(lastSeg.m_Line, x, 0)) setPointAt(0, x, 0, 0);
    } else {
      const CGeArc& a = lastSeg.m_Arc;
      if (getIntersectionPointOnSegmentAt(0, 0, a.getStartPoint(), a.getEndPoint(), a.getBulge(), x)) {
        // The last vertex moves first with its arc refitted, because that arc becomes the closing
        // segment once the vertex is removed. A first segment that is an arc gets no corner
        // fitting.
        setPointAt(n - 1, x, 1, 0);
        setPointAt(0, x, 0, 0);
      }
    }
  }
  if (RemovePointAt(n - 1)) SetClose(1);
}

// ---- drawing operations ---------------------------------------------------------------------

int CAdsResbufPolyline::Create(CAdsEntity& entity) {
  const double a[3] = {0.0, 0.0, 0.0};
  const double b[3] = {10.0, 10.0, 0.0};
  // A two-vertex placeholder, (0,0) to (10,10), so Make can write an entity; callers replace its
  // geometry afterwards.
  Attach(acutBuildList(RTDXF0, L"LWPOLYLINE", 100, L"AcDbEntity", 100, L"AcDbPolyline", kCountGroup, 2, kDxfStart, a,
                       kDxfStart, b, 0),
         1);
  return Make(entity);
}

int CAdsResbufPolyline::getOffset(double distance, CAdsResbufEntity& target) const {
  if (std::fabs(distance) < kZeroOffset) return getCopy(target);
  CGePiont v0, left;
  getPointAt(0, v0);
  getLeftDirectAt(0, left);
  left.Normalize();
  // A positive distance puts the side point 0.001 to the right of segment 0 at vertex 0, a
  // negative one to the left; the base call gets the absolute distance.
  const CGePiont side = distance > 0.0 ? v0 - left * kOffsetSideStep : v0 + left * kOffsetSideStep;
  return CAdsResbufEntity::getOffset(std::fabs(distance), side, target);
}

int CAdsResbufPolyline::getLeftDirectAt(int i, CGePiont& dir) const {
  CPLineSegment seg;
  if (!getSegmentAt(i, seg)) return 0;
  if (seg.IsLine()) {
    dir = seg.m_Line.getLeftDirect();
  } else {
    CGePiont v;
    getPointAt(i, v);
    // For an arc the direction depends on the point, so vertex i is passed to get it at the
    // segment's start.
    dir = seg.m_Arc.getLeftDirectWithDir(v);
  }
  return 1;
}

// ---- bridge lookups in extended data --------------------------------------------------------

resbuf* CAdsResbufXData::findHandle(resbuf* from, int first, int second, const CAdsResbufPolyline& polyline,
                                    resbuf*& at) const {
  if (!from) return nullptr;
  // Swapping makes the range order-free, so (5, 2) searches vertices 2..5.
  if (second < first) std::swap(first, second);
  auto vertexIn = [&](const resbuf* rb) {
    if (rb->restype != 1010) return false;
    const int c = polyline.FindVectexAt(GetPoint(rb->resval).GePoint());
    // A point counts only when it is exactly one of the polyline's vertices with an index in the
    // range.
    return c >= 0 && c >= first && c <= second;
  };
  for (resbuf* rb = from; rb; rb = rb->rbnext) {
    at = rb;
    if (!vertexIn(rb)) continue;
    resbuf* next = rb->rbnext;
    if (!next) return nullptr;
    // A pair of consecutive in-range 1010 points ends the search; the item after the pair is
    // returned. at is left on the last item examined.
    if (vertexIn(next)) return next->rbnext;
    // The first point matched but the second did not, so the search goes on after the second.
    rb = next;
  }
  return nullptr;
}

resbuf* CAdsResbufXData::findHandle(resbuf* from, const CGePiont& p1, const CGePiont& p2,
                                    const CAdsResbufPolyline& polyline, resbuf*& at) const {
  if (!from) return nullptr;
  // The two points become the indexes of the first segments that hold them, and those are used as
  // the vertex range.
  return findHandle(from, polyline.IndexOnLine(p1), polyline.IndexOnLine(p2), polyline, at);
}

resbuf* CAdsResbufXData::findHandle(const CString& application, const CGePiont& p1, const CGePiont& p2,
                                    const CAdsResbufPolyline& polyline, resbuf*& at) const {
  resbuf* last = nullptr;
  resbuf* app = findXdata(application, last);
  if (!app) return nullptr;
  // The search starts after the application's own item.
  return findHandle(app->rbnext, p1, p2, polyline, at);
}
