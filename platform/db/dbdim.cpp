#include "db/dbdim.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_set>

#include "db/dbblkref.h"
#include "db/dbcurve.h"
#include "db/dbdimvars.h"
#include "db/dbents.h"
#include "db/dbimpl.h"
#include "db/dbproxy.h"
#include "db/dbsymtb.h"
#include "db/dbtext.h"
#include "db/giworlddraw.h"

DV_RX_DEFINE_ABSTRACT(AcDbDimension, AcDbEntity)
DV_RX_DEFINE(AcDbOrdinateDimension, AcDbDimension, L"DIMENSION")

namespace {

using K = dv::FieldKind;

// The ACAD xdata keeps the overrides between (1000 "DSTYLE") (1002 "{")
// and (1002 "}") as pairs: (1070 group code) then the value (1040 real,
// 1070 short, 1000 text, 1005 handle of an object).
constexpr const wchar_t* kOverrideApp = L"ACAD";
constexpr const wchar_t* kOverrideTag = L"DSTYLE";

struct Overrides {
  dv::DxfItems before, after;              // other ACAD data, kept
  std::vector<std::pair<int, dv::DxfItem>> values;  // (variable code, value item)
};

Overrides readOverrides(const AcDbObject* obj) {
  Overrides o;
  for (const dv::XDataApp& app : obj->xDataApps()) {
    if (!dv::equalsNoCase(app.app, kOverrideApp)) continue;
    const dv::DxfItems& items = app.items;
    std::size_t i = 0;
    for (; i < items.size(); ++i) {
      if (items[i].code == 1000 && items[i].text == kOverrideTag && i + 1 < items.size() &&
          items[i + 1].code == 1002 && items[i + 1].text == L"{")
        break;
      o.before.push_back(items[i]);
    }
    i += 2;
    for (; i < items.size(); ++i) {
      if (items[i].code == 1002 && items[i].text == L"}") {
        ++i;
        break;
      }
      if (items[i].code == 1070 && i + 1 < items.size()) {
        o.values.emplace_back(static_cast<int>(items[i].integer), items[i + 1]);
        ++i;
      }
    }
    for (; i < items.size(); ++i) o.after.push_back(items[i]);
  }
  return o;
}

// The xdata item that carries value for the variable def.
dv::DxfItem overrideItem(const dv::DimVarDef* def, const dv::DxfItem& value, AcDbObjectId textStyle) {
  if (def == nullptr) return dv::DxfItem::ofString(1005, textStyle.handle().text());
  if (def->kind == dv::RbKind::kString) return dv::DxfItem::ofString(1000, value.text);
  if (def->kind == dv::RbKind::kReal) {
    double v = 0.0;
    value.getReal(v);
    return dv::DxfItem::ofReal(1040, v);
  }
  int v = 0;
  value.getInt(v);
  return dv::DxfItem::ofInt(1070, v);
}

const dv::DimVars* styleVars(const AcDbDimension* dim) {
  if (const auto* rec = AcDbDimStyleTableRecord::cast(dv::peekObject(dim->dimensionStyle()))) return &rec->dimVars();
  if (AcDbDatabase* db = dim->database() ? dim->database() : acdbCurDwg()) return &db->headerVars().dim;
  return nullptr;
}

AcDbEntity* piece(AcDbEntity* ent, const AcDbEntity* from, int color) {
  ent->setPropertiesFrom(from);
  if (color != 0) ent->setColorIndex(static_cast<Adesk::UInt16>(color));
  return ent;
}

}  // namespace

// ---- AcDbDimension -------------------------------------------------------------------

DV_DEFINE_SETTER(AcDbDimension, setTextPosition, textPosition_, const AcGePoint3d&)

Acad::ErrorStatus AcDbDimension::setDimensionStyle(AcDbObjectId style) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  style_ = style;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDimension::setDimensionText(const ACHAR* text) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  text_ = text ? text : L"";
  return Acad::eOk;
}

bool AcDbDimension::isDimVarOverridden(const wchar_t* name) const {
  const bool style = dv::equalsNoCase(name, L"DIMTXSTY");
  const dv::DimVarDef* def = style ? nullptr : dv::findDimVar(name);
  if (!style && def == nullptr) return false;
  const int code = style ? dv::kDimTextStyleCode : def->code;
  for (const auto& [c, v] : readOverrides(this).values)
    if (c == code) return true;
  return false;
}

bool AcDbDimension::getDimVar(const wchar_t* name, dv::DxfItem& value) const {
  const dv::DimVarDef* def = dv::findDimVar(name);
  if (def == nullptr) return false;
  for (const auto& [c, v] : readOverrides(this).values) {
    if (c != def->code) continue;
    value = v;
    value.code = def->code;
    return true;
  }
  const dv::DimVars* vars = styleVars(this);
  return vars != nullptr && vars->get(name, value);
}

double AcDbDimension::dimReal(const wchar_t* name) const {
  dv::DxfItem it;
  double v = 0.0;
  if (getDimVar(name, it)) it.getReal(v);
  return v;
}

int AcDbDimension::dimInt(const wchar_t* name) const {
  dv::DxfItem it;
  int v = 0;
  if (getDimVar(name, it)) it.getInt(v);
  return v;
}

AcDbObjectId AcDbDimension::dimtxsty() const {
  for (const auto& [c, v] : readOverrides(this).values) {
    if (c != dv::kDimTextStyleCode) continue;
    AcDbObjectId id;
    AcDbDatabase* db = database() ? database() : acdbCurDwg();
    if (db && db->getAcDbObjectId(id, false, AcDbHandle(v.text.c_str())) == Acad::eOk) return id;
    return AcDbObjectId::kNull;
  }
  const dv::DimVars* vars = styleVars(this);
  return vars ? vars->textStyle : AcDbObjectId::kNull;
}

Acad::ErrorStatus dv::setDimVarOverride(AcDbObject* obj, const wchar_t* name, const dv::DxfItem& value) {
  const bool style = dv::equalsNoCase(name, L"DIMTXSTY");
  const dv::DimVarDef* def = style ? nullptr : dv::findDimVar(name);
  if (!style && def == nullptr) return Acad::eInvalidInput;
  if (!style) {
    dv::DimVars check;  // the value must suit the variable's kind
    if (!check.setItem(name, value)) return Acad::eInvalidInput;
  }
  if (!obj->isWriteEnabled()) return Acad::eNotOpenForWrite;
  const int code = style ? dv::kDimTextStyleCode : def->code;
  Overrides o = readOverrides(obj);
  const dv::DxfItem item = overrideItem(def, value, value.id);
  // A null text style names nothing a file could refer to: it drops the
  // override, so the style's text style counts.
  const bool drop = style && value.id.isNull();
  bool replaced = false;
  for (auto& [c, v] : o.values) {
    if (c != code) continue;
    v = item;
    replaced = true;
  }
  if (drop) std::erase_if(o.values, [code](const auto& cv) { return cv.first == code; });
  else if (!replaced) o.values.emplace_back(code, item);
  dv::DxfItems items{dv::DxfItem::ofString(1001, kOverrideApp)};
  items.insert(items.end(), o.before.begin(), o.before.end());
  items.push_back(dv::DxfItem::ofString(1000, kOverrideTag));
  items.push_back(dv::DxfItem::ofString(1002, L"{"));
  for (const auto& [c, v] : o.values) {
    items.push_back(dv::DxfItem::ofInt(1070, c));
    items.push_back(v);
  }
  items.push_back(dv::DxfItem::ofString(1002, L"}"));
  items.insert(items.end(), o.after.begin(), o.after.end());
  dv::RbPtr list(dv::dxfItemsToList(items));
  return obj->setXData(list.get());
}

bool dv::findDimVarOverride(const AcDbObject* obj, int code, dv::DxfItem& value) {
  for (const auto& [c, v] : readOverrides(obj).values) {
    if (c != code) continue;
    value = v;
    return true;
  }
  return false;
}

Acad::ErrorStatus AcDbDimension::setDimVar(const wchar_t* name, const dv::DxfItem& value) {
  return dv::setDimVarOverride(this, name, value);
}

Acad::ErrorStatus AcDbDimension::setDimtxsty(AcDbObjectId v) {
  return setDimVar(L"DIMTXSTY", dv::DxfItem::ofId(dv::kDimTextStyleCode, v));
}

std::wstring AcDbDimension::formatValue(double value, int decimals, int dimzin) {
  if (decimals < 0) decimals = 0;
  if (decimals > 8) decimals = 8;
  // Halves round away from zero, as the dimensions' values are rounded
  // everywhere else.
  const double scale = std::pow(10.0, decimals);
  const double rounded = std::copysign(std::floor(std::fabs(value) * scale + 0.5) / scale, value);
  wchar_t buf[512];
  std::swprintf(buf, 512, L"%.*f", decimals, rounded);
  std::wstring s(buf);
  if ((dimzin & 8) != 0 && s.find(L'.') != std::wstring::npos) {
    while (!s.empty() && s.back() == L'0') s.pop_back();
    if (!s.empty() && s.back() == L'.') s.pop_back();
  }
  if (s == L"-0") s = L"0";
  return s;
}

std::wstring AcDbDimension::formattedText() const {
  const std::wstring value = formatValue(measurement(), dimInt(L"DIMDEC"), dimInt(L"DIMZIN"));
  std::wstring text = text_.empty() ? L"<>" : text_;
  const std::size_t at = text.find(L"<>");
  if (at != std::wstring::npos) text.replace(at, 2, value);
  return text;
}

void AcDbDimension::getType(const AcDbObject* o, dv::DxfItem& it) {
  it = dv::DxfItem::ofInt(70, static_cast<const AcDbDimension*>(o)->typeFlags_);
}
void AcDbDimension::setType(AcDbObject* o, const dv::DxfItem& it) {
  int v = 6;
  it.getInt(v);
  static_cast<AcDbDimension*>(o)->typeFlags_ = v;
}

DV_DEFINE_FIELDS(AcDbDimension, AcDbEntity) {
  using T = AcDbDimension;
  static const dv::ClassFields table{{{L"AcDbDimension",
                                       {
                                           dv::field<&T::blockName_>(2, K::kString).optional(),
                                           dv::field<&T::origin_>(10, K::kPoint),
                                           dv::field<&T::textPosition_>(11, K::kPoint),
                                           dv::field(70, K::kInt, &T::getType, &T::setType),
                                           dv::field<&T::text_>(1, K::kString).optional(),
                                           dv::field<&T::style_>(3, K::kSymbol, dv::kFieldKeepBlank)
                                               .symbol(AcDb::kDimStyleTable, L"dimension style", L"Standard"),
                                       }}}};
  return table;
}

// ---- AcDbOrdinateDimension -------------------------------------------------------------

AcDbOrdinateDimension::AcDbOrdinateDimension(bool useXAxis, const AcGePoint3d& definingPoint,
                                             const AcGePoint3d& leaderEndPoint, const ACHAR* dimText,
                                             AcDbObjectId dimStyle)
    : defining_(definingPoint), leaderEnd_(leaderEndPoint) {
  typeFlags_ = useXAxis ? 6 | 64 : 6;
  text_ = dimText ? dimText : L"";
  style_ = dimStyle;
  textPosition_ = leaderEndPoint;
}

DV_DEFINE_SETTER(AcDbOrdinateDimension, setOrigin, origin_, const AcGePoint3d&)
DV_DEFINE_SETTER(AcDbOrdinateDimension, setDefiningPoint, defining_, const AcGePoint3d&)

Acad::ErrorStatus AcDbOrdinateDimension::setLeaderEndPoint(const AcGePoint3d& p) {
  if (!dv::isFiniteValue(p)) return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  leaderEnd_ = p;
  textPosition_ = p;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbOrdinateDimension::useXAxis() {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  typeFlags_ |= 64;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbOrdinateDimension::useYAxis() {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  typeFlags_ &= ~64;
  return Acad::eOk;
}

double AcDbOrdinateDimension::measurement() const {
  const double d = isUsingXAxis() ? defining_.x - origin_.x : defining_.y - origin_.y;
  return std::fabs(d) * dimReal(L"DIMLFAC");
}

void AcDbOrdinateDimension::addedToDatabase() {
  if (!AcDbDimStyleTableRecord::cast(dv::peekObject(style_))) style_ = database()->dimstyle();
}

Acad::ErrorStatus AcDbOrdinateDimension::subTransformBy(const AcGeMatrix3d& m) {
  if (!m.isUniScaledOrtho()) return Acad::eNotApplicable;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  origin_.transformBy(m);
  defining_.transformBy(m);
  leaderEnd_.transformBy(m);
  textPosition_.transformBy(m);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbOrdinateDimension::subExplode(AcDbVoidPtrArray& pieces) const {
  // Along the leader: y for a dimension of x, x for one of y.
  const bool x = isUsingXAxis();
  const auto along = [x](const AcGePoint3d& p) { return x ? p.y : p.x; };
  const auto cross = [x](const AcGePoint3d& p) { return x ? p.x : p.y; };
  const auto at = [x](double a, double c) { return x ? AcGePoint3d(c, a, 0.0) : AcGePoint3d(a, c, 0.0); };
  const double dir = along(leaderEnd_) >= along(defining_) ? 1.0 : -1.0;
  const int lineColor = dimInt(L"DIMCLRE");
  const AcGePoint3d start = at(along(defining_) + dir * dimReal(L"DIMEXO"), cross(defining_));
  if (std::fabs(cross(leaderEnd_) - cross(defining_)) <= AcGeContext::gTol.equalPoint()) {
    pieces.append(piece(new AcDbLine(start, leaderEnd_), this, lineColor));
  } else {
    // The jog: along the leader two thirds of the way, across to the leader
    // end's cross coordinate, then on to the leader end.
    const double a0 = along(start), a1 = along(leaderEnd_);
    const AcGePoint3d k1 = at(a0 + (a1 - a0) * 2.0 / 3.0, cross(defining_));
    const AcGePoint3d k2 = at(a0 + (a1 - a0) * 5.0 / 6.0, cross(leaderEnd_));
    pieces.append(piece(new AcDbLine(start, k1), this, lineColor));
    pieces.append(piece(new AcDbLine(k1, k2), this, lineColor));
    pieces.append(piece(new AcDbLine(k2, leaderEnd_), this, lineColor));
  }
  auto* text = new AcDbMText();
  text->setPropertiesFrom(this);
  if (const int c = dimInt(L"DIMCLRT"); c != 0) text->setColorIndex(static_cast<Adesk::UInt16>(c));
  text->setTextHeight(dimReal(L"DIMTXT") * dimReal(L"DIMSCALE"));
  text->setContents(formattedText().c_str());
  const AcDbObjectId style = dimtxsty();
  if (!style.isNull()) text->setTextStyle(style);
  text->setLocation(at(along(leaderEnd_) + dir * dimReal(L"DIMGAP"), cross(leaderEnd_)));
  // The text runs along the leader, away from the defining point, and
  // reads from the left (or from below for a vertical leader): a leader
  // running toward -x (-y) holds the text by its right end.
  text->setRotation(x ? M_PI / 2 : 0.0);
  text->setAttachment(dir > 0 ? AcDbMText::kMiddleLeft : AcDbMText::kMiddleRight);
  pieces.append(text);
  return Acad::eOk;
}

bool AcDbOrdinateDimension::subWorldDraw(AcGiWorldDraw* wd) {
  AcDbVoidPtrArray pieces;
  if (subExplode(pieces) != Acad::eOk) return true;
  for (void* p : pieces) {
    std::unique_ptr<AcDbEntity> ent(static_cast<AcDbEntity*>(p));
    wd->geometry().draw(ent.get());
  }
  return true;
}

Acad::ErrorStatus AcDbOrdinateDimension::subGetGeomExtents(AcDbExtents& ext) const {
  AcDbVoidPtrArray pieces;
  if (subExplode(pieces) != Acad::eOk) return Acad::eInvalidExtents;
  ext = AcDbExtents();
  bool any = false;
  for (void* p : pieces) {
    auto* ent = static_cast<AcDbEntity*>(p);
    AcDbExtents e;
    if (ent->getGeomExtents(e) == Acad::eOk) {
      ext.addExt(e);
      any = true;
    }
    delete ent;
  }
  return any ? Acad::eOk : Acad::eInvalidExtents;
}

DV_DEFINE_FIELDS(AcDbOrdinateDimension, AcDbDimension) {
  using T = AcDbOrdinateDimension;
  static const dv::ClassFields table{{{L"AcDbOrdinateDimension",
                                       {
                                           dv::field<&T::defining_>(13, K::kPoint),
                                           dv::field<&T::leaderEnd_>(14, K::kPoint),
                                       }}}};
  return table;
}

// ---- the dimensions' blocks --------------------------------------------------------------

namespace dv {

namespace {
// A digest of the object's whole state (its binary filing): equal states
// give equal digests.
std::uint64_t stateDigest(const AcDbObject* obj) {
  const std::vector<std::uint8_t> bytes = ObjectAccess::snapshot(obj);
  const std::uint64_t h =
      std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return h ? h : 1;  // 0 means none
}

// The block of that name with at least one live entity, else null.
AcDbObjectId blockWithEntities(AcDbDatabase* db, const std::wstring& name) {
  if (name.empty()) return AcDbObjectId();
  const AcDbObjectId id = findSymbol(db, AcDb::kBlockTable, name);
  const auto* block = AcDbBlockTableRecord::cast(peekObject(id));
  if (!block || id.isErased()) return AcDbObjectId();
  for (const AcDbObjectId& e : block->entityIds())
    if (!e.isErased()) return id;
  return AcDbObjectId();
}

// A dimension of a kind the platform keeps as it came: a DIMENSION record
// other than ordinate, or a record with an AcDbDimension section
// (ARC_DIMENSION).
bool isKeptDimension(const AcDbProxyEntity* proxy) {
  return proxy->originalDxfName() == L"DIMENSION" ||
         std::any_of(proxy->data().begin(), proxy->data().end(),
                     [](const DxfItem& it) { return it.code == 100 && it.text == L"AcDbDimension"; });
}

// The first group of that code a kept dimension has from its AcDbDimension
// section on (with the section's own groups only, for its block name 2, as
// dv::setKeptDimensionBlock names it); without that section, in its data,
// else among its kept groups.
const DxfItem* keptDimensionGroup(const AcDbProxyEntity* proxy, int code) {
  const DxfItems& data = proxy->data();
  const auto marker = std::find_if(data.begin(), data.end(), [](const DxfItem& it) {
    return it.code == 100 && it.kind == RbKind::kString && it.text == L"AcDbDimension";
  });
  if (marker != data.end()) {
    for (auto it = marker + 1; it != data.end() && !(code == 2 && it->code == 100); ++it)
      if (it->code == code) return &*it;
    return nullptr;
  }
  for (const DxfItem& it : data)
    if (it.code == code) return &it;
  for (const KeptGroups& kept : proxy->keptGroups())
    for (const DxfItem& it : kept.items)
      if (it.code == code) return &it;
  return nullptr;
}

// A dimension variable for a kept dimension: its override, else its style's
// (group 3), else the drawing's.
DxfItem keptDimensionVar(AcDbDatabase* db, const AcDbProxyEntity* proxy, const wchar_t* name) {
  DxfItem value;
  const DimVarDef* def = findDimVar(name);
  if (def != nullptr && findDimVarOverride(proxy, def->code, value)) return value;
  const DxfItem* style = keptDimensionGroup(proxy, 3);
  const auto* rec = style ? AcDbDimStyleTableRecord::cast(peekObject(findSymbol(db, AcDb::kDimStyleTable, style->text)))
                          : nullptr;
  const DimVars& vars = rec ? rec->dimVars() : db->headerVars().dim;
  vars.get(name, value);
  return value;
}

// The smallest picture of a kept dimension, in world coordinates: a point
// at each definition point (10, 13 to 17) and its text at 11 (in the
// object coordinate system of 210), the dimension's own text with its
// measurement (42) in place of "<>", or the measurement alone. Angles (the
// angular kinds, 2 and 5) are shown in degrees with DIMADEC decimals.
std::vector<AcDbEntity*> keptDimensionPicture(AcDbDatabase* db, const AcDbProxyEntity* proxy) {
  std::vector<AcDbEntity*> pieces;
  // From the AcDbDimension section on.
  const DxfItems& data = proxy->data();
  auto from = std::find_if(data.begin(), data.end(), [](const DxfItem& it) {
    return it.code == 100 && it.kind == RbKind::kString && it.text == L"AcDbDimension";
  });
  if (from == data.end()) from = data.begin();
  for (auto it = from; it != data.end(); ++it) {
    AcGePoint3d p;
    if ((it->code == 10 || (it->code >= 13 && it->code <= 17)) && it->getPoint(p))
      pieces.push_back(piece(new AcDbPoint(p), proxy, 0));
  }
  const auto number = [](const DxfItem& v) {
    double d = 0.0;
    v.getReal(d);
    return d;
  };
  const auto integer = [](const DxfItem& v) {
    int i = 0;
    v.getInt(i);
    return i;
  };
  std::wstring text;
  if (const DxfItem* t = keptDimensionGroup(proxy, 1)) text = t->text;
  if (text.empty()) text = L"<>";
  std::wstring value;
  if (const DxfItem* m = keptDimensionGroup(proxy, 42); m && m->kind == RbKind::kReal && std::isfinite(m->real)) {
    const DxfItem* type = keptDimensionGroup(proxy, 70);
    const int kind = type ? integer(*type) & 7 : 0;
    const int zin = integer(keptDimensionVar(db, proxy, L"DIMZIN"));
    int dec = integer(keptDimensionVar(db, proxy, L"DIMDEC"));
    if (proxy->originalDxfName() == L"DIMENSION" && (kind == 2 || kind == 5)) {
      if (const int adec = integer(keptDimensionVar(db, proxy, L"DIMADEC")); adec >= 0) dec = adec;
      value = AcDbDimension::formatValue(m->real * 180.0 / M_PI, dec, zin) + L"\u00B0";
    } else {
      value = AcDbDimension::formatValue(m->real, dec, zin);
    }
  }
  if (const std::size_t at = text.find(L"<>"); at != std::wstring::npos) text.replace(at, 2, value);
  AcGePoint3d where;
  const DxfItem* at = keptDimensionGroup(proxy, 11);
  if (at == nullptr || !at->getPoint(where) || text.find_first_not_of(L' ') == std::wstring::npos) return pieces;
  AcGeVector3d normal = AcGeVector3d::kZAxis;
  if (const DxfItem* n = keptDimensionGroup(proxy, 210); n && n->getVector(normal) && !normal.isZeroLength())
    normal = normal.normal();
  else
    normal = AcGeVector3d::kZAxis;
  auto* mtext = new AcDbMText();
  mtext->setPropertiesFrom(proxy);
  mtext->setNormal(normal);
  mtext->setLocation(Ocs(normal).toWorld(where));
  mtext->setTextHeight(number(keptDimensionVar(db, proxy, L"DIMTXT")) * number(keptDimensionVar(db, proxy, L"DIMSCALE")));
  mtext->setAttachment(AcDbMText::kMiddleCenter);
  if (const DxfItem* r = keptDimensionGroup(proxy, 53); r && r->kind == RbKind::kReal && std::isfinite(r->real))
    mtext->setRotation(r->real * M_PI / 180.0);
  mtext->setContents(text.c_str());
  pieces.push_back(mtext);
  return pieces;
}
}  // namespace

void noteDimensionAsRead(AcDbDimension* dim) {
  dim->readState_ = dim->blockName_.empty() ? 0 : stateDigest(dim);
}

Acad::ErrorStatus updateDimensionBlocks(AcDbDatabase* db) {
  AcDbBlockTable* table = nullptr;
  if (Acad::ErrorStatus es = db->getBlockTable(table, AcDb::kForRead); es != Acad::eOk) return es;
  const std::vector<AcDbObjectId> blocks = table->recordIds();
  table->close();
  std::vector<AcDbObjectId> dims, others;
  // The blocks block references show: a dimension made anew never draws
  // into one, or the references would change with it.
  std::unordered_set<Adesk::UInt64> inserted;
  for (const AcDbObjectId& blockId : blocks) {
    const auto* rec = AcDbBlockTableRecord::cast(peekObject(blockId));
    if (rec == nullptr || blockId.isErased()) continue;
    for (const AcDbObjectId& id : rec->entityIds()) {
      if (id.isErased()) continue;
      if (id.objectClass() == AcDbOrdinateDimension::desc()) dims.push_back(id);
      else if (const auto* ref = AcDbBlockReference::cast(peekObject(id)))
        inserted.insert(ref->blockTableRecord().handleValue());
      else if (const auto* proxy = AcDbProxyEntity::cast(peekObject(id)); proxy && isKeptDimension(proxy))
        others.push_back(id);
    }
  }
  // The blocks dimensions keep as read, first: a dimension made anew does
  // not build its picture into a block another dimension shows (a copy of a
  // dimension names its original's block).
  std::unordered_set<Adesk::UInt64> claimed;
  std::vector<AcDbObjectId> rebuild;
  for (const AcDbObjectId& id : dims) {
    auto* dim = AcDbOrdinateDimension::cast(peekObject(id));
    const AcDbObjectId kept = dim->readState_ ? blockWithEntities(db, dim->blockName_) : AcDbObjectId();
    if (!kept.isNull() && stateDigest(dim) == dim->readState_ && claimed.insert(kept.handleValue()).second) continue;
    rebuild.push_back(id);
  }
  int next = 1;
  // A new anonymous block "*D<n>" (n the first free number), open for write.
  const auto freeName = [&] {
    std::wstring name;
    do name = L"*D" + std::to_wstring(next++);
    while (!findSymbol(db, AcDb::kBlockTable, name).isNull());
    return name;
  };
  // The blocks made here: each is one dimension's picture.
  std::unordered_set<Adesk::UInt64> made;
  const auto newBlock = [&](AcDbObjectId& blockId, const std::wstring& name) -> AcDbBlockTableRecord* {
    auto* block = new AcDbBlockTableRecord();
    block->setName(name.c_str());
    if (db->getBlockTable(table, AcDb::kForWrite) != Acad::eOk || table->add(blockId, block) != Acad::eOk) {
      if (table) table->close();
      delete block;
      return nullptr;
    }
    table->close();
    made.insert(blockId.handleValue());
    return block;
  };
  const auto fill = [](AcDbBlockTableRecord* block, const auto& pieces) {
    for (void* p : pieces) {
      auto* ent = static_cast<AcDbEntity*>(p);
      if (block->appendAcDbEntity(ent) == Acad::eOk) ent->close();
      else delete ent;
    }
  };
  for (const AcDbObjectId& id : rebuild) {
    AcDbOrdinateDimension* dim = nullptr;
    if (acdbOpenObject(dim, id, AcDb::kForWrite) != Acad::eOk) continue;
    // Made anew from here on: its picture follows its state.
    dim->readState_ = 0;
    AcDbObjectId blockId = dim->blockName_.empty() ? AcDbObjectId() : findSymbol(db, AcDb::kBlockTable, dim->blockName_);
    if (!blockId.isNull() && (claimed.count(blockId.handleValue()) || inserted.count(blockId.handleValue())))
      blockId = AcDbObjectId();
    AcDbBlockTableRecord* block = nullptr;
    if (!blockId.isNull() && acdbOpenObject(block, blockId, AcDb::kForWrite) == Acad::eOk) {
      for (const AcDbObjectId& old : std::vector<AcDbObjectId>(block->entityIds())) {
        AcDbEntity* ent = nullptr;
        if (!old.isErased() && acdbOpenObject(ent, old, AcDb::kForWrite) == Acad::eOk) {
          ent->erase();
          ent->close();
        }
      }
    } else {
      const std::wstring name = freeName();
      block = newBlock(blockId, name);
      if (block == nullptr) {
        dim->close();
        continue;
      }
      dim->blockName_ = name;
    }
    claimed.insert(blockId.handleValue());
    AcDbVoidPtrArray pieces;
    dim->explode(pieces);
    fill(block, pieces);
    block->close();
    dim->close();
  }
  // A dimension of another kind keeps the block it names; one that names
  // none the drawing has gets the smallest picture of it, as other
  // programs need every dimension's block to show it. A block made here
  // for another dimension is that one's picture: several dimensions that
  // name one missing block each get their own.
  for (const AcDbObjectId& id : others) {
    const auto* seen = AcDbProxyEntity::cast(peekObject(id));
    if (const DxfItem* name = keptDimensionGroup(seen, 2); name && !name->text.empty()) {
      const AcDbObjectId named = findSymbol(db, AcDb::kBlockTable, name->text);
      if (!named.isNull() && !made.count(named.handleValue())) continue;
    }
    AcDbProxyEntity* proxy = nullptr;
    if (acdbOpenObject(proxy, id, AcDb::kForWrite) != Acad::eOk) continue;
    const std::wstring name = freeName();
    AcDbObjectId blockId;
    AcDbBlockTableRecord* block = setKeptDimensionBlock(proxy, name) ? newBlock(blockId, name) : nullptr;
    if (block != nullptr) {
      fill(block, keptDimensionPicture(db, proxy));
      block->close();
    }
    proxy->close();
  }
  return Acad::eOk;
}

}  // namespace dv
