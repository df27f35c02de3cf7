#include "db/giworlddraw.h"

#include "db/dbentity.h"

namespace dv {
namespace {

class Recorder final : public AcGiWorldDraw, public AcGiSubEntityTraits, public AcGiWorldGeometry {
 public:
  explicit Recorder(WorldDrawRecording& out, Adesk::UInt16 color) : out_(out), color_(color) {}

  AcGiSubEntityTraits& subEntityTraits() const override { return const_cast<Recorder&>(*this); }
  AcGiWorldGeometry& geometry() const override { return const_cast<Recorder&>(*this); }

  void setColor(Adesk::UInt16 color) override { color_ = color; }
  Adesk::UInt16 color() const override { return color_; }

  bool polyline(Adesk::UInt32 n, const AcGePoint3d* points, const AcGeVector3d*, Adesk::IntPtr) const override {
    if (points == nullptr && n > 0) return false;
    GiPrimitive p;
    p.kind = GiPrimitive::Kind::kPolyline;
    p.color = color_;
    p.points.assign(points, points + n);
    out_.primitives.push_back(std::move(p));
    return false;  // false: go on drawing
  }
  bool circle(const AcGePoint3d& centre, double radius, const AcGeVector3d& normal) const override {
    GiPrimitive p;
    p.kind = GiPrimitive::Kind::kCircle;
    p.color = color_;
    p.centre = centre;
    p.radius = radius;
    p.normal = normal;
    out_.primitives.push_back(std::move(p));
    return false;
  }

 private:
  WorldDrawRecording& out_;
  Adesk::UInt16 color_;
};

}  // namespace

WorldDrawRecording recordWorldDraw(AcDbEntity* ent) {
  WorldDrawRecording out;
  if (ent == nullptr) return out;
  Recorder recorder(out, ent->colorIndex());
  out.result = ent->worldDraw(&recorder);
  return out;
}

}  // namespace dv
