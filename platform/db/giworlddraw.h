#pragma once
// The world-draw interfaces an entity draws itself through (subWorldDraw),
// and a recorder of what it draws. There is no screen: dv::recordWorldDraw
// runs an entity's worldDraw into a recording, so that a test sees each
// primitive with the colour the traits held when it was drawn.
//
// An entity sets traits (setColor) and hands primitives to the geometry:
// polyline(n, points) an open polyline through n points, circle(centre,
// radius, normal) a full circle.

#include <vector>

#include "base/acdefs.h"
#include "ge/gevec.h"

class AcDbEntity;

class AcGiSubEntityTraits {
 public:
  virtual ~AcGiSubEntityTraits() = default;
  virtual void setColor(Adesk::UInt16 color) = 0;
  virtual Adesk::UInt16 color() const = 0;
};

class AcGiWorldGeometry {
 public:
  virtual ~AcGiWorldGeometry() = default;
  virtual bool polyline(Adesk::UInt32 nbPoints, const AcGePoint3d* pVertexList, const AcGeVector3d* pNormal = nullptr,
                        Adesk::IntPtr lBaseSubEntMarker = -1) const = 0;
  virtual bool circle(const AcGePoint3d& center, double radius, const AcGeVector3d& normal) const = 0;
};

class AcGiWorldDraw {
 public:
  virtual ~AcGiWorldDraw() = default;
  virtual AcGiSubEntityTraits& subEntityTraits() const = 0;
  virtual AcGiWorldGeometry& geometry() const = 0;
};

namespace dv {

// One primitive as an entity drew it.
struct GiPrimitive {
  enum class Kind { kPolyline, kCircle };
  Kind kind = Kind::kPolyline;
  Adesk::UInt16 color = 256;       // the traits' colour when it was drawn
  std::vector<AcGePoint3d> points;  // kPolyline
  AcGePoint3d centre;               // kCircle
  double radius = 0.0;
  AcGeVector3d normal;
};

struct WorldDrawRecording {
  bool result = false;  // what worldDraw answered
  std::vector<GiPrimitive> primitives;
};

// Draws ent (open for read at least) into a recording. The traits start at
// the entity's own colour.
WorldDrawRecording recordWorldDraw(AcDbEntity* ent);

}  // namespace dv
