#include "db/dbtext.h"

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "db/dbcurve.h"
#include "db/dbdatabase.h"
#include "db/dbents.h"
#include "db/dbgeomsvc.h"
#include "db/dbgeomtext.h"
#include "db/dbimpl.h"
#include "db/dbsymtb.h"
#include "db/giworlddraw.h"

DV_RX_DEFINE(AcDbText, AcDbEntity, L"TEXT")
DV_RX_DEFINE(AcDbMText, AcDbEntity, L"MTEXT")

using dv::DxfItem;

namespace {

// The angle in the plane of normal of a world direction.
double angleInPlane(const AcGeVector3d& normal, const AcGeVector3d& dir) {
  const dv::Ocs ocs(normal);
  return dv::normalizeAngle(std::atan2(dir.dotProduct(ocs.y), dir.dotProduct(ocs.x)));
}

AcGeVector3d directionInPlane(const AcGeVector3d& normal, double angle) {
  const dv::Ocs ocs(normal);
  return ocs.x * std::cos(angle) + ocs.y * std::sin(angle);
}

// Whether two directions are the same to the bit (the comparisons of
// AcGeVector3d allow a tolerance).
bool sameBits(const AcGeVector3d& a, const AcGeVector3d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The angle in [0, 2pi) in the plane of normal of a direction read from a
// file or a list. A direction this program wrote is directionInPlane of an
// angle, and atan2 of it may come out a unit in the last place or two
// beside that angle: the neighbouring angles whose direction is the one
// read, to the bit, are taken first, so that a text saved and read back
// has the rotation it was given (where that lies within a turn).
double angleOfDirectionRead(const AcGeVector3d& normal, const AcGeVector3d& dir) {
  const double found = angleInPlane(normal, dir);
  constexpr int kUlpsAside = 4;
  double below = found, above = found;
  for (int k = 0; k <= kUlpsAside; ++k) {
    for (const double a : {below, above})
      if (a >= 0.0 && a < kGeTwoPi && sameBits(directionInPlane(normal, a), dir)) return a;
    below = std::nextafter(below, -1.0);
    above = std::nextafter(above, 8.0);
  }
  return found;
}

// World X projected into the plane of normal (of unit length), the
// direction a text that gives none runs in (as the file format means a
// missing MTEXT 11, and other readers take it): world X itself under a
// normal along world Z or Y. None where world X projects to nothing (a
// normal along world X): such a text runs along its plane's own X axis.
std::optional<AcGeVector3d> worldXInPlane(const AcGeVector3d& normal) {
  const AcGeVector3d n = normal.isZeroLength() ? AcGeVector3d::kZAxis : normal.normal();
  const AcGeVector3d projected = AcGeVector3d::kXAxis - n * n.x;
  if (projected.isZeroLength()) return std::nullopt;
  return dv::unitVector(projected);
}

// Rotation and normal after a transform, from the text's direction before
// it (world).
void transformFrame(const AcGeMatrix3d& m, AcGeVector3d& normal, double& rotation, AcGeVector3d dir) {
  dir.transformBy(m);
  AcGeVector3d n = normal;
  n.transformBy(m);
  if (!n.isZeroLength()) normal = n.normal();
  if (!dir.isZeroLength()) rotation = angleInPlane(normal, dir);
}

}  // namespace


// ---- text ---------------------------------------------------------------------------
AcDbText::AcDbText(const AcGePoint3d& position, const ACHAR* text, AcDbObjectId style, double height, double rotation)
    : position_(position), alignment_(position), text_(text ? text : L""), style_(style), height_(height),
      rotation_(rotation) {}

DV_DEFINE_SETTER(AcDbText, setPosition, position_, const AcGePoint3d&)
DV_DEFINE_SETTER(AcDbText, setAlignmentPoint, alignment_, const AcGePoint3d&)
DV_DEFINE_SETTER(AcDbText, setRotation, rotation_, double)
DV_DEFINE_SETTER(AcDbText, setOblique, oblique_, double)
DV_DEFINE_SETTER(AcDbText, setHorizontalMode, hmode_, AcDb::TextHorzMode)
DV_DEFINE_SETTER(AcDbText, setVerticalMode, vmode_, AcDb::TextVertMode)
DV_DEFINE_SETTER(AcDbText, setThickness, thickness_, double)

ACHAR* AcDbText::textString() const { return dv::newBufferCopy(text_); }

Acad::ErrorStatus AcDbText::setTextString(const ACHAR* text) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  text_ = text ? text : L"";
  return Acad::eOk;
}

Acad::ErrorStatus AcDbText::setTextStyle(AcDbObjectId style) {
  if (!AcDbTextStyleTableRecord::cast(dv::peekObject(style))) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  style_ = style;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbText::setHeight(double h) {
  if (!(h > 0.0) || !std::isfinite(h)) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  height_ = h;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbText::setWidthFactor(double f) {
  if (!(f > 0.0) || !std::isfinite(f)) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  widthFactor_ = f;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbText::mirrorInX(bool mirror) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  mirror_ = mirror ? (mirror_ | 2) : (mirror_ & ~2);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbText::mirrorInY(bool mirror) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  mirror_ = mirror ? (mirror_ | 4) : (mirror_ & ~4);
  return Acad::eOk;
}

DV_DEFINE_NORMAL_SETTER(AcDbText)

void AcDbText::addedToDatabase() {
  AcDbDatabase* db = database();
  if (!AcDbTextStyleTableRecord::cast(dv::peekObject(style_))) style_ = db->textstyle();
  if (!(height_ > 0.0)) height_ = db->textsize();
}

Acad::ErrorStatus AcDbText::subTransformBy(const AcGeMatrix3d& m) {
  if (!m.isUniScaledOrtho()) return Acad::eNotApplicable;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  position_.transformBy(m);
  alignment_.transformBy(m);
  transformFrame(m, normal_, rotation_, directionInPlane(normal_, rotation_));
  height_ *= m.scale();
  thickness_ *= m.scale();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbText::subGetGeomExtents(AcDbExtents& ext) const { return dv::geo::textExtents(this, ext); }

// ---- paragraph text --------------------------------------------------------------------
DV_DEFINE_SETTER(AcDbMText, setLocation, location_, const AcGePoint3d&)
DV_DEFINE_SETTER(AcDbMText, setFlowDirection, flow_, FlowDirection)

Acad::ErrorStatus AcDbMText::setContents(const ACHAR* text) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  contents_ = text ? text : L"";
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::setTextHeight(double h) {
  if (!(h > 0.0) || !std::isfinite(h)) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  height_ = h;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::setWidth(double w) {
  if (!(w >= 0.0) || !std::isfinite(w)) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  width_ = w;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::setAttachment(AttachmentPoint a) {
  if (a < kTopLeft || a > kBottomRight) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  attachment_ = a;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::setAttachmentMovingLocation(AttachmentPoint a) {
  if (a < kTopLeft || a > kBottomRight) return Acad::eInvalidInput;
  double w = 0.0, h = 0.0;
  if (Acad::ErrorStatus es = dv::geo::mtextActualSize(this, w, h); es != Acad::eOk) return es;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  // Offsets of the attachment points from the top-left corner of the box.
  auto offset = [&](AttachmentPoint p) {
    const int col = (p - 1) % 3, row = (p - 1) / 3;
    return AcGeVector2d(col * w / 2.0, -row * h / 2.0);
  };
  const AcGeVector2d d = offset(a) - offset(attachment_);
  const AcGeVector3d x = direction();
  const AcGeVector3d y = normal_.crossProduct(x).normal();
  location_ += x * d.x + y * d.y;
  attachment_ = a;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::setTextStyle(AcDbObjectId style) {
  if (!AcDbTextStyleTableRecord::cast(dv::peekObject(style))) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  style_ = style;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::setLineSpacingFactor(double f) {
  if (!(f > 0.0) || !std::isfinite(f)) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  spacing_ = f;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::setRotation(double a) {
  if (!std::isfinite(a)) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  turnTo(a);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::setNormal(const AcGeVector3d& n) {
  if (!dv::isFiniteValue(n) || n.isZeroLength()) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  normal_ = n.normal();
  turnTo(rotation_);
  return Acad::eOk;
}

void AcDbMText::turnTo(double angle) {
  rotation_ = angle;
  direction_ = directionInPlane(normal_, angle);
}

void AcDbMText::runAlong(const AcGeVector3d& dir) {
  rotation_ = angleOfDirectionRead(normal_, dir);
  const AcGeVector3d unit = dv::unitVector(dir);
  // One out of the plane (a list's 11 under a normal changed) is taken
  // into it, as other readers take it.
  direction_ = unit.isPerpendicularTo(normal_) ? unit : directionInPlane(normal_, rotation_);
}

double AcDbMText::actualWidth() const {
  double w = 0.0, h = 0.0;
  return dv::geo::mtextActualSize(this, w, h) == Acad::eOk ? w : 0.0;
}

double AcDbMText::actualHeight() const {
  double w = 0.0, h = 0.0;
  return dv::geo::mtextActualSize(this, w, h) == Acad::eOk ? h : 0.0;
}

Acad::ErrorStatus AcDbMText::getBoundingPoints(AcGePoint3dArray& points) const {
  points.removeAll();
  double w = 0.0, h = 0.0;
  if (Acad::ErrorStatus es = dv::geo::mtextActualSize(this, w, h); es != Acad::eOk) return es;
  const int col = (attachment_ - 1) % 3, row = (attachment_ - 1) / 3;
  const AcGeVector3d x = direction();
  const AcGeVector3d y = normal_.crossProduct(x).normal();
  const AcGePoint3d topLeft = location_ - x * (col * w / 2.0) + y * (row * h / 2.0);
  points.append(topLeft);
  points.append(topLeft + x * w);
  points.append(topLeft - y * h);
  points.append(topLeft + x * w - y * h);
  return Acad::eOk;
}

void AcDbMText::addedToDatabase() {
  if (!AcDbTextStyleTableRecord::cast(dv::peekObject(style_))) style_ = database()->textstyle();
}

Acad::ErrorStatus AcDbMText::subTransformBy(const AcGeMatrix3d& m) {
  if (!m.isUniScaledOrtho()) return Acad::eNotApplicable;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  location_.transformBy(m);
  transformFrame(m, normal_, rotation_, direction_);
  turnTo(rotation_);
  height_ *= m.scale();
  width_ *= m.scale();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::subGetGeomExtents(AcDbExtents& ext) const { return dv::geo::mtextExtents(this, ext); }
Acad::ErrorStatus AcDbMText::subExplode(AcDbVoidPtrArray& pieces) const { return dv::geo::explodeMText(this, pieces); }

// ---- drawing ---------------------------------------------------------------------------
namespace {

// The text's shown characters set into its box: from the lower-left corner
// along the box's bottom edge, capitals as tall as the box, the advance
// stretched to the box's width. The normal follows the box's frame, so a
// mirrored box draws mirrored glyphs.
void drawTextInBox(AcGiWorldDraw* wd, const AcDbText* text) {
  const std::wstring shown = dv::geo::displayedText(text->textStringConst());
  if (shown.empty()) return;
  const dv::geo::TextBox box = dv::geo::textBox(text);
  const AcGeVector3d along = box.corner[1] - box.corner[0], up = box.corner[3] - box.corner[0];
  const double height = up.length();
  const double advance = dv::geo::textAdvance(text->textStringConst(), height);
  const AcGeVector3d normal = along.crossProduct(up);
  if (!(height > 0.0) || !(advance > 0.0) || normal.isZeroLength()) return;
  wd->geometry().text(box.corner[0], normal.normal(), along.normal(), height, along.length() / advance,
                      text->oblique(), shown.c_str());
}

}  // namespace

bool AcDbText::subWorldDraw(AcGiWorldDraw* wd) {
  drawTextInBox(wd, this);
  return true;
}

bool AcDbMText::subWorldDraw(AcGiWorldDraw* wd) {
  AcDbVoidPtrArray lines;
  if (explode(lines) != Acad::eOk) return true;
  for (int k = 0; k < lines.length(); ++k) {
    std::unique_ptr<AcDbText> line(static_cast<AcDbText*>(lines[k]));
    drawTextInBox(wd, line.get());
  }
  return true;
}

// ---- filing ---------------------------------------------------------------------------
namespace {
using K = dv::FieldKind;
struct MTextContents;
struct MTextDirection;

// MTEXT contents longer than this go out in 3 groups of this length before
// the final 1.
constexpr std::size_t kMTextChunk = 250;

bool never(const AcDbObject*) { return false; }
void keep(AcDbObject*) {}
}  // namespace

// An MText's contents: 3 groups, then the last piece in 1. A list gives the
// whole text with 1, so its 1 stands for the object's 3 groups too.
template <>
struct dv::FieldAccess<MTextContents> final : dv::FieldHook {
  std::vector<int> codes() const override { return {1, 3}; }
  std::vector<int> dependents() const override { return {3}; }

  void dxfOut(const AcDbObject* obj, AcDbDxfFiler* filer) const override {
    const std::wstring& text = static_cast<const AcDbMText*>(obj)->contents_;
    std::size_t at = 0;
    for (; text.size() - at > kMTextChunk; at += kMTextChunk) filer->writeItem(3, text.substr(at, kMTextChunk));
    filer->writeItem(1, text.substr(at));
  }

  struct Reader final : dv::HookReader {
    std::wstring head, last;
    bool hasText = false;
    dv::ItemUse take(const DxfItem& item, const AcDbDxfFiler*) override {
      std::wstring s;
      if (!item.getString(s)) return dv::ItemUse::kBad;
      if (item.code == 3) {
        head += s;
      } else {
        last = std::move(s);
        hasText = true;
      }
      return dv::ItemUse::kUsed;
    }
    bool finish(AcDbObject* obj, AcDbDxfFiler*) override {
      if (hasText || !head.empty()) static_cast<AcDbMText*>(obj)->contents_ = head + last;
      return true;
    }
  };
  std::unique_ptr<dv::HookReader> reader(const AcDbObject*) const override { return std::make_unique<Reader>(); }

  void dwgOut(const AcDbObject* obj, AcDbDwgFiler* filer) const override {
    filer->writeString(static_cast<const AcDbMText*>(obj)->contents_);
  }
  void dwgIn(AcDbObject* obj, AcDbDwgFiler* filer) const override {
    std::wstring text;
    if (filer->readString(text) == Acad::eOk) static_cast<AcDbMText*>(obj)->contents_ = std::move(text);
  }
};

// An MText's rotation: files and lists carry its direction (11, world),
// the one it keeps (a direction read is kept as it came, see runAlong);
// the binary filer the angle and the direction themselves, so that copies
// and undo keep both to the bit. A zero direction leaves the rotation that
// 50 gave; with neither, the text runs along world X in its plane (see the
// 50 field). The direction is written whenever the text is turned or its
// normal is not +Z: the rotation counts from its plane's X axis, which
// other readers do not derive from the normal (without 11 they take world
// X, turning a text of normal -Z by 180 degrees), and whenever it is not
// the plane's X axis to the bit (a direction read a unit in the last place
// beside world X has the angle 0, and reading world X in its place would
// change the next save).
template <>
struct dv::FieldAccess<MTextDirection> final : dv::FieldHook {
  std::vector<int> codes() const override { return {11}; }

  void dxfOut(const AcDbObject* obj, AcDbDxfFiler* filer) const override {
    const auto* m = static_cast<const AcDbMText*>(obj);
    const bool alongPlaneX = m->rotation_ == 0.0 && sameBits(m->direction_, directionInPlane(m->normal_, 0.0));
    if (!alongPlaneX || !dv::isWorldZ(m->normal_) || filer->includesDefaultValues())
      filer->writeItem(11, m->direction_);
  }

  struct Reader final : dv::HookReader {
    std::optional<AcGeVector3d> dir;
    dv::ItemUse take(const DxfItem& item, const AcDbDxfFiler*) override {
      AcGeVector3d v;
      if (!item.getVector(v) || !std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
        return dv::ItemUse::kBad;
      dir = v;
      return dv::ItemUse::kUsed;
    }
    bool finish(AcDbObject* obj, AcDbDxfFiler*) override {
      auto* m = static_cast<AcDbMText*>(obj);
      if (dir && !dir->isZeroLength()) m->runAlong(*dir);
      return true;
    }
  };
  std::unique_ptr<dv::HookReader> reader(const AcDbObject*) const override { return std::make_unique<Reader>(); }

  void dwgOut(const AcDbObject* obj, AcDbDwgFiler* filer) const override {
    const auto* m = static_cast<const AcDbMText*>(obj);
    filer->writeDouble(m->rotation_);
    filer->writeVector3d(m->direction_);
  }
  void dwgIn(AcDbObject* obj, AcDbDwgFiler* filer) const override {
    double a = 0.0;
    AcGeVector3d dir;
    if (filer->readDouble(&a) != Acad::eOk || filer->readVector3d(&dir) != Acad::eOk) return;
    auto* m = static_cast<AcDbMText*>(obj);
    m->rotation_ = a;
    m->direction_ = dir;
  }
};

namespace {
// A field of the first AcDbText section as the second one reads it: a list
// that adds a group at its end puts it there. Only what comes is set.
dv::FieldDef alsoInSecondSection(dv::FieldDef f) {
  f.flags = (f.flags | dv::kFieldReadOnly) & ~(dv::kFieldOptional | dv::kFieldFileDefault);
  f.absent = nullptr;
  return f;
}
}  // namespace

DV_DEFINE_FIELDS(AcDbText, AcDbEntity) {
  using T = AcDbText;
  static const dv::ClassFields table = [] {
    const std::vector<dv::FieldDef> line{
        dv::field<&T::thickness_>(39, K::kReal).orDefault(0.0),
        dv::field<&T::position_>(10, K::kOcsPoint).ocsOf<&T::normal_>(),
        dv::field<&T::height_>(40, K::kReal),
        dv::field<&T::text_>(1, K::kString),
        dv::field<&T::rotation_>(50, K::kAngle).orDefault(0.0),
        dv::field<&T::widthFactor_>(41, K::kReal, dv::kFieldPositive).orDefault(1.0),
        dv::field<&T::oblique_>(51, K::kAngle).orDefault(0.0),
        dv::field<&T::style_>(7, K::kSymbol, dv::kFieldKeepBlank | dv::kFieldFileDefault)
            .symbol(AcDb::kTextStyleTable, L"text style", L"Standard"),
        dv::field<&T::mirror_>(71, K::kInt).orDefault(0),
        dv::field<&T::hmode_>(72, K::kInt).range(AcDb::kTextLeft, AcDb::kTextFit).orDefault(AcDb::kTextLeft),
        // Written unless the text is left and baseline justified; a text
        // read without it is aligned at its position.
        dv::field<&T::alignment_>(11, K::kOcsPoint)
            .ocsOf<&T::normal_>()
            .optional()
            .defaultWhen([](const AcDbObject* o) { return static_cast<const T*>(o)->isDefaultAlignment(); })
            .whenAbsent([](AcDbObject* o) { static_cast<T*>(o)->alignment_ = static_cast<T*>(o)->position_; }),
        dv::field<&T::normal_>(210, K::kNormal)
            .orDefault(AcGeVector3d::kZAxis)
            .defaultWhen([](const AcDbObject* o) { return dv::isWorldZ(static_cast<const T*>(o)->normal_); }),
    };
    const auto verticalMode = [](unsigned flags) {
      return dv::field<&T::vmode_>(73, K::kInt, flags)
          .range(AcDb::kTextBase, AcDb::kTextTop)
          .orDefault(AcDb::kTextBase);
    };
    dv::SectionFields first{L"AcDbText", line};
    // A file without the second marker carries the vertical mode here.
    first.fields.push_back(verticalMode(dv::kFieldReadOnly));
    // Left out at baseline; leaving it out keeps what the first section gave.
    dv::SectionFields second{L"AcDbText", {verticalMode(0).whenAbsent(keep)}, true};
    for (const dv::FieldDef& f : line) second.fields.push_back(alsoInSecondSection(f));
    return dv::ClassFields{{first, second}};
  }();
  return table;
}

DV_DEFINE_FIELDS(AcDbMText, AcDbEntity) {
  using M = AcDbMText;
  static const dv::ClassFields table{
      {{L"AcDbMText",
        {
            dv::field<&M::location_>(10, K::kPoint),
            dv::field<&M::height_>(40, K::kReal, dv::kFieldPositive),
            dv::field<&M::width_>(41, K::kReal, dv::kFieldNonNegative),
            // Always written; a list without them means the defaults.
            dv::field<&M::attachment_>(71, K::kInt)
                .range(M::kTopLeft, M::kBottomRight)
                .orDefault(M::kTopLeft)
                .defaultWhen(never),
            dv::field<&M::flow_>(72, K::kInt).orDefault(M::kLtoR).defaultWhen(never),
            dv::hook(std::make_shared<dv::FieldAccess<MTextContents>>()),
            dv::field<&M::style_>(7, K::kSymbol, dv::kFieldKeepBlank | dv::kFieldFileDefault)
                .symbol(AcDb::kTextStyleTable, L"text style", L"Standard"),
            dv::field<&M::normal_>(210, K::kNormal)
                .orDefault(AcGeVector3d::kZAxis)
                .defaultWhen([](const AcDbObject* o) { return dv::isWorldZ(static_cast<const M*>(o)->normal_); }),
            dv::hook(std::make_shared<dv::FieldAccess<MTextDirection>>()),
            dv::field<&M::spacing_>(44, K::kReal, dv::kFieldPositive).orDefault(1.0),
            // The rotation as an angle, which MTEXT keeps in radians in files
            // too, turning the text to it; the direction 11 wins when both
            // come. With neither, the text runs along world X in its plane
            // (set after the normal, before 11).
            dv::field(
                50, K::kAngle,
                [](const AcDbObject* o, DxfItem& it) { it = DxfItem::ofReal(50, static_cast<const M*>(o)->rotation_); },
                [](AcDbObject* o, const DxfItem& it) { static_cast<M*>(o)->turnTo(it.real); },
                dv::kFieldReadOnly | dv::kFieldRadians)
                .orDefault(0.0)
                .whenAbsent([](AcDbObject* o) {
                  auto* m = static_cast<M*>(o);
                  if (const std::optional<AcGeVector3d> x = worldXInPlane(m->normal_)) m->runAlong(*x);
                  else m->turnTo(0.0);
                }),
        }}}};
  return table;
}
