#include "striplayout.h"

#include <algorithm>
#include <limits>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "ads/ads.h"
#include "base/userbreak.h"
#include "db/dbopened.h"
#include "dbxdata.h"
#include "db/dbcurve.h"
#include "db/dbdict.h"
#include "db/dbents.h"
#include "db/dbpl.h"
#include "editor/display.h"
#include "editor/docdb.h"
#include "editor/docman.h"
#include "extents.h"
#include "geomutil.h"
#include "pledit.h"
#include "entry/lispargs.h"
#include "workers.h"

namespace vida {

namespace {

using EntityPtr = std::unique_ptr<AcDbEntity>;

// ---- arguments ----

// Whether the layout's copies stay within what one call may make: each of
// the N - 1 further blanks copies every entity of the selection (twice in
// layout mode 1, which adds the turned partner and its entities).
bool FitsOneCall(const CStripLayoutArgs& a, long members) {
  if (a.count <= 1) return true;
  const long long perBlank = static_cast<long long>(std::max(members, 1L)) * (a.mode == 1 ? 2 : 1);
  return dv::entry::MadeBudget().fits(static_cast<double>((static_cast<long long>(a.count) - 1) * perBlank));
}

bool ReadArgs(const resbuf* args, CStripLayoutArgs& a, dv::entry::WorkSet& set) {
  using dv::entry::IntForm;
  dv::entry::ArgCursor arg(args);
  if (!arg.workSet(set)) {
    acutPrintf(L"\nParam(ads_name) error!");
    return false;
  }
  a.ss[0] = set.name()[0];
  a.ss[1] = set.name()[1];
  AcGePoint3d base;
  if (!arg.point(base) || !arg.number(a.step) || !arg.number(a.range) || !arg.integer(a.sense, IntForm::any) ||
      !arg.number(a.gap, dv::entry::TextNumber::real) || !arg.integer(a.mode, IntForm::any) ||
      !arg.integerIn(a.count, std::numeric_limits<int>::min(), dv::entry::kMaxMadePerCall, IntForm::any) ||
      !FitsOneCall(a, set.length())) {
    acutPrintf(L"\n Parameters error!");
    return false;
  }
  a.baseX = base.x;
  a.baseY = base.y;
  a.baseZ = base.z;
  return true;
}

// A count of steps no search reaches before the user's break; more steps
// than this are counted as this many, so that the count fits its type.
constexpr long long kEndlessSteps = 1LL << 62;

// The number of steps after the first angle, or -1 when the search cannot
// run: a step of 0 or one that turns less than kMinRotation (it would never
// be applied, while the way back would), a step or range that is not finite,
// or a step and range of opposite signs.
long long SearchSteps(const CStripLayoutArgs& a) {
  if (!std::isfinite(a.step) || !std::isfinite(a.range)) return -1;
  const double theta = a.step * kPi / 180.0;
  if (std::fabs(theta) < kMinRotation) return -1;
  const double steps = a.range * kPi / 180.0 / theta + 0.9;
  if (!(steps >= 0.0)) return -1;
  if (steps >= static_cast<double>(kEndlessSteps)) return kEndlessSteps;
  return static_cast<long long>(steps);
}

// ---- the drawing ----

std::vector<AcDbObjectId> IdsOfSet(const ads_name ss) {
  std::vector<AcDbObjectId> ids;
  long length = 0;
  if (acedSSLength(ss, &length) != RTNORM) return ids;
  for (long i = 0; i < length; ++i) {
    ads_name ename;
    AcDbObjectId id;
    if (acedSSName(ss, i, ename) == RTNORM && acdbGetObjectId(id, ename) == Acad::eOk) ids.push_back(id);
  }
  return ids;
}

void RefreshDisplay() {
  if (AcApDocument* doc = acDocManager->curDocument())
    if (AcTransactionManager* tm = doc->transactionManager()) tm->flushGraphics();
  acedRedraw(nullptr, 1);
}

bool IsPolyline(AcDbObjectId id) {
  dv::Opened<AcDbPolyline> pl(id, AcDb::kForRead);
  if (!pl) return false;
  pl.close();
  return true;
}

// A copy of the entity (outside the database); null when it does not open.
EntityPtr CloneOf(AcDbObjectId id) {
  dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
  if (!ent) return nullptr;
  EntityPtr copy(AcDbEntity::cast(ent->clone()));
  ent.close();
  return copy;
}

// Appends the entity to model space; its id, or null (and it is deleted).
AcDbObjectId AppendOrDelete(EntityPtr ent) {
  const AcDbObjectId id = AppendToModelSpace(ent.get());
  if (id.isNull()) return id;
  ent.release();  // the database owns it now
  return id;
}

// ---- measuring lines ----

AcGeVector2d DirectionOf(double angle) { return AcGeVector2d(std::cos(angle), std::sin(angle)); }

// Whether v points against d (their angle within kOppositeTol of pi).
bool PointsAgainst(const AcGeVector2d& v, const AcGeVector2d& d) {
  const double len = v.length() * d.length();
  if (len == 0.0) return false;
  const double c = std::clamp((v.x * d.x + v.y * d.y) / len, -1.0, 1.0);
  return std::fabs(std::acos(c) - kPi) < kOppositeTol;
}

// Where the unbounded line through p along d meets the entity (neither
// extended), as 2D points.
std::vector<AcGePoint2d> LineMeets(const AcGePoint2d& p, const AcGeVector2d& d, const AcDbEntity* ent) {
  AcDbXline line;
  line.setBasePoint(AcGePoint3d(p.x, p.y, 0.0));
  line.setUnitDir(AcGeVector3d(d.x, d.y, 0.0));
  AcGePoint3dArray points;
  line.intersectWith(ent, AcDb::kOnBothOperands, points);
  std::vector<AcGePoint2d> out;
  for (int i = 0; i < points.length(); ++i) out.emplace_back(points[i].x, points[i].y);
  return out;
}

// The foremost (ahead) or rearmost point along d.
AcGePoint2d Extreme(const std::vector<AcGePoint2d>& points, const AcGeVector2d& d, bool ahead) {
  AcGePoint2d best = points.front();
  for (std::size_t i = 1; i < points.size(); ++i) {
    const AcGeVector2d v = ahead ? best - points[i] : points[i] - best;
    if (PointsAgainst(v, d)) best = points[i];
  }
  return best;
}

std::vector<AcGePoint2d> SamplePoints(const CBlankOutline& outline, double arcDirection) {
  std::vector<AcGePoint2d> samples = outline.vertices;
  for (const AcGeCircArc2d& arc : outline.arcs) AddArcExtremePoints(arc, arcDirection, samples);
  return samples;
}

double BoxArea(const AcDbExtents& e) {
  return (e.maxPoint().x - e.minPoint().x) * (e.maxPoint().y - e.minPoint().y);
}

// N A / (((N - 1) pitch + L) W); 0 for a strip of no size.
double Utilisation(double blanks, double area, double pitch, double length, double width) {
  const double strip = ((blanks - 1.0) * pitch + length) * width;
  return strip != 0.0 && std::isfinite(strip) ? blanks * area / strip : 0.0;
}

resbuf* BuildResult(double angleDeg, double pitch, double width, double utilisation, const ads_name set) {
  return acutBuildList(RTREAL, angleDeg, RTREAL, pitch, RTREAL, width, RTREAL, utilisation, RTPICKS, set, 0);
}

}  // namespace

bool RotateEntityOrGroup(AcDbObjectId id, double angle, double x, double y, double z) {
  if (std::fabs(angle) < kMinRotation) return true;
  dv::Opened<AcDbObject> obj;
  if (obj.open(id, AcDb::kForRead) == Acad::eOk) {
    if (AcDbGroup* group = AcDbGroup::cast(obj)) {
      AcDbObjectIdArray members;
      group->allEntityIds(members);
      obj.close();
      bool ok = true;
      for (int i = 0; i < members.length(); ++i) ok = RotateEntityOrGroup(members[i], angle, x, y, z) && ok;
      return ok;
    }
    obj.close();
  }
  dv::Opened<AcDbEntity> ent(id, AcDb::kForWrite);
  if (!ent) return false;
  const AcGeMatrix3d turn = AcGeMatrix3d::rotation(angle, AcGeVector3d::kZAxis, AcGePoint3d(x, y, z));
  const bool ok = ent->transformBy(turn) == Acad::eOk;
  ent->draw();
  ent.close();
  return ok;
}

bool MeasureChord(AcDbObjectId blankId, double direction, const std::vector<AcGePoint2d>& samples,
                  AcGeVector2d& out) {
  dv::Opened<AcDbPolyline> pl(blankId, AcDb::kForRead);
  if (!pl) return false;
  const AcGeVector2d d = DirectionOf(direction);
  AcGeVector2d best(0.0, 0.0);
  for (const AcGePoint2d& p : samples) {
    if (dv::pollBreak()) return false;
    const std::vector<AcGePoint2d> points = LineMeets(p, d, pl);
    if (points.size() < 2) continue;
    for (const AcGePoint2d& q : points)
      if ((q - p).length() > best.length()) best = q - p;
  }
  pl.close();
  out = best;
  return true;
}

bool MeasureSetChord(const std::vector<const AcDbEntity*>& ents, double direction,
                     const std::vector<AcGePoint2d>& samples, AcGeVector2d& out) {
  const AcGeVector2d d = DirectionOf(direction);
  AcGeVector2d best(0.0, 0.0);
  for (const AcGePoint2d& p : samples) {
    if (dv::pollBreak()) return false;
    std::vector<AcGePoint2d> points;
    for (const AcDbEntity* ent : ents) {
      const std::vector<AcGePoint2d> meets = LineMeets(p, d, ent);
      points.insert(points.end(), meets.begin(), meets.end());
    }
    if (points.size() < 2) continue;
    const AcGeVector2d span = Extreme(points, d, true) - Extreme(points, d, false);
    if (span.length() > best.length()) best = span;
  }
  out = best;
  return true;
}

bool MeasureSetSpan(const std::vector<const AcDbEntity*>& ents, double direction,
                    const std::vector<AcGePoint2d>& samples, AcGeVector2d& out) {
  if (ents.size() < 2) return false;
  const AcGeVector2d d = DirectionOf(direction);
  AcGePoint2d front(0.0, 0.0), back(0.0, 0.0);
  AcGeVector2d best(0.0, 0.0);
  bool first = true;
  for (const AcGePoint2d& p : samples) {
    if (dv::pollBreak()) return false;
    const std::vector<AcGePoint2d> blank = LineMeets(p, d, ents[0]);
    const std::vector<AcGePoint2d> partner = LineMeets(p, d, ents[1]);
    // An entity the line meets fewer than twice keeps its point of the
    // line before.
    if (blank.size() >= 2) front = Extreme(blank, d, true);
    if (partner.size() >= 2) back = Extreme(partner, d, false);
    const AcGeVector2d clearance = back - front;
    if (first || clearance.length() < best.length()) best = clearance;
    first = false;
  }
  out = best;
  return true;
}

void GetBlankOutline(AcDbObjectId id, CBlankOutline& out) {
  dv::Opened<AcDbPolyline> pl(id, AcDb::kForRead);
  if (!pl) return;
  const auto addVertex = [&out](const AcGePoint2d& v) {
    for (const AcGePoint2d& w : out.vertices)
      if (w.isEqualTo(v)) return;
    out.vertices.push_back(v);
  };
  const unsigned n = pl->numVerts();
  for (unsigned i = 0; i < n; ++i) {
    const AcDbPolyline::SegType type = pl->segType(i);
    if (type == AcDbPolyline::kArc) {
      AcGeCircArc2d arc;
      if (pl->getArcSegAt(i, arc) == Acad::eOk) out.arcs.push_back(arc);
    } else if (type == AcDbPolyline::kLine) {
      AcGeLineSeg2d seg;
      if (pl->getLineSegAt(i, seg) == Acad::eOk) out.lines.push_back(seg);
    }
    AcGePoint2d v;
    pl->getPointAt(i, v);
    addVertex(v);
  }
  pl.close();
}

void AddArcExtremePoints(const AcGeCircArc2d& arc, double direction, std::vector<AcGePoint2d>& points) {
  const AcGePoint2d c = arc.center();
  const AcGeVector2d v = DirectionOf(direction) * (arc.radius() + 1.0);
  const AcGeLineSeg2d across(c - v, c + v);
  int count = 0;
  AcGePoint2d p1, p2;
  if (!arc.intersectWith(across, count, p1, p2) || count < 1) return;
  points.push_back(p1);
  if (count == 2) points.push_back(p2);
}

bool PlaceRotatedPartner(AcDbObjectId& partnerId, AcDbObjectId blankId, const CStripLayoutArgs& args,
                         AcGeMatrix3d& rotation, AcGeMatrix3d& translation) {
  partnerId = AcDbObjectId();
  CBlankOutline outline;
  GetBlankOutline(blankId, outline);
  dv::Opened<AcDbEntity> blank(blankId, AcDb::kForRead);
  if (!blank) return false;
  AcDbExtents e;
  EntityPtr c1(AcDbEntity::cast(blank->clone()));
  EntityPtr c2(AcDbEntity::cast(blank->clone()));
  if (blank->getGeomExtents(e) != Acad::eOk || !c1 || !c2) {
    blank.close();
    return false;
  }
  const double gap = args.gap;
  const AcGePoint3d& lo = e.minPoint();
  const AcGePoint3d& hi = e.maxPoint();
  // C1 half round about a point above the blank, C2 about one to its right.
  const AcGeMatrix3d r1 =
      AcGeMatrix3d::rotation(kPi, AcGeVector3d::kZAxis, AcGePoint3d((lo.x + hi.x) / 2.0, hi.y + gap, 0.0));
  const AcGeMatrix3d r2 =
      AcGeMatrix3d::rotation(kPi, AcGeVector3d::kZAxis, AcGePoint3d(hi.x + gap, (lo.y + hi.y) / 2.0, 0.0));
  c1->transformBy(r1);
  c2->transformBy(r2);

  const std::vector<AcGePoint2d> vertical = SamplePoints(outline, kHalfPi);
  const std::vector<AcGePoint2d> horizontal = SamplePoints(outline, 0.0);
  AcGeVector2d spanV, chordV, spanH, chordH;
  // Each measure fails only on the user's break, which ends the placing.
  const bool measured = MeasureSetSpan({blank, c1.get()}, kHalfPi, vertical, spanV) &&
                        MeasureSetChord({blank, c1.get()}, kHalfPi, vertical, chordV) &&
                        MeasureSetSpan({blank, c2.get()}, 0.0, horizontal, spanH) &&
                        MeasureSetChord({blank, c2.get()}, 0.0, horizontal, chordH);
  blank.close();
  if (!measured) return false;

  // The four candidates: C1 nested down onto the blank (A) or put below it
  // (B), C2 nested left against it (C) or put left of it (D).
  struct Candidate {
    EntityPtr ent;
    AcGeMatrix3d rotation;
    AcGeMatrix3d move;
  };
  Candidate candidates[4];
  candidates[1].ent.reset(AcDbEntity::cast(c1->clone()));
  candidates[3].ent.reset(AcDbEntity::cast(c2->clone()));
  candidates[0].ent = std::move(c1);
  candidates[2].ent = std::move(c2);
  const AcGeVector3d moves[4] = {
      AcGeVector3d(spanV.x, gap - std::fabs(spanV.y), 0.0),
      AcGeVector3d(chordV.x, -gap - std::fabs(chordV.y), 0.0),
      AcGeVector3d(gap - std::fabs(spanH.x), spanH.y, 0.0),
      AcGeVector3d(-gap - std::fabs(chordH.x), chordH.y, 0.0),
  };
  int winner = -1;
  double bestScore = 0.0;
  for (int k = 0; k < 4; ++k) {
    Candidate& c = candidates[k];
    if (!c.ent) continue;
    c.rotation = k < 2 ? r1 : r2;
    c.move = AcGeMatrix3d::translation(moves[k]);
    c.ent->transformBy(c.move);
    AcDbExtents box;
    if (c.ent->getGeomExtents(box) != Acad::eOk) continue;
    box.addExt(e);
    const double score = BoxArea(box);
    if (winner < 0 || score < bestScore) {
      winner = k;
      bestScore = score;
    }
  }
  if (winner < 0) return false;
  rotation = candidates[winner].rotation;
  translation = candidates[winner].move;
  partnerId = AppendOrDelete(std::move(candidates[winner].ent));
  return !partnerId.isNull();
}

}  // namespace vida

void StripLayout(const resbuf* args, resbuf** result) {
  using namespace vida;
  CStripLayoutArgs a;
  dv::entry::WorkSet set;
  if (!ReadArgs(args, a, set)) return;
  const long long steps = SearchSteps(a);
  if (steps < 0 || (a.mode != 0 && a.mode != 1)) return;
  if (set.length() <= 0) return;

  // The blank: the first polyline among the entities that reach the
  // selection's extents.
  std::vector<AcDbObjectId> ids = IdsOfSet(a.ss);
  std::vector<AcDbObjectId> outer;
  AcDbExtents all;
  if (FilterIdsByExtents(ids, outer, all) == 0) return;
  AcDbObjectId blank = outer.front();
  for (const AcDbObjectId& id : outer) {
    if (IsPolyline(id)) {
      blank = id;
      break;
    }
  }
  if (blank.isNull()) return;
  MergePlineSegments(blank);
  a.blankIds.push_back(blank);

  AcDbObjectId partner;
  std::vector<AcDbObjectId> made;  // the partner and its copies of the others
  if (a.mode == 1) {
    AcGeMatrix3d rotation, translation;
    if (!PlaceRotatedPartner(partner, blank, a, rotation, translation)) return;
    a.blankIds.push_back(partner);
    made.push_back(partner);
    std::vector<AcDbObjectId> clones;
    for (const AcDbObjectId& id : ids) {
      if (id == blank) continue;
      EntityPtr copy = CloneOf(id);
      if (!copy) continue;
      copy->transformBy(rotation);
      copy->transformBy(translation);
      const AcDbObjectId cloneId = AppendOrDelete(std::move(copy));
      if (!cloneId.isNull()) clones.push_back(cloneId);
    }
    ids.insert(ids.end(), clones.begin(), clones.end());
    made.insert(made.end(), clones.begin(), clones.end());
    ids.push_back(partner);
  }

  // The search: the whole selection turns step by step; each angle's pitch
  // is measured at the total turn, and the first angle of the smallest
  // pitch is kept (a later one only with a strictly smaller pitch).
  const double increment = (a.sense != 0 ? 1.0 : -1.0) * a.step * kPi / 180.0;
  std::optional<std::pair<double, double>> best;  // (pitch, angle)
  double total = 0.0;
  // The user's break (Esc, Ctrl-C, SIGTERM) ends the search: the selection
  // turns back and no layout is made.
  bool stopped = false;
  for (long long k = 0; k <= steps; ++k) {
    if (dv::pollBreak()) {
      stopped = true;
      break;
    }
    const double delta = k == 0 ? 0.0 : increment;
    for (const AcDbObjectId& id : ids) RotateEntityOrGroup(id, delta, a.baseX, a.baseY, a.baseZ);
    total += delta;
    RefreshDisplay();
    CBlankOutline outline;
    GetBlankOutline(blank, outline);
    const std::vector<AcGePoint2d> samples = SamplePoints(outline, 0.0);
    AcGeVector2d v;
    bool measured = false;
    if (a.mode == 0) {
      measured = MeasureChord(blank, 0.0, samples, v);
    } else {
      dv::Opened<AcDbEntity> first;
      dv::Opened<AcDbEntity> second;
      if (first.open(blank, AcDb::kForRead) == Acad::eOk) {
        if (second.open(partner, AcDb::kForRead) == Acad::eOk) {
          measured = MeasureSetChord({first, second}, 0.0, samples, v);
          second.close();
        }
        first.close();
      }
    }
    // A measure the break cut short gives no pitch.
    if (dv::breakRequested()) {
      stopped = true;
      break;
    }
    const double pitch = std::fabs(v.x) + a.gap;
    if (measured && (!best || pitch < best->first)) best.emplace(pitch, total);
  }
  for (const AcDbObjectId& id : ids) RotateEntityOrGroup(id, -total, a.baseX, a.baseY, a.baseZ);
  if (stopped) {
    // The partner and the copies made for it belong to the layout, which
    // is not made: they go.
    for (const AcDbObjectId& id : made) {
      dv::Opened<AcDbEntity> ent(id, AcDb::kForWrite);
      if (ent) ent->erase();
    }
    return;
  }
  if (!best) return;
  const double pitch = best->first;
  const double angleDeg = best->second * 180.0 / kPi;

  double width = 0.0, utilisation = 0.0;
  for (const AcDbObjectId& id : ids) {
    a.resultIds.push_back(id);
    RotateEntityOrGroup(id, best->second, a.baseX, a.baseY, a.baseZ);
    dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
    if (!ent) continue;
    for (int j = 1; j < a.count; ++j) {
      // The user's break ends the layout: the copies made stay, as a
      // stopped LISP loop leaves its work, and LISP gets nil.
      if (dv::pollBreak()) return;
      EntityPtr copy(AcDbEntity::cast(ent->clone()));
      if (!copy) continue;
      copy->transformBy(AcGeMatrix3d::translation(AcGeVector3d(j * pitch, 0.0, 0.0)));
      const AcDbObjectId copyId = AppendOrDelete(std::move(copy));
      if (!copyId.isNull()) a.resultIds.push_back(copyId);
    }
    if (a.mode == 0 && id == blank) {
      AcDbExtents box;
      double area = 0.0;
      const AcDbCurve* curve = AcDbCurve::cast(ent);
      if (ent->getGeomExtents(box) == Acad::eOk && curve && curve->getArea(area) == Acad::eOk) {
        width = box.maxPoint().y - box.minPoint().y;
        const double length = box.maxPoint().x - box.minPoint().x;
        utilisation = Utilisation(a.count, area, pitch, length, width);
      }
    }
    ent.close();
  }
  if (a.mode == 1) {
    AcDbExtents pair;
    double area = 0.0;
    for (const AcDbObjectId& id : a.blankIds) {
      dv::Opened<AcDbPolyline> pl(id, AcDb::kForRead);
      if (!pl) continue;
      AcDbExtents box;
      if (pl->getGeomExtents(box) == Acad::eOk) pair.addExt(box);
      pl->getArea(area);
      pl.close();
    }
    if (!pair.isEmpty()) {
      width = pair.maxPoint().y - pair.minPoint().y;
      const double length = pair.maxPoint().x - pair.minPoint().x;
      utilisation = 2.0 * Utilisation(a.count, area, pitch, length, width);
    }
  }

  RefreshDisplay();
  ads_name layout = {0, 0};
  if (acedSSAdd(nullptr, nullptr, layout) != RTNORM) return;
  for (const AcDbObjectId& id : a.resultIds) {
    ads_name ename;
    if (acdbGetAdsName(ename, id) == Acad::eOk) acedSSAdd(ename, layout, layout);
  }
  *result = BuildResult(angleDeg, pitch, width, utilisation, layout);
}
