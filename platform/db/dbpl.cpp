/*
 * Implements the lightweight polyline: its vertices, segments, curve queries, conversion and
 * filing all work on path_, which holds the vertex list, the closed flag, the elevation and the
 * normal, while defaultWidth_, plinegen_ and thickness_ sit on the polyline itself. Each setter
 * checks its index and values first and only then calls beginWrite, so a refused call takes no
 * undo snapshot and records no misuse. The curve queries go straight to path_. DXF filing runs
 * through the field table at the end: 38, 39, then the LwVertices hook, then 210; the hook writes
 * the 90/70/43 head groups and the vertices, and reads them back through an LwVertexReader that
 * gathers vertices item by item, checks the count, and writes everything into the polyline only in
 * finish. DWG filing is the hook's dwgOut/dwgIn pair, which read and write in the same order.
 */
#include "db/dbpl.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "db/db2dpl.h"
#include "db/dbdatabase.h"
#include "db/dbents.h"
#include "db/dbgeomsvc.h"
#include "db/dbimpl.h"
#include "ge/getol.h"

DV_RX_DEFINE(AcDbPolyline, AcDbCurve, L"LWPOLYLINE")

using dv::DxfItem;
using dv::PathVertex;

// ---- vertices -------------------------------------------------------------------
Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int i, AcGePoint3d& pt) const {
  if (!validIndex(i)) return Acad::eInvalidIndex;
  // The vertex is stored as a 2D point; path_.toWorld turns it into the 3D point the caller gets.
  pt = path_.toWorld(path_.v[i].pt);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setPointAt(unsigned int i, const AcGePoint2d& pt) {
  if (!validIndex(i)) return Acad::eInvalidIndex;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  path_.v[i].pt = pt;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setBulgeAt(unsigned int i, double bulge) {
  if (!validIndex(i)) return Acad::eInvalidIndex;
  if (!std::isfinite(bulge)) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  path_.v[i].bulge = bulge;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getWidthsAt(unsigned int i, double& s, double& e) const {
  if (!validIndex(i)) return Acad::eInvalidIndex;
  s = path_.v[i].startWidth;
  e = path_.v[i].endWidth;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setWidthsAt(unsigned int i, double s, double e) {
  if (!validIndex(i)) return Acad::eInvalidIndex;
  // Written as !(s >= 0.0) so that a NaN, for which every comparison is false, is refused too;
  // isfinite then refuses infinities. For example, s = -1 or s = NaN gives eInvalidInput and
  // nothing changes.
  if (!(s >= 0.0) || !(e >= 0.0) || !std::isfinite(s) || !std::isfinite(e)) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  path_.v[i].startWidth = s;
  path_.v[i].endWidth = e;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getStartWidthAt(unsigned int i, double& w) const {
  double e = 0.0;
  return getWidthsAt(i, w, e);
}

Acad::ErrorStatus AcDbPolyline::getEndWidthAt(unsigned int i, double& w) const {
  double s = 0.0;
  return getWidthsAt(i, s, w);
}

Acad::ErrorStatus AcDbPolyline::setStartWidthAt(unsigned int i, double w) {
  // The index must be checked here, before path_.v[i] is read for the width that stays;
  // setWidthsAt's own check would come too late.
  if (!validIndex(i)) return Acad::eInvalidIndex;
  return setWidthsAt(i, w, path_.v[i].endWidth);
}

Acad::ErrorStatus AcDbPolyline::setEndWidthAt(unsigned int i, double w) {
  if (!validIndex(i)) return Acad::eInvalidIndex;
  return setWidthsAt(i, path_.v[i].startWidth, w);
}

Acad::ErrorStatus AcDbPolyline::addVertexAt(unsigned int i, const AcGePoint2d& pt, double bulge, double startWidth,
                                            double endWidth, Adesk::Int32) {
  // i may equal numVerts(), which appends; anything larger is refused.
  if (i > numVerts()) return Acad::eInvalidIndex;
  if (!std::isfinite(bulge) || !std::isfinite(pt.x) || !std::isfinite(pt.y)) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  // A negative width stands for the default width, defaultWidth_, which setConstantWidth or a read
  // 43 group sets. Example: with defaultWidth_ 2, widths -1 and 0.5 give a vertex from 2 to 0.5.
  const PathVertex v(pt, bulge, startWidth < 0.0 ? defaultWidth_ : startWidth,
                     endWidth < 0.0 ? defaultWidth_ : endWidth);
  // Room for a few vertices at once: polylines are mostly built a vertex
  // at a time, and a small one would otherwise move at every other vertex.
  constexpr std::size_t kFirstRoom = 8;
  std::vector<PathVertex>& vs = path_.v;
  // Capacity grows to at least 8, then doubles: 0 to 8, 8 to 16, 16 to 32.
  if (vs.size() == vs.capacity()) vs.reserve(std::max(kFirstRoom, 2 * vs.capacity()));
  if (i == vs.size()) vs.push_back(v);  // the usual case: nothing to move
  else vs.insert(vs.begin() + i, v);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::removeVertexAt(unsigned int i) {
  if (!validIndex(i)) return Acad::eInvalidIndex;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  path_.v.erase(path_.v.begin() + i);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getConstantWidth(double& width) const {
  // With no vertices the answer is defaultWidth_ and eOk. Otherwise the first vertex's start width
  // is the candidate, and any vertex whose start or end width differs makes the answer
  // eAmbiguousOutput. Example: widths (1,1),(1,2) give eAmbiguousOutput, with width left at 1.
  width = path_.v.empty() ? defaultWidth_ : path_.v[0].startWidth;
  for (const PathVertex& v : path_.v)
    if (v.startWidth != width || v.endWidth != width) return Acad::eAmbiguousOutput;
  return Acad::eOk;
}

double AcDbPolyline::constantWidth() const {
  double w = 0.0;
  // Differing widths read as 0 here; callers that must tell them apart use getConstantWidth.
  return getConstantWidth(w) == Acad::eOk ? w : 0.0;
}

Acad::ErrorStatus AcDbPolyline::setConstantWidth(double width) {
  if (!(width >= 0.0) || !std::isfinite(width)) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  // The default width is set as well, so vertices added later with a negative width get the same
  // width.
  defaultWidth_ = width;
  for (PathVertex& v : path_.v) v.startWidth = v.endWidth = width;
  return Acad::eOk;
}

bool AcDbPolyline::hasWidth() const {
  for (const PathVertex& v : path_.v)
    if (v.startWidth != 0.0 || v.endWidth != 0.0) return true;
  return false;
}

bool AcDbPolyline::hasBulges() const {
  for (const PathVertex& v : path_.v)
    if (v.bulge != 0.0) return true;
  return false;
}

void AcDbPolyline::reset(bool reuse, unsigned int n) {
  // With reuse false every vertex goes. With reuse true the list is only cut back to n: for
  // example 5 vertices with n 3 keep the first 3, and n 7 keeps all 5 and adds none.
  if (!beginWrite()) return;
  if (!reuse) path_.v.clear();
  else if (n < numVerts()) path_.v.resize(n);
}

void AcDbPolyline::setClosed(bool closed) {
  if (!beginWrite()) return;
  path_.closed = closed;
}

void AcDbPolyline::setPlinegen(bool plinegen) {
  if (!beginWrite()) return;
  plinegen_ = plinegen;
}

void AcDbPolyline::setElevation(double elevation) {
  if (!beginWrite()) return;
  path_.elevation = elevation;
}

void AcDbPolyline::setNormal(const AcGeVector3d& normal) {
  // A zero-length normal is ignored before beginWrite, so it is neither recorded as misuse nor
  // stored; any other normal is stored at unit length.
  if (normal.isZeroLength() || !beginWrite()) return;
  path_.normal = normal.normal();
}

DV_DEFINE_SETTER(AcDbPolyline, setThickness, thickness_, double)

// ---- segments ---------------------------------------------------------------------
AcDbPolyline::SegType AcDbPolyline::segType(unsigned int i) const {
  return static_cast<SegType>(path_.segKind(static_cast<int>(i)));
}

Acad::ErrorStatus AcDbPolyline::getLineSegAt(unsigned int i, AcGeLineSeg2d& seg) const {
  // Every false answer from the path is reported as eInvalidIndex.
  return path_.lineSeg(static_cast<int>(i), seg) ? Acad::eOk : Acad::eInvalidIndex;
}

Acad::ErrorStatus AcDbPolyline::getLineSegAt(unsigned int i, AcGeLineSeg3d& seg) const {
  return path_.lineSeg3d(static_cast<int>(i), seg) ? Acad::eOk : Acad::eInvalidIndex;
}

Acad::ErrorStatus AcDbPolyline::getArcSegAt(unsigned int i, AcGeCircArc2d& arc) const {
  // Out-of-range indexes are caught here, so a false from arcSeg for an index in range means the
  // segment is not an arc, and the answer is eNotApplicable.
  if (static_cast<int>(i) >= path_.numSegments()) return Acad::eInvalidIndex;
  return path_.arcSeg(static_cast<int>(i), arc) ? Acad::eOk : Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbPolyline::getArcSegAt(unsigned int i, AcGeCircArc3d& arc) const {
  if (static_cast<int>(i) >= path_.numSegments()) return Acad::eInvalidIndex;
  return path_.arcSeg3d(static_cast<int>(i), arc) ? Acad::eOk : Acad::eNotApplicable;
}

bool AcDbPolyline::onSegAt(unsigned int i, const AcGePoint2d& pt, double& param) const {
  const int k = static_cast<int>(i);
  // The answer is k plus the point's fraction of segment k. On a line, the line segment's own
  // parameter s is added directly.
  if (path_.segKind(k) == dv::PlinePath::kLine) {
    AcGeLineSeg2d seg;
    path_.lineSeg(k, seg);
    double s = 0.0;
    if (!seg.isOn(pt, s)) return false;
    param = k + s;
    return true;
  }
  if (path_.segKind(k) == dv::PlinePath::kArc) {
    AcGeCircArc2d arc;
    path_.arcSeg(k, arc);
    double s = 0.0;
    if (!arc.isOn(pt, s)) return false;
    // s is mapped onto 0 to 1 between startAng and endAng. Example: start 0, end 2, s 0.5 on
    // segment 3 gives 3.25.
    param = k + (s - arc.startAng()) / (arc.endAng() - arc.startAng());
    return true;
  }
  // Segments that are neither line nor arc, for example past the end, hold no point.
  return false;
}

// ---- conversion --------------------------------------------------------------------
Acad::ErrorStatus AcDbPolyline::convertFrom(AcDbEntity*& pPline, bool transferId) {
  // Only a simple 2D polyline converts. This polyline must not be in a database yet, and taking
  // over the id needs the old polyline to be in one.
  auto* old = AcDb2dPolyline::cast(pPline);
  if (!old) return Acad::eIllegalReplacement;
  if (old->polyType() != AcDb::k2dSimplePoly) return Acad::eNotApplicable;
  if (database()) return Acad::eAlreadyInDb;
  if (transferId && !old->database()) return Acad::eNotInDatabase;
  if (!beginWrite()) return Acad::eNotOpenForWrite;

  path_ = old->path();
  path_.closed = old->isClosed();
  defaultWidth_ = old->defaultStartWidth();
  thickness_ = old->thickness();
  setPropertiesFrom(old);
  // Without transferId the old polyline is left as it was, and its caller still owns it.
  if (!transferId) return Acad::eOk;

  // The vertices leave with their polyline.
  AcDbDatabase* db = old->database();
  // The vertex and sequence-end ids are gathered before handOverTo, while the old polyline is
  // still the one in the database.
  AcDbObjectIdArray parts;
  for (const AcDbObjectId& id : old->vertexIds()) parts.append(id);
  parts.append(old->sequenceEndId());
  Acad::ErrorStatus es = old->handOverTo(this, true, true);
  if (es != Acad::eOk) return es;
  for (const AcDbObjectId& id : parts) {
    AcDbObject* part = nullptr;
    // openErased is passed so that parts already erased still open; those are closed again without
    // a second erase, which would answer eWasErased.
    if (acdbOpenObject(part, id, AcDb::kForWrite, true) != Acad::eOk) continue;
    if (!part->isErased()) part->erase();
    part->close();
  }
  (void)db;
  // After handOverTo the old polyline is out of the database and belongs to the caller, so it is
  // deleted here and the caller's pointer is moved to this polyline.
  delete old;
  pPline = this;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::convertFrom(AcDb2dPolyline*& pPline, bool transferId) {
  AcDbEntity* ent = pPline;
  Acad::ErrorStatus es = convertFrom(ent, transferId);
  // This overload's pointer type cannot hold the polyline that replaced the old one, so it is
  // nulled instead, since the object it pointed to has been deleted.
  if (es == Acad::eOk && transferId) pPline = nullptr;
  return es;
}

bool dv::polylineOfCurve(const AcDbEntity* ent, AcDbPolyline& pl) {
  const double tol = AcGeContext::gTol.equalPoint();
  if (const AcDbLine* line = AcDbLine::cast(ent)) {
    const AcGePoint3d s = line->startPoint(), e = line->endPoint();
    // A line goes across only when both ends are at the same height within the point tolerance;
    // that height becomes the elevation.
    if (std::fabs(s.z - e.z) > tol) return false;
    pl.addVertexAt(0, s.convert2d());
    pl.addVertexAt(1, e.convert2d());
    pl.setElevation(s.z);
    return true;
  }
  if (const AcDbArc* arc = AcDbArc::cast(ent)) {
    const AcGeVector3d n = arc->normal();
    // An arc goes across only when its normal is along Z, up or down.
    if (std::fabs(n.x) > tol || std::fabs(n.y) > tol) return false;
    AcGePoint3d s, e;
    arc->getStartPoint(s);
    arc->getEndPoint(e);
    // Counter-clockwise about its normal: clockwise seen from +Z when the
    // normal points down.
    const double bulge = std::tan(arc->sweep() / 4) * (n.z < 0 ? -1.0 : 1.0);
    pl.addVertexAt(0, s.convert2d(), bulge);
    pl.addVertexAt(1, e.convert2d());
    pl.setElevation(s.z);
    return true;
  }
  return false;
}

// ---- curve ---------------------------------------------------------------------------
Acad::ErrorStatus AcDbPolyline::getStartParam(double& p) const {
  // The range runs from 0 to the number of segments path_ reports. With no vertices p is still
  // set, but eDegenerateGeometry is answered.
  p = 0.0;
  return path_.v.empty() ? Acad::eDegenerateGeometry : Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::getEndParam(double& p) const {
  p = path_.numSegments();
  return path_.v.empty() ? Acad::eDegenerateGeometry : Acad::eOk;
}
Acad::ErrorStatus AcDbPolyline::getStartPoint(AcGePoint3d& p) const { return path_.pointAtParam(0.0, p); }
Acad::ErrorStatus AcDbPolyline::getEndPoint(AcGePoint3d& p) const { return path_.pointAtParam(path_.numSegments(), p); }
Acad::ErrorStatus AcDbPolyline::getPointAtParam(double param, AcGePoint3d& p) const { return path_.pointAtParam(param, p); }
Acad::ErrorStatus AcDbPolyline::getParamAtPoint(const AcGePoint3d& p, double& param) const {
  return path_.paramAtPoint(p, param);
}
Acad::ErrorStatus AcDbPolyline::getDistAtParam(double param, double& dist) const { return path_.distAtParam(param, dist); }
Acad::ErrorStatus AcDbPolyline::getParamAtDist(double dist, double& param) const { return path_.paramAtDist(dist, param); }
Acad::ErrorStatus AcDbPolyline::getFirstDeriv(double param, AcGeVector3d& d) const { return path_.firstDeriv(param, d); }

Acad::ErrorStatus AcDbPolyline::getClosestPointTo(const AcGePoint3d& given, AcGePoint3d& onCurve, bool extend) const {
  if (path_.v.empty()) return Acad::eDegenerateGeometry;
  // Extending the curve is left to the general closest-point routine; without extension the path
  // answers, which is always eOk once there are vertices.
  if (extend) return dv::geo::closestPoint(this, given, true, onCurve);
  onCurve = path_.closestPoint(given);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getArea(double& area) const {
  // The area is the size of the path's signed area, so both directions give the same value; it is
  // eOk even with no vertices.
  area = std::fabs(path_.signedArea());
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::reverseCurve() {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  auto& v = path_.v;
  const std::size_t n = v.size();
  // beginWrite is called before this test, so even a polyline with fewer than two vertices counts
  // as written.
  if (n < 2) return Acad::eOk;
  // Segment i (vertex i to i+1) becomes the segment from the new vertex
  // n-2-i to n-1-i, with the bulge negated and the widths swapped; a closed
  // polyline's closing segment (n-1 to 0) stays the closing one.
  std::vector<PathVertex> out(n);
  // Example, open with n = 3: the points become v2,v1,v0. Segment 0 (v0 to v1) gives k = 1, so
  // out[1] gets -v0.bulge and v0's widths swapped. Segment 1 gives k = 0. out[2] keeps a default
  // vertex's bulge and widths. A closed polyline adds segment 2 (v2 to v0), which lands on out[2].
  const std::size_t segs = path_.closed ? n : n - 1;
  for (std::size_t k = 0; k < n; ++k) out[k].pt = v[n - 1 - k].pt;
  for (std::size_t i = 0; i < segs; ++i) {
    const std::size_t from = (i + 1) % n;  // segment i ends at vertex i+1, which starts it now
    const std::size_t k = n - 1 - from;
    out[k].bulge = -v[i].bulge;
    out[k].startWidth = v[i].endWidth;
    out[k].endWidth = v[i].startWidth;
  }
  v = std::move(out);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::subTransformBy(const AcGeMatrix3d& m) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  // The transform works on a copy, so a failing transform leaves the path as it was; only success
  // replaces it.
  dv::PlinePath p = path_;
  Acad::ErrorStatus es = p.transform(m);
  if (es != Acad::eOk) return es;
  path_ = std::move(p);
  // Thickness is scaled by the matrix's scale factor.
  thickness_ *= m.scale();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::subGetGeomExtents(AcDbExtents& ext) const {
  // A polyline without vertices has no extents.
  if (path_.v.empty()) return Acad::eInvalidExtents;
  path_.extents(ext);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::subExplode(AcDbVoidPtrArray& pieces) const {
  path_.explode(this, pieces);
  return Acad::eOk;
}

// ---- drawing -----------------------------------------------------------------------------

bool AcDbPolyline::subWorldDraw(AcGiWorldDraw* wd) {
  path_.worldDraw(wd);
  return true;
}

// ---- filing ------------------------------------------------------------------------------
namespace {

using K = dv::FieldKind;
using dv::ItemUse;
// Tag type that selects the FieldAccess specialisation below, through which this file's filing
// code reaches the polyline's private members.
struct LwVertexTag;

// Groups of the vertices and of the polyline as a whole.
constexpr int kCountCode = 90;
constexpr int kFlagsCode = 70;
constexpr int kConstantWidthCode = 43;
constexpr int kPointCode = 10;
constexpr int kStartWidthCode = 40;
constexpr int kEndWidthCode = 41;
constexpr int kBulgeCode = 42;
// Bits of the flags group.
constexpr int kClosedFlag = 1;
// Example: a closed polyline with plinegen files 70 as 1 | 128 = 129.
constexpr int kPlinegenFlag = 128;

}  // namespace

template <>
struct dv::FieldAccess<LwVertexTag> {
  // The reader's finish and the hook's dwgIn write through these; defaultWidth has a const form
  // for the writing side.
  static dv::PlinePath& path(AcDbPolyline* pl) { return pl->path_; }
  static bool& plinegen(AcDbPolyline* pl) { return pl->plinegen_; }
  static double& defaultWidth(AcDbPolyline* pl) { return pl->defaultWidth_; }
  static double defaultWidth(const AcDbPolyline* pl) { return pl->defaultWidth_; }
};

namespace {

using Access = dv::FieldAccess<LwVertexTag>;

bool finitePoint(const AcGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Reads the vertices and the groups that describe them as a whole. A vertex
// takes the first 40, 41 and 42 after its 10 (up to the next 10 or 43);
// others of these codes are groups the polyline does not understand. A
// vertex without its own widths takes the constant width read so far.
class LwVertexReader final : public dv::HookReader {
 public:
  ItemUse take(const DxfItem& it, const AcDbDxfFiler*) override {
    switch (it.code) {
      // A 90 counts only as a whole number of at least 0.
      case kCountCode: return dv::usedIf(it.getInt(count_) && count_ >= 0);
      case kFlagsCode: return dv::usedIf(it.getInt(flags_));
      case kConstantWidthCode:
        // A 43 ends the current vertex, so 40, 41 or 42 after it are not the vertex's own. It also
        // becomes the width of the vertices that follow.
        inVertex_ = false;
        return dv::usedIf(it.getReal(width_) && std::isfinite(width_) && width_ >= 0.0);
      case kPointCode: {
        PathVertex v;
        // A vertex starts with both widths at the last 43 read, or 0 when none was read. Example:
        // 43 2, 10 (0,0), 40 1 gives start width 1 and end width 2.
        if (!it.getPoint2d(v.pt) || !finitePoint(v.pt)) return ItemUse::kBad;
        v.startWidth = v.endWidth = width_;
        verts_.push_back(v);
        inVertex_ = true;
        taken_.clear();
        return ItemUse::kUsed;
      }
      default:
        break;
    }
    // A code the current vertex already took, or any of these codes outside a vertex, is left as a
    // kept group. Example: 10, 40 1, 40 3 keeps the second 40.
    if (!inVertex_ || std::find(taken_.begin(), taken_.end(), it.code) != taken_.end()) return ItemUse::kNotMine;
    taken_.push_back(it.code);
    PathVertex& v = verts_.back();
    double value = 0.0;
    if (!it.getReal(value) || !std::isfinite(value)) return ItemUse::kBad;
    if (it.code == kBulgeCode) {
      v.bulge = value;
      return ItemUse::kUsed;
    }
    // The bulge may be negative, but a width may not.
    if (value < 0.0) return ItemUse::kBad;
    (it.code == kStartWidthCode ? v.startWidth : v.endWidth) = value;
    return ItemUse::kUsed;
  }

  bool check(const AcDbObject*, AcDbDxfFiler* filer) override {
    const int n = static_cast<int>(verts_.size());
    // Only a file filer holds the 90 to the number of vertices. Entity lists may disagree with it,
    // and a missing 90 (count_ still -1) is never checked.
    if (filer->filerType() == AcDb::kFileFiler && count_ >= 0 && count_ != n) {
      filer->setError(Acad::eBadDxfSequence, L"LWPOLYLINE count 90 is %d but %d vertices follow", count_, n);
      return false;
    }
    return true;
  }

  bool finish(AcDbObject* obj, AcDbDxfFiler*) override {
    auto* pl = static_cast<AcDbPolyline*>(obj);
    dv::PlinePath& path = Access::path(pl);
    // Everything read is stored only here, after check, so a refused read leaves the polyline's
    // vertices as they were.
    path.v = std::move(verts_);
    path.closed = (flags_ & kClosedFlag) != 0;
    Access::plinegen(pl) = (flags_ & kPlinegenFlag) != 0;
    Access::defaultWidth(pl) = width_;
    return true;
  }

 private:
  std::vector<PathVertex> verts_;
  // Cleared at each 10.
  std::vector<int> taken_;  // the codes the last vertex has taken
  bool inVertex_ = false;
  int count_ = -1;
  int flags_ = 0;
  double width_ = 0.0;
};

// The vertices (10 leading, with their 40, 41 and 42) and the count 90,
// flags 70 and constant width 43 that go with them. Files carry 90, 70 and
// 43 at the head of the section, before the elevation and thickness fields,
// and the vertices after those: the hook stands at the vertices' place and
// puts its head groups right after the section's marker.
class LwVertices final : public dv::FieldHook {
 public:
  std::vector<int> codes() const override {
    return {kPointCode, kStartWidthCode, kEndWidthCode, kBulgeCode, kCountCode, kFlagsCode, kConstantWidthCode};
  }
  std::vector<int> dependents() const override { return {kStartWidthCode, kEndWidthCode, kBulgeCode, kCountCode}; }
  // The 10 is filed as a 2D point, matching the flat putPoint in dxfOut.
  std::vector<int> flatCodes() const override { return {kPointCode}; }

  void dxfOut(const AcDbObject* obj, AcDbDxfFiler* filer) const override {
    const auto* pl = static_cast<const AcDbPolyline*>(obj);
    const std::int64_t count = pl->numVerts();
    const std::int64_t flags = (pl->isClosed() ? kClosedFlag : 0) | (pl->hasPlinegen() ? kPlinegenFlag : 0);
    double width = 0.0;
    // A drawing file gives the constant width only to a polyline whose
    // vertices all have it: beside widths that differ, a 43 would contradict
    // them. Entity lists always carry it (0 when the widths differ).
    const bool constant = pl->getConstantWidth(width) == Acad::eOk;
    if (!constant) width = 0.0;
    // Example: vertex widths 1 and 2 give no 43 in a file, but 43 0 in an entity list; widths all
    // 1 give 43 1 in both.
    const bool withWidth = constant || filer->filerType() != AcDb::kFileFiler;
    // The head groups lead the section: written in place when nothing of
    // the section came before them.
    const std::size_t at = filer->sectionStart();
    if (at == filer->writtenCount()) {
      filer->writeItem(kCountCode, static_cast<Adesk::Int32>(count));
      filer->writeItem(kFlagsCode, static_cast<Adesk::Int32>(flags));
      if (withWidth) filer->writeItem(kConstantWidthCode, width);
    } else {
      // The same head groups as the branch above, as items inserted at the section's start.
      dv::DxfItems head{DxfItem::ofInt(kCountCode, count), DxfItem::ofInt(kFlagsCode, flags)};
      if (withWidth) head.push_back(DxfItem::ofReal(kConstantWidthCode, width));
      filer->insertItems(at, head);
    }
    // A 2D point and three reals a vertex, each already its code's kind.
    for (const PathVertex& v : pl->path().v) {
      filer->putPoint(kPointCode, AcGePoint3d(v.pt.x, v.pt.y, 0.0), true);
      filer->putReal(kStartWidthCode, v.startWidth);
      filer->putReal(kEndWidthCode, v.endWidth);
      filer->putReal(kBulgeCode, v.bulge);
    }
  }

  std::unique_ptr<dv::HookReader> reader(const AcDbObject*) const override {
    return std::make_unique<LwVertexReader>();
  }

  // The vertices' numbers and the width the constant width 43 may be
  // (a vertex's, or the default width of a polyline without vertices).
  bool valuesFinite(const AcDbObject* obj) const override {
    const auto* pl = static_cast<const AcDbPolyline*>(obj);
    if (!std::isfinite(Access::defaultWidth(pl))) return false;
    for (const PathVertex& v : pl->path().v)
      if (!std::isfinite(v.pt.x) || !std::isfinite(v.pt.y) || !std::isfinite(v.startWidth) ||
          !std::isfinite(v.endWidth) || !std::isfinite(v.bulge))
        return false;
    return true;
  }

  void dwgOut(const AcDbObject* obj, AcDbDwgFiler* filer) const override {
    const auto* pl = static_cast<const AcDbPolyline*>(obj);
    // Order filed: closed, plinegen, default width, count, then point, bulge, start width and end
    // width for each vertex; dwgIn must read exactly this order.
    filer->writeBool(pl->isClosed());
    filer->writeBool(pl->hasPlinegen());
    filer->writeDouble(Access::defaultWidth(pl));
    filer->writeUInt32(pl->numVerts());
    for (const PathVertex& v : pl->path().v) {
      filer->writePoint2d(v.pt);
      filer->writeDouble(v.bulge);
      filer->writeDouble(v.startWidth);
      filer->writeDouble(v.endWidth);
    }
  }

  void dwgIn(AcDbObject* obj, AcDbDwgFiler* filer) const override {
    bool closed = false, plinegen = false;
    double width = 0.0;
    Adesk::UInt32 n = 0;
    filer->readBool(&closed);
    filer->readBool(&plinegen);
    filer->readDouble(&width);
    filer->readUInt32(&n);
    std::vector<PathVertex> verts;
    // The loop stops at the first filer error, so a bad count does not run on past it.
    for (Adesk::UInt32 i = 0; i < n && filer->filerStatus() == Acad::eOk; ++i) {
      PathVertex v;
      filer->readPoint2d(&v.pt);
      filer->readDouble(&v.bulge);
      filer->readDouble(&v.startWidth);
      filer->readDouble(&v.endWidth);
      verts.push_back(v);
    }
    // On a failed read nothing is stored, so the polyline keeps what it had.
    if (filer->filerStatus() != Acad::eOk) return;
    auto* pl = static_cast<AcDbPolyline*>(obj);
    Access::path(pl).v = std::move(verts);
    Access::path(pl).closed = closed;
    Access::plinegen(pl) = plinegen;
    Access::defaultWidth(pl) = width;
  }
};

}  // namespace

DV_DEFINE_FIELDS(AcDbPolyline, AcDbCurve) {
  using L = AcDbPolyline;
  // Field order within the AcDbPolyline section: 38, 39, the vertex hook, then 210. Elevation and
  // normal are read and written through lambdas because they live in path_.
  static const dv::ClassFields table{
      {{L"AcDbPolyline",
        {
            dv::field(38, K::kReal,
                      [](const AcDbObject* o, DxfItem& it) {
                        it.kind = dv::RbKind::kReal;
                        it.real = static_cast<const L*>(o)->path_.elevation;
                      },
                      [](AcDbObject* o, const DxfItem& it) { static_cast<L*>(o)->path_.elevation = it.real; })
                .orDefault(0.0)
                .defaultWhen([](const AcDbObject* o) { return static_cast<const L*>(o)->path_.elevation == 0.0; }),
            dv::field<&L::thickness_>(39, K::kReal).orDefault(0.0),
            dv::hook(std::make_shared<LwVertices>()),
            dv::field(210, K::kNormal,
                      [](const AcDbObject* o, DxfItem& it) {
                        const AcGeVector3d& n = static_cast<const L*>(o)->path_.normal;
                        it = DxfItem::ofPoint(210, AcGePoint3d(n.x, n.y, n.z));
                      },
                      [](AcDbObject* o, const DxfItem& it) {
                        // The 210 is stored as read; unlike setNormal, nothing here brings it to
                        // unit length.
                        static_cast<L*>(o)->path_.normal.set(it.point.x, it.point.y, it.point.z);
                      })
                .orDefault(AcGeVector3d::kZAxis)
                .defaultWhen([](const AcDbObject* o) { return dv::isWorldZ(static_cast<const L*>(o)->path_.normal); }),
        }}}};
  return table;
}
