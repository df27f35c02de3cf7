/*
 * Runs qev_pstr over a selection. ReadStartPathArgs fills the parameters and the working set;
 * StartPathCmd then builds each contour's path with BuildStartPath, appends it, removes duplicate
 * vertices and re-rounds corners with PostProcessPathSegs. FilterStartPoints merges the builder's
 * and the corner pass's start points, drops marked ones and those beside short segments, and
 * orders them by segment. The survivors go to #opoint or to start shapes. Xdata copying, erasing
 * and relocation follow, in that order.
 */
#include "startpathcmd.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "ads/ads.h"
#include "base/strutil.h"
#include "commonrules.h"
#include "db/dbents.h"
#include "db/dbopened.h"
#include "db/dbpl.h"
#include "dbnames.h"
#include "dbxdata.h"
#include "geomutil.h"
#include "entry/lispargs.h"
#include "pledit.h"
#include "plseg.h"
#include "startpath.h"
#include "startpathcorner.h"
#include "startreloc.h"
#include "workers.h"

namespace {

constexpr int kOpointDecimals = 4;

// Start shape type of each start type (1, 2, 3, 5); 0 for none.
bool shapeTypeOf(int startType, int& shape) {
  // When false, shape is left as it was and no shapes are made.
  switch (startType) {
    case 1: shape = 1; return true;
    case 2: shape = 4; return true;
    case 3: shape = 5; return true;
    case 5: shape = 6; return true;
    default: return false;
  }
}

void setOpoint(const std::vector<AcGePoint3d>& starts) {
  if (starts.empty()) {
    resbuf nil{};
    nil.restype = RTNIL;
    acedPutSym(L"#opoint", &nil);
    return;
  }
  // Nested RTLB/RTLE pairs give a list of (x y 0) sublists; two starts give ((1.5 2.0 0) (3.0 4.0
  // 0)).
  dv::RbChain chain;
  chain.add(acutBuildList(RTLB, 0));
  for (const AcGePoint3d& p : starts)
    chain.add(acutBuildList(RTLB, RTREAL, RoundTo(p.x, kOpointDecimals), RTREAL, RoundTo(p.y, kOpointDecimals),
                            RTSHORT, 0, RTLE, 0));
  chain.add(acutBuildList(RTLE, 0));
  acedPutSym(L"#opoint", chain.head());
}

void copyXData(AcDbObjectId from, AcDbObjectId to) {
  std::vector<CString> apps;
  GetRegAppNames(apps);
  for (const CString& app : apps) {
    resbuf* list = nullptr;
    // An app whose xdata is absent or unreadable on the source is skipped.
    if (!ReadEntXData(from, app, &list) || list == nullptr) continue;
    WriteEntXData(to, app, list, false);
    acutRelRb(list);
  }
}

bool eraseSource(AcDbObjectId id) {
  dv::Opened<AcDbPolyline> pl(id, AcDb::kForWrite);
  if (!pl) return false;
  pl->erase();
  pl.close();
  return true;
}

}  // namespace

bool ReadStartPathArgs(const resbuf* args, stStartPathParam& p, dv::entry::WorkSet& set) {
  using dv::entry::TextNumber;
  dv::entry::ArgCursor a(args);
  // The contours' set is made once every other argument has passed.
  const resbuf* contours = a.item();
  // A first argument of another kind fails without the message that every later argument prints.
  if (!a.is(RTPICKS) && !a.is(RTENAME)) return false;
  a.skip();
  auto fail = [] {
    acutPrintf(L"\n Parameters error!");
    return false;
  };

  if (!a.number(p.convexArcMax, TextNumber::real) || !a.number(p.convexRadius, TextNumber::real) ||
      !a.number(p.concaveArcMax, TextNumber::real) || !a.number(p.concaveRadius, TextNumber::real) ||
      !a.number(p.sharpAngle, TextNumber::real) || !a.number(p.sharpExtend, TextNumber::real) ||
      !a.upperText(p.erase) || !a.upperText(p.layer))
    return fail();
  a.optionalText(p.cornerMode);
  a.optionalText(p.entryKeep);
  p.cornerMode.MakeUpper();
  p.entryKeep.MakeUpper();
  // The smallest arc radius may be of another kind (ignored), but not left
  // out: the start type cannot follow.
  if (a.atEnd() || !a.optionalNumber(p.minArcRadius, TextNumber::real)) return fail();
  if (!a.integer(p.startType, dv::entry::IntForm::any) || !a.number(p.size1) || !a.number(p.size2)) return fail();
  if (!a.atEnd() && !a.number(p.minLenFactor)) return fail();
  double* optional[] = {&p.tangentPercent, &p.size3,         &p.maxDistance, &p.minSegment,
                        &p.relocateCount,  &p.relocateMode, &p.minEntryArc};
  for (double* field : optional)
    if (!a.optionalNumber(*field)) return fail();
  // The working set is made only here, so a failed read leaves none behind.
  return set.take(contours);
}

void FilterStartPoints(AcDbObjectId pathId, const stStartPathParam& param, std::vector<AcGePoint3d>& starts,
                       const std::vector<AcGePoint3d>& more) {
  // A point found by both passes is kept once, compared with isEqualTo's default tolerance.
  for (const AcGePoint3d& p : more)
    if (std::none_of(starts.begin(), starts.end(), [&](const AcGePoint3d& q) { return q.isEqualTo(p); }))
      starts.push_back(p);
  std::erase_if(starts, [](const AcGePoint3d& p) { return HasStartMarkerAt(kStartMarkerBlock, &p); });

  dv::Opened<AcDbPolyline> pl(pathId, AcDb::kForRead);
  // When the path cannot be opened, starts keeps the merged, marker-filtered points, unsorted and
  // not length-checked.
  if (!pl) return;
  std::vector<stPlineSegInfo> records;
  for (const AcGePoint3d& p : starts) {
    stPlineSegInfo rec;
    // A point that GetSegInfoAtPoint cannot place on a segment is dropped.
    if (GetSegInfoAtPoint(pl, p, rec)) records.push_back(rec);
  }
  std::stable_sort(records.begin(), records.end(),
                   [](const stPlineSegInfo& a, const stPlineSegInfo& b) { return a.index < b.index; });
  starts.clear();
  // E.g. minLenFactor 0.4 and size1 10 give 4: a point is dropped when its segment or the one
  // before it is shorter than 4.
  const double minLength = param.minLenFactor * param.size1;
  const stPlineSegInfo* kept = nullptr;
  for (const stPlineSegInfo& rec : records) {
    if (rec.length < minLength) continue;
    // If the last kept record's segment immediately precedes this one, that preceding segment has
    // already passed the length test; otherwise it is looked up here.
    if (kept == nullptr || kept->next != rec.index) {
      stPlineSegInfo before;
      if (GetSegInfoAt(pl, rec.prev, before) && before.length < minLength) continue;
    }
    starts.push_back(rec.start);
    kept = &rec;
  }
  pl.close();
}

void StartPathCmd(const resbuf* args, ads_name result) {
  // The result starts as an empty set, so early returns still yield one.
  acedSSAdd(nullptr, nullptr, result);
  stStartPathParam param;
  dv::entry::WorkSet set;
  if (!ReadStartPathArgs(args, param, set)) return;
  const std::int64_t* ss = set.name();

  Adesk::Int32 count = 0;
  if (acedSSLength(ss, &count) != RTNORM) count = 0;
  int shapeType = 0;
  const bool shapes = shapeTypeOf(param.startType, shapeType);
  for (Adesk::Int32 k = 0; k < count; ++k) {
    ads_name e = {0, 0};
    if (acedSSName(ss, k, e) != RTNORM) continue;
    AcDbObjectId sourceId;
    if (acdbGetObjectId(sourceId, e) != Acad::eOk) continue;
    dv::Opened<AcDbEntity> source(sourceId, AcDb::kForRead);
    if (!source) continue;
    std::vector<AcGePoint3d> starts;
    AcDbPolyline* path = BuildStartPath(source, &param, starts);
    source.close();
    if (path == nullptr) continue;
    // A path that fails to be appended is still owned here.
    const AcDbObjectId pathId = AppendToModelSpace(path);
    if (pathId.isNull()) {
      delete path;
      continue;
    }
    RemoveDupVertices(pathId);
    std::vector<AcGePoint3d> more;
    PostProcessPathSegs(pathId, &param, more, true);

    if (param.startType != 0) {
      FilterStartPoints(pathId, param, starts, more);
      // Each contour overwrites #opoint, so it ends up holding the last filtered contour's points.
      if (param.startType == 4) {
        setOpoint(starts);
      } else if (shapes) {
        stStartShape shape;
        shape.type = shapeType;
        shape.size1 = param.size1;
        shape.size2 = param.size2;
        shape.size3 = param.size3;
        for (const AcGePoint3d& p : starts) {
          shape.point = p;
          wirekit::Forms::ApplyStartShape(pathId, &shape);
        }
      }
    }
    ads_name pathName = {0, 0};
    if (acdbGetAdsName(pathName, pathId) == Acad::eOk) acedSSAdd(pathName, result, result);
    copyXData(sourceId, pathId);
    // An erase that cannot open the source ends the loop: this path is not relocated and the
    // remaining contours are skipped.
    if (param.erase == L"Y" && !eraseSource(sourceId)) break;
    if (param.relocateCount > 0.0) RelocatePathEntry(pathId, &param);
  }
}
