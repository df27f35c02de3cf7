#include "cleanup.h"

#include "adsentarr.h"
#include "adsoldpline.h"
#include "ads/ads.h"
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

int JoinLinesAndArcs(const ads_name set, double tolerance, ads_name out) {
  ads_name survivors = {0, 0};
  RemoveDuplicateEntities(set, 1, 0, 0, 0, 0, 1, survivors, 0);
  CAdsSelectionSets pieces;
  const int status = pieces.AddSS(CAdsName(survivors));
  if (survivors[0] || survivors[1]) acedSSFree(survivors);
  if (status != RTNORM) return 0;
  CAdsResbufLines lines;
  CAdsResbufArcs arcs;
  const long count = pieces.Length();
  for (long i = 0; i < count; ++i) {
    // Read once, with the extended data the collections keep.
    CAdsResbufEntity member;
    member.init(pieces[i], 1);
    if (member.isLine()) lines.AddRead(member);
    else if (member.isArc()) arcs.AddRead(member);
  }
  CAdsResbufPolylines joined;
  joined.join(lines, arcs, tolerance);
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
