#include "ge/gepolyline.h"

#include <algorithm>
#include <cmath>

#include "ge/gebulge.h"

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

// Distances by the square root of the squares: the segments' own queries
// run often, and their coordinates stay far below where the squares would
// overflow.
double dist(const AcGePoint2d& a, const AcGePoint2d& b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}
double len(const AcGeVector2d& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// The angle of p about c, counter-clockwise from +X, in [0, 2pi).
double angleAbout(const AcGePoint2d& c, const AcGePoint2d& p) {
  const double a = std::atan2(p.y - c.y, p.x - c.x);
  return a < 0.0 ? a + kGeTwoPi : a;
}

// Two points about a circle's centre in the order of their angle.
int ordered(const AcGePoint2d& c, AcGePoint2d out[2], int n) {
  if (n == 2 && angleAbout(c, out[1]) < angleAbout(c, out[0])) std::swap(out[0], out[1]);
  return n;
}

}  // namespace
}  // namespace polyline

using polyline::dist;
using polyline::len;
using polyline::turnAbout;

double geArcBulge(bool cw, const AcGePoint2d& centre, const AcGePoint2d& start, const AcGePoint2d& end) {
  if (start == end) return 0.0;
  const double b = std::tan(turnAbout(centre, start, end, cw) / 4.0);
  return cw ? -b : b;
}

// ---- carriers ---------------------------------------------------------------

int geMeetLines(const AcGePoint2d& p1, const AcGeVector2d& v1, const AcGePoint2d& p2, const AcGeVector2d& v2,
                AcGePoint2d& out, const AcGeTol& tol) {
  const double cross = v1.crossProduct(v2);
  if (std::fabs(cross) <= tol.equalVector() * len(v1) * len(v2)) return 0;
  out = p1 + v1 * ((p2 - p1).crossProduct(v2) / cross);
  return 1;
}

namespace polyline {
namespace {

// The carriers' points in no particular order.
int lineCircle(const AcGePoint2d& p, const AcGeVector2d& v, const AcGePoint2d& c, double r, AcGePoint2d out[2],
               const AcGeTol& tol) {
  const double eps = tol.equalPoint();
  const AcGeVector2d u = v / len(v);
  const AcGePoint2d foot = p + u * (c - p).dotProduct(u);
  const double d = dist(c, foot);
  if (d > r + eps) return 0;
  if (std::fabs(d - r) <= eps) {
    // Touching: the circle's point nearest the line.
    out[0] = d > 0.0 ? c + (foot - c) * (r / d) : c;
    return 1;
  }
  const double h = std::sqrt(std::max(0.0, (r - d) * (r + d)));
  out[0] = foot - u * h;
  out[1] = foot + u * h;
  return 2;
}

int circles(const AcGePoint2d& c1, double r1, const AcGePoint2d& c2, double r2, AcGePoint2d out[2],
            const AcGeTol& tol) {
  const double eps = tol.equalPoint();
  const double d = dist(c1, c2);
  if (d <= eps || d > r1 + r2 + eps || d < std::fabs(r1 - r2) - eps) return 0;
  const AcGeVector2d u = (c2 - c1) / d;
  if (std::fabs(d - (r1 + r2)) <= eps) {
    out[0] = c1 + u * r1;  // touching from outside
    return 1;
  }
  if (std::fabs(d - std::fabs(r1 - r2)) <= eps) {
    out[0] = r1 >= r2 ? c1 + u * r1 : c1 - u * r1;  // touching from inside
    return 1;
  }
  // x is the distance from c1 to the common chord, h half the chord, both
  // from factored forms that stay accurate for a large circle meeting a
  // small one.
  const double rMinusX = (r1 + r2 - d) * (d + r2 - r1) / (2.0 * d);
  const double rPlusX = (d + r1 - r2) * (d + r1 + r2) / (2.0 * d);
  const double x = rMinusX <= rPlusX ? r1 - rMinusX : rPlusX - r1;
  const double h = std::sqrt(std::max(0.0, rMinusX * rPlusX));
  const AcGePoint2d base = c1 + u * x;
  out[0] = base + u.perpVector() * h;
  out[1] = base - u.perpVector() * h;
  return 2;
}

}  // namespace
}  // namespace polyline

int geMeetLineCircle(const AcGePoint2d& p, const AcGeVector2d& v, const AcGePoint2d& c, double r, AcGePoint2d out[2],
                     const AcGeTol& tol) {
  return polyline::ordered(c, out, polyline::lineCircle(p, v, c, r, out, tol));
}

int geMeetCircles(const AcGePoint2d& c1, double r1, const AcGePoint2d& c2, double r2, AcGePoint2d out[2],
                  const AcGeTol& tol) {
  return polyline::ordered(c1, out, polyline::circles(c1, r1, c2, r2, out, tol));
}

// ---- segments ---------------------------------------------------------------

GeBulgeSeg::GeBulgeSeg(const AcGePoint2d& start, const AcGePoint2d& end, double bulge)
    : s_(start), e_(end), c_(start), bulge_(bulge) {
  if (dist(start, end) <= AcGeContext::gTol.equalPoint()) {
    kind_ = kPoint;
    return;
  }
  if (geBulgeCircle(start, end, bulge, c_, r_)) {
    kind_ = kArc;
  } else {
    kind_ = kLine;
    bulge_ = 0.0;
  }
}

GeBulgeSeg GeBulgeSeg::arcAbout(const AcGePoint2d& centre, const AcGePoint2d& start, const AcGePoint2d& end, bool cw) {
  GeBulgeSeg seg(start, end, geArcBulge(cw, centre, start, end));
  if (seg.kind_ == kArc) {
    seg.c_ = centre;
    seg.r_ = dist(start, centre);
  }
  return seg;
}

double GeBulgeSeg::sweep() const { return kind_ == kArc ? 4.0 * std::atan(std::fabs(bulge_)) : 0.0; }

double GeBulgeSeg::length() const {
  switch (kind_) {
    case kLine: return dist(s_, e_);
    case kArc: return r_ * sweep();
    default: return 0.0;
  }
}

bool GeBulgeSeg::arcHolds(const AcGePoint2d& q, double eps) const {
  // The arc lies right of its chord when it turns counter-clockwise.
  const double side = (e_ - s_).crossProduct(q - s_);
  if (isClockwise() ? side > 0.0 : side < 0.0) return true;
  return eps > 0.0 && (dist(q, s_) <= eps || dist(q, e_) <= eps);
}

Box2d GeBulgeSeg::box() const {
  Box2d b(s_, e_);
  if (kind_ != kArc) return b;
  const AcGeVector2d axes[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (const AcGeVector2d& u : axes) {
    const AcGePoint2d q = c_ + u * r_;
    if (arcHolds(q, 0.0)) {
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

AcGePoint2d GeBulgeSeg::midPoint() const {
  const AcGePoint2d m = s_ + (e_ - s_) * 0.5;
  if (kind_ != kArc) return m;
  // The sagitta is bulge / 2 chords long, to the right of the chord for a
  // positive bulge.
  return m - (e_ - s_).perpVector() * (0.5 * bulge_);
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
  if (kind_ != kArc) return (e_ - s_) / dist(s_, e_);
  const AcGeVector2d radial = (p - c_) / dist(p, c_);
  return isClockwise() ? -radial.perpVector() : radial.perpVector();
}

AcGePoint2d GeBulgeSeg::closestPoint(const AcGePoint2d& p) const {
  if (kind_ == kPoint) return s_;
  if (kind_ == kLine) return pointAt(std::clamp(fractionOf(p), 0.0, 1.0));
  const double d = dist(p, c_);
  if (d > 0.0) {
    const AcGePoint2d q = c_ + (p - c_) * (r_ / d);
    if (arcHolds(q, 0.0)) return q;
  }
  return dist(p, s_) <= dist(p, e_) ? s_ : e_;
}

double GeBulgeSeg::distanceTo(const AcGePoint2d& p) const { return dist(p, closestPoint(p)); }

namespace polyline {
namespace {

// The points where two bounded segments that do not run along each other
// cross or touch, in the order of a's travel.
int crossings(const GeBulgeSeg& a, const GeBulgeSeg& b, AcGePoint2d out[2], const AcGeTol& tol) {
  const double eps = tol.equalPoint();
  AcGePoint2d cand[2];
  int n = 0;
  // Whether a point of both carriers lies on the bounded segment.
  auto holds = [&](const GeBulgeSeg& s, const AcGePoint2d& q) {
    if (s.isArc()) return s.arcHolds(q, eps);
    const AcGeVector2d chord = s.end() - s.start();
    const double l = len(chord), t = (q - s.start()).dotProduct(chord) / l;
    return t >= -eps && t <= l + eps;
  };
  if (!a.isArc() && !b.isArc()) n = geMeetLines(a.start(), a.end() - a.start(), b.start(), b.end() - b.start(), cand[0], tol);
  else if (a.isArc() && b.isArc()) n = circles(a.center(), a.radius(), b.center(), b.radius(), cand, tol);
  else if (a.isArc()) n = lineCircle(b.start(), b.end() - b.start(), a.center(), a.radius(), cand, tol);
  else n = lineCircle(a.start(), a.end() - a.start(), b.center(), b.radius(), cand, tol);
  int kept = 0;
  for (int k = 0; k < n; ++k)
    if (holds(a, cand[k]) && holds(b, cand[k]) && (kept == 0 || dist(out[0], cand[k]) > eps)) out[kept++] = cand[k];
  if (kept == 2 && a.fractionOf(out[1]) < a.fractionOf(out[0])) std::swap(out[0], out[1]);
  return kept;
}

// Lines on one carrier line, or arcs on one circle.
bool oneCarrier(const GeBulgeSeg& a, const GeBulgeSeg& b, double eps) {
  if (a.isArc() != b.isArc()) return false;
  if (a.isArc()) return dist(a.center(), b.center()) <= eps && std::fabs(a.radius() - b.radius()) <= eps;
  const AcGeVector2d u = (a.end() - a.start()) / dist(a.start(), a.end());
  return std::fabs(u.crossProduct(b.start() - a.start())) <= eps && std::fabs(u.crossProduct(b.end() - a.start())) <= eps;
}

void addPoint(GeSegIntersection& out, const AcGePoint2d& p, double eps) {
  for (int k = 0; k < out.count; ++k)
    if (dist(out.pts[k], p) <= eps) return;
  if (out.count < 4) out.pts[out.count++] = p;
}

// Two segments on one carrier: the ends of either that lie on the other,
// and whether they share more than those points.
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
    return s.isOn(p, tol) && dist(p, s.start()) > eps && dist(p, s.end()) > eps;
  };
  const bool stretch = inside(a, b.start()) || inside(a, b.end()) || inside(b, a.start()) || inside(b, a.end()) ||
                       b.isOn(a.midPoint(), tol) || a.isOn(b.midPoint(), tol);
  if (stretch) out.kind = GeSegMeet::kOverlap;
  else out.kind = out.count == 0 ? GeSegMeet::kApart : out.count == 1 ? GeSegMeet::kOnePoint : GeSegMeet::kTwoPoints;
  return out;
}

}  // namespace
}  // namespace polyline

double GeBulgeSeg::distanceTo(const GeBulgeSeg& o, const AcGeTol& tol) const {
  if (kind_ == kPoint) return o.distanceTo(s_);
  if (o.kind_ == kPoint) return distanceTo(o.s_);
  AcGePoint2d x[2];
  if (polyline::oneCarrier(*this, o, tol.equalPoint())) {
    if (polyline::alongEachOther(*this, o, tol).kind != GeSegMeet::kApart) return 0.0;
  } else if (polyline::crossings(*this, o, x, tol) > 0) {
    return 0.0;
  }
  // Apart, the nearest points are an end of one, or, on an arc, a point
  // whose radius is normal to the other (its carrier line, or the line of
  // the centres).
  double best = std::min({distanceTo(o.s_), distanceTo(o.e_), o.distanceTo(s_), o.distanceTo(e_)});
  auto normalPoints = [&best](const GeBulgeSeg& arc, const GeBulgeSeg& other, const AcGeVector2d& u) {
    for (const double side : {1.0, -1.0}) {
      const AcGePoint2d q = arc.c_ + u * (side * arc.r_);
      if (arc.arcHolds(q, 0.0)) best = std::min(best, other.distanceTo(q));
    }
  };
  if (kind_ == kArc && o.kind_ == kArc) {
    const double d = dist(c_, o.c_);
    if (d > 0.0) {
      normalPoints(*this, o, (o.c_ - c_) / d);
      normalPoints(o, *this, (o.c_ - c_) / d);
    }
  } else if (kind_ == kArc) {
    normalPoints(*this, o, (o.e_ - o.s_).perpVector() / dist(o.s_, o.e_));
  } else if (o.kind_ == kArc) {
    normalPoints(o, *this, (e_ - s_).perpVector() / dist(s_, e_));
  }
  return best;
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

// ---- intersections ----------------------------------------------------------

GeSegIntersection geIntersect(const GeBulgeSeg& a, const GeBulgeSeg& b, const AcGeTol& tol) {
  const double eps = tol.equalPoint();
  GeSegIntersection out;
  if (a.kind() == GeBulgeSeg::kPoint || b.kind() == GeBulgeSeg::kPoint) {
    const AcGePoint2d& p = a.kind() == GeBulgeSeg::kPoint ? a.start() : b.start();
    const GeBulgeSeg& other = a.kind() == GeBulgeSeg::kPoint ? b : a;
    if (other.distanceTo(p) <= eps) polyline::addPoint(out, p, eps);
  } else if (polyline::oneCarrier(a, b, eps)) {
    return polyline::alongEachOther(a, b, tol);
  } else {
    out.count = polyline::crossings(a, b, out.pts, tol);
  }
  out.kind = out.count == 0 ? GeSegMeet::kApart : out.count == 1 ? GeSegMeet::kOnePoint : GeSegMeet::kTwoPoints;
  return out;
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

namespace polyline {
namespace {

// Segments a run of the index holds.
constexpr std::size_t kRun = 8;

}  // namespace
}  // namespace polyline

GeSegIndex::GeSegIndex(const std::vector<GeBulgeSeg>& segs) {
  boxes_.reserve(segs.size());
  for (const GeBulgeSeg& s : segs) boxes_.push_back(s.box());
  std::vector<std::pair<Key, Box2d>> runs;
  runs.reserve(segs.size() / polyline::kRun + 1);
  for (std::size_t first = 0; first < boxes_.size(); first += polyline::kRun) {
    Box2d b = boxes_[first];
    for (std::size_t i = first + 1; i < std::min(boxes_.size(), first + polyline::kRun); ++i) {
      b.min.x = std::min(b.min.x, boxes_[i].min.x);
      b.min.y = std::min(b.min.y, boxes_[i].min.y);
      b.max.x = std::max(b.max.x, boxes_[i].max.x);
      b.max.y = std::max(b.max.y, boxes_[i].max.y);
    }
    runs.emplace_back(static_cast<Key>(first / polyline::kRun), b);
  }
  index_.buildDistinct(std::move(runs));
}

void GeSegIndex::query(const Box2d& box, std::vector<Key>& out) const {
  // Boxes are closed and may come with their corners swapped.
  const Box2d b(box.min, box.max);
  runs_.clear();
  index_.query(b, runs_);
  std::sort(runs_.begin(), runs_.end());
  for (const Key run : runs_) {
    const std::size_t first = static_cast<std::size_t>(run) * polyline::kRun;
    const std::size_t last = std::min(boxes_.size(), first + polyline::kRun);
    for (std::size_t i = first; i < last; ++i)
      if (boxes_[i].meets(b)) out.push_back(static_cast<Key>(i));
  }
}

}  // namespace dv
