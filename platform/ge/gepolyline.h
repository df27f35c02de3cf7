#pragma once
// The bulge polyline of the plane: the one form in which paths of lines and
// arcs go to geometry code (offsets, regions, areas), and the one place the
// point-and-bulge convention is worked out.
//
// - A vertex is a point and the bulge of the segment that starts there.
//   Segment i runs from vertex i to vertex i + 1; a closed polyline has one
//   more, from its last vertex back to vertex 0.
// - bulge 0 is a line. Otherwise the segment is the arc whose included angle
//   is 4 atan |bulge|, counter-clockwise for a positive bulge and clockwise
//   for a negative one (gebulge.h); such an arc lies to the right of its
//   chord when it turns counter-clockwise, to the left when clockwise.
// - A segment whose ends are equal (the global point tolerance) is a point:
//   it has no length, no arc and adds nothing to the area.
// - The signed area is positive for a counter-clockwise loop: the shoelace
//   sum of the chords (about vertex 0, for accuracy far from the origin)
//   plus each arc's circular segment r^2 / 2 (theta - sin theta), added for
//   a positive bulge and taken off for a negative one. An open polyline
//   counts as closed by the straight chord from its last vertex to vertex 0.
//   A polyline runs clockwise when that area is negative.
//
// GeBulgeSeg holds one segment with its arc's centre and radius worked out
// once; its queries need no angles (a point of an arc's circle lies on the
// arc when it is on the arc's side of the chord). geIntersect meets two
// bounded segments within a point tolerance: crossings and touches are
// points, each given once, in the order of the first segment's travel;
// segments that run along each other (collinear lines, arcs of one circle)
// sharing more than a point are an overlap, reported with the ends of
// either segment that lie on the other (where the shared stretches start
// and stop). The geMeet functions meet whole carriers (lines without end,
// whole circles) by the same rules: a carrier that touches another within
// the tolerance meets it once; parallel lines and circles about one centre
// do not meet; two points come in the order of their angle about the
// (first) circle's centre, counter-clockwise from +X.
//
// GeSegIndex is a box index over segments (ge/geboxindex.h), answering
// their positions: the way to find the segments near a box without looking
// at all. Neighbouring segments of a path lie near each other, so the index
// holds runs of a few consecutive segments, each under the box of the run,
// and a query looks through the runs it meets segment by segment (one
// thread at a time: it keeps a scratch list).

#include <vector>

#include "ge/geboxindex.h"

namespace dv {

struct GeBulgeVertex {
  AcGePoint2d pt;
  double bulge = 0.0;  // of the segment that starts at pt
};

class GeBulgeSeg {
 public:
  enum Kind { kPoint, kLine, kArc };

  GeBulgeSeg() = default;
  GeBulgeSeg(const AcGePoint2d& start, const AcGePoint2d& end, double bulge);
  // The arc about centre from start to end turning clockwise (cw) or
  // counter-clockwise; its sweep is the angle between the two in that sense,
  // in [0, 2pi). The radius is the centre's distance from start.
  static GeBulgeSeg arcAbout(const AcGePoint2d& centre, const AcGePoint2d& start, const AcGePoint2d& end, bool cw);

  Kind kind() const { return kind_; }
  bool isArc() const { return kind_ == kArc; }
  const AcGePoint2d& start() const { return s_; }
  const AcGePoint2d& end() const { return e_; }
  double bulge() const { return bulge_; }
  // Arcs: the centre and radius (a line's are its start and 0).
  const AcGePoint2d& center() const { return c_; }
  double radius() const { return r_; }
  bool isClockwise() const { return bulge_ < 0.0; }
  // The included angle of an arc, in [0, 2pi); 0 for lines.
  double sweep() const;

  double length() const;
  Box2d box() const;
  // The point a fraction of the way along (of the length of a line, of the
  // sweep of an arc), and the fraction of a point of the segment (a point
  // just before the start gives a small negative fraction, not one near 1).
  AcGePoint2d pointAt(double fraction) const;
  double fractionOf(const AcGePoint2d& p) const;
  AcGePoint2d midPoint() const;
  // The unit direction of travel at a point of the segment.
  AcGeVector2d tangentAt(const AcGePoint2d& p) const;
  AcGePoint2d closestPoint(const AcGePoint2d& p) const;
  double distanceTo(const AcGePoint2d& p) const;
  double distanceTo(const GeBulgeSeg& other, const AcGeTol& tol = AcGeContext::gTol) const;
  bool isOn(const AcGePoint2d& p, const AcGeTol& tol = AcGeContext::gTol) const {
    return distanceTo(p) <= tol.equalPoint();
  }
  // The segment's share of the signed area, about origin.
  double areaAbout(const AcGePoint2d& origin) const;
  // The same segment run the other way.
  GeBulgeSeg reversed() const;
  // The segment's part from a to b (points of it, a before b).
  GeBulgeSeg part(const AcGePoint2d& a, const AcGePoint2d& b) const;

  // Arcs: whether q, a point of the circle, lies on the arc or within eps of
  // one of its ends.
  bool arcHolds(const AcGePoint2d& q, double eps) const;

 private:
  Kind kind_ = kPoint;
  AcGePoint2d s_, e_, c_;
  double bulge_ = 0.0, r_ = 0.0;
};

// The bulge of the arc about centre from start to end turning clockwise (cw)
// or counter-clockwise: tan(sweep / 4) with the sweep measured in that sense
// in [0, 2pi), negated for clockwise; 0 for equal start and end.
double geArcBulge(bool cw, const AcGePoint2d& centre, const AcGePoint2d& start, const AcGePoint2d& end);

int geMeetLines(const AcGePoint2d& p1, const AcGeVector2d& v1, const AcGePoint2d& p2, const AcGeVector2d& v2,
                AcGePoint2d& out, const AcGeTol& tol = AcGeContext::gTol);
int geMeetLineCircle(const AcGePoint2d& p, const AcGeVector2d& v, const AcGePoint2d& c, double r, AcGePoint2d out[2],
                     const AcGeTol& tol = AcGeContext::gTol);
int geMeetCircles(const AcGePoint2d& c1, double r1, const AcGePoint2d& c2, double r2, AcGePoint2d out[2],
                  const AcGeTol& tol = AcGeContext::gTol);

enum class GeSegMeet { kApart, kOnePoint, kTwoPoints, kOverlap };
struct GeSegIntersection {
  GeSegMeet kind = GeSegMeet::kApart;
  int count = 0;
  AcGePoint2d pts[4];
};
GeSegIntersection geIntersect(const GeBulgeSeg& a, const GeBulgeSeg& b, const AcGeTol& tol = AcGeContext::gTol);

// The signed area of vertices in the bulge form (any record with pt and
// bulge), closed or counted as closed by the chord back to vertex 0.
template <class Vertex>
double geBulgeArea(const std::vector<Vertex>& v, bool closed) {
  const std::size_t n = v.size();
  if (n < 2) return 0.0;
  double area = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const Vertex& a = v[i];
    const Vertex& b = v[i + 1 < n ? i + 1 : 0];
    const bool chord = !closed && i + 1 == n;
    area += GeBulgeSeg(a.pt, b.pt, chord ? 0.0 : a.bulge).areaAbout(v[0].pt);
  }
  return area;
}

class GePolyline2d {
 public:
  std::vector<GeBulgeVertex> v;
  bool closed = false;

  GePolyline2d() = default;
  GePolyline2d(std::vector<GeBulgeVertex> verts, bool isClosed) : v(std::move(verts)), closed(isClosed) {}

  int numVerts() const { return static_cast<int>(v.size()); }
  // n - 1 segments when open, n when closed; none for fewer than 2 vertices.
  int numSegments() const;
  int next(int i) const { return i + 1 < numVerts() ? i + 1 : 0; }
  GeBulgeSeg segment(int i) const;
  std::vector<GeBulgeSeg> segments() const;

  double signedArea() const { return geBulgeArea(v, closed); }
  bool isClockwise() const { return signedArea() < 0.0; }
  double length() const;
  Box2d extents() const;
  // The same path run from its far end: vertices in the other order, each
  // segment's bulge negated.
  GePolyline2d reversed() const;
};

class GeSegIndex {
 public:
  using Key = BoxIndex2d::Key;
  GeSegIndex() = default;
  explicit GeSegIndex(const std::vector<GeBulgeSeg>& segs);
  // Appends the positions of the segments whose boxes meet box, in
  // increasing order.
  void query(const Box2d& box, std::vector<Key>& out) const;
  const Box2d& box(std::size_t i) const { return boxes_[i]; }
  std::size_t size() const { return boxes_.size(); }

 private:
  BoxIndex2d index_;  // the runs
  std::vector<Box2d> boxes_;
  mutable std::vector<Key> runs_;
};

}  // namespace dv
