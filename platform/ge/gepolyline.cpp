#include "ge/gepolyline.h"

#include <algorithm>
#include <cmath>

namespace dv {

namespace polyline {
namespace {

// The angle from `from` to `to` about c turning in the given sense, in
// [0, 2pi).
double turnAbout(const AcGePoint2d& c, const AcGePoint2d& from, const AcGePoint2d& to, bool cw) {
  const AcGeVector2d a = from - c, b = to - c;
  double t = std::atan2(a.crossProduct(b), a.dotProduct(b));
  if (cw) t = -t;
  if (t < 0.0) t += kGeTwoPi;
  return t >= kGeTwoPi ? 0.0 : t;
}

}  // namespace
}  // namespace polyline

using polyline::turnAbout;

double geArcBulge(bool cw, const AcGePoint2d& centre, const AcGePoint2d& start, const AcGePoint2d& end) {
  if (start == end) return 0.0;
  const double b = std::tan(turnAbout(centre, start, end, cw) / 4.0);
  return cw ? -b : b;
}

// ---- segments ---------------------------------------------------------------

GeBulgeSeg::GeBulgeSeg(const AcGePoint2d& start, const AcGePoint2d& end, double bulge)
    : s_(start), e_(end), c_(start), bulge_(bulge) {
  if (start.isEqualTo(end)) {
    kind_ = kPoint;
    return;
  }
  if (bulge == 0.0 || !std::isfinite(bulge)) {
    kind_ = kLine;
    bulge_ = 0.0;
    return;
  }
  // The centre lies on the chord's perpendicular bisector, (1 - b^2) / (4b)
  // chord lengths to its left; the radius is (1 + b^2) / (4|b|) chords.
  kind_ = kArc;
  const AcGeVector2d chord = end - start;
  c_ = start + chord * 0.5 + chord.perpVector() * ((1.0 - bulge * bulge) / (4.0 * bulge));
  r_ = chord.length() * (1.0 + bulge * bulge) / (4.0 * std::fabs(bulge));
}

GeBulgeSeg GeBulgeSeg::arcAbout(const AcGePoint2d& centre, const AcGePoint2d& start, const AcGePoint2d& end, bool cw) {
  GeBulgeSeg seg(start, end, geArcBulge(cw, centre, start, end));
  if (seg.kind_ == kArc) {
    seg.c_ = centre;
    seg.r_ = start.distanceTo(centre);
  }
  return seg;
}

double GeBulgeSeg::sweep() const { return kind_ == kArc ? 4.0 * std::atan(std::fabs(bulge_)) : 0.0; }

double GeBulgeSeg::length() const {
  switch (kind_) {
    case kLine: return s_.distanceTo(e_);
    case kArc: return r_ * sweep();
    default: return 0.0;
  }
}

Box2d GeBulgeSeg::box() const {
  Box2d b(s_, e_);
  if (kind_ != kArc) return b;
  // A point of the circle lies on the arc when it is on the arc's side of
  // the chord: the right for a counter-clockwise arc, the left otherwise.
  const AcGeVector2d chord = e_ - s_;
  const AcGeVector2d axes[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (const AcGeVector2d& u : axes) {
    const AcGePoint2d q = c_ + u * r_;
    const double side = chord.crossProduct(q - s_);
    if (isClockwise() ? side > 0.0 : side < 0.0) {
      b.min.x = std::min(b.min.x, q.x);
      b.min.y = std::min(b.min.y, q.y);
      b.max.x = std::max(b.max.x, q.x);
      b.max.y = std::max(b.max.y, q.y);
    }
  }
  return b;
}

AcGePoint2d GeBulgeSeg::pointAt(double fraction) const {
  if (kind_ != kArc) return s_ + (e_ - s_) * fraction;
  AcGeVector2d radial = s_ - c_;
  radial.rotateBy((isClockwise() ? -fraction : fraction) * sweep());
  return c_ + radial;
}

double GeBulgeSeg::fractionOf(const AcGePoint2d& p) const {
  if (kind_ == kPoint) return 0.0;
  if (kind_ == kLine) {
    const AcGeVector2d chord = e_ - s_;
    return (p - s_).dotProduct(chord) / chord.lengthSqrd();
  }
  const double w = sweep();
  double a = turnAbout(c_, s_, p, isClockwise());
  if (a > w + 0.5 * (kGeTwoPi - w)) a -= kGeTwoPi;
  return a / w;
}

AcGeVector2d GeBulgeSeg::tangentAt(const AcGePoint2d& p) const {
  if (kind_ != kArc) return (e_ - s_).normal();
  const AcGeVector2d radial = (p - c_).normal();
  return isClockwise() ? -radial.perpVector() : radial.perpVector();
}

AcGePoint2d GeBulgeSeg::closestPoint(const AcGePoint2d& p) const {
  if (kind_ == kPoint) return s_;
  const double f = fractionOf(p);
  if (kind_ == kLine) return pointAt(std::clamp(f, 0.0, 1.0));
  if (f >= 0.0 && f <= 1.0 && p != c_) return c_ + (p - c_) * (r_ / p.distanceTo(c_));
  return p.distanceTo(s_) <= p.distanceTo(e_) ? s_ : e_;
}

double GeBulgeSeg::distanceTo(const GeBulgeSeg& o, const AcGeTol& tol) const {
  if (kind_ == kPoint) return o.distanceTo(s_);
  if (o.kind_ == kPoint) return distanceTo(o.s_);
  if (kind_ == kLine && o.kind_ == kLine) return ge::distanceLines(line2(), o.line2(), tol);
  if (kind_ == kArc && o.kind_ == kArc) return ge::distanceArcs(arc2(), o.arc2(), tol);
  return kind_ == kArc ? ge::distanceArcLine(arc2(), o.line2(), tol) : ge::distanceArcLine(o.arc2(), line2(), tol);
}

double GeBulgeSeg::areaAbout(const AcGePoint2d& origin) const {
  double area = 0.5 * (s_ - origin).crossProduct(e_ - origin);
  if (kind_ == kArc) {
    const double theta = sweep();
    const double segment = 0.5 * r_ * r_ * (theta - std::sin(theta));
    area += bulge_ > 0.0 ? segment : -segment;
  }
  return area;
}

GeBulgeSeg GeBulgeSeg::reversed() const {
  GeBulgeSeg seg = *this;
  std::swap(seg.s_, seg.e_);
  seg.bulge_ = -bulge_;
  if (kind_ != kArc) seg.c_ = seg.s_;
  return seg;
}

GeBulgeSeg GeBulgeSeg::part(const AcGePoint2d& a, const AcGePoint2d& b) const {
  if (kind_ != kArc) return GeBulgeSeg(a, b, 0.0);
  GeBulgeSeg seg(a, b, geArcBulge(isClockwise(), c_, a, b));
  if (seg.kind_ == kArc) {
    seg.c_ = c_;
    seg.r_ = r_;
  }
  return seg;
}

ge::Line2 GeBulgeSeg::line2() const { return ge::Line2{s_, e_ - s_, true, true}; }

ge::Arc2 GeBulgeSeg::arc2() const {
  ge::Arc2 a;
  a.c = c_;
  a.r = r_;
  a.ref = r_ > 0.0 ? (s_ - c_) / r_ : AcGeVector2d(1, 0);
  a.sa = 0.0;
  a.ea = sweep();
  a.cw = isClockwise();
  return a;
}

// ---- intersections ----------------------------------------------------------

namespace polyline {
namespace {

void addPoint(GeSegIntersection& out, const AcGePoint2d& p, double eps) {
  for (int k = 0; k < out.count; ++k)
    if (out.pts[k].distanceTo(p) <= eps) return;
  if (out.count < 4) out.pts[out.count++] = p;
}

// Two segments on one carrier (a line, or a circle): the ends of either
// that lie on the other, and whether they share more than those points.
GeSegIntersection alongEachOther(const GeBulgeSeg& a, const GeBulgeSeg& b, const AcGeTol& tol) {
  const double eps = tol.equalPoint();
  GeSegIntersection out;
  for (const AcGePoint2d& p : {a.start(), a.end()})
    if (b.isOn(p, tol)) addPoint(out, p, eps);
  for (const AcGePoint2d& p : {b.start(), b.end()})
    if (a.isOn(p, tol)) addPoint(out, p, eps);
  // They share a stretch when an end of one lies inside the other, or the
  // middle of one lies on the other.
  auto inside = [&](const GeBulgeSeg& s, const AcGePoint2d& p) {
    return s.isOn(p, tol) && p.distanceTo(s.start()) > eps && p.distanceTo(s.end()) > eps;
  };
  const bool stretch = inside(a, b.start()) || inside(a, b.end()) || inside(b, a.start()) || inside(b, a.end()) ||
                       b.isOn(a.midPoint(), tol) || a.isOn(b.midPoint(), tol);
  if (stretch) out.kind = GeSegMeet::kOverlap;
  else out.kind = out.count == 0 ? GeSegMeet::kApart : out.count == 1 ? GeSegMeet::kOnePoint : GeSegMeet::kTwoPoints;
  return out;
}

GeSegIntersection fromPoints(const AcGePoint2d* pts, int n) {
  GeSegIntersection out;
  out.count = n;
  for (int k = 0; k < n; ++k) out.pts[k] = pts[k];
  out.kind = n == 0 ? GeSegMeet::kApart : n == 1 ? GeSegMeet::kOnePoint : GeSegMeet::kTwoPoints;
  return out;
}

}  // namespace
}  // namespace polyline

using polyline::alongEachOther;
using polyline::fromPoints;

GeSegIntersection geIntersect(const GeBulgeSeg& a, const GeBulgeSeg& b, const AcGeTol& tol) {
  const double eps = tol.equalPoint();
  if (a.kind() == GeBulgeSeg::kPoint || b.kind() == GeBulgeSeg::kPoint) {
    const AcGePoint2d& p = a.kind() == GeBulgeSeg::kPoint ? a.start() : b.start();
    const GeBulgeSeg& other = a.kind() == GeBulgeSeg::kPoint ? b : a;
    return other.distanceTo(p) <= eps ? fromPoints(&p, 1) : GeSegIntersection{};
  }
  AcGePoint2d pts[2];
  if (!a.isArc() && !b.isArc()) {
    const AcGeVector2d u = (a.end() - a.start()).normal();
    const bool collinear = std::fabs(u.crossProduct(b.start() - a.start())) <= eps &&
                           std::fabs(u.crossProduct(b.end() - a.start())) <= eps;
    if (collinear) return alongEachOther(a, b, tol);
    return fromPoints(pts, ge::intersectLines(a.line2(), b.line2(), pts[0], tol) ? 1 : 0);
  }
  if (a.isArc() && b.isArc()) {
    if (a.center().distanceTo(b.center()) <= eps && std::fabs(a.radius() - b.radius()) <= eps)
      return alongEachOther(a, b, tol);
    return fromPoints(pts, ge::intersectArcs(a.arc2(), b.arc2(), pts, tol));
  }
  if (a.isArc()) return fromPoints(pts, ge::intersectArcLine(a.arc2(), b.line2(), pts, tol));
  const int n = ge::intersectArcLine(b.arc2(), a.line2(), pts, tol);
  // In the order of a's travel.
  if (n == 2 && a.fractionOf(pts[1]) < a.fractionOf(pts[0])) std::swap(pts[0], pts[1]);
  return fromPoints(pts, n);
}

// ---- polylines ----------------------------------------------------------------

int GePolyline2d::numSegments() const {
  const int n = numVerts();
  if (n < 2) return 0;
  return closed ? n : n - 1;
}

GeBulgeSeg GePolyline2d::segment(int i) const {
  const GeBulgeVertex& a = v[static_cast<std::size_t>(i)];
  return GeBulgeSeg(a.pt, v[static_cast<std::size_t>(next(i))].pt, a.bulge);
}

std::vector<GeBulgeSeg> GePolyline2d::segments() const {
  std::vector<GeBulgeSeg> out;
  out.reserve(static_cast<std::size_t>(numSegments()));
  for (int i = 0; i < numSegments(); ++i) out.push_back(segment(i));
  return out;
}

double GePolyline2d::length() const {
  double len = 0.0;
  for (int i = 0; i < numSegments(); ++i) len += segment(i).length();
  return len;
}

Box2d GePolyline2d::extents() const {
  if (v.empty()) return Box2d();
  Box2d b(v[0].pt, v[0].pt);
  for (int i = 0; i < numSegments(); ++i) {
    const Box2d s = segment(i).box();
    b = Box2d(AcGePoint2d(std::min(b.min.x, s.min.x), std::min(b.min.y, s.min.y)),
              AcGePoint2d(std::max(b.max.x, s.max.x), std::max(b.max.y, s.max.y)));
  }
  return b;
}

GePolyline2d GePolyline2d::reversed() const {
  GePolyline2d out;
  out.closed = closed;
  const std::size_t n = v.size();
  out.v.resize(n);
  // Vertex k of the result is vertex n - 1 - k; its segment is segment
  // n - 2 - k run backwards (the closing segment for the last vertex).
  for (std::size_t k = 0; k < n; ++k) {
    out.v[k].pt = v[n - 1 - k].pt;
    out.v[k].bulge = -v[k + 2 <= n ? n - 2 - k : n - 1].bulge;
  }
  return out;
}

// ---- index ----------------------------------------------------------------------

GeSegIndex::GeSegIndex(const std::vector<GeBulgeSeg>& segs) {
  boxes_.reserve(segs.size());
  std::vector<std::pair<Key, Box2d>> entries;
  entries.reserve(segs.size());
  for (std::size_t i = 0; i < segs.size(); ++i) {
    boxes_.push_back(segs[i].box());
    entries.emplace_back(static_cast<Key>(i), boxes_.back());
  }
  index_.build(std::move(entries));
}

}  // namespace dv
