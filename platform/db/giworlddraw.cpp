/*
 * Keeps the drawing state that entities draw into: a stack of composed model transforms, the
 * current traits and the nesting depth. The Recorder also records each primitive an entity's
 * worldDraw hands over. recordWorldDraw seeds the traits from the entity and runs its worldDraw
 * through a Recorder. The Recorder stamps each primitive with the traits and depth of the moment
 * and maps its coordinates through the top transform. Nested drawables come back through draw,
 * which saves the traits, takes the nested entity's own and goes one level deeper, restoring the
 * saved traits afterwards so the nested entity's settings never reach later primitives.
 */
#include "db/giworlddraw.h"

#include "db/dbentity.h"

namespace dv {

bool GiDrawer::pushModelTransform(const AcGeMatrix3d& m) {
  // Each entry is the product of everything pushed so far, earlier matrices on the left, so
  // toWorld needs only the top one: pushing A then B stores A and A*B, and a point goes through B
  // first, then A.
  transforms_.push_back(transforms_.empty() ? m : transforms_.back() * m);
  return false;
}

bool GiDrawer::popModelTransform() {
  // A pop with nothing pushed is ignored rather than failing.
  if (!transforms_.empty()) transforms_.pop_back();
  return false;
}

void GiDrawer::takeTraits(const AcDbEntity* ent) {
  // The reset puts the fill type back to never, since an entity's properties carry no fill.
  traits_ = Traits{};
  traits_.color = ent->colorIndex();
  traits_.linetype = ent->linetypeId();
  traits_.linetypeScale = ent->linetypeScale();
  traits_.lineWeight = ent->lineWeight();
}

bool GiDrawer::drawNested(AcDbEntity* ent) {
  // At depth kMaxDrawDepth the nested draw is skipped and answers false, which ends a block that
  // holds itself.
  if (ent == nullptr || depth_ >= kMaxDrawDepth) return false;
  const Traits saved = traits_;
  takeTraits(ent);
  ++depth_;
  // The nested worldDraw's own answer is not passed on.
  ent->worldDraw(this);
  --depth_;
  // Restored so the caller's later primitives use the traits it had set, not the nested entity's.
  traits_ = saved;
  return true;
}

AcGePoint3d GiDrawer::toWorld(AcGePoint3d p) const {
  if (!transforms_.empty()) p.transformBy(transforms_.back());
  return p;
}

AcGeVector3d GiDrawer::toWorld(AcGeVector3d v) const {
  if (!transforms_.empty()) v.transformBy(transforms_.back());
  return v;
}

namespace {

class Recorder final : public GiDrawer {
 public:
  explicit Recorder(WorldDrawRecording& out) : out_(out) {}

  void begin(const AcDbEntity* ent) { takeTraits(ent); }

  bool polyline(Adesk::UInt32 n, const AcGePoint3d* points, const AcGeVector3d*, Adesk::IntPtr) const override {
    // Null points with n above zero are refused; n of zero records an empty polyline.
    if (points == nullptr && n > 0) return false;
    GiPrimitive p = make(GiPrimitive::Kind::kPolyline);
    for (Adesk::UInt32 i = 0; i < n; ++i) p.points.push_back(toWorld(points[i]));
    return add(std::move(p));
  }
  // A polygon is a polyPolygon of one outline, so it gets the same fill handling.
  bool polygon(Adesk::UInt32 n, const AcGePoint3d* points) const override { return polyPolygon(1, &n, points); }
  bool polyPolygon(Adesk::UInt32 count, const Adesk::UInt32* sizes, const AcGePoint3d* points) const override {
    if (count > 0 && (sizes == nullptr || points == nullptr)) return false;
    GiPrimitive p = make(GiPrimitive::Kind::kPolygon);
    // The fill is read at the moment of the call, so setFillType affects only later polygons.
    p.filled = traits_.fill == kAcGiFillAlways;
    // The index walks the one shared point array across outlines: sizes {4, 3} take points 0 to 3,
    // then 4 to 6.
    std::size_t at = 0;
    for (Adesk::UInt32 k = 0; k < count; ++k) {
      p.counts.push_back(sizes[k]);
      for (Adesk::UInt32 i = 0; i < sizes[k]; ++i) p.points.push_back(toWorld(points[at++]));
    }
    return add(std::move(p));
  }
  bool circle(const AcGePoint3d& centre, double radius, const AcGeVector3d& normal) const override {
    GiPrimitive p = make(GiPrimitive::Kind::kCircle);
    p.centre = toWorld(centre);
    // The radius is stretched by the length the transform gives the unit X vector: a uniform scale
    // of 2 turns radius 10 into 20.
    p.radius = radius * scale();
    p.normal = toWorld(normal);
    return add(std::move(p));
  }
  bool circularArc(const AcGePoint3d& centre, double radius, const AcGeVector3d& normal, const AcGeVector3d& start,
                   double sweep) const override {
    GiPrimitive p = make(GiPrimitive::Kind::kArc);
    p.centre = toWorld(centre);
    p.radius = radius * scale();
    p.normal = toWorld(normal);
    p.startVector = toWorld(start);
    p.sweep = sweep;
    return add(std::move(p));
  }
  bool ray(const AcGePoint3d& base, const AcGePoint3d& through) const override {
    GiPrimitive p = make(GiPrimitive::Kind::kRay);
    p.points = {toWorld(base), toWorld(through)};
    return add(std::move(p));
  }
  bool xline(const AcGePoint3d& a, const AcGePoint3d& b) const override {
    GiPrimitive p = make(GiPrimitive::Kind::kXline);
    p.points = {toWorld(a), toWorld(b)};
    return add(std::move(p));
  }
  bool text(const AcGePoint3d& position, const AcGeVector3d& normal, const AcGeVector3d& direction, double height,
            double width, double oblique, const ACHAR* msg) const override {
    GiPrimitive p = make(GiPrimitive::Kind::kText);
    p.centre = toWorld(position);
    p.normal = toWorld(normal);
    p.startVector = toWorld(direction);
    p.height = height * scale();
    // Width factor and oblique angle are ratios and angles, so only the height is scaled.
    p.widthFactor = width;
    p.oblique = oblique;
    // A null string records as empty text.
    p.text = msg ? msg : L"";
    return add(std::move(p));
  }
  bool draw(AcGiDrawable* drawable) const override {
    // draw is const, but a nested draw changes traits and depth, hence the cast; the answer is
    // false whether or not anything was drawn.
    const_cast<Recorder*>(this)->drawNested(AcDbEntity::cast(drawable));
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
    // 0 for the entity's own primitives, higher inside nested draws.
    p.depth = depth_;
    return p;
  }
  bool add(GiPrimitive p) const {
    // false tells the entity to go on drawing.
    out_.primitives.push_back(std::move(p));
    return false;
  }
  // The scale factor the transform gives along X, 1 with no transform pushed.
  double scale() const { return toWorld(AcGeVector3d(1, 0, 0)).length(); }

  WorldDrawRecording& out_;
};

}  // namespace

WorldDrawRecording recordWorldDraw(AcDbEntity* ent) {
  WorldDrawRecording out;
  if (ent == nullptr) return out;
  Recorder recorder(out);
  // Seeds the traits from the entity's properties; depth is 0 and no transform is pushed.
  recorder.begin(ent);
  // The recording keeps worldDraw's own answer next to the primitives.
  out.result = ent->worldDraw(&recorder);
  return out;
}

}  // namespace dv
