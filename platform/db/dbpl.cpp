#include "db/dbpl.h"

#include <cmath>

#include "db/db2dpl.h"
#include "db/dbdatabase.h"
#include "db/dbgeomsvc.h"
#include "db/dbimpl.h"

DV_RX_DEFINE(AcDbPolyline, AcDbCurve, L"LWPOLYLINE")

using dv::DxfItem;
using dv::PathVertex;

// ---- vertices -------------------------------------------------------------------
Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int i, AcGePoint2d& pt) const {
  if (!validIndex(i)) return Acad::eInvalidIndex;
  pt = path_.v[i].pt;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int i, AcGePoint3d& pt) const {
  if (!validIndex(i)) return Acad::eInvalidIndex;
  pt = path_.toWorld(path_.v[i].pt);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setPointAt(unsigned int i, const AcGePoint2d& pt) {
  if (!validIndex(i)) return Acad::eInvalidIndex;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  path_.v[i].pt = pt;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getBulgeAt(unsigned int i, double& bulge) const {
  if (!validIndex(i)) return Acad::eInvalidIndex;
  bulge = path_.v[i].bulge;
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
  if (s < 0.0 || e < 0.0) return Acad::eInvalidInput;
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
  if (!validIndex(i)) return Acad::eInvalidIndex;
  return setWidthsAt(i, w, path_.v[i].endWidth);
}

Acad::ErrorStatus AcDbPolyline::setEndWidthAt(unsigned int i, double w) {
  if (!validIndex(i)) return Acad::eInvalidIndex;
  return setWidthsAt(i, path_.v[i].startWidth, w);
}

Acad::ErrorStatus AcDbPolyline::addVertexAt(unsigned int i, const AcGePoint2d& pt, double bulge, double startWidth,
                                            double endWidth, Adesk::Int32) {
  if (i > numVerts()) return Acad::eInvalidIndex;
  if (!std::isfinite(bulge) || !std::isfinite(pt.x) || !std::isfinite(pt.y)) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  PathVertex v;
  v.pt = pt;
  v.bulge = bulge;
  v.startWidth = startWidth < 0.0 ? defaultWidth_ : startWidth;
  v.endWidth = endWidth < 0.0 ? defaultWidth_ : endWidth;
  path_.v.insert(path_.v.begin() + i, v);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::removeVertexAt(unsigned int i) {
  if (!validIndex(i)) return Acad::eInvalidIndex;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  path_.v.erase(path_.v.begin() + i);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getConstantWidth(double& width) const {
  width = path_.v.empty() ? defaultWidth_ : path_.v[0].startWidth;
  for (const PathVertex& v : path_.v)
    if (v.startWidth != width || v.endWidth != width) return Acad::eAmbiguousOutput;
  return Acad::eOk;
}

double AcDbPolyline::constantWidth() const {
  double w = 0.0;
  return getConstantWidth(w) == Acad::eOk ? w : 0.0;
}

Acad::ErrorStatus AcDbPolyline::setConstantWidth(double width) {
  if (width < 0.0) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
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
  if (normal.isZeroLength() || !beginWrite()) return;
  path_.normal = normal.normal();
}

DV_DEFINE_SETTER(AcDbPolyline, setThickness, thickness_, double)

// ---- segments ---------------------------------------------------------------------
AcDbPolyline::SegType AcDbPolyline::segType(unsigned int i) const {
  return static_cast<SegType>(path_.segKind(static_cast<int>(i)));
}

Acad::ErrorStatus AcDbPolyline::getLineSegAt(unsigned int i, AcGeLineSeg2d& seg) const {
  return path_.lineSeg(static_cast<int>(i), seg) ? Acad::eOk : Acad::eInvalidIndex;
}

Acad::ErrorStatus AcDbPolyline::getLineSegAt(unsigned int i, AcGeLineSeg3d& seg) const {
  return path_.lineSeg3d(static_cast<int>(i), seg) ? Acad::eOk : Acad::eInvalidIndex;
}

Acad::ErrorStatus AcDbPolyline::getArcSegAt(unsigned int i, AcGeCircArc2d& arc) const {
  if (static_cast<int>(i) >= path_.numSegments()) return Acad::eInvalidIndex;
  return path_.arcSeg(static_cast<int>(i), arc) ? Acad::eOk : Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbPolyline::getArcSegAt(unsigned int i, AcGeCircArc3d& arc) const {
  if (static_cast<int>(i) >= path_.numSegments()) return Acad::eInvalidIndex;
  return path_.arcSeg3d(static_cast<int>(i), arc) ? Acad::eOk : Acad::eNotApplicable;
}

bool AcDbPolyline::onSegAt(unsigned int i, const AcGePoint2d& pt, double& param) const {
  const int k = static_cast<int>(i);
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
    param = k + (s - arc.startAng()) / (arc.endAng() - arc.startAng());
    return true;
  }
  return false;
}

// ---- conversion --------------------------------------------------------------------
Acad::ErrorStatus AcDbPolyline::convertFrom(AcDbEntity*& pPline, bool transferId) {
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
  if (!transferId) return Acad::eOk;

  // The vertices leave with their polyline.
  AcDbDatabase* db = old->database();
  AcDbObjectIdArray parts;
  for (const AcDbObjectId& id : old->vertexIds()) parts.append(id);
  parts.append(old->sequenceEndId());
  Acad::ErrorStatus es = old->handOverTo(this, true, true);
  if (es != Acad::eOk) return es;
  for (const AcDbObjectId& id : parts) {
    AcDbObject* part = nullptr;
    if (acdbOpenObject(part, id, AcDb::kForWrite, true) != Acad::eOk) continue;
    if (!part->isErased()) part->erase();
    part->close();
  }
  (void)db;
  delete old;
  pPline = this;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::convertFrom(AcDb2dPolyline*& pPline, bool transferId) {
  AcDbEntity* ent = pPline;
  Acad::ErrorStatus es = convertFrom(ent, transferId);
  if (es == Acad::eOk && transferId) pPline = nullptr;
  return es;
}

// ---- curve ---------------------------------------------------------------------------
Acad::ErrorStatus AcDbPolyline::getStartParam(double& p) const {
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
  if (extend) return dv::geo::closestPoint(this, given, true, onCurve);
  onCurve = path_.closestPoint(given);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getArea(double& area) const {
  area = std::fabs(path_.signedArea());
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::reverseCurve() {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  auto& v = path_.v;
  const std::size_t n = v.size();
  if (n < 2) return Acad::eOk;
  // Segment i (vertex i to i+1) becomes the segment from the new vertex
  // n-2-i to n-1-i, with the bulge negated and the widths swapped; a closed
  // polyline's closing segment (n-1 to 0) stays the closing one.
  std::vector<PathVertex> out(n);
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
  dv::PlinePath p = path_;
  Acad::ErrorStatus es = p.transform(m);
  if (es != Acad::eOk) return es;
  path_ = std::move(p);
  thickness_ *= m.scale();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::subGetGeomExtents(AcDbExtents& ext) const {
  if (path_.v.empty()) return Acad::eInvalidExtents;
  path_.extents(ext);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::subExplode(AcDbVoidPtrArray& pieces) const {
  path_.explode(this, pieces);
  return Acad::eOk;
}

// ---- filing ------------------------------------------------------------------------------
Acad::ErrorStatus AcDbPolyline::dwgOutFields(AcDbDwgFiler* filer) const {
  AcDbCurve::dwgOutFields(filer);
  filer->writeBool(path_.closed);
  filer->writeBool(plinegen_);
  filer->writeDouble(path_.elevation);
  filer->writeVector3d(path_.normal);
  filer->writeDouble(thickness_);
  filer->writeDouble(defaultWidth_);
  filer->writeUInt32(numVerts());
  for (const PathVertex& v : path_.v) {
    filer->writePoint2d(v.pt);
    filer->writeDouble(v.bulge);
    filer->writeDouble(v.startWidth);
    filer->writeDouble(v.endWidth);
  }
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbPolyline::dwgInFields(AcDbDwgFiler* filer) {
  if (Acad::ErrorStatus es = AcDbCurve::dwgInFields(filer); es != Acad::eOk) return es;
  dv::PlinePath p;
  Adesk::UInt32 n = 0;
  filer->readBool(&p.closed);
  filer->readBool(&plinegen_);
  filer->readDouble(&p.elevation);
  filer->readVector3d(&p.normal);
  filer->readDouble(&thickness_);
  filer->readDouble(&defaultWidth_);
  filer->readUInt32(&n);
  for (Adesk::UInt32 i = 0; i < n && filer->filerStatus() == Acad::eOk; ++i) {
    PathVertex v;
    filer->readPoint2d(&v.pt);
    filer->readDouble(&v.bulge);
    filer->readDouble(&v.startWidth);
    filer->readDouble(&v.endWidth);
    p.v.push_back(v);
  }
  if (filer->filerStatus() == Acad::eOk) path_ = std::move(p);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbPolyline::dxfOutFields(AcDbDxfFiler* filer) const {
  AcDbCurve::dxfOutFields(filer);
  filer->writeItem(100, L"AcDbPolyline");
  filer->writeItem(90, Adesk::Int32(numVerts()));
  filer->writeItem(70, Adesk::Int32((path_.closed ? 1 : 0) | (plinegen_ ? 128 : 0)));
  filer->writeItem(43, constantWidth());
  if (path_.elevation != 0.0) filer->writeItem(38, path_.elevation);
  if (thickness_ != 0.0) filer->writeItem(39, thickness_);
  for (const PathVertex& v : path_.v) {
    filer->writeItem(10, v.pt);
    filer->writeItem(40, v.startWidth);
    filer->writeItem(41, v.endWidth);
    filer->writeItem(42, v.bulge);
  }
  if (!dv::isWorldZ(path_.normal)) filer->writeItem(210, path_.normal);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbPolyline::dxfInFields(AcDbDxfFiler* filer) {
  if (Acad::ErrorStatus es = AcDbCurve::dxfInFields(filer); es != Acad::eOk) return es;
  if (dv::expectSubclass(filer, L"AcDbPolyline") != Acad::eOk) return filer->filerStatus();
  dv::PlinePath p;
  int count = -1, flags = 0;
  double cw = 0.0, thickness = 0.0;
  bool inVertex = false;
  dv::readDxfSection(filer, [&](const DxfItem& it) {
    switch (it.code) {
      case 90: return it.getInt(count) && count >= 0;
      case 70: return it.getInt(flags);
      case 43:
        inVertex = false;
        return it.getReal(cw) && cw >= 0.0;
      case 38: return it.getReal(p.elevation);
      case 39: return it.getReal(thickness);
      case 10: {
        PathVertex v;
        if (!it.getPoint2d(v.pt)) return false;
        v.startWidth = v.endWidth = cw;
        p.v.push_back(v);
        inVertex = true;
        return true;
      }
      case 40:
        return inVertex ? it.getReal(p.v.back().startWidth) && p.v.back().startWidth >= 0.0 : true;
      case 41:
        return inVertex ? it.getReal(p.v.back().endWidth) && p.v.back().endWidth >= 0.0 : true;
      case 42: return inVertex ? it.getReal(p.v.back().bulge) && std::isfinite(p.v.back().bulge) : true;
      case 210: {
        AcGeVector3d n;
        if (!it.getVector(n) || n.isZeroLength()) return false;
        p.normal = n.normal();
        inVertex = false;
        return true;
      }
      default:
        inVertex = false;
        return true;
    }
  });
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  if (filer->filerType() == AcDb::kFileFiler && count >= 0 && count != static_cast<int>(p.v.size())) {
    filer->setError(Acad::eBadDxfSequence, L"LWPOLYLINE count 90 is %d but %d vertices follow", count,
                    static_cast<int>(p.v.size()));
    return filer->filerStatus();
  }
  p.closed = (flags & 1) != 0;
  plinegen_ = (flags & 128) != 0;
  thickness_ = thickness;
  defaultWidth_ = cw;
  path_ = std::move(p);
  return Acad::eOk;
}
