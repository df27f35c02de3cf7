#include "cleanup.h"

#include <cstddef>
#include <vector>

#include "adsentarr.h"
#include "adsoldpline.h"
#include "ads/ads.h"
#include "db/dbcurve.h"
#include "db/dbents.h"
#include "db/dbopened.h"
#include "db/dbpl.h"
#include "lisptable.h"

namespace {

// POLYLINE flags (group 70) of the two mesh kinds, which are no curves.
constexpr int kPolygonMeshFlag = 16;
constexpr int kPolyfaceMeshFlag = 64;


// Reads the next argument as a "Y" flag; RTERROR when missing or no string.
// The argument list of one call, released when the call ends or, once its
// values are read, before the work: while the host tracks a list it has
// handed out, every list the work frees is looked up among its nodes.
class CallArgs {
 public:
  CallArgs() : m_list(acedGetArgs()) {}
  ~CallArgs() { release(); }
  CallArgs(const CallArgs&) = delete;
  CallArgs& operator=(const CallArgs&) = delete;
  const resbuf* first() const { return m_list; }
  void release() {
    if (m_list) acutRelRb(m_list);
    m_list = nullptr;
  }

 private:
  resbuf* m_list;
};

// The lines or the arcs the join works on, in the order the duplicate
// removal takes them: the set's, in set order, then those made from its
// polylines. Each piece's geometry is read once from the object's fields,
// as its entity list would give it, rather than from a list built for it:
// on a large set the lists cost far more than the work. A piece gets a
// list of its own only where one is written (flattened, grown by an
// overlap) or where it was made here.
template <class TEnt, class TGe>
struct Pieces {
  std::vector<TGe> geometry;
  std::vector<CAdsEntity> entities;
  // Written since it was read (made, flattened, grown): read again before
  // the join, which takes each piece as the drawing holds it.
  std::vector<char> written;
  // The piece's list where it has one (made here, or read to be written),
  // else -1.
  std::vector<int> listOf;
  std::vector<TEnt> lists;

  void reserve(std::size_t n) {
    geometry.reserve(n);
    entities.reserve(n);
    written.reserve(n);
    listOf.reserve(n);
  }
  void add(const TGe& g, const CAdsEntity& entity) {
    geometry.push_back(g);
    entities.push_back(entity);
    written.push_back(0);
    listOf.push_back(-1);
  }
  // Appends the pieces of a collection made here, with their lists.
  void addMade(CArray<TEnt, const TEnt&>& made) {
    for (TEnt& item : made) {
      TGe g;
      item.GetGeData(g);
      add(g, item.getAdsEntity());
      written.back() = 1;
      listOf.back() = static_cast<int>(lists.size());
      lists.push_back(std::move(item));
    }
  }
  // Piece k's list, read from the drawing (with its extended data) the
  // first time it is asked for.
  TEnt& listAt(std::size_t k) {
    if (listOf[k] < 0) {
      listOf[k] = static_cast<int>(lists.size());
      lists.emplace_back();
      lists.back().init(entities[k], 1);
    }
    return lists[static_cast<std::size_t>(listOf[k])];
  }

  // The overlap removal of the collection's RemoveOverlap(0, 1) on these
  // pieces: flattened, scanned, grown pieces written, removed ones erased
  // and dropped.
  void removeOverlaps() {
    for (std::size_t k = 0; k < geometry.size(); ++k)
      if (!adsentarr::flatGeometry(geometry[k])) {
        TEnt& list = listAt(k);
        list.To2D();
        list.GetGeData(geometry[k]);
        written[k] = 1;
      }
    std::vector<char> alive, changed;
    adsentarr::scanOverlaps(geometry, alive, changed);
    for (std::size_t k = 0; k < geometry.size(); ++k)
      if (changed[k]) {
        TEnt& list = listAt(k);
        list.SetGeData(geometry[k]);
        list.Modify();
        written[k] = 1;
      }
    adsentarr::eraseRemoved(entities, alive);
    std::size_t kept = 0;
    for (std::size_t k = 0; k < geometry.size(); ++k)
      if (alive[k]) {
        geometry[kept] = geometry[k];
        entities[kept] = entities[k];
        written[kept] = written[k];
        ++kept;
      }
    geometry.resize(kept);
    entities.resize(kept);
    written.resize(kept);
    listOf.clear();
    lists.clear();
  }
};
using LinePieces = Pieces<CAdsResbufLine, CGeLine>;
using ArcPieces = Pieces<CAdsResbufArc, CGeArc>;

CGePiont pointOf(const AcGePoint3d& p) { return CGePiont(p.x, p.y, p.z); }

// A line's and an arc's geometry from the object, as GetGeData gives it
// from the entity's list (which holds an arc's centre in the arc's own
// coordinate system).
CGeLine geometryOf(const AcDbLine& line) {
  CGeLine g;
  g.m_ptStart = pointOf(line.startPoint());
  g.m_ptEnd = pointOf(line.endPoint());
  return g;
}
CGeArc geometryOf(const AcDbArc& arc) {
  const AcGeVector3d normal = arc.normal();
  const AcGePoint3d centre = dv::Ocs(normal).toOcs(arc.center());
  CGeArc g;
  CAdsResbufArc::GeometryOf(CAdsGePoint3d(centre.x, centre.y, centre.z), arc.radius(), arc.startAngle(),
                            arc.endAngle(), normal.z < 0.0, g);
  return g;
}

// Reads the geometry of every piece written since it was read again from
// its object: the join takes each piece as the drawing holds it.
template <class TDb, class TPieces>
void rereadWritten(TPieces& pieces) {
  for (std::size_t k = 0; k < pieces.geometry.size(); ++k) {
    if (!pieces.written[k]) continue;
    AcDbObjectId id;
    if (acdbGetObjectId(id, pieces.entities[k].m_name.name()) != Acad::eOk) continue;
    const dv::Opened<TDb> object(id, AcDb::kForRead);
    if (object) pieces.geometry[k] = geometryOf(*object);
  }
}

}  // namespace

void ExplodeKeepingProperties(const CAdsResbufPolylines& polylines, CAdsResbufLines& lines, CAdsResbufArcs& arcs) {
  for (INT_PTR i = 0; i < polylines.m_arr.GetSize(); ++i) {
    const CAdsResbufPolyline& source = polylines.m_arr[i];
    CArray<CGeLine, const CGeLine&> lineGeometry;
    CArray<CGeArc, const CGeArc&> arcGeometry;
    source.Explode(lineGeometry, arcGeometry);
    CAdsResbufLines newLines;
    CAdsResbufArcs newArcs;
    newLines.Create(lineGeometry);
    newArcs.Create(arcGeometry);
    for (CAdsResbufLine& piece : newLines.m_arr) {
      CopyDrawingProperties(piece, source);
      piece.Modify();
      lines.m_arr.Add(piece);
    }
    for (CAdsResbufArc& piece : newArcs.m_arr) {
      CopyDrawingProperties(piece, source);
      piece.Modify();
      arcs.m_arr.Add(piece);
    }
  }
}

void RemoveDuplicateEntities(const ads_name set, int polylines, int circles, int inserts, int points, int texts,
                             int linesAndArcs, ads_name out, int report) {
  // The members are read from the caller's set itself: a copy of a large
  // set costs a copy of its membership table.
  Adesk::Int32 count = 0;
  if (acedSSLength(set, &count) != RTNORM) return;
  CAdsResbufLines lines;
  CAdsResbufArcs arcs;
  CAdsResbufCircles circleSet;
  CAdsResbufPolylines polylineSet;
  CAdsResbufPoints pointSet;
  CAdsResbufBlockInserts insertSet;
  CAdsResbufTexts textSet;
  for (Adesk::Int32 i = 0; i < count; ++i) {
    ads_name name;
    if (acedSSName(set, i, name) != RTNORM) continue;
    // Read once, with the extended data the collections keep.
    CAdsResbufEntity member;
    member.init(CAdsName(name), 1);
    if (texts && member.isText()) textSet.AddRead(member);
    else if (inserts && member.isInsert()) insertSet.AddRead(member);
    else if (points && member.isPoint()) pointSet.AddRead(member);
    else if (circles && member.isCircle()) circleSet.AddRead(member);
    else if (polylines && member.isLWPolyline()) polylineSet.AddRead(member);
    else if (linesAndArcs && member.isLine()) lines.AddRead(member);
    else if (linesAndArcs && member.isArc()) arcs.AddRead(member);
  }
  polylineSet.Delete();
  ExplodeKeepingProperties(polylineSet, lines, arcs);

  // Lines, arcs, circles and points are flattened to Z = 0 as their
  // overlaps are looked for.
  CAdsSelectionSets result(0);
  lines.RemoveOverlap(report, 1);
  lines.getSS(result);
  arcs.RemoveOverlap(report, 1);
  arcs.getSS(result);
  circleSet.RemoveOverlap(report, 1);
  circleSet.getSS(result);
  pointSet.RemoveOverlap(report, 1);
  pointSet.getSS(result);
  insertSet.RemoveOverlap(report);
  insertSet.getSS(result);
  textSet.RemoveOverlap(report);
  textSet.getSS(result);
  result.m_ssName.Get(out);
}

// RemoveDuplicateEntities with only LWPOLYLINEs and lines and arcs and no
// report, then the join of the survivors, lines before arcs, each in the
// order the removal leaves them: the steps the survivors' set would give,
// without making that set and reading every piece back from it.
int JoinLinesAndArcs(const ads_name set, double tolerance, ads_name out) {
  Adesk::Int32 count = 0;
  if (acedSSLength(set, &count) != RTNORM) return 0;
  LinePieces lines;
  ArcPieces arcs;
  CAdsResbufPolylines polylineSet;
  // Room for every member in each kind: a large array that grows is copied
  // and its new pages touched again at every step.
  lines.reserve(static_cast<std::size_t>(count));
  arcs.reserve(static_cast<std::size_t>(count));
  for (Adesk::Int32 i = 0; i < count; ++i) {
    ads_name name;
    AcDbObjectId id;
    if (acedSSName(set, i, name) != RTNORM || acdbGetObjectId(id, name) != Acad::eOk) continue;
    const dv::Opened<AcDbEntity> member(id, AcDb::kForRead);
    if (!member) continue;
    // The kinds by their class itself (no class derives from these three),
    // as the lists' type names tell them.
    const AcRxClass* kind = member->isA();
    if (kind == AcDbLine::desc()) {
      lines.add(geometryOf(*static_cast<const AcDbLine*>(member.get())), CAdsEntity(CAdsName(name)));
    } else if (kind == AcDbArc::desc()) {
      arcs.add(geometryOf(*static_cast<const AcDbArc*>(member.get())), CAdsEntity(CAdsName(name)));
    } else if (kind == AcDbPolyline::desc()) {
      CAdsResbufEntity read;
      read.init(CAdsName(name), 1);
      polylineSet.AddRead(read);
    }
  }
  polylineSet.Delete();
  CAdsResbufLines madeLines;
  CAdsResbufArcs madeArcs;
  ExplodeKeepingProperties(polylineSet, madeLines, madeArcs);
  lines.addMade(madeLines.m_arr);
  arcs.addMade(madeArcs.m_arr);
  lines.removeOverlaps();
  arcs.removeOverlaps();
  rereadWritten<AcDbLine>(lines);
  rereadWritten<AcDbArc>(arcs);

  std::vector<CAdsEntity> entities = std::move(lines.entities);
  entities.insert(entities.end(), arcs.entities.begin(), arcs.entities.end());
  CAdsResbufPolylines joined;
  joined.joinPieces(lines.geometry, arcs.geometry, entities, tolerance,
                    [&](std::size_t k, CAdsResbufEntity& chain) {
                      CAdsResbufEntity seed;
                      seed.init(entities[k], 1);
                      CopyDrawingProperties(chain, seed);
                    });
  CAdsSelectionSets result(0);
  joined.getSS(result);
  result.m_ssName.Get(out);
  return 1;
}

int DeleteShortCurves(const ads_name set, double distance) {
  CAdsSelectionSets members;
  if (members.AddSS(CAdsName(set)) != RTNORM) return 0;
  const CTolDouble limit(distance);
  const long count = members.Length();
  for (long i = 0; i < count; ++i) {
    CAdsResbufEntity member;
    member.init(members[i], 0);
    double d = 0.0;
    if (member.isPolyline()) {
      CAdsResbufOldPolyline curve;
      curve.init(CAdsEntity(members[i]), 0);
      // A mesh is no curve, and a polyline without a readable vertex has no
      // ends to measure: both are left alone.
      if (curve.getFlags() & (kPolygonMeshFlag | kPolyfaceMeshFlag)) continue;
      if (curve.getPointCount() == 0) continue;
      d = curve.getLength();
    } else if (member.isLWPolyline()) {
      CAdsResbufPolyline curve;
      curve.init(CAdsEntity(members[i]), 0);
      if (curve.getPointCount() == 0) continue;
      d = curve.getLength();
    } else if (member.isLine()) {
      CAdsResbufLine curve;
      curve.init(CAdsEntity(members[i]), 0);
      d = curve.getLength();
    } else {
      continue;
    }
    if (CTolDouble(d) <= limit) member.Del();
  }
  return 1;
}

int QevIddup() {
  CallArgs args;
  dv::entry::ArgCursor item(args.first());
  ads_name set;
  if (!item.selectionSet(set)) return RTERROR;
  int flags[6] = {};
  for (int& flag : flags)
    if (!YesFlag(item, flag)) return RTERROR;
  args.release();
  ads_name survivors = {0, 0};
  RemoveDuplicateEntities(set, flags[0], flags[1], flags[2], flags[3], flags[4], flags[5], survivors, 1);
  if (survivors[0] || survivors[1]) acedSSFree(survivors);
  return RTNORM;
}

int QevIjoin() {
  CallArgs args;
  dv::entry::ArgCursor item(args.first());
  ads_name set;
  double tolerance = 0.0;
  if (!item.selectionSet(set) || !item.is(RTREAL) || !item.number(tolerance)) return RTERROR;
  args.release();
  ads_name joined = {0, 0};
  if (JoinLinesAndArcs(set, tolerance, joined)) acedRetName(joined, RTPICKS);
  return RTNORM;
}

int QevLineplineDel() {
  CallArgs args;
  dv::entry::ArgCursor item(args.first());
  ads_name set;
  double length = 0.0;
  if (!CheckedSet(item, set) || !CheckedReal(item, length)) return RTERROR;
  DeleteShortCurves(set, length);
  return RTNORM;
}
