#include "db/dbhittest.h"
#include "db/dbcurve.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "db/dbblkref.h"
#include "db/dbgeomshape.h"
#include "db/dbsymtb.h"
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

// ---- block references ---------------------------------------------------------------
// A block reference is not exploded to be tested: its block's parts are
// looked at through their boxes (db/dbgeomshape.h, cached per block
// definition) and only those the test may concern are opened or measured.
// One test opens or measures at most this many parts; past it the rest
// count by their boxes.
constexpr std::size_t kMaxHitTestVisits = 20000;

// A box seen from above.
struct Rect {
  double x0, y0, x1, y1;
};

Rect rectOf(const AcDbExtents& box) {
  return {box.minPoint().x, box.minPoint().y, box.maxPoint().x, box.maxPoint().y};
}

double rectDistance(const Rect& r, const AcGePoint2d& p) {
  const double dx = std::max({r.x0 - p.x, 0.0, p.x - r.x1});
  const double dy = std::max({r.y0 - p.y, 0.0, p.y - r.y1});
  return std::hypot(dx, dy);
}

std::array<AcGePoint2d, 4> cornersOf(const Rect& r) {
  return {AcGePoint2d(r.x0, r.y0), AcGePoint2d(r.x1, r.y0), AcGePoint2d(r.x1, r.y1), AcGePoint2d(r.x0, r.y1)};
}

// Whether some of the box lies inside the polygon or on its edges.
bool rectMeets(const Rect& r, const Polygon& poly) {
  const auto corners = cornersOf(r);
  for (const AcGePoint2d& c : corners)
    if (poly.contains(c)) return true;
  for (const AcGePoint2d& v : poly.vertices())
    if (v.x >= r.x0 - curveTolerance() && v.x <= r.x1 + curveTolerance() && v.y >= r.y0 - curveTolerance() &&
        v.y <= r.y1 + curveTolerance())
      return true;
  for (int k = 0; k < 4; ++k)
    if (!corners[k].isEqualTo(corners[(k + 1) % 4]) && poly.touches(AcGeLineSeg2d(corners[k], corners[(k + 1) % 4])))
      return true;
  return false;
}

// Whether the whole box lies inside the polygon (edges count as inside).
bool rectInside(const Rect& r, const Polygon& poly) {
  const auto corners = cornersOf(r);
  for (int k = 0; k < 4; ++k) {
    if (corners[k].isEqualTo(corners[(k + 1) % 4])) {
      if (!poly.contains(corners[k])) return false;
    } else if (!curveInside(AcGeLineSeg2d(corners[k], corners[(k + 1) % 4]), poly)) {
      return false;
    }
  }
  return true;
}

// An entity of a block carried through m, seen from above.
Acad::ErrorStatus flattenUnder(const AcDbEntity* ent, const AcGeMatrix3d& m, Flat& out) {
  std::unique_ptr<AcDbEntity> copy(AcDbEntity::cast(ent->clone()));
  if (!copy) return Acad::eNotApplicable;
  if (Acad::ErrorStatus es = copy->transformBy(m); es != Acad::eOk) return es;
  return flatten(copy.get(), out);
}

// A part of a block reference, with the transform it is seen through and
// the smallest distance (or other measure) its box allows.
struct Part {
  const geo::BlockPart* part;
  AcGeMatrix3d m;
  int depth;
  double bound;
  Rect rect;
};

// The parts of the block a reference inserts, seen through parent x its
// transform, added to out; false for a block that cannot be boxed (it
// inserts itself or nests too deeply).
bool partsOf(const AcDbBlockReference* ref, const AcGeMatrix3d& parent, int depth, std::vector<Part>& out) {
  if (depth >= geo::kMaxNesting) return false;
  const auto* block = AcDbBlockTableRecord::cast(peekObject(ref->blockTableRecord()));
  const geo::BlockBoxes* boxes = block ? geo::blockBoxes(block) : nullptr;
  if (!boxes) return false;
  const AcGeMatrix3d m = parent * ref->blockTransform();
  for (const geo::BlockPart& p : boxes->parts) {
    Part part{&p, m, depth + 1, 0.0, {}};
    if (p.boxed) part.rect = rectOf(geo::transformedBox(p.box, m));
    out.push_back(part);
  }
  return true;
}

// The database of the block a reference inserts (whose boxes the tests
// read; a reference outside any database may insert one too).
const AcDbDatabase* blockDatabase(const AcDbBlockReference* ref) {
  const AcDbObject* block = peekObject(ref->blockTableRecord());
  return block ? block->database() : nullptr;
}

bool isLive(const geo::BlockPart& p, const AcDbEntity*& ent) {
  ent = AcDbEntity::cast(peekObject(p.id));
  return ent && !ent->isErased();
}

// A flattened part's errors that only mean "nothing to see here".
bool nothingToSee(Acad::ErrorStatus es) { return es == Acad::eNotApplicable || es == Acad::eDegenerateGeometry; }

Acad::ErrorStatus referenceDistance(const AcDbBlockReference* ref, const AcGePoint2d& pt, double& distance) {
  const auto hold = geo::holdBlockBoxes(blockDatabase(ref));
  auto farther = [](const Part& a, const Part& b) { return a.bound > b.bound; };
  std::vector<Part> heap;
  if (!partsOf(ref, AcGeMatrix3d::kIdentity, 0, heap)) return Acad::eInvalidInput;
  for (Part& p : heap) p.bound = p.part->boxed ? rectDistance(p.rect, pt) : 0.0;
  std::make_heap(heap.begin(), heap.end(), farther);
  double best = HUGE_VAL;
  std::size_t visits = 0;
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), farther);
    const Part part = heap.back();
    heap.pop_back();
    if (part.bound >= best) break;  // nothing left can come nearer
    if (++visits > kMaxHitTestVisits) {
      best = part.bound;  // the rest counts by its boxes
      break;
    }
    const AcDbEntity* ent = nullptr;
    if (!isLive(*part.part, ent)) continue;
    if (part.part->ref) {
      const std::size_t before = heap.size();
      if (!partsOf(part.part->ref, part.m, part.depth, heap)) return Acad::eInvalidInput;
      for (std::size_t k = before; k < heap.size(); ++k) {
        heap[k].bound = heap[k].part->boxed ? rectDistance(heap[k].rect, pt) : 0.0;
        std::push_heap(heap.begin(), heap.begin() + static_cast<std::ptrdiff_t>(k) + 1, farther);
      }
      continue;
    }
    Flat f;
    if (Acad::ErrorStatus es = flattenUnder(ent, part.m, f); es != Acad::eOk) {
      if (nothingToSee(es)) continue;
      return es;
    }
    for (const AcGePoint2d& p : f.points) best = std::min(best, p.distanceTo(pt));
    for (const auto& c : f.curves) best = std::min(best, c->distanceTo(pt));
    for (const auto& box : f.areas)
      if (Polygon(box).contains(pt)) best = 0.0;
  }
  if (best == HUGE_VAL) return Acad::eDegenerateGeometry;
  distance = best;
  return Acad::eOk;
}

bool flatInside(const Flat& f, const Polygon& poly) {
  for (const AcGePoint2d& p : f.points)
    if (!poly.contains(p)) return false;
  for (const auto& c : f.curves)
    if (!curveInside(*c, poly)) return false;
  return true;
}

bool flatCrosses(const Flat& f, const Polygon& poly) {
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

// Window (inside) and crossing tests of a reference: a part whose box lies
// inside the polygon is inside, one whose box misses it is outside and
// touches nothing; only the others are opened or measured.
bool referenceInside(const AcDbBlockReference* ref, const Polygon& poly) {
  const auto hold = geo::holdBlockBoxes(blockDatabase(ref));
  std::vector<Part> todo;
  if (!partsOf(ref, AcGeMatrix3d::kIdentity, 0, todo)) return false;
  bool seen = false;
  std::size_t visits = 0;
  while (!todo.empty()) {
    const Part part = todo.back();
    todo.pop_back();
    const AcDbEntity* ent = nullptr;
    if (!isLive(*part.part, ent)) continue;
    if (part.part->boxed) {
      if (rectInside(part.rect, poly)) {
        seen = true;
        continue;
      }
      if (!rectMeets(part.rect, poly)) return false;
    }
    if (++visits > kMaxHitTestVisits) return false;  // counts by its box, which is not inside
    if (part.part->ref) {
      if (!partsOf(part.part->ref, part.m, part.depth, todo)) return false;
      continue;
    }
    Flat f;
    if (Acad::ErrorStatus es = flattenUnder(ent, part.m, f); es != Acad::eOk) {
      if (nothingToSee(es)) continue;
      return false;
    }
    if (!flatInside(f, poly)) return false;
    seen = true;
  }
  return seen;
}

bool referenceCrosses(const AcDbBlockReference* ref, const Polygon& poly) {
  const auto hold = geo::holdBlockBoxes(blockDatabase(ref));
  std::vector<Part> todo;
  if (!partsOf(ref, AcGeMatrix3d::kIdentity, 0, todo)) return false;
  std::size_t visits = 0;
  while (!todo.empty()) {
    const Part part = todo.back();
    todo.pop_back();
    const AcDbEntity* ent = nullptr;
    if (!isLive(*part.part, ent)) continue;
    if (part.part->boxed) {
      if (!rectMeets(part.rect, poly)) continue;
      if (rectInside(part.rect, poly)) return true;
    }
    if (++visits > kMaxHitTestVisits) return true;  // counts by its box, which meets the polygon
    if (part.part->ref) {
      if (!partsOf(part.part->ref, part.m, part.depth, todo)) return false;
      continue;
    }
    Flat f;
    if (Acad::ErrorStatus es = flattenUnder(ent, part.m, f); es != Acad::eOk) {
      if (nothingToSee(es)) continue;
      return false;
    }
    if (flatCrosses(f, poly)) return true;
  }
  return false;
}

}  // namespace

Acad::ErrorStatus entityDistanceXY(const AcDbEntity* ent, const AcGePoint2d& pt, double& distance) {
  if (const auto* ref = AcDbBlockReference::cast(ent)) return referenceDistance(ref, pt, distance);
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
  if (poly.empty()) return false;
  if (const auto* ref = AcDbBlockReference::cast(ent)) return referenceInside(ref, poly);
  Flat f;
  return flatten(ent, f) == Acad::eOk && flatInside(f, poly);
}

bool entityCrossesPolygon(const AcDbEntity* ent, const AcGePoint2dArray& polygon) {
  const Polygon poly(polygon);
  if (poly.empty()) return false;
  if (const auto* ref = AcDbBlockReference::cast(ent)) return referenceCrosses(ref, poly);
  Flat f;
  return flatten(ent, f) == Acad::eOk && flatCrosses(f, poly);
}

}  // namespace dv
