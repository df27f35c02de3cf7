#include "db/dbhittest.h"
#include "db/dbcurve.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "db/dbgeomshape.h"
#include "ge/gearc2d.h"
#include "ge/gelinear2d.h"

namespace dv {

namespace {

// Chords per full turn for arcs that project to ellipses.
constexpr int kChordsPerTurn = 128;


AcGePoint2d flat(const AcGePoint3d& p) { return {p.x, p.y}; }

// The entity seen from above.
struct Flat {
  std::vector<std::unique_ptr<AcGeCurve2d>> curves;
  std::vector<AcGePoint2d> points;
  std::vector<std::array<AcGePoint2d, 4>> areas;
  bool empty() const { return curves.empty() && points.empty() && areas.empty(); }
};

void addLinear(const geo::Piece& piece, Flat& out) {
  const AcGePoint2d a = flat(piece.a), b = flat(piece.b);
  if (a.isEqualTo(b)) {
    out.points.push_back(a);  // seen end on
    return;
  }
  if (piece.openStart && piece.openEnd) out.curves.push_back(std::make_unique<AcGeLine2d>(a, b));
  else if (piece.openEnd) out.curves.push_back(std::make_unique<AcGeRay2d>(a, b));
  else if (piece.openStart) out.curves.push_back(std::make_unique<AcGeRay2d>(b, a));
  else out.curves.push_back(std::make_unique<AcGeLineSeg2d>(a, b));
}

void addArc(const AcGeCircArc3d& arc, Flat& out) {
  const AcGeVector3d n = arc.normal();
  const double sweep = arc.endAng() - arc.startAng();
  if (std::fabs(std::fabs(n.z) - 1.0) <= 1e-12) {
    const AcGeVector2d ref(arc.refVec().x, arc.refVec().y);
    out.curves.push_back(std::make_unique<AcGeCircArc2d>(flat(arc.center()), arc.radius(), arc.startAng(),
                                                         arc.endAng(), ref, n.z < 0.0));
    return;
  }
  const int chords = std::max(2, static_cast<int>(std::ceil(kChordsPerTurn * sweep / kGeTwoPi)));
  AcGePoint2d prev = flat(arc.startPoint());
  for (int k = 1; k <= chords; ++k) {
    const AcGePoint2d next = flat(arc.evalPoint(arc.startAng() + sweep * k / chords));
    if (!next.isEqualTo(prev)) out.curves.push_back(std::make_unique<AcGeLineSeg2d>(prev, next));
    prev = next;
  }
  if (out.curves.empty()) out.points.push_back(prev);
}

Acad::ErrorStatus flatten(const AcDbEntity* ent, Flat& out) {
  geo::Shape shape;
  Acad::ErrorStatus es = geo::shapeOf(ent, false, shape);
  if (es != Acad::eOk) return es;
  for (const geo::Piece& p : shape.pieces) {
    if (p.kind == geo::Piece::kPoint) out.points.push_back(flat(p.a));
    else if (p.kind == geo::Piece::kLinear) addLinear(p, out);
    else addArc(p.arc, out);
  }
  for (const geo::TextBox& box : shape.areas)
    out.areas.push_back({flat(box.corner[0]), flat(box.corner[1]), flat(box.corner[2]), flat(box.corner[3])});
  return out.empty() ? Acad::eDegenerateGeometry : Acad::eOk;
}

class Polygon {
 public:
  template <class Points>
  explicit Polygon(const Points& pts) {
    for (const AcGePoint2d& p : pts) v_.push_back(p);
    for (std::size_t i = 0; i < v_.size(); ++i) edges_.emplace_back(v_[i], v_[(i + 1) % v_.size()]);
  }
  const std::vector<AcGePoint2d>& vertices() const { return v_; }
  const std::vector<AcGeLineSeg2d>& edges() const { return edges_; }
  bool empty() const { return v_.empty(); }

  bool onEdge(const AcGePoint2d& p) const {
    for (const AcGeLineSeg2d& e : edges_)
      if (e.distanceTo(p) <= curveTolerance()) return true;
    return false;
  }
  // Inside by the even-odd rule, or on an edge.
  bool contains(const AcGePoint2d& p) const {
    if (v_.empty()) return false;
    if (onEdge(p)) return true;
    bool in = false;
    for (std::size_t i = 0, j = v_.size() - 1; i < v_.size(); j = i++) {
      const AcGePoint2d& a = v_[i];
      const AcGePoint2d& b = v_[j];
      if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
    }
    return in;
  }
  bool touches(const AcGeCurve2d& c) const {
    for (const AcGeLineSeg2d& e : edges_)
      if (c.distanceTo(e) <= curveTolerance()) return true;
    return false;
  }

 private:
  std::vector<AcGePoint2d> v_;
  std::vector<AcGeLineSeg2d> edges_;
};

bool isBounded(const AcGeCurve2d& c) {
  AcGePoint2d p;
  return c.hasStartPoint(p) && c.hasEndPoint(p);
}

// The points where c meets the polygon's edges, and the polygon's vertices
// that lie on c.
void meetingPoints(const AcGeCurve2d& c, const Polygon& poly, std::vector<AcGePoint2d>& out) {
  for (const AcGeLineSeg2d& e : poly.edges()) {
    if (c.isKindOf(AcGe::kCircArc2d)) {
      int n = 0;
      AcGePoint2d p1, p2;
      static_cast<const AcGeCircArc2d&>(c).intersectWith(e, n, p1, p2);
      if (n > 0) out.push_back(p1);
      if (n > 1) out.push_back(p2);
    } else {
      AcGePoint2d p;
      if (static_cast<const AcGeLinearEnt2d&>(c).intersectWith(e, p)) out.push_back(p);
    }
  }
  for (const AcGePoint2d& v : poly.vertices())
    if (c.isOn(v)) out.push_back(v);
}

// Whether the bounded curve c lies inside the polygon: its ends do, and so
// does every stretch between the places where it meets the polygon's edges.
bool curveInside(const AcGeCurve2d& c, const Polygon& poly) {
  if (!isBounded(c)) return false;
  AcGeInterval iv;
  c.getInterval(iv);
  std::vector<AcGePoint2d> meets;
  meetingPoints(c, poly, meets);
  std::vector<double> params{iv.lowerBound(), iv.upperBound()};
  for (const AcGePoint2d& p : meets) params.push_back(std::clamp(c.paramOf(p), iv.lowerBound(), iv.upperBound()));
  std::sort(params.begin(), params.end());
  if (!poly.contains(c.evalPoint(params.front())) || !poly.contains(c.evalPoint(params.back()))) return false;
  for (std::size_t k = 0; k + 1 < params.size(); ++k)
    if (params[k + 1] > params[k] && !poly.contains(c.evalPoint(0.5 * (params[k] + params[k + 1])))) return false;
  return true;
}

}  // namespace

Acad::ErrorStatus entityDistanceXY(const AcDbEntity* ent, const AcGePoint2d& pt, double& distance) {
  Flat f;
  if (Acad::ErrorStatus es = flatten(ent, f); es != Acad::eOk) return es;
  double best = HUGE_VAL;
  for (const AcGePoint2d& p : f.points) best = std::min(best, p.distanceTo(pt));
  for (const auto& c : f.curves) best = std::min(best, c->distanceTo(pt));
  for (const auto& box : f.areas)
    if (Polygon(box).contains(pt)) best = 0.0;
  distance = best;
  return Acad::eOk;
}

bool entityInsidePolygon(const AcDbEntity* ent, const AcGePoint2dArray& polygon) {
  const Polygon poly(polygon);
  Flat f;
  if (poly.empty() || flatten(ent, f) != Acad::eOk) return false;
  for (const AcGePoint2d& p : f.points)
    if (!poly.contains(p)) return false;
  for (const auto& c : f.curves)
    if (!curveInside(*c, poly)) return false;
  return true;
}

bool entityCrossesPolygon(const AcDbEntity* ent, const AcGePoint2dArray& polygon) {
  const Polygon poly(polygon);
  Flat f;
  if (poly.empty() || flatten(ent, f) != Acad::eOk) return false;
  for (const AcGePoint2d& p : f.points)
    if (poly.contains(p)) return true;
  for (const auto& c : f.curves) {
    if (poly.touches(*c)) return true;
    AcGePoint2d start;
    if (isBounded(*c) && c->hasStartPoint(start) && poly.contains(start)) return true;
  }
  for (const auto& box : f.areas) {
    const Polygon quad(box);
    for (const AcGePoint2d& v : poly.vertices())
      if (quad.contains(v)) return true;
  }
  return false;
}

}  // namespace dv
