// The reader's repairs of other programs' files (see dxfpasses.h).

#include "db/dxfpasses.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "base/strutil.h"
#include "db/dbcommongroups.h"
#include "db/dbdatabase.h"
#include "db/dbentity.h"
#include "db/dblayout.h"
#include "db/dbproxy.h"
#include "db/dbspline.h"
#include "db/dbsymtb.h"
#include "db/dbtext.h"

namespace dv::dxfpass {

// ---- file passes ------------------------------------------------------------------------
void textAfterEof(DxfSource& src) {
  if (const int line = src.groups.trailingLine())
    src.notes.note(format(L"what follows 0 EOF (from line %d) is ignored", line));
}

bool strayHeaderVariables(DxfSource& src, std::size_t i, std::size_t& next, DxfLayout& layout) {
  const DxfGroups& groups = src.groups;
  const DxfGroup& g = groups[i];
  const std::string_view what = trimDxfBlanks(groups.text(g));
  if (g.code == 9 && what.size() > 1 && what.front() == '$') {
    std::size_t k = i;
    while (k < groups.size() && groups[k].code != 0) ++k;
    layout.strayHeader.push_back({i, k, src.lineOf(g), true});
    src.notes.note(format(L"header variables outside the HEADER section (line %d) are read as header variables",
                          src.lineOf(g)));
    next = k;
    return true;
  }
  // The end of a section that held only such variables.
  if (g.code == 0 && what == "ENDSEC" && !layout.strayHeader.empty() && layout.strayHeader.back().end == i) {
    next = i + 1;
    return true;
  }
  return false;
}

void unknownCodePage(DxfSource& src, const std::wstring& name) {
  src.notes.note(format(L"code page %s is not known: text is read as Windows-1252", messageText(name).c_str()));
}

void textNotUtf8(DxfSource& src) {
  src.notes.note(format(L"the file is of R2007 or later but not UTF-8 (first at line %d): its text is read as Windows-1252",
                        src.groups.firstLineNotUtf8()));
}

Adesk::UInt64 renumberHandles(DxfSource& src, const DxfLayout& layout, Adesk::UInt64 maxHandle) {
  std::vector<Adesk::UInt64> all;
  for (const DxfSection* s : layout.recordSections()) {
    if (!s->present) continue;
    bool dimstyle = false;
    for (std::size_t i = s->begin; i < s->end; ++i) {
      const DxfGroup& g = src.groups[i];
      const DxfValueKind kind = dxfValueKind(g.code);
      if (g.code == 0) dimstyle = s == &layout.tables && trimDxfBlanks(src.groups.text(g)) == "DIMSTYLE";
      Adesk::UInt64 h = 0;
      if ((isDxfHandleGroup(g.code, dimstyle) || kind == DxfValueKind::kPointer) && src.groupHandle(g, h) && h)
        all.push_back(h);
    }
  }
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  src.renumbered.reserve(all.size());
  for (std::size_t k = 0; k < all.size(); ++k) src.renumbered[all[k]] = k + 1;
  src.notes.note(format(L"the drawing's handles reach %s, leaving no room for new objects: they are renumbered from 1",
                        AcDbHandle(maxHandle).text().c_str()));
  return all.size() + 1;
}

void scatteredPoints(DxfSource& src, std::size_t begin, std::size_t end, std::size_t at,
                     std::vector<std::size_t>& order) {
  const DxfGroups& groups = src.groups;
  std::size_t limit = begin;
  while (limit < end && groups[limit].code != 1001) ++limit;
  // The Ys and Zs by code, in file order, and how many of each are taken.
  std::map<int, std::pair<std::vector<std::size_t>, std::size_t>> free;
  for (std::size_t i = begin; i < limit; ++i) {
    const DxfValueKind kind = dxfValueKind(groups[i].code);
    if (kind == DxfValueKind::kPointY || kind == DxfValueKind::kPointZ) free[groups[i].code].first.push_back(i);
  }
  std::vector<bool> taken(limit - begin, false);
  std::vector<std::size_t> partners;
  order.clear();
  order.reserve(end - begin);
  for (std::size_t i = begin; i < limit; ++i) {
    if (taken[i - begin]) continue;
    order.push_back(i);
    const int code = groups[i].code;
    if (dxfValueKind(code) != DxfValueKind::kPointX) continue;
    for (const int want : {code + 10, code + 20}) {
      // The first one after the X not yet taken (one before it has been
      // read as it stands).
      auto found = free.find(want);
      std::size_t j = limit;
      if (found != free.end()) {
        auto& [list, next] = found->second;
        while (next < list.size() && list[next] < i) ++next;
        if (next < list.size()) j = list[next++];
      }
      if (j == limit) {
        if (want == code + 10) break;  // no Y: no Z either
        continue;
      }
      taken[j - begin] = true;
      order.push_back(j);
    }
  }
  for (std::size_t i = limit; i < end; ++i) order.push_back(i);
  src.notes.note(L"scattered", format(L"point groups out of their order or without Y (first group %d at line %d) are "
                                      L"read by their codes",
                                      groups[at].code, src.lineOf(groups[at])));
}

// ---- value repairs --------------------------------------------------------------------------
ValueFix emptyHandle(DxfSource& src, const DxfGroup& g, DxfValueKind kind, DxfItem&) {
  if (kind != DxfValueKind::kHandle || !src.decode(trimDxfBlanks(src.groups.text(g))).empty()) return ValueFix::kNone;
  src.notes.note(L"records with an empty handle get new handles");
  return ValueFix::kDropped;
}

ValueFix zeroHandle(DxfSource& src, const DxfGroup& g, DxfValueKind kind, DxfItem&) {
  Adesk::UInt64 h = 1;
  if (kind != DxfValueKind::kHandle || !src.groups.handle(g, h) || h != 0) return ValueFix::kNone;
  src.notes.note(L"records with handle 0 get new handles");
  return ValueFix::kDropped;
}

ValueFix decimalComma(DxfSource& src, const DxfGroup& g, DxfValueKind kind, DxfItem& item) {
  if (kind != DxfValueKind::kReal) return ValueFix::kNone;
  // One comma where the point would be, and no point besides.
  std::string text(src.groups.text(g));
  if (std::count(text.begin(), text.end(), ',') != 1 || text.find('.') != std::string::npos) return ValueFix::kNone;
  text[text.find(',')] = '.';
  double v = 0.0;
  if (!parseDxfReal(text, v)) return ValueFix::kNone;
  item.real = v;
  src.notes.note(L"comma", format(L"numbers written with a decimal comma (first %s at line %d) are read as decimal numbers",
                                  src.quote(g).c_str(), src.valueLineOf(g)));
  return ValueFix::kTaken;
}

ValueFix pointerWithoutHandle(DxfSource& src, const DxfGroup& g, DxfValueKind kind, DxfItem&) {
  if (kind != DxfValueKind::kPointer) return ValueFix::kNone;
  src.notes.note(L"pointer", format(L"pointer groups that hold no handle (first group %d %s at line %d) are left out",
                                    g.code, src.quote(g).c_str(), src.valueLineOf(g)));
  return ValueFix::kDropped;
}

ValueFix wholeNumberAsReal(DxfSource& src, const DxfGroup& g, DxfValueKind kind, DxfItem& item) {
  if (kind != DxfValueKind::kInt16 && kind != DxfValueKind::kInt32 && kind != DxfValueKind::kInt64)
    return ValueFix::kNone;
  double real = 0.0;
  if (!src.groups.real(g, real) || real != std::trunc(real) || !(std::fabs(real) < 9.0e18)) return ValueFix::kNone;
  item.integer = static_cast<std::int64_t>(real);
  src.notes.note(L"real", format(L"whole numbers written as reals (first %s at line %d) are read as whole numbers",
                                 src.quote(g).c_str(), src.valueLineOf(g)));
  return ValueFix::kTaken;
}

ValueFix repairValue(DxfSource& src, const DxfGroup& g, DxfValueKind kind, DxfItem& item) {
  for (const ValueRepair& repair : kDxfValueRepairs)
    if (const ValueFix fix = repair.fix(src, g, kind, item); fix != ValueFix::kNone) return fix;
  return ValueFix::kNone;
}

// ---- record passes ------------------------------------------------------------------------------
namespace {
bool isEntityRecord(const RecordContext& ctx) { return ctx.cls && ctx.cls->isDerivedFrom(AcDbEntity::desc()); }
}  // namespace

void emptyMarkers(DxfRecord& rec, RecordContext& ctx) {
  if (!ctx.cls || ctx.cls->isDerivedFrom(AcDbProxyObject::desc()) || ctx.cls->isDerivedFrom(AcDbProxyEntity::desc()))
    return;
  const std::size_t n = rec.items.size();
  std::size_t data = 0;  // where extended data begins
  while (data < n && rec.items[data].code != 1001 && rec.items[data].code != -3) ++data;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const DxfItem& it = rec.items[i];
    if (i < data && it.code == 100 && it.kind == RbKind::kString && it.text.empty()) {
      ctx.src.notes.note(L"emptymarker",
                         format(L"subclass markers without a name (first at line %d) are left out", rec.lines[i]));
      continue;
    }
    if (kept != i) {
      rec.items[kept] = std::move(rec.items[i]);
      rec.lines[kept] = rec.lines[i];
    }
    ++kept;
  }
  rec.items.resize(kept);
  rec.lines.resize(kept);
}

void minsertMarker(DxfRecord& rec, RecordContext& ctx) {
  if (rec.name != L"INSERT" || !isEntityRecord(ctx)) return;
  for (DxfItem& it : rec.items) {
    if (it.code == 1001 || it.code == -3) break;
    if (it.code == 100 && it.text == L"AcDbMInsertBlock") it.text = L"AcDbBlockReference";
  }
}

void insertScaleZero(DxfRecord& rec, RecordContext& ctx) {
  if (rec.name != L"INSERT" || !isEntityRecord(ctx)) return;
  for (std::size_t i = 0; i < rec.items.size(); ++i) {
    DxfItem& it = rec.items[i];
    if (it.code == 1001 || it.code == -3) break;
    if ((it.code == 41 || it.code == 42 || it.code == 43) && it.kind == RbKind::kReal && it.real == 0.0) {
      it.real = 1.0;
      ctx.src.notes.note(L"scale0", format(L"INSERT scale factors of 0 (first group %d at line %d) are read as 1",
                                           it.code, rec.lines[i] + 1));
    }
  }
}

void commonEntityGroups(DxfRecord& rec, RecordContext& ctx) {
  const std::size_t at = ctx.common.place(ctx.cls, rec.items, &rec.lines);
  if (at == static_cast<std::size_t>(-1)) return;
  ctx.src.notes.note(L"common",
                     format(L"common entity groups written after the class's subclass marker (first group %d of %s at "
                            L"line %d) are read as the entity's",
                            rec.items[at].code, messageText(rec.name).c_str(), rec.lines[at]));
}

void missingMarkers(DxfRecord& rec, RecordContext& ctx) {
  if (!ctx.cls || ctx.cls->isDerivedFrom(AcDbProxyObject::desc()) || ctx.cls->isDerivedFrom(AcDbProxyEntity::desc()))
    return;
  DxfItems& items = rec.items;
  std::size_t xstart = 0;
  bool anyMarker = false;
  // The record's own groups end where extended data or an embedded object
  // (101) begins: a marker after a 101 is the embedded object's.
  for (; xstart < items.size() && items[xstart].code != 1001 && items[xstart].code != -3 && items[xstart].code != 101;
       ++xstart)
    anyMarker = anyMarker || items[xstart].code == 100;
  if (!anyMarker) return;
  // A marker the class does not know (one misspelt, another program's)
  // leaves no sure place for a missing one: the record stays as it is.
  const std::vector<const SectionFields*> sections = sectionsOf(ctx.cls);
  for (std::size_t i = 0; i < xstart; ++i) {
    if (items[i].code != 100) continue;
    if (std::none_of(sections.begin(), sections.end(),
                     [&](const SectionFields* s) { return sameMarker(items[i].text, s->marker); }))
      return;
  }
  auto isMarker = [&](std::size_t i, const wchar_t* marker) {
    return items[i].code == 100 && items[i].kind == RbKind::kString && sameMarker(items[i].text, marker);
  };
  std::size_t at = 0;                  // where the next marker is looked for
  const SectionFields* before = nullptr;  // the section read last
  for (const SectionFields* section : sections) {
    if (!*section->marker || section->markerOptional) continue;
    std::size_t found = at;
    while (found < xstart && !isMarker(found, section->marker)) ++found;
    if (found < xstart) {
      at = found + 1;
      before = section;
      continue;
    }
    // Missing: where its groups begin.
    std::size_t put = at;
    if (!before) {
      for (int depth = 0; put < xstart; ++put) {
        const int code = items[put].code;
        if (code == 102) depth = items[put].text.rfind(L"{", 0) == 0 ? 1 : 0;
        else if (depth == 0 && code != 5 && code != 105 && code != 330 && code != 360) break;
      }
    } else {
      const std::vector<int> codes = sectionCodes(ctx.cls, before->marker);
      while (put < xstart && items[put].code != 100 &&
             std::find(codes.begin(), codes.end(), items[put].code) != codes.end())
        ++put;
    }
    const int line = put < rec.lines.size() ? rec.lines[put] : rec.line;
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(put), DxfItem::ofString(100, section->marker));
    rec.lines.insert(rec.lines.begin() + static_cast<std::ptrdiff_t>(put), line);
    ++xstart;
    at = put + 1;
    before = section;
    ctx.src.notes.note(L"markers", format(L"subclass markers missing from records (first %s of %s at line %d) are added",
                                          section->marker, messageText(rec.name).c_str(), line));
  }
}

void dimstyleMarkers(DxfRecord& rec, RecordContext& ctx) {
  if (!ctx.cls || !ctx.cls->isDerivedFrom(AcDbDimStyleTableRecord::desc())) return;
  if (rec.hasMarkers()) return;
  // After the head's handle and owner.
  std::size_t head = 0;
  while (head < rec.items.size() && (rec.items[head].code == 105 || rec.items[head].code == 330)) ++head;
  rec.items.insert(rec.items.begin() + static_cast<std::ptrdiff_t>(head),
                   {DxfItem::ofString(100, L"AcDbSymbolTableRecord"), DxfItem::ofString(100, L"AcDbDimStyleTableRecord")});
  rec.lines.insert(rec.lines.begin() + static_cast<std::ptrdiff_t>(head), 2, rec.line);
}

namespace {

// A section of a record kept as it came: its marker and the codes that
// belong in it.
struct KeptSection {
  const wchar_t* marker;
  std::vector<int> codes;
};

// Puts the groups of a proxy record without markers in the sections a save
// writes them in, with their markers: the head (handle, owner, reactors),
// AcDbEntity with the common entity groups, then each of `sections` with
// its codes; a group of no section stays after the last, and the extended
// data keeps its place at the end.
void putInSections(DxfRecord& rec, const SectionFields& common, const std::vector<KeptSection>& sections) {
  std::size_t xdata = 0;
  while (xdata < rec.items.size() && rec.items[xdata].code != 1001 && rec.items[xdata].code != -3) ++xdata;
  // Each item's place: the head (0), the entity section (1), a section of
  // `sections` (2 on), or after them all.
  const std::size_t rest = sections.size() + 2;
  std::vector<std::size_t> place(xdata, rest);
  int depth = 0;
  for (std::size_t i = 0; i < xdata; ++i) {
    const int code = rec.items[i].code;
    if (code == 102) depth = rec.items[i].text == L"}" ? 0 : 1;
    if (depth || code == 102 || code == 5 || code == 105 || code == 330 || code == 360) {
      place[i] = 0;
    } else if (common.common->isCommonCode(common, code)) {
      place[i] = 1;
    } else {
      for (std::size_t k = 0; k < sections.size(); ++k)
        if (std::find(sections[k].codes.begin(), sections[k].codes.end(), code) != sections[k].codes.end()) {
          place[i] = k + 2;
          break;
        }
    }
  }
  DxfItems items;
  std::vector<int> lines;
  items.reserve(rec.items.size() + sections.size() + 1);
  lines.reserve(items.capacity());
  for (std::size_t at = 0; at <= rest; ++at) {
    if (at >= 1 && at < rest) {
      items.push_back(DxfItem::ofString(100, at == 1 ? L"AcDbEntity" : sections[at - 2].marker));
      lines.push_back(rec.line);
    }
    for (std::size_t i = 0; i < xdata; ++i)
      if (place[i] == at) {
        items.push_back(std::move(rec.items[i]));
        lines.push_back(rec.lines[i]);
      }
  }
  for (std::size_t i = xdata; i < rec.items.size(); ++i) {
    items.push_back(std::move(rec.items[i]));
    lines.push_back(rec.lines[i]);
  }
  rec.items = std::move(items);
  rec.lines = std::move(lines);
}

// The common section of a proxy entity record named `name` that has no
// markers, or null when the record is another or has markers.
const SectionFields* unmarkedProxyRecord(const DxfRecord& rec, const RecordContext& ctx, const wchar_t* name) {
  if (!ctx.cls || !ctx.cls->isDerivedFrom(AcDbProxyEntity::desc()) || !equalsNoCase(rec.name, name)) return nullptr;
  if (rec.hasMarkers()) return nullptr;
  return commonSectionOf(ctx.cls);
}

}  // namespace

void dimensionMarkers(DxfRecord& rec, RecordContext& ctx) {
  const SectionFields* common = unmarkedProxyRecord(rec, ctx, L"DIMENSION");
  if (!common) return;
  int kind = 0;
  for (const DxfItem& it : rec.items)
    if (int flags = 0; it.code == 70 && it.getInt(flags)) {
      kind = flags & 7;
      break;
    }
  // The sections in the order a save writes them, each with its codes.
  std::vector<KeptSection> sections{{L"AcDbDimension", {280, 2, 10, 11, 12, 70, 1, 71, 72, 41, 42, 73, 74, 75, 53, 51, 210, 3}}};
  switch (kind) {
    case 0:
      sections.push_back({L"AcDbAlignedDimension", {13, 14, 50, 52}});
      sections.push_back({L"AcDbRotatedDimension", {}});
      break;
    case 1: sections.push_back({L"AcDbAlignedDimension", {13, 14, 50, 52}}); break;
    case 2: sections.push_back({L"AcDb2LineAngularDimension", {13, 14, 15, 16}}); break;
    case 3: sections.push_back({L"AcDbDiametricDimension", {15, 40}}); break;
    case 4: sections.push_back({L"AcDbRadialDimension", {15, 40}}); break;
    case 5: sections.push_back({L"AcDb3PointAngularDimension", {13, 14, 15}}); break;
    default: return;  // no kind a file names
  }
  putInSections(rec, *common, sections);
}

void attributeMarkers(DxfRecord& rec, RecordContext& ctx) {
  const bool definition = equalsNoCase(rec.name, L"ATTDEF");
  const SectionFields* common = unmarkedProxyRecord(rec, ctx, definition ? L"ATTDEF" : L"ATTRIB");
  if (!common) return;
  // The text's own groups, then the attribute's: its tag, flags, field
  // length and vertical alignment (74, where a TEXT has 73 in a section of
  // its own), and a definition's prompt.
  std::vector<KeptSection> sections{{L"AcDbText", {10, 40, 1, 50, 41, 51, 7, 71, 72, 11, 38, 39, 210}}};
  if (definition) sections.push_back({L"AcDbAttributeDefinition", {3, 2, 70, 73, 74, 280}});
  else sections.push_back({L"AcDbAttribute", {2, 70, 73, 74, 280}});
  putInSections(rec, *common, sections);
}

// ---- drawing passes ------------------------------------------------------------------------------
void layoutBlockLinks(DrawingContext& ctx) {
  AcDbDatabase* db = ctx.db;
  auto* blocks = AcDbBlockTable::cast(db->objectAt(db->blockTableId().handleValue()));
  if (!blocks) return;
  std::vector<AcDbLayout*> layouts;
  for (Adesk::UInt64 h : db->handles())
    if (auto* layout = AcDbLayout::cast(db->objectAt(h)); layout && !layout->isErased()) layouts.push_back(layout);
  if (layouts.empty()) return;
  auto recordOf = [&](const AcDbObjectId& id) {
    auto* rec = AcDbBlockTableRecord::cast(db->objectAt(id.handleValue()));
    return rec && !rec->isErased() && rec->ownerId() == blocks->objectId() ? rec : nullptr;
  };
  auto layoutOf = [&](const AcDbObjectId& id) {
    auto* layout = AcDbLayout::cast(db->objectAt(id.handleValue()));
    return layout && !layout->isErased() ? layout : nullptr;
  };
  // A layout's name as the notes show it.
  auto nameOf = [](const AcDbLayout* layout) { return messageText(layout->layoutName()); };
  auto linked = [&](const AcDbLayout* layout) { return recordOf(layout->getBlockTableRecordId()) != nullptr; };
  // The records' side gives the layouts theirs, then the layouts' side the
  // records theirs.
  std::wstring first;
  for (const AcDbObjectId& id : blocks->recordIds()) {
    AcDbBlockTableRecord* rec = recordOf(id);
    AcDbLayout* layout = rec ? layoutOf(rec->getLayoutId()) : nullptr;
    if (!layout || linked(layout)) continue;
    layout->setBlockTableRecordId(rec->objectId());
    if (first.empty()) first = nameOf(layout);
  }
  for (AcDbLayout* layout : layouts) {
    AcDbBlockTableRecord* rec = recordOf(layout->getBlockTableRecordId());
    if (!rec || layoutOf(rec->getLayoutId())) continue;
    rec->setLayoutId(layout->objectId());
    if (first.empty()) first = nameOf(layout);
  }
  if (!first.empty())
    ctx.src.notes.note(L"layoutlinks", format(L"layouts and their block records are linked where the file names only "
                                              L"one side (first layout %s)", first.c_str()));
  // A layout neither side links: the model layout is model space's (while
  // model space has no layout); any other gets an empty space of its own.
  int next = 0;
  for (AcDbLayout* layout : layouts) {
    if (linked(layout)) continue;
    AcDbBlockTableRecord* space = recordOf(db->modelSpaceId());
    if (layout->modelType() && space && !layoutOf(space->getLayoutId())) {
      layout->setBlockTableRecordId(space->objectId());
      space->setLayoutId(layout->objectId());
      continue;
    }
    std::wstring name;
    do name = L"*Paper_Space" + std::to_wstring(next++);
    while (!findSymbol(db, AcDb::kBlockTable, name).isNull());
    auto* rec = new AcDbBlockTableRecord();
    rec->setName(name.c_str());
    AcDbObjectId id;
    if (blocks->add(id, rec) != Acad::eOk) {
      delete rec;
      continue;
    }
    ctx.made.push_back(rec);
    rec->setLayoutId(layout->objectId());
    layout->setBlockTableRecordId(id);
    ctx.src.notes.note(L"layoutspace", format(L"layout %s names no block record: an empty paper space is made for it",
                                              nameOf(layout).c_str()));
  }
}

namespace {
// How far from 1 a written normal's length may be and still be read as
// unit: a writer that gives six decimals is still exact enough.
constexpr double kUnitNormalTolerance = 1e-6;
}  // namespace

void splineNormal(DxfRecord& rec, RecordContext& ctx) {
  if (!ctx.cls || !ctx.cls->isDerivedFrom(AcDbSpline::desc())) return;
  for (std::size_t i = 0; i < rec.items.size(); ++i) {
    DxfItem& it = rec.items[i];
    if (it.code == 1001 || it.code == -3) break;
    if (it.code != 210 || it.kind != RbKind::kPoint) continue;
    const double length = AcGeVector3d(it.point.x, it.point.y, it.point.z).length();
    if (std::fabs(length - 1.0) <= kUnitNormalTolerance) continue;
    it.point.set(0.0, 0.0, 1.0);
    it.flat = false;
    ctx.src.notes.note(L"splinenormal",
                       format(L"SPLINE normals that are zero or not of unit length (first at line %d) are read as +Z",
                              rec.lines[i]));
  }
}

void mtextRotationDegrees(DxfRecord& rec, RecordContext& ctx) {
  if (!ctx.cls || !ctx.cls->isDerivedFrom(AcDbMText::desc())) return;
  // The groups of the AcDbMText section (of the whole record when it has
  // no markers): another section's 50 is its own. The section ends at the
  // next marker, extended data or an embedded object; after the column
  // groups, 50 is a column's height.
  const std::size_t none = rec.items.size();
  std::size_t begin = 0;
  if (rec.hasMarkers()) {
    while (begin < none && !(rec.items[begin].code == 100 && sameMarker(rec.items[begin].text, L"AcDbMText"))) ++begin;
    if (begin == none) return;
    ++begin;
  }
  std::size_t rotation = none;
  bool columns = false;
  for (std::size_t i = begin; i < rec.items.size(); ++i) {
    const DxfItem& it = rec.items[i];
    if (it.code == 100 || it.code == 1001 || it.code == -3 || it.code == 101) break;
    // A direction gives the rotation (one of zero length gives none).
    if (it.code == 11 && it.kind == RbKind::kPoint && !AcGeVector3d(it.point.x, it.point.y, it.point.z).isZeroLength())
      return;
    columns = columns || it.code == 75 || it.code == 76;
    if (it.code == 50 && it.kind == RbKind::kReal && !columns && rotation == none) rotation = i;
  }
  if (rotation == none) return;
  DxfItem& it = rec.items[rotation];
  if (it.real == 0.0 || !std::isfinite(it.real)) return;
  it.real = it.real * kGePi / 180.0;
  ctx.src.notes.note(L"mtextdegrees",
                     format(L"MTEXT rotations given in group 50 without a direction (first at line %d) are read in "
                            L"degrees",
                            rec.lines[rotation]));
}

}  // namespace dv::dxfpass
