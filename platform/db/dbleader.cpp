/*
 * Implements the LEADER entity: vertex editing, arrowhead and annotation state, dimension-variable
 * lookup, transform, extents, explode and drawing, plus the field table for its DXF groups. The
 * vertex list goes through the LeaderVertices hook, which writes the count 76 before one 10 per
 * vertex and, on reading, collects points until finish moves them into the leader. The vertex,
 * arrowhead, style, annotation and transform setters call beginWrite and change nothing when it
 * fails. dimReal and dimInt resolve a variable from the leader's override, then its dimension
 * style, then the drawing header, and drawing and explode read DIMCLRD, DIMASZ and DIMSCALE
 * through them.
 */
#include "db/dbleader.h"

#include "db/dbdim.h"
#include "db/dbdimvars.h"
#include "db/dbents.h"
#include "db/dbimpl.h"
#include "db/dbsymtb.h"
#include "db/dbtext.h"
#include "db/giworlddraw.h"

DV_RX_DEFINE(AcDbLeader, AcDbEntity, L"LEADER")

namespace {

using K = dv::FieldKind;

constexpr int kLeaderVertexCode = 10;
constexpr int kLeaderCountCode = 76;
// Values of group 73: 0 for an attached MText, 3 for none, the same 3 the field table and the
// member default use.
constexpr int kAnnotationMText = 0;
constexpr int kAnnotationNone = 3;

}  // namespace

// The vertex count 76 and a 10 for each vertex.
class LeaderVertices final : public dv::FieldHook {
 public:
  std::vector<int> codes() const override { return {kLeaderVertexCode, kLeaderCountCode}; }
  // The count is derived from vertices_ rather than stored: it is written from the vector's size
  // and skipped on reading.
  std::vector<int> dependents() const override { return {kLeaderCountCode}; }

  void dxfOut(const AcDbObject* obj, AcDbDxfFiler* filer) const override {
    const auto* l = static_cast<const AcDbLeader*>(obj);
    filer->writeItem(kLeaderCountCode, static_cast<Adesk::Int16>(l->vertices_.size()));
    for (const AcGePoint3d& p : l->vertices_) filer->writeItem(kLeaderVertexCode, p);
  }

  class Reader final : public dv::HookReader {
   public:
    // Any item other than 76 is taken as a vertex, and one that is not a finite point is reported
    // kBad. Because the count is ignored, the 10 groups alone decide the vertices: a 76 of 3
    // followed by two 10s gives two vertices.
    dv::ItemUse take(const dv::DxfItem& it, const AcDbDxfFiler*) override {
      if (it.code == kLeaderCountCode) return dv::ItemUse::kUsed;
      AcGePoint3d p;
      if (!it.getPoint(p) || !dv::isFiniteValue(p)) return dv::ItemUse::kBad;
      pts_.push_back(p);
      return dv::ItemUse::kUsed;
    }
    // Replaces the whole vertex list with what was collected, so a section with no 10 groups
    // leaves the leader with no vertices.
    bool finish(AcDbObject* obj, AcDbDxfFiler*) override {
      static_cast<AcDbLeader*>(obj)->vertices_ = std::move(pts_);
      return true;
    }

   private:
    std::vector<AcGePoint3d> pts_;
  };
  std::unique_ptr<dv::HookReader> reader(const AcDbObject*) const override { return std::make_unique<Reader>(); }

  void dwgOut(const AcDbObject* obj, AcDbDwgFiler* filer) const override {
    const auto* l = static_cast<const AcDbLeader*>(obj);
    filer->writeUInt32(static_cast<Adesk::UInt32>(l->vertices_.size()));
    for (const AcGePoint3d& p : l->vertices_) filer->writePoint3d(p);
  }
  // Points are read into a local vector and the loop stops at the first filer error; the leader's
  // vertices are replaced only when the whole read succeeded, so a truncated stream keeps the old
  // ones.
  void dwgIn(AcDbObject* obj, AcDbDwgFiler* filer) const override {
    Adesk::UInt32 n = 0;
    filer->readUInt32(&n);
    std::vector<AcGePoint3d> pts;
    for (Adesk::UInt32 i = 0; i < n && filer->filerStatus() == Acad::eOk; ++i) {
      AcGePoint3d p;
      filer->readPoint3d(&p);
      pts.push_back(p);
    }
    if (filer->filerStatus() == Acad::eOk) static_cast<AcDbLeader*>(obj)->vertices_ = std::move(pts);
  }
};

// An index out of range gives the origin rather than an error, so firstVertex and lastVertex of an
// empty leader both answer (0,0,0).
AcGePoint3d AcDbLeader::vertexAt(int i) const {
  if (i < 0 || i >= numVertices()) return AcGePoint3d();
  return vertices_[static_cast<std::size_t>(i)];
}

Adesk::Boolean AcDbLeader::appendVertex(const AcGePoint3d& p) {
  // A non-finite point is refused before beginWrite, so the leader is not opened for write.
  if (!dv::isFiniteValue(p) || !beginWrite()) return false;
  vertices_.push_back(p);
  return true;
}

Adesk::Boolean AcDbLeader::setVertexAt(int i, const AcGePoint3d& p) {
  if (i < 0 || i >= numVertices() || !dv::isFiniteValue(p) || !beginWrite()) return false;
  vertices_[static_cast<std::size_t>(i)] = p;
  return true;
}

void AcDbLeader::removeLastVertex() {
  if (!vertices_.empty() && beginWrite()) vertices_.pop_back();
}

void AcDbLeader::enableArrowHead() {
  if (beginWrite()) arrow_ = 1;
}

void AcDbLeader::disableArrowHead() {
  if (beginWrite()) arrow_ = 0;
}

Acad::ErrorStatus AcDbLeader::setDimensionStyle(AcDbObjectId style) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  style_ = style;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLeader::attachAnnotation(AcDbObjectId annoId) {
  // The id must resolve to an MText that is not erased; this is checked before beginWrite, so bad
  // input leaves the leader unopened.
  if (!AcDbMText::cast(dv::peekObject(annoId)) || annoId.isErased()) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  annotation_ = annoId;
  annoType_ = kAnnotationMText;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLeader::detachAnnotation() {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  annotation_ = AcDbObjectId::kNull;
  annoType_ = kAnnotationNone;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLeader::setDimVar(const wchar_t* name, const dv::DxfItem& value) {
  return dv::setDimVarOverride(this, name, value);
}

Acad::ErrorStatus AcDbLeader::setDimtxsty(AcDbObjectId style) {
  return setDimVar(L"DIMTXSTY", dv::DxfItem::ofId(dv::kDimTextStyleCode, style));
}

// An unknown name skips the override step. Otherwise, for example, DIMASZ with no override and a
// style_ naming a record answers that record's value; with no record it falls to this drawing's
// header, or the current drawing's if the leader is not in one, and 0 without either.
double AcDbLeader::dimReal(const wchar_t* name) const {
  const dv::DimVarDef* def = dv::findDimVar(name);
  dv::DxfItem it;
  double v = 0.0;
  if (def && dv::findDimVarOverride(this, def->code, it)) {
    it.getReal(v);
    return v;
  }
  if (const auto* rec = AcDbDimStyleTableRecord::cast(dv::peekObject(style_))) return rec->dimVars().real(name);
  AcDbDatabase* db = database() ? database() : acdbCurDwg();
  return db ? db->headerVars().dim.real(name) : 0.0;
}

int AcDbLeader::dimInt(const wchar_t* name) const {
  const dv::DimVarDef* def = dv::findDimVar(name);
  dv::DxfItem it;
  int v = 0;
  if (def && dv::findDimVarOverride(this, def->code, it)) {
    it.getInt(v);
    return v;
  }
  if (const auto* rec = AcDbDimStyleTableRecord::cast(dv::peekObject(style_))) return rec->dimVars().integer(name);
  AcDbDatabase* db = database() ? database() : acdbCurDwg();
  return db ? db->headerVars().dim.integer(name) : 0;
}

void AcDbLeader::addedToDatabase() {
  // A style_ that is null or names something other than a dimension style record takes the
  // drawing's current dimension style when the leader enters the database.
  if (!AcDbDimStyleTableRecord::cast(dv::peekObject(style_))) style_ = database()->dimstyle();
}

Acad::ErrorStatus AcDbLeader::subTransformBy(const AcGeMatrix3d& m) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  for (AcGePoint3d& p : vertices_) p.transformBy(m);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLeader::subGetGeomExtents(AcDbExtents& ext) const {
  // With no vertices there is no box; otherwise the extents are the bounding box of every vertex.
  if (vertices_.empty()) return Acad::eInvalidExtents;
  ext = AcDbExtents();
  for (const AcGePoint3d& p : vertices_) ext.addPoint(p);
  return Acad::eOk;
}

// The leader's lines, start to end, in DIMCLRD.
Acad::ErrorStatus AcDbLeader::subExplode(AcDbVoidPtrArray& pieces) const {
  // A DIMCLRD of 0 leaves each line with the color copied by setPropertiesFrom. n vertices give
  // n-1 lines; one vertex gives none.
  const int color = dimInt(L"DIMCLRD");
  for (std::size_t i = 0; i + 1 < vertices_.size(); ++i) {
    auto* line = new AcDbLine(vertices_[i], vertices_[i + 1]);
    line->setPropertiesFrom(this);
    if (color != 0) line->setColorIndex(static_cast<Adesk::UInt16>(color));
    pieces.append(line);
  }
  return Acad::eOk;
}

bool AcDbLeader::subWorldDraw(AcGiWorldDraw* wd) {
  const int color = dimInt(L"DIMCLRD");
  if (color != 0) wd->subEntityTraits().setColor(static_cast<Adesk::UInt16>(color));
  if (vertices_.size() > 1) wd->geometry().polyline(static_cast<Adesk::UInt32>(vertices_.size()), vertices_.data());
  const double scale = dimReal(L"DIMSCALE");
  // A scale of 0 or below counts as 1: DIMASZ 2.5 with DIMSCALE 0 gives 2.5, with DIMSCALE 4 gives
  // 10.
  const double size = dimReal(L"DIMASZ") * (scale > 0.0 ? scale : 1.0);
  if (!hasArrowHead() || vertices_.size() < 2 || !(size > 0.0)) return true;
  const AcGeVector3d first = vertices_[1] - vertices_[0];
  // With size 10, a first segment of 15 is under 20, so the polyline is drawn without an
  // arrowhead.
  if (first.length() < 2.0 * size) return true;
  const AcGeVector3d along = first.normal() * size;
  // across is perpendicular to the first segment in the plane of normal_ and half the arrow's
  // width, size/6, so the base is size/3 wide; the tip is vertex 0 and the base corners sit at
  // along plus and minus across.
  const AcGeVector3d across = normal_.crossProduct(first).normal() * (size / 6.0);
  const AcGePoint3d head[3] = {vertices_[0], vertices_[0] + along + across, vertices_[0] + along - across};
  wd->subEntityTraits().setFillType(kAcGiFillAlways);
  wd->geometry().polygon(3, head);
  return true;
}

// Groups 72, 74, 75, 40 and 41 are passed through by dv::kept without being stored in leader
// fields; 71 and 73 are limited to 0-1 and 0-3 with defaults 1 and 3, and 210 defaults to the Z
// axis.
DV_DEFINE_FIELDS(AcDbLeader, AcDbEntity) {
  using T = AcDbLeader;
  static const dv::ClassFields table{{{L"AcDbLeader",
                                       {
                                           dv::field<&T::style_>(3, K::kSymbol, dv::kFieldKeepBlank)
                                               .symbol(AcDb::kDimStyleTable, L"dimension style", L"Standard"),
                                           dv::field<&T::arrow_>(71, K::kInt).range(0, 1).orDefault(1),
                                           dv::kept(72),
                                           dv::field<&T::annoType_>(73, K::kInt).range(0, 3).orDefault(3),
                                           dv::kept(74),
                                           dv::kept(75),
                                           dv::kept(40),
                                           dv::kept(41),
                                           dv::hook(std::make_shared<LeaderVertices>()),
                                           dv::field<&T::annotation_>(340, K::kId).optional(),
                                           dv::field<&T::normal_>(210, K::kNormal).orDefault(AcGeVector3d::kZAxis),
                                       }}}};
  return table;
}
