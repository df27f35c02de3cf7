#include "db/giworlddraw.h"

#include "db/dbentity.h"

namespace dv {
namespace {

struct Traits {
  Adesk::UInt16 color = kColorByLayer;
  AcDbObjectId linetype;
  double linetypeScale = 1.0;
  AcDb::LineWeight lineWeight = AcDb::kLnWtByLayer;
  AcGiFillType fill = kAcGiFillNever;
};

Traits traitsOf(const AcDbEntity* ent) {
  Traits t;
  t.color = ent->colorIndex();
  t.linetype = ent->linetypeId();
  t.linetypeScale = ent->linetypeScale();
  t.lineWeight = ent->lineWeight();
  return t;
}

class Recorder final : public AcGiWorldDraw, public AcGiSubEntityTraits, public AcGiWorldGeometry {
 public:
  explicit Recorder(WorldDrawRecording& out) : out_(out) {}

  void begin(const AcDbEntity* ent) { traits_ = traitsOf(ent); }

  AcGiSubEntityTraits& subEntityTraits() const override { return const_cast<Recorder&>(*this); }
  AcGiWorldGeometry& geometry() const override { return const_cast<Recorder&>(*this); }

  void setColor(Adesk::UInt16 color) override { traits_.color = color; }
  Adesk::UInt16 color() const override { return traits_.color; }
  void setLineType(AcDbObjectId id) override { traits_.linetype = id; }
  AcDbObjectId lineTypeId() const override { return traits_.linetype; }
  void setLineTypeScale(double scale) override { traits_.linetypeScale = scale; }
  double lineTypeScale() const override { return traits_.linetypeScale; }
  void setLineWeight(AcDb::LineWeight weight) override { traits_.lineWeight = weight; }
  AcDb::LineWeight lineWeight() const override { return traits_.lineWeight; }
  void setFillType(AcGiFillType type) override { traits_.fill = type; }
  AcGiFillType fillType() const override { return traits_.fill; }

  bool polyline(Adesk::UInt32 n, const AcGePoint3d* points, const AcGeVector3d*, Adesk::IntPtr) const override {
    if (points == nullptr && n > 0) return false;
    GiPrimitive p = make(GiPrimitive::Kind::kPolyline);
    for (Adesk::UInt32 i = 0; i < n; ++i) p.points.push_back(world(points[i]));
    return add(std::move(p));
  }
  bool polygon(Adesk::UInt32 n, const AcGePoint3d* points) const override { return polyPolygon(1, &n, points); }
  bool polyPolygon(Adesk::UInt32 count, const Adesk::UInt32* sizes, const AcGePoint3d* points) const override {
    if (count > 0 && (sizes == nullptr || points == nullptr)) return false;
    GiPrimitive p = make(GiPrimitive::Kind::kPolygon);
    p.filled = traits_.fill == kAcGiFillAlways;
    std::size_t at = 0;
    for (Adesk::UInt32 k = 0; k < count; ++k) {
      p.counts.push_back(sizes[k]);
      for (Adesk::UInt32 i = 0; i < sizes[k]; ++i) p.points.push_back(world(points[at++]));
    }
    return add(std::move(p));
  }
  bool circle(const AcGePoint3d& centre, double radius, const AcGeVector3d& normal) const override {
    GiPrimitive p = make(GiPrimitive::Kind::kCircle);
    p.centre = world(centre);
    p.radius = radius * scale();
    p.normal = worldDir(normal);
    return add(std::move(p));
  }
  bool circularArc(const AcGePoint3d& centre, double radius, const AcGeVector3d& normal, const AcGeVector3d& start,
                   double sweep) const override {
    GiPrimitive p = make(GiPrimitive::Kind::kArc);
    p.centre = world(centre);
    p.radius = radius * scale();
    p.normal = worldDir(normal);
    p.startVector = worldDir(start);
    p.sweep = sweep;
    return add(std::move(p));
  }
  bool ray(const AcGePoint3d& base, const AcGePoint3d& through) const override {
    GiPrimitive p = make(GiPrimitive::Kind::kRay);
    p.points = {world(base), world(through)};
    return add(std::move(p));
  }
  bool xline(const AcGePoint3d& a, const AcGePoint3d& b) const override {
    GiPrimitive p = make(GiPrimitive::Kind::kXline);
    p.points = {world(a), world(b)};
    return add(std::move(p));
  }
  bool text(const AcGePoint3d& position, const AcGeVector3d& normal, const AcGeVector3d& direction, double height,
            double width, double oblique, const ACHAR* msg) const override {
    GiPrimitive p = make(GiPrimitive::Kind::kText);
    p.centre = world(position);
    p.normal = worldDir(normal);
    p.startVector = worldDir(direction);
    p.height = height * scale();
    p.widthFactor = width;
    p.oblique = oblique;
    p.text = msg ? msg : L"";
    return add(std::move(p));
  }
  bool draw(AcGiDrawable* drawable) const override {
    auto* ent = AcDbEntity::cast(drawable);
    if (ent == nullptr || depth_ >= kMaxDrawDepth) return false;
    auto& self = const_cast<Recorder&>(*this);
    const Traits saved = traits_;
    self.traits_ = traitsOf(ent);
    ++self.depth_;
    ent->worldDraw(&self);
    --self.depth_;
    self.traits_ = saved;
    return false;
  }
  bool pushModelTransform(const AcGeMatrix3d& m) override {
    transforms_.push_back(transforms_.empty() ? m : transforms_.back() * m);
    return false;
  }
  bool popModelTransform() override {
    if (!transforms_.empty()) transforms_.pop_back();
    return false;
  }

 private:
  GiPrimitive make(GiPrimitive::Kind kind) const {
    GiPrimitive p;
    p.kind = kind;
    p.color = traits_.color;
    p.linetype = traits_.linetype;
    p.linetypeScale = traits_.linetypeScale;
    p.lineWeight = traits_.lineWeight;
    p.depth = depth_;
    return p;
  }
  bool add(GiPrimitive p) const {
    out_.primitives.push_back(std::move(p));
    return false;
  }
  AcGePoint3d world(AcGePoint3d p) const {
    if (!transforms_.empty()) p.transformBy(transforms_.back());
    return p;
  }
  AcGeVector3d worldDir(AcGeVector3d v) const {
    if (!transforms_.empty()) v.transformBy(transforms_.back());
    return v;
  }
  double scale() const {
    if (transforms_.empty()) return 1.0;
    return AcGeVector3d(1, 0, 0).transformBy(transforms_.back()).length();
  }

  WorldDrawRecording& out_;
  Traits traits_;
  int depth_ = 0;
  std::vector<AcGeMatrix3d> transforms_;
};

}  // namespace

WorldDrawRecording recordWorldDraw(AcDbEntity* ent) {
  WorldDrawRecording out;
  if (ent == nullptr) return out;
  Recorder recorder(out);
  recorder.begin(ent);
  out.result = ent->worldDraw(&recorder);
  return out;
}

}  // namespace dv
