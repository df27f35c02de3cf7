/*
 * Builds, measures, intersects, transforms, draws and files region entities. createFromCurves
 * turns each curve into a Chain of world points and signed bulges and links chains end to end
 * until each closes. loopOf then projects each closed chain into its plane and checks that it is
 * flat, simple and has area, and each loop becomes its own region. setLoops is the single place
 * where normal, elevation and loops are replaced together, and it stamps every loop with the
 * region's plane. booleanOper maps the other region's loops into this region's plane coordinates
 * and intersects them pairwise through the kernel. Filing writes the loops as DXF text lines or
 * DWG binary fields, and keeps unrecognised modeler data in foreign_, which then blocks booleans
 * and transforms.
 */
#include "db/dbgeomregion.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <memory>

#include "db/db2dpl.h"
#include "db/dbcurve.h"
#include "db/dbents.h"
#include "db/dbimpl.h"
#include "db/dbpl.h"
#include "ge/geregion.h"

DV_RX_DEFINE(AcDbRegion, AcDbEntity, L"REGION")

using dv::PlinePath;

namespace {


// Curves on their way to loops: points and the bulge of each segment about
// normal (the zero vector while only lines are involved).
struct Chain {
  // World points; in a closed chain the last point repeats the first.
  std::vector<AcGePoint3d> pts;
  // One bulge per segment (pts.size() - 1 of them); bulge i belongs to the segment from pts[i] to
  // pts[i+1].
  std::vector<double> bulges;
  // Stays zero until an arc, circle or polyline contributes its normal; lines never set it.
  AcGeVector3d normal;

  // A single line cannot count as closed, because its two points would not pass the size test.
  bool isClosed() const { return pts.size() > 2 && pts.front().isEqualTo(pts.back()); }
  // Running a segment backwards turns the other way, so each bulge changes sign as well as order.
  // For example, A→B with bulge 0.5 becomes B→A with bulge -0.5.
  void reverse() {
    std::reverse(pts.begin(), pts.end());
    std::reverse(bulges.begin(), bulges.end());
    for (double& b : bulges) b = -b;
  }
};

// A segment's bulge is the bulge of its start vertex. next() wraps around for a closed path, so a
// closed path's chain ends back on vertex 0 and counts as closed.
Acad::ErrorStatus chainOfPath(const PlinePath& path, Chain& c) {
  if (path.numVerts() == 0) return Acad::eInvalidInput;
  c.normal = path.normal;
  c.pts.push_back(path.toWorld(path.v[0].pt));
  for (int i = 0; i < path.numSegments(); ++i) {
    const AcGePoint3d q = path.toWorld(path.v[static_cast<std::size_t>(path.next(i))].pt);
    // The bulge is dropped with the point, which keeps bulges one shorter than pts. A path whose
    // vertices all coincide keeps a single point and fails below.
    if (q.isEqualTo(c.pts.back())) continue;  // a zero-length segment
    c.pts.push_back(q);
    c.bulges.push_back(path.v[static_cast<std::size_t>(i)].bulge);
  }
  return c.pts.size() < 2 ? Acad::eInvalidInput : Acad::eOk;
}

// The chain of one curve; skip is set for a curve that adds nothing.
Acad::ErrorStatus chainOf(const AcDbEntity* ent, Chain& c, bool& skip) {
  skip = false;
  if (const auto* line = AcDbLine::cast(ent)) {
    // The chain is still filled, but the caller discards it.
    skip = line->startPoint().isEqualTo(line->endPoint());
    c.pts = {line->startPoint(), line->endPoint()};
    c.bulges = {0.0};
    return Acad::eOk;
  }
  if (const auto* arc = AcDbArc::cast(ent)) {
    AcGePoint3d s, e;
    arc->getStartPoint(s);
    arc->getEndPoint(e);
    c.normal = arc->normal();
    const double sweep = arc->sweep();
    // A full sweep starts and ends on the same point, and one bulge of tan(π/2) cannot describe
    // it. It is split into two half circles with bulge 1 through the point opposite the start.
    if (sweep >= kGeTwoPi - 1e-12) {
      AcGePoint3d m;
      arc->getPointAtParam(arc->startAngle() + kGePi, m);
      c.pts = {s, m, s};
      c.bulges = {1.0, 1.0};
    } else {
      c.pts = {s, e};
      // The bulge is positive because the arc runs counter-clockwise about its normal. For
      // example, a sweep of π/2 gives tan(π/8) ≈ 0.414.
      c.bulges = {std::tan(sweep / 4.0)};
    }
    return Acad::eOk;
  }
  if (const auto* circle = AcDbCircle::cast(ent)) {
    // The circle becomes two counter-clockwise half circles, p0→p1→p0, starting on the plane's x
    // axis.
    const dv::Ocs ocs(circle->normal());
    const AcGePoint3d p0 = circle->center() + ocs.x * circle->radius();
    const AcGePoint3d p1 = circle->center() - ocs.x * circle->radius();
    c.normal = ocs.z;
    c.pts = {p0, p1, p0};
    c.bulges = {1.0, 1.0};
    return Acad::eOk;
  }
  if (const auto* pl = AcDbPolyline::cast(ent)) return chainOfPath(pl->path(), c);
  if (const auto* pl2 = AcDb2dPolyline::cast(ent)) return chainOfPath(pl2->path(), c);
  return Acad::eInvalidInput;
}

// Appends next (already turned to start where c ends) to c.
Acad::ErrorStatus append(Chain& c, Chain next) {
  // The first non-zero normal wins. Lines add none, a normal that is parallel but opposite has its
  // bulges negated so they turn the same way about c's normal, and a tilted normal fails.
  if (!next.normal.isZeroLength()) {
    if (c.normal.isZeroLength()) {
      c.normal = next.normal;
    } else if (!c.normal.isParallelTo(next.normal, AcGeTol(dv::curveTolerance(), 1e-9))) {
      return Acad::eInvalidInput;
    } else if (c.normal.dotProduct(next.normal) < 0.0) {
      for (double& b : next.bulges) b = -b;
    }
  }
  // next's first point is skipped because it equals c's last point.
  c.pts.insert(c.pts.end(), next.pts.begin() + 1, next.pts.end());
  c.bulges.insert(c.bulges.end(), next.bulges.begin(), next.bulges.end());
  return Acad::eOk;
}

// The normal of a loop of straight pieces (Newell's method), pointing up
// when the plane is not vertical.
AcGeVector3d planeNormalOf(const std::vector<AcGePoint3d>& pts) {
  // Newell's sums give twice the area vector. Tracing the counter-clockwise unit square
  // (0,0),(1,0),(1,1),(0,1) gives n = (0,0,2).
  AcGeVector3d n;
  const std::size_t m = pts.size();
  for (std::size_t i = 0; i < m; ++i) {
    const AcGePoint3d& p = pts[i];
    const AcGePoint3d& q = pts[(i + 1) % m];
    n.x += (p.y - q.y) * (p.z + q.z);
    n.y += (p.z - q.z) * (p.x + q.x);
    n.z += (p.x - q.x) * (p.y + q.y);
  }
  // In a vertical plane z is 0, so the traversal's sign decides the direction.
  if (n.z < 0.0) n.negate();
  return n;
}

// A closed chain as a loop in its plane.
Acad::ErrorStatus loopOf(Chain c, PlinePath& loop) {
  // The closing point matched the first only within tolerance; it is snapped to it and then
  // dropped, so pts holds each vertex once and lines up one-to-one with bulges.
  c.pts.back() = c.pts.front();
  std::vector<AcGePoint3d> pts(c.pts.begin(), c.pts.end() - 1);
  AcGeVector3d n = c.normal.isZeroLength() ? planeNormalOf(pts) : c.normal;
  // Collinear lines give a Newell vector near zero; comparing against the squared tolerance
  // rejects them.
  if (n.length() <= dv::curveTolerance() * dv::curveTolerance()) return Acad::eInvalidInput;
  n = n.normal();
  const dv::Ocs ocs(n);
  double scale = 1.0;
  // The flatness tolerance grows with the largest coordinate and is never below 1×. With
  // coordinates up to 1000, a vertex may stray 1000 tolerances off the plane.
  for (const AcGePoint3d& p : pts) scale = std::max({scale, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
  loop = PlinePath();
  loop.closed = true;
  loop.normal = n;
  // The first vertex sets the elevation, and every other vertex must agree with it.
  loop.elevation = ocs.toOcs(pts[0]).z;
  dv::GeLoop ge;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const AcGePoint3d o = ocs.toOcs(pts[i]);
    if (std::fabs(o.z - loop.elevation) > dv::curveTolerance() * scale) return Acad::eInvalidInput;  // not flat
    dv::PathVertex v;
    v.pt.set(o.x, o.y);
    v.bulge = c.bulges[i];
    loop.v.push_back(v);
    ge.push_back({v.pt, v.bulge});
  }
  // Rejects loops that cross or touch themselves, and loops whose area is not above the squared
  // tolerance.
  if (!dv::geLoopIsSimple(ge) || std::fabs(dv::geLoopArea(ge)) <= dv::curveTolerance() * dv::curveTolerance()) return Acad::eInvalidInput;
  return Acad::eOk;
}

dv::GeLoop geLoopOf(const PlinePath& path) { return path.shape().v; }

}  // namespace

// ---- making regions -------------------------------------------------------------------------
Acad::ErrorStatus AcDbRegion::createFromCurves(const AcDbVoidPtrArray& curveSegments, AcDbVoidPtrArray& regions) {
  // Every entry must be a curve; one bad entry fails the whole call.
  std::vector<Chain> chains;
  for (void* p : curveSegments) {
    const auto* ent = AcDbCurve::cast(static_cast<AcRxObject*>(p));
    if (!ent) return Acad::eInvalidInput;
    Chain c;
    bool skip = false;
    if (Acad::ErrorStatus es = chainOf(ent, c, skip); es != Acad::eOk) return es;
    if (!skip) chains.push_back(std::move(c));
  }
  // Only zero-length lines, or nothing at all, were given.
  if (chains.empty()) return Acad::eInvalidInput;

  std::vector<PlinePath> loops;
  std::vector<bool> used(chains.size(), false);
  // Each unused chain starts a loop. The search then repeatedly takes the first unused chain with
  // an end at cur's end, in input order, until cur closes.
  for (std::size_t first = 0; first < chains.size(); ++first) {
    if (used[first]) continue;
    used[first] = true;
    Chain cur = chains[first];
    while (!cur.isClosed()) {
      bool found = false;
      for (std::size_t k = 0; k < chains.size() && !found; ++k) {
        if (used[k]) continue;
        Chain next = chains[k];
        // Matching on the back end means next is turned around, so its front now meets cur.
        if (next.pts.back().isEqualTo(cur.pts.back())) next.reverse();
        if (!next.pts.front().isEqualTo(cur.pts.back())) continue;
        used[k] = found = true;
        if (Acad::ErrorStatus es = append(cur, std::move(next)); es != Acad::eOk) return es;
      }
      if (!found) return Acad::eInvalidInput;  // an open curve
    }
    PlinePath loop;
    if (Acad::ErrorStatus es = loopOf(std::move(cur), loop); es != Acad::eOk) return es;
    loops.push_back(std::move(loop));
  }
  // Regions are made only after every loop has been built, so any earlier failure appends nothing
  // to regions.
  for (PlinePath& loop : loops) {
    auto* region = new AcDbRegion();
    const AcGeVector3d n = loop.normal;
    const double elevation = loop.elevation;
    region->setLoops(n, elevation, {std::move(loop)});
    regions.append(region);
  }
  return Acad::eOk;
}

// Every loop is forced closed and onto the region's plane, so no loop can carry a plane that
// differs from the region's.
void AcDbRegion::setLoops(const AcGeVector3d& normal, double elevation, std::vector<PlinePath> loops) {
  normal_ = normal;
  elevation_ = elevation;
  loops_ = std::move(loops);
  for (PlinePath& l : loops_) {
    l.closed = true;
    l.normal = normal_;
    l.elevation = elevation_;
  }
}

// ---- area and booleans --------------------------------------------------------------------------
Acad::ErrorStatus AcDbRegion::getArea(double& area) const {
  area = 0.0;
  for (const PlinePath& l : loops_) area += std::fabs(dv::geLoopArea(geLoopOf(l)));
  return Acad::eOk;
}

Acad::ErrorStatus AcDbRegion::booleanOper(AcDb::BoolOperType operation, AcDbRegion* other) {
  if (operation != AcDb::kBoolIntersect) return Acad::eNotImplementedYet;
  if (!other || other == this) return Acad::eInvalidInput;
  // Foreign modeler data has no loops here to intersect.
  if (!foreign_.empty() || !other->foreign_.empty()) return Acad::eNotApplicable;  // geometry we cannot read
  if (!isWriteEnabled() || !other->isWriteEnabled()) {
    beginWrite();  // records the misuse
    other->beginWrite();
    return Acad::eNotOpenForWrite;
  }

  std::vector<PlinePath> result;
  // If either side is empty, result stays empty, and both regions end up empty.
  if (!loops_.empty() && !other->loops_.empty()) {
    const AcGeTol planeTol(dv::curveTolerance(), 1e-9);
    if (!normal_.isParallelTo(other->normal_, planeTol)) return Acad::eNotApplicable;
    const dv::Ocs ocs(normal_);
    // With opposite normals the other loops turn the other way in this plane, so their bulges are
    // negated.
    const bool sameSense = normal_.dotProduct(other->normal_) > 0.0;
    std::vector<dv::GeLoop> theirs;
    for (const PlinePath& l : other->loops_) {
      dv::GeLoop loop;
      for (const dv::PathVertex& v : l.v) {
        // Each vertex goes to world coordinates through its own loop's plane, then into this
        // region's plane coordinates, where it must sit at this elevation within a tolerance
        // scaled by 1 + its largest coordinate.
        const AcGePoint3d o = ocs.toOcs(l.toWorld(v.pt));
        const double scale = 1.0 + std::max({std::fabs(o.x), std::fabs(o.y), std::fabs(o.z)});
        if (std::fabs(o.z - elevation_) > dv::curveTolerance() * scale) return Acad::eNotApplicable;
        loop.push_back({AcGePoint2d(o.x, o.y), sameSense ? v.bulge : -v.bulge});
      }
      theirs.push_back(std::move(loop));
    }
    // Every pair made of one of this region's loops and one of other's loops is intersected, and
    // all resulting parts are gathered.
    for (const PlinePath& mine : loops_) {
      for (const dv::GeLoop& b : theirs) {
        std::vector<dv::GeLoop> parts;
        // A kernel error returns here, before either region is written, so both stay unchanged.
        if (Acad::ErrorStatus es = dv::geLoopIntersect(geLoopOf(mine), b, parts); es != Acad::eOk) return es;
        for (const dv::GeLoop& part : parts) {
          PlinePath p;
          for (const dv::GeLoopVertex& v : part) {
            dv::PathVertex pv;
            pv.pt = v.pt;
            pv.bulge = v.bulge;
            p.v.push_back(pv);
          }
          result.push_back(std::move(p));
        }
      }
    }
  }
  beginWrite();
  other->beginWrite();
  // The parts carry only points and bulges; setLoops gives them this region's plane.
  setLoops(normal_, elevation_, std::move(result));
  // other keeps its normal and elevation but loses its loops.
  other->loops_.clear();
  return Acad::eOk;
}

// ---- entity services ------------------------------------------------------------------------------
Acad::ErrorStatus AcDbRegion::subTransformBy(const AcGeMatrix3d& m) {
  if (!foreign_.empty()) return Acad::eNotApplicable;  // geometry we cannot read
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  // The loops are transformed in a copy, so a failure partway leaves loops_ unchanged.
  std::vector<PlinePath> moved = loops_;
  for (PlinePath& l : moved)
    if (Acad::ErrorStatus es = l.transform(m); es != Acad::eOk) return es;
  AcGeVector3d n = normal_;
  n.transformBy(m);
  // A matrix that collapses the normal, such as a projection along it, is refused.
  if (n.isZeroLength()) return Acad::eNotApplicable;
  // An empty region only turns its normal and keeps its elevation.
  if (moved.empty()) {
    normal_ = n.normal();
    return Acad::eOk;
  }
  // A transformed path takes its elevation from its first vertex; all loops share one plane.
  loops_ = std::move(moved);
  normal_ = loops_.front().normal;
  elevation_ = loops_.front().elevation;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbRegion::subGetGeomExtents(AcDbExtents& ext) const {
  ext = AcDbExtents();
  for (const PlinePath& l : loops_) {
    AcDbExtents part;
    l.extents(part);
    ext.addExt(part);
  }
  // An empty region has no extents.
  return ext.isEmpty() ? Acad::eInvalidExtents : Acad::eOk;
}

bool AcDbRegion::subWorldDraw(AcGiWorldDraw* wd) {
  for (const dv::PlinePath& loop : loops_) loop.worldDraw(wd);
  return true;
}

Acad::ErrorStatus AcDbRegion::subExplode(AcDbVoidPtrArray& pieces) const {
  for (const PlinePath& l : loops_) l.explode(this, pieces);
  return Acad::eOk;
}

// ---- filing -------------------------------------------------------------------------------------------
namespace {

// Only names the FieldAccess specialization below.
struct RegionGeometry;

// The version of the geometry this class writes (group 70).
constexpr int kRegionVersion = 1;

// %.17g prints enough digits for each double to read back unchanged, and three such numbers fit
// easily in 200 characters.
std::wstring formatLine(const wchar_t* fmt, double a, double b, double c) {
  wchar_t buf[200];
  std::swprintf(buf, 200, fmt, a, b, c);
  return buf;
}

}  // namespace

// The region's geometry: the 70 version and the text lines in 1 (and, in
// another program's modeler data, 3) groups. A list gives the whole text,
// so its 1 groups stand for the object's 3 groups too.
template <>
struct dv::FieldAccess<RegionGeometry> final : dv::FieldHook {
  // Group 1 carries the text lines, 3 is another program's modeler data, and 70 is the version.
  std::vector<int> codes() const override { return {1, 3, 70}; }
  std::vector<int> dependents() const override { return {3}; }

  void dxfOut(const AcDbObject* obj, AcDbDxfFiler* filer) const override {
    const auto* r = static_cast<const AcDbRegion*>(obj);
    // Foreign data goes back out with the version it came with, then each group with its own code
    // in the original order.
    if (!r->foreign_.empty()) {
      filer->writeItem(70, Adesk::Int32(r->foreignVersion_));
      for (const auto& [code, text] : r->foreign_) filer->writeItem(code, text);
      return;
    }
    filer->writeItem(70, Adesk::Int32(kRegionVersion));
    wchar_t head[240];
    // The head line gives the plane and the loop count, which parse needs before reading any loop.
    std::swprintf(head, 240, L"region %.17g %.17g %.17g %.17g %d", r->normal_.x, r->normal_.y, r->normal_.z,
                  r->elevation_, static_cast<int>(r->loops_.size()));
    filer->writeItem(1, head);
    for (const PlinePath& l : r->loops_) {
      filer->writeItem(1, L"loop " + std::to_wstring(l.v.size()));
      for (const dv::PathVertex& v : l.v)
        filer->writeItem(1, formatLine(L"%.17g %.17g %.17g", v.pt.x, v.pt.y, v.bulge));
    }
  }

  struct Reader final : dv::HookReader {
    std::vector<std::pair<int, std::wstring>> raw;
    // When no 70 group appears, the version stays at this class's own.
    int version = kRegionVersion;

    dv::ItemUse take(const dv::DxfItem& it, const AcDbDxfFiler*) override {
      // Every other group is kept as text with its code, in arrival order, for finish to sort out.
      if (it.code == 70) return dv::usedIf(it.getInt(version));
      std::wstring s;
      if (!it.getString(s)) return dv::ItemUse::kBad;
      raw.emplace_back(it.code, std::move(s));
      return dv::ItemUse::kUsed;
    }

    bool finish(AcDbObject* obj, AcDbDxfFiler* filer) override {
      auto* r = static_cast<AcDbRegion*>(obj);
      // rfind at position 0 is a prefix test. Lines that do not open with "region " are treated as
      // foreign.
      if (raw.empty() || raw[0].second.rfind(L"region ", 0) != 0) {
        // Another program's modeler data: kept as it came.
        r->setLoops(AcGeVector3d::kZAxis, 0.0, {});
        r->foreignVersion_ = version;
        r->foreign_ = std::move(raw);
        return true;
      }
      AcGeVector3d n;
      double elevation = 0.0;
      std::vector<PlinePath> loops;
      if (!parse(n, elevation, loops)) {
        filer->setError(Acad::eBadDxfSequence, L"REGION geometry is not readable");
        return false;
      }
      // parse has already rejected a zero normal, so normalizing is defined.
      r->setLoops(n.normal(), elevation, std::move(loops));
      r->foreignVersion_ = 0;
      r->foreign_.clear();
      return true;
    }

    // Our own lines: the head, then each loop's count and vertices, nothing after.
    bool parse(AcGeVector3d& n, double& elevation, std::vector<PlinePath>& loops) const {
      int count = 0;
      // All five head fields must read; a negative count or a zero normal fails.
      if (std::swscanf(raw[0].second.c_str(), L"region %lf %lf %lf %lf %d", &n.x, &n.y, &n.z, &elevation,
                       &count) != 5 ||
          count < 0 || n.isZeroLength())
        return false;
      std::size_t at = 1;
      for (int k = 0; k < count; ++k) {
        int nv = 0;
        // at < raw.size() holds here, so the subtraction cannot wrap. For example, with 6 lines,
        // at 1 and nv 4, the check gives 6 - 1 - 1 = 4, which is enough.
        if (at >= raw.size() || std::swscanf(raw[at].second.c_str(), L"loop %d", &nv) != 1 || nv < 0 ||
            raw.size() - at - 1 < static_cast<std::size_t>(nv))
          return false;
        ++at;
        PlinePath l;
        for (int i = 0; i < nv; ++i, ++at) {
          dv::PathVertex v;
          // NaN or infinite values are rejected even when they scan.
          if (std::swscanf(raw[at].second.c_str(), L"%lf %lf %lf", &v.pt.x, &v.pt.y, &v.bulge) != 3 ||
              !std::isfinite(v.pt.x) || !std::isfinite(v.pt.y) || !std::isfinite(v.bulge))
            return false;
          l.v.push_back(v);
        }
        loops.push_back(std::move(l));
      }
      // Lines left over after the last loop make the data unreadable.
      return at == raw.size();
    }
  };
  // Each object being read gets a fresh reader with its own collected lines.
  std::unique_ptr<dv::HookReader> reader(const AcDbObject*) const override { return std::make_unique<Reader>(); }

  // Loops and foreign data are both always written, in the exact order dwgIn reads them.
  void dwgOut(const AcDbObject* obj, AcDbDwgFiler* filer) const override {
    const auto* r = static_cast<const AcDbRegion*>(obj);
    filer->writeVector3d(r->normal_);
    filer->writeDouble(r->elevation_);
    filer->writeUInt32(static_cast<Adesk::UInt32>(r->loops_.size()));
    for (const PlinePath& l : r->loops_) {
      filer->writeUInt32(static_cast<Adesk::UInt32>(l.v.size()));
      for (const dv::PathVertex& v : l.v) {
        filer->writePoint2d(v.pt);
        filer->writeDouble(v.bulge);
      }
    }
    filer->writeInt32(r->foreignVersion_);
    filer->writeUInt32(static_cast<Adesk::UInt32>(r->foreign_.size()));
    for (const auto& [code, text] : r->foreign_) {
      filer->writeInt32(code);
      filer->writeString(text);
    }
  }

  void dwgIn(AcDbObject* obj, AcDbDwgFiler* filer) const override {
    AcGeVector3d n;
    double elevation = 0.0;
    Adesk::UInt32 count = 0;
    filer->readVector3d(&n);
    filer->readDouble(&elevation);
    filer->readUInt32(&count);
    std::vector<PlinePath> loops;
    // The loops stop once the filer reports an error, so a bad count cannot drive long reads.
    for (Adesk::UInt32 k = 0; k < count && filer->filerStatus() == Acad::eOk; ++k) {
      Adesk::UInt32 nv = 0;
      filer->readUInt32(&nv);
      PlinePath l;
      for (Adesk::UInt32 i = 0; i < nv && filer->filerStatus() == Acad::eOk; ++i) {
        dv::PathVertex v;
        filer->readPoint2d(&v.pt);
        filer->readDouble(&v.bulge);
        l.v.push_back(v);
      }
      loops.push_back(std::move(l));
    }
    Adesk::Int32 version = 0;
    Adesk::UInt32 nForeign = 0;
    std::vector<std::pair<int, std::wstring>> foreign;
    filer->readInt32(&version);
    filer->readUInt32(&nForeign);
    for (Adesk::UInt32 k = 0; k < nForeign && filer->filerStatus() == Acad::eOk; ++k) {
      Adesk::Int32 code = 0;
      std::wstring text;
      filer->readInt32(&code);
      filer->readString(text);
      foreign.emplace_back(code, std::move(text));
    }
    // On any read error the object is left untouched.
    if (filer->filerStatus() != Acad::eOk) return;
    auto* r = static_cast<AcDbRegion*>(obj);
    // A zero normal read from the file falls back to +Z.
    r->setLoops(n.isZeroLength() ? AcGeVector3d::kZAxis : n.normal(), elevation, std::move(loops));
    r->foreignVersion_ = version;
    r->foreign_ = std::move(foreign);
  }
};

// The geometry hook is filed under the AcDbModelerGeometry subclass.
DV_DEFINE_FIELDS(AcDbRegion, AcDbEntity) {
  static const dv::ClassFields table{
      {{L"AcDbModelerGeometry", {dv::hook(std::make_shared<dv::FieldAccess<RegionGeometry>>())}}}};
  return table;
}
