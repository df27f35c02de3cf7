#include "db/dbhatch.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "db/dbcurve.h"
#include "db/dbfields.h"
#include "db/dbhatchpat.h"
#include "db/giworlddraw.h"

DV_RX_DEFINE(AcDbHatch, AcDbEntity, L"HATCH")

namespace {

using dv::DxfItem;
using dv::DxfItems;
using dv::PlinePath;

constexpr int kLoopCountCode = 91;
constexpr double kDegree = M_PI / 180.0;

// Reads the loops of a hatch's groups, one item after another.
class LoopReader {
 public:
  LoopReader(const DxfItems& items, std::size_t at, const AcGeVector3d& normal, double elevation)
      : items_(items), at_(at), normal_(normal), elevation_(elevation) {}

  // Reads one loop; false when the groups do not follow the grammar.
  bool loop(std::vector<PlinePath>& paths) {
    int flags = 0;
    if (!take(92, flags)) return false;
    if (flags & AcDbHatch::kPolyline) {
      int bulges = 0, closed = 0, n = 0;
      if (!take(72, bulges) || !take(73, closed) || !take(93, n) || n < 0) return false;
      PlinePath path = newPath();
      path.closed = true;
      for (int k = 0; k < n; ++k) {
        dv::PathVertex v;
        if (!point(10, v.pt)) return false;
        if (peek(42)) takeReal(42, v.bulge);
        path.v.push_back(v);
      }
      if (!path.v.empty()) paths.push_back(path);
    } else {
      int edges = 0;
      if (!take(93, edges) || edges < 0) return false;
      for (int k = 0; k < edges; ++k)
        if (!edge(paths)) return false;
    }
    int sources = 0;
    if (!take(97, sources) || sources < 0) return false;
    for (int k = 0; k < sources; ++k)
      if (!skip(330)) return false;
    return true;
  }

  std::size_t position() const { return at_; }

 private:
  PlinePath newPath() const {
    PlinePath p;
    p.normal = normal_;
    p.elevation = elevation_;
    return p;
  }
  bool peek(int code) const { return at_ < items_.size() && items_[at_].code == code; }
  bool peekAt(std::size_t ahead, int code) const {
    return at_ + ahead < items_.size() && items_[at_ + ahead].code == code;
  }
  bool take(int code, int& v) {
    if (!peek(code) || !items_[at_].getInt(v)) return false;
    ++at_;
    return true;
  }
  bool takeReal(int code, double& v) {
    if (!peek(code) || !items_[at_].getReal(v) || !std::isfinite(v)) return false;
    ++at_;
    return true;
  }
  bool point(int code, AcGePoint2d& p) {
    if (!peek(code) || !items_[at_].getPoint2d(p)) return false;
    ++at_;
    return true;
  }
  bool skip(int code) {
    if (!peek(code)) return false;
    ++at_;
    return true;
  }
  bool edge(std::vector<PlinePath>& paths) {
    int type = 0;
    if (!take(72, type)) return false;
    switch (type) {
      case 1: {
        PlinePath path = newPath();
        dv::PathVertex a, b;
        if (!point(10, a.pt) || !point(11, b.pt)) return false;
        path.v = {a, b};
        paths.push_back(path);
        return true;
      }
      case 2: {
        AcGePoint2d c;
        double r = 0.0, start = 0.0, end = 0.0;
        int ccw = 1;
        if (!point(10, c) || !takeReal(40, r) || !takeReal(50, start) || !takeReal(51, end) || !take(73, ccw))
          return false;
        if (!ccw) {
          const double s = 360.0 - end;
          end = 360.0 - start;
          start = s;
        }
        addArc(paths, c, r, start * kDegree, end * kDegree, ccw != 0);
        return true;
      }
      case 3: {
        AcGePoint2d c, axis;
        double ratio = 0.0, start = 0.0, end = 0.0;
        int ccw = 1;
        return point(10, c) && point(11, axis) && takeReal(40, ratio) && takeReal(50, start) && takeReal(51, end) &&
               take(73, ccw);
      }
      case 4: return spline();
      default: return false;
    }
  }
  // A circular arc edge as open paths of at most half a turn each, in the
  // direction the edge runs.
  void addArc(std::vector<PlinePath>& paths, const AcGePoint2d& c, double r, double start, double end, bool ccw) {
    if (!(r > 0.0)) return;
    double sweep = end - start;
    while (sweep <= 0.0) sweep += 2.0 * M_PI;
    if (sweep > 2.0 * M_PI) sweep = 2.0 * M_PI;
    const int pieces = sweep > M_PI ? 2 : 1;
    PlinePath path = newPath();
    for (int k = 0; k <= pieces; ++k) {
      const double a = start + sweep * k / pieces;
      dv::PathVertex v;
      v.pt.set(c.x + r * std::cos(a), c.y + r * std::sin(a));
      v.bulge = k < pieces ? std::tan(sweep / pieces / 4.0) : 0.0;
      path.v.push_back(v);
    }
    if (!ccw) {
      // The same points run the other way.
      std::vector<dv::PathVertex> back(path.v.rbegin(), path.v.rend());
      for (std::size_t k = 0; k + 1 < back.size(); ++k) back[k].bulge = -path.v[path.v.size() - 2 - k].bulge;
      back.back().bulge = 0.0;
      path.v = back;
    }
    paths.push_back(path);
  }
  // A spline edge: read past (degree, flags, knots, control points with
  // their weights, and the fit data of newer files).
  bool spline() {
    int degree = 0, rational = 0, periodic = 0, knots = 0, controls = 0;
    if (!take(94, degree) || !take(73, rational) || !take(74, periodic) || !take(95, knots) || !take(96, controls) ||
        knots < 0 || controls < 0)
      return false;
    for (int k = 0; k < knots; ++k)
      if (!skip(40)) return false;
    for (int k = 0; k < controls; ++k) {
      if (!skip(10)) return false;
      if (peek(42)) ++at_;
    }
    // Fit data: a 97 followed by fit points, tangents or the source count.
    if (peek(97) && (peekAt(1, 11) || peekAt(1, 12) || peekAt(1, 97))) {
      int fits = 0;
      take(97, fits);
      for (int k = 0; k < fits; ++k)
        if (!skip(11)) return false;
      if (peek(12)) ++at_;
      if (peek(13)) ++at_;
    }
    return true;
  }

  const DxfItems& items_;
  std::size_t at_;
  AcGeVector3d normal_;
  double elevation_;
};

}  // namespace

// ---- the section's groups ---------------------------------------------------------------------
void AcDbHatch::setItems(DxfItems items) {
  items_ = std::move(items);
  parse();
}

void AcDbHatch::parse() {
  normal_ = AcGeVector3d::kZAxis;
  elevation_ = 0.0;
  pattern_.clear();
  solid_ = false;
  associative_ = false;
  loopCount_ = 0;
  paths_.clear();
  std::size_t at = 0;
  for (; at < items_.size() && items_[at].code != kLoopCountCode; ++at) {
    const DxfItem& it = items_[at];
    int flag = 0;
    switch (it.code) {
      case 10: {
        AcGePoint3d p;
        if (it.getPoint(p)) elevation_ = p.z;
        break;
      }
      case 210: {
        AcGeVector3d n;
        if (it.getVector(n) && !n.isZeroLength()) normal_ = n.normal();
        break;
      }
      case 2: it.getString(pattern_); break;
      case 70: solid_ = it.getInt(flag) && flag != 0; break;
      case 71: associative_ = it.getInt(flag) && flag != 0; break;
      default: break;
    }
  }
  loopsEnd_ = at;
  if (at >= items_.size()) return;
  items_[at].getInt(loopCount_);
  LoopReader reader(items_, at + 1, normal_, elevation_);
  loopsEnd_ = at + 1;
  for (int k = 0; k < loopCount_; ++k) {
    if (!reader.loop(paths_)) break;
    loopsEnd_ = reader.position();
  }
}

void AcDbHatch::makeDefaultItems() {
  if (!items_.empty()) return;
  items_ = {DxfItem::ofPoint(10, AcGePoint3d(0, 0, elevation_)),
            DxfItem::ofPoint(210, AcGePoint3d(normal_.x, normal_.y, normal_.z)),
            DxfItem::ofString(2, pattern_),
            DxfItem::ofInt(70, solid_ ? 1 : 0),
            DxfItem::ofInt(71, associative_ ? 1 : 0),
            DxfItem::ofInt(kLoopCountCode, 0),
            DxfItem::ofInt(75, 0),
            DxfItem::ofInt(76, kPreDefined),
            DxfItem::ofInt(98, 0)};
  parse();
}

void AcDbHatch::setHeadItem(const DxfItem& item) {
  makeDefaultItems();
  for (std::size_t k = 0; k < items_.size() && items_[k].code != kLoopCountCode; ++k)
    if (items_[k].code == item.code) {
      items_[k] = item;
      parse();
      return;
    }
  std::size_t head = 0;
  while (head < items_.size() && items_[head].code != kLoopCountCode) ++head;
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(head), item);
  parse();
}

Acad::ErrorStatus AcDbHatch::appendLoop(Adesk::Int32 loopType, const AcGePoint2dArray& vertices,
                                        const AcGeDoubleArray& bulges) {
  if (vertices.isEmpty() || (!bulges.isEmpty() && bulges.length() != vertices.length())) return Acad::eInvalidInput;
  for (int k = 0; k < vertices.length(); ++k)
    if (!std::isfinite(vertices[k].x) || !std::isfinite(vertices[k].y) ||
        (!bulges.isEmpty() && !std::isfinite(bulges[k])))
      return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  makeDefaultItems();
  DxfItems loop = {DxfItem::ofInt(92, loopType | kPolyline), DxfItem::ofInt(72, bulges.isEmpty() ? 0 : 1),
                   DxfItem::ofInt(73, 1), DxfItem::ofInt(93, vertices.length())};
  for (int k = 0; k < vertices.length(); ++k) {
    DxfItem p = DxfItem::ofPoint(10, AcGePoint3d(vertices[k].x, vertices[k].y, 0.0));
    p.flat = true;
    loop.push_back(p);
    if (!bulges.isEmpty()) loop.push_back(DxfItem::ofReal(42, bulges[k]));
  }
  loop.push_back(DxfItem::ofInt(97, 0));
  std::size_t count = 0;
  while (count < items_.size() && items_[count].code != kLoopCountCode) ++count;
  items_[count] = DxfItem::ofInt(kLoopCountCode, loopCount_ + 1);
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(loopsEnd_), loop.begin(), loop.end());
  parse();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::setPattern(HatchPatternType type, const ACHAR* name) {
  if (!name) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  const std::wstring text = name;
  bool solid = text.size() == 5;
  for (std::size_t k = 0; solid && k < 5; ++k) solid = static_cast<wchar_t>(std::towupper(text[k])) == L"SOLID"[k];
  setHeadItem(DxfItem::ofString(2, text));
  setHeadItem(DxfItem::ofInt(70, solid ? 1 : 0));
  for (std::size_t k = loopsEnd_; k < items_.size(); ++k)
    if (items_[k].code == 76) items_[k] = DxfItem::ofInt(76, type);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::setNormal(const AcGeVector3d& normal) {
  if (normal.isZeroLength() || !std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z))
    return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  const AcGeVector3d n = normal.normal();
  setHeadItem(DxfItem::ofPoint(210, AcGePoint3d(n.x, n.y, n.z)));
  return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::setElevation(double elevation) {
  if (!std::isfinite(elevation)) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  setHeadItem(DxfItem::ofPoint(10, AcGePoint3d(0, 0, elevation)));
  return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::subGetGeomExtents(AcDbExtents& ext) const {
  ext = AcDbExtents();
  for (const PlinePath& p : paths_) {
    AcDbExtents part;
    p.extents(part);
    ext.addExt(part);
  }
  return ext.isEmpty() ? Acad::eInvalidExtents : Acad::eOk;
}

// ---- drawing -------------------------------------------------------------------------------------
namespace {

// The most dashes drawn along one line inside the area; beyond it the
// piece is drawn whole.
constexpr double kMaxDashesPerPiece = 100000.0;

// The pattern definition of the section's groups after the loops: 52 and
// 41 of the head, then 78 and its lines.
std::vector<dv::HatchPatternLine> hatchPatternLines(const DxfItems& items, std::size_t from, const std::wstring& name) {
  std::vector<dv::HatchPatternLine> lines;
  double angle = 0.0, scale = 1.0;
  bool defined = false;
  for (std::size_t k = from; k < items.size(); ++k) {
    const DxfItem& it = items[k];
    if (it.code == 52) it.getReal(angle);
    else if (it.code == 41) it.getReal(scale);
    else if (it.code == 78) defined = true;
    else if (defined && it.code == 53) {
      lines.emplace_back();
      it.getReal(lines.back().angle);
    } else if (defined && !lines.empty() && (it.code == 43 || it.code == 44 || it.code == 45 || it.code == 46)) {
      double v = 0.0;
      it.getReal(v);
      dv::HatchPatternLine& l = lines.back();
      (it.code == 43 ? l.baseX : it.code == 44 ? l.baseY : it.code == 45 ? l.offsetX : l.offsetY) = v;
    } else if (defined && !lines.empty() && it.code == 49) {
      double v = 0.0;
      it.getReal(v);
      lines.back().dashes.push_back(v);
    } else if (defined && it.code != 79) {
      break;
    }
  }
  if (defined) return lines;
  const std::vector<dv::HatchPatternLine>* predefined = dv::predefinedHatchPattern(name);
  if (predefined == nullptr) return lines;
  if (!(scale > 0.0)) scale = 1.0;
  const double turn = angle * kDegree, c = std::cos(turn), s = std::sin(turn);
  for (dv::HatchPatternLine l : *predefined) {
    l.angle += angle;
    const double bx = l.baseX * scale, by = l.baseY * scale, ox = l.offsetX * scale, oy = l.offsetY * scale;
    l.baseX = bx * c - by * s;
    l.baseY = bx * s + by * c;
    l.offsetX = ox * c - oy * s;
    l.offsetY = ox * s + oy * c;
    for (double& d : l.dashes) d *= scale;
    lines.push_back(std::move(l));
  }
  return lines;
}

// The loops as closed outlines in the plane: a polyline loop as it is,
// edges joined end to start into loops.
std::vector<std::vector<AcGePoint2d>> hatchOutlines(const std::vector<PlinePath>& paths) {
  std::vector<std::vector<AcGePoint2d>> out;
  std::vector<AcGePoint2d> current;
  const auto flush = [&] {
    if (current.size() > 2) out.push_back(std::move(current));
    current.clear();
  };
  for (const PlinePath& path : paths) {
    const std::vector<AcGePoint2d> pts = path.flattened();
    if (pts.size() < 2) continue;
    if (!current.empty() && !current.back().isEqualTo(pts.front())) flush();
    current.insert(current.end(), current.empty() ? pts.begin() : pts.begin() + 1, pts.end());
    if (current.size() > 2 && current.back().isEqualTo(current.front())) flush();
  }
  flush();
  return out;
}

// One family's lines inside the outlines (even-odd), as pieces along each
// line from its origin: the dashes of each piece handed to emit(a, b).
template <class Emit>
void hatchFamilyPieces(const dv::HatchPatternLine& family, const std::vector<std::vector<AcGePoint2d>>& loops, Emit&& emit) {
  const double a = family.angle * kDegree;
  const AcGeVector2d d(std::cos(a), std::sin(a)), n(-std::sin(a), std::cos(a));
  const AcGeVector2d offset(family.offsetX, family.offsetY);
  const AcGePoint2d base(family.baseX, family.baseY);
  const double step = offset.dotProduct(n);
  if (!(std::fabs(step) > 0.0)) return;
  double lo = 0.0, hi = 0.0;
  bool first = true;
  for (const auto& loop : loops)
    for (const AcGePoint2d& p : loop) {
      const double s = (p - base).dotProduct(n);
      lo = first ? s : std::min(lo, s);
      hi = first ? s : std::max(hi, s);
      first = false;
    }
  if (first) return;
  // Lines k cross the area where lo <= k step <= hi.
  const double k0 = std::ceil(std::min(lo / step, hi / step)), k1 = std::floor(std::max(lo / step, hi / step));
  if (k1 - k0 > kMaxHatchLines) return;
  double period = 0.0;
  for (double dash : family.dashes) period += std::fabs(dash);
  std::vector<double> cuts;
  for (double k = k0; k <= k1; k += 1.0) {
    const AcGePoint2d origin = base + offset * k;
    cuts.clear();
    for (const auto& loop : loops)
      for (std::size_t i = 0; i + 1 < loop.size(); ++i) {
        const double sa = (loop[i] - origin).dotProduct(n), sb = (loop[i + 1] - origin).dotProduct(n);
        if ((sa > 0.0) == (sb > 0.0)) continue;
        const double ta = (loop[i] - origin).dotProduct(d), tb = (loop[i + 1] - origin).dotProduct(d);
        cuts.push_back(ta + (tb - ta) * sa / (sa - sb));
      }
    std::sort(cuts.begin(), cuts.end());
    for (std::size_t c = 0; c + 1 < cuts.size(); c += 2) {
      const double t0 = cuts[c], t1 = cuts[c + 1];
      const auto at = [&](double t) { return origin + d * t; };
      if (!(period > 0.0) || (t1 - t0) / period > kMaxDashesPerPiece) {
        emit(at(t0), at(t1));
        continue;
      }
      // The dashes run from the line's origin: start at the period before t0.
      double pos = std::floor(t0 / period) * period;
      while (pos < t1) {
        for (double dash : family.dashes) {
          const double end = pos + std::fabs(dash);
          if (dash > 0.0 && end > t0 && pos < t1) emit(at(std::max(pos, t0)), at(std::min(end, t1)));
          if (dash == 0.0 && pos >= t0 && pos <= t1) emit(at(pos), at(pos));
          pos = end;
          if (pos >= t1) break;
        }
      }
    }
  }
}

}  // namespace

bool AcDbHatch::subWorldDraw(AcGiWorldDraw* wd) {
  const std::vector<std::vector<AcGePoint2d>> loops = hatchOutlines(paths_);
  if (loops.empty()) return true;
  const dv::Ocs ocs(normal_);
  const auto world = [&](const AcGePoint2d& p) { return ocs.toWorld(AcGePoint3d(p.x, p.y, elevation_)); };
  if (solid_) {
    std::vector<Adesk::UInt32> counts;
    std::vector<AcGePoint3d> pts;
    for (const auto& loop : loops) {
      counts.push_back(static_cast<Adesk::UInt32>(loop.size()));
      for (const AcGePoint2d& p : loop) pts.push_back(world(p));
    }
    wd->subEntityTraits().setFillType(kAcGiFillAlways);
    wd->geometry().polyPolygon(static_cast<Adesk::UInt32>(counts.size()), counts.data(), pts.data());
    return true;
  }
  for (const dv::HatchPatternLine& family : hatchPatternLines(items_, loopsEnd_, pattern_)) {
    hatchFamilyPieces(family, loops, [&](const AcGePoint2d& a, const AcGePoint2d& b) {
      const AcGePoint3d piece[2] = {world(a), world(b)};
      wd->geometry().polyline(2, piece);
    });
  }
  return true;
}

// ---- filing -------------------------------------------------------------------------------------
namespace {
struct HatchGroups {};

// The angles of the section: the start and end of arc and ellipse edges
// (50, 51), the pattern's angle (52) and its lines' angles (53). The section
// keeps them as a drawing file carries them, in degrees; entity lists carry
// them in radians, as every angle of a list.
bool isAngleGroup(const DxfItem& it) { return it.code >= 50 && it.code <= 53; }

bool listForm(const AcDbDxfFiler* filer) { return filer->filerType() != AcDb::kFileFiler; }

// item with its angle turned by factor (degrees to radians or back); false
// when its value is not a number.
bool turnAngle(DxfItem& item, double factor) {
  double v = 0.0;
  if (!item.getReal(v)) return false;
  item = DxfItem::ofReal(item.code, v * factor);
  return std::isfinite(item.real);
}
}  // namespace

template <>
struct dv::FieldAccess<HatchGroups> final : dv::FieldHook {
  // Every code a hatch section holds; codes[0] leads the structure, so an
  // entity list that gives it gives the whole section.
  std::vector<int> codes() const override {
    return {10, 2,  11, 12, 13, 40, 41, 42, 43, 44, 45, 46, 47, 49, 50, 51, 52, 53, 63, 70, 71, 72, 73,
            74, 75, 76, 77, 78, 79, 91, 92, 93, 94, 95, 96, 97, 98, 99, 210, 330, 421, 450, 451, 452, 453, 460, 461,
            462, 463, 470};
  }
  std::vector<int> dependents() const override {
    std::vector<int> all = codes();
    all.erase(all.begin());
    return all;
  }

  void dxfOut(const AcDbObject* obj, AcDbDxfFiler* filer) const override {
    auto* h = static_cast<const AcDbHatch*>(obj);
    if (h->items_.empty()) {
      AcDbHatch fresh;
      fresh.makeDefaultItems();
      for (const DxfItem& it : fresh.items_) filer->writeItem(it);
      return;
    }
    if (!listForm(filer)) {
      for (const DxfItem& it : h->items_) filer->writeItem(it);
      return;
    }
    for (const DxfItem& it : h->items_) {
      DxfItem radians = it;
      if (isAngleGroup(it) && turnAngle(radians, kDegree)) filer->writeItem(radians);
      else filer->writeItem(it);
    }
  }

  struct Reader final : dv::HookReader {
    DxfItems items;
    dv::ItemUse take(const DxfItem& it, const AcDbDxfFiler* filer) override {
      // A hatch's pointers (its boundaries' objects) stand inside its paths;
      // one before anything of the hatch is none of its own: the owner of
      // a record without subclass markers, which is read by code from its
      // first group on.
      if (items.empty() && it.code == 330) return dv::ItemUse::kNotMine;
      if (it.kind == RbKind::kReal && !std::isfinite(it.real)) return dv::ItemUse::kBad;
      if (it.kind == RbKind::kPoint &&
          (!std::isfinite(it.point.x) || !std::isfinite(it.point.y) || !std::isfinite(it.point.z)))
        return dv::ItemUse::kBad;
      items.push_back(it);
      if (isAngleGroup(it) && listForm(filer) && !turnAngle(items.back(), 1.0 / kDegree)) return dv::ItemUse::kBad;
      return dv::ItemUse::kUsed;
    }
    bool finish(AcDbObject* obj, AcDbDxfFiler*) override {
      auto* h = static_cast<AcDbHatch*>(obj);
      if (items.empty()) {
        h->items_.clear();
        h->makeDefaultItems();
      } else {
        h->setItems(std::move(items));
      }
      return true;
    }
  };
  std::unique_ptr<dv::HookReader> reader(const AcDbObject*) const override { return std::make_unique<Reader>(); }

  void dwgOut(const AcDbObject* obj, AcDbDwgFiler* filer) const override {
    dv::writeDxfItems(filer, static_cast<const AcDbHatch*>(obj)->items_);
  }
  void dwgIn(AcDbObject* obj, AcDbDwgFiler* filer) const override {
    DxfItems items;
    dv::readDxfItems(filer, items);
    if (filer->filerStatus() == Acad::eOk) static_cast<AcDbHatch*>(obj)->setItems(std::move(items));
  }
};

DV_DEFINE_FIELDS(AcDbHatch, AcDbEntity) {
  static const dv::ClassFields table{
      {{L"AcDbHatch", {dv::hook(std::make_shared<dv::FieldAccess<HatchGroups>>())}}}};
  return table;
}
