#pragma once
// AcDb2dPolyline: the old-style 2D polyline, a header entity that owns its
// vertices (AcDb2dVertex entities) and a closing AcDbSequenceEnd, each an
// object with its own handle. Vertex positions are in the polyline's object
// coordinate system, their z the elevation.
//
// Vertices appended while the polyline is not in a database are held by it
// and enter the database with it (after the polyline, before the SEQEND);
// later ones are added as they are appended. A copy (clone) copies the
// vertices. The curve services follow the lightweight polyline's rules
// (dbpl.h) over the live vertices.
//
// DXF: the header (subclass AcDb2dPolyline: 66 1, 10 (0, 0, elevation), 39,
// 70 flags (1 closed, 2 fit curve, 4 spline; every other bit, such as 128
// linetype generation, kept as it came), 71 and 72 the M and N sizes of a
// polygon mesh (written when not 0), 40, 41 default widths, 75 the kind of
// spline, 210) and each VERTEX (AcDbVertex, AcDb2dVertex: 10, 40, 41, 42, 70
// kept whole, 50) and the SEQEND are separate records.
//
// Polygon meshes (flag 16, M rows of N vertices, vertex flag 64) are held by
// this class too, as the stand-in has no class of their own: their vertices
// keep their own Z (group 10 as it came), and their files carry this class's
// subclass markers. The curve services see the vertices as a 2D outline.

#include <vector>

#include "db/dbcurve.h"
#include "db/dbents.h"
#include "db/dbidcursor.h"
#include "db/dbplpath.h"

namespace AcDb {
enum Poly2dType { k2dSimplePoly = 0, k2dFitCurvePoly = 1, k2dQuadSplinePoly = 2, k2dCubicSplinePoly = 3 };
enum Vertex2dType { k2dVertex = 0, k2dSplineCtlVertex = 1, k2dSplineFitVertex = 2, k2dCurveFitVertex = 3 };
}  // namespace AcDb

class AcDb2dVertex : public AcDbEntity {
  DV_RX_DECLARE(AcDb2dVertex)
 public:
  AcDb2dVertex() = default;
  explicit AcDb2dVertex(const AcGePoint3d& position, double bulge = 0.0, double startWidth = 0.0,
                        double endWidth = 0.0, double tangent = 0.0);
  AcDb::Vertex2dType vertexType() const { return type_; }
  AcGePoint3d position() const { return position_; }
  Acad::ErrorStatus setPosition(const AcGePoint3d& p);
  double bulge() const { return bulge_; }
  Acad::ErrorStatus setBulge(double b);
  double startWidth() const { return startWidth_; }
  Acad::ErrorStatus setStartWidth(double w);
  double endWidth() const { return endWidth_; }
  Acad::ErrorStatus setEndWidth(double w);
  double tangent() const { return tangent_; }
  Acad::ErrorStatus setTangent(double t);
  bool isTangentUsed() const { return (flags_ & kTangentFlag) != 0; }

  DV_DECLARE_FIELDS

 private:
  static constexpr int kTangentFlag = 2;  // in the flags: the tangent is in use
  AcGePoint3d position_;
  double bulge_ = 0.0, startWidth_ = 0.0, endWidth_ = 0.0, tangent_ = 0.0;
  int flags_ = 0;
  AcDb::Vertex2dType type_ = AcDb::k2dVertex;
};

// Walks the ids of a complex entity's parts (vertices), following the owner
// by id. The entity() pointer form is not offered: open the id.
class AcDbObjectIterator {
 public:
  AcDbObjectIterator(AcDbObjectId ownerId, bool skipErased = true);
  void start(bool atEnd = false);
  bool done() const;
  void step(bool backwards = false, bool skipErased = true);
  AcDbObjectId objectId() const;
  Acad::ErrorStatus seek(AcDbObjectId id);

 private:
  dv::IdListCursor cursor_;
  bool skipErased_;
};

class AcDb2dPolyline : public AcDbCurve {
  DV_RX_DECLARE(AcDb2dPolyline)
 public:
  AcDb2dPolyline() = default;
  // Vertices from points (their z ignored: the elevation counts), with
  // optional bulges.
  AcDb2dPolyline(AcDb::Poly2dType type, const AcGePoint3dArray& vertices, double elevation = 0.0,
                 bool closed = false, double defStartWidth = 0.0, double defEndWidth = 0.0,
                 const AcGeDoubleArray* bulges = nullptr);
  ~AcDb2dPolyline() override;

  AcDb::Poly2dType polyType() const { return type_; }
  // Group 70 as filed: closure, curve kind and every other bit kept.
  int polylineFlags() const;
  bool isPolygonMesh() const { return (otherFlags_ & kPolygonMeshFlag) != 0; }
  // The M and N sizes of a polygon mesh (0 for other polylines).
  int meshM() const { return meshM_; }
  int meshN() const { return meshN_; }
  static constexpr int kPolygonMeshFlag = 16;
  Acad::ErrorStatus setPolyType(AcDb::Poly2dType type);
  bool isClosed() const override { return closed_; }
  Acad::ErrorStatus makeClosed();
  Acad::ErrorStatus makeOpen();
  double elevation() const { return elevation_; }
  Acad::ErrorStatus setElevation(double elevation);
  AcGeVector3d normal() const { return normal_; }
  Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
  double thickness() const { return thickness_; }
  Acad::ErrorStatus setThickness(double thickness);
  double defaultStartWidth() const { return defStartWidth_; }
  double defaultEndWidth() const { return defEndWidth_; }
  Acad::ErrorStatus setDefaultStartWidth(double w);
  Acad::ErrorStatus setDefaultEndWidth(double w);

  // Appends a vertex that is not in a database (it comes back open for write
  // when the polyline is in one). The polyline must be open for write.
  Acad::ErrorStatus appendVertex(AcDb2dVertex* vertex);
  Acad::ErrorStatus appendVertex(AcDbObjectId& id, AcDb2dVertex* vertex);
  AcDbObjectIterator* vertexIterator() const;
  Acad::ErrorStatus openVertex(AcDb2dVertex*& vertex, AcDbObjectId id, AcDb::OpenMode mode,
                               bool openErased = false) const;
  Acad::ErrorStatus openSequenceEnd(AcDbSequenceEnd*& seqEnd, AcDb::OpenMode mode);
  // The world position of a vertex of this polyline.
  AcGePoint3d vertexPosition(const AcDb2dVertex& vertex) const;
  // Vertex ids in order (erased ones included) and the SEQEND's id.
  const std::vector<AcDbObjectId>& vertexIds() const { return vertices_; }
  AcDbObjectId sequenceEndId() const { return seqEnd_; }
  // The live vertices as a path (the curve services' view).
  dv::PlinePath path() const;

  bool isPlanar() const override { return true; }
  Acad::ErrorStatus getStartParam(double& p) const override;
  Acad::ErrorStatus getEndParam(double& p) const override;
  Acad::ErrorStatus getStartPoint(AcGePoint3d& p) const override;
  Acad::ErrorStatus getEndPoint(AcGePoint3d& p) const override;
  Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& p) const override;
  Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& p, double& param) const override;
  Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;
  Acad::ErrorStatus getParamAtDist(double dist, double& param) const override;
  Acad::ErrorStatus getFirstDeriv(double param, AcGeVector3d& d) const override;
  using AcDbCurve::getFirstDeriv;
  using AcDbCurve::getClosestPointTo;
  Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& given, AcGePoint3d& onCurve, bool extend = false) const override;
  Acad::ErrorStatus getArea(double& area) const override;

  DV_DECLARE_FIELDS

 protected:
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  // The path; a spline-fit polyline through its fitted vertices (not its
  // frame); a polygon mesh as its rows and columns.
  bool subWorldDraw(AcGiWorldDraw* wd) override;
  Acad::ErrorStatus subGetGeomExtents(AcDbExtents& ext) const override;
  Acad::ErrorStatus subExplode(AcDbVoidPtrArray& pieces) const override;
  void addedToDatabase() override;

 private:
  friend class AcDbPolyline;
  friend struct dv::ObjectAccess;
  // The vertex objects in order: held ones, or the live ones in the database.
  std::vector<const AcDb2dVertex*> vertexObjects() const;
  AcDb::Poly2dType type_ = AcDb::k2dSimplePoly;
  bool closed_ = false;
  int otherFlags_ = 0;  // the bits of group 70 other than closure and curve kind
  int meshM_ = 0, meshN_ = 0;
  double elevation_ = 0.0, thickness_ = 0.0, defStartWidth_ = 0.0, defEndWidth_ = 0.0;
  AcGeVector3d normal_{0, 0, 1};
  std::vector<AcDbObjectId> vertices_;
  AcDbObjectId seqEnd_;
  std::vector<AcDb2dVertex*> held_;  // vertices owned while not in a database
};
