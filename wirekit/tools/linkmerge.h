#pragma once
// The steps of qev_linkpolyline (linkpline.cpp) but for how they find their
// pairs: the editor commands they draw and erase with, the explode of the
// polylines and the sorting of the pieces, what a merge reads of a line or
// an arc, whether two lines or two arcs merge and what merging them does in
// the drawing, when two circles are the same, PEDIT's join of one piece,
// and the run of the steps (Link). The tests' pairwise reference
// (tests/linkpline_reference.h) runs these same steps with every pair tried
// and every join given the whole set, so that what it checks is which pairs
// the tool's box indexes find and which pieces each join is given.

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ads/ads.h"
#include "db/dbents.h"
#include "db/dbopened.h"
#include "ge/gelinear2d.h"
#include "ge/getol.h"
#include "geomutil.h"

namespace wirekit::linkmerge {

// The entities of one step, in order (the selection sets of the steps).
using LinkSet = std::vector<AcDbObjectId>;

// ---- the editor ------------------------------------------------------------------------------
// OSMODE and CMDECHO set to 0 for the run and put back on every way out.
class CommandVars {
 public:
  // False when OSMODE cannot be set (nothing is left changed then).
  bool Set();
  ~CommandVars();

 private:
  bool saved_[2] = {false, false};
  short osmode_ = 0, cmdecho_ = 0;
};

bool NameOf(const AcDbObjectId& id, ads_name name);
// The drawing's last entity (what a command just made).
AcDbObjectId LastEntity();
// The entities erased by the ERASE command.
void EraseByCommand(std::initializer_list<AcDbObjectId> ids);
// The last entity onto layer "0" (the CHANGE command).
void LastToLayerZero();

// A line's ends, flattened onto XY.
struct LineEnds {
  AcGePoint3d p1, p2;
};
inline bool ReadLine(const AcDbObjectId& id, LineEnds& out) {
  dv::Opened<AcDbLine> line(id, AcDb::kForRead);
  if (!line) return false;
  out.p1 = AcGePoint3d(line->startPoint().x, line->startPoint().y, 0.0);
  out.p2 = AcGePoint3d(line->endPoint().x, line->endPoint().y, 0.0);
  line.close();
  return true;
}

// An arc flattened onto XY: centre, start and end angles (the end above the
// start), radius, and its end points.
struct ArcData {
  AcGePoint3d c;
  double s = 0.0, e = 0.0, r = 0.0;
  AcGePoint3d start, end;
};
inline bool ReadArc(const AcDbObjectId& id, ArcData& out) {
  dv::Opened<AcDbArc> arc(id, AcDb::kForRead);
  if (!arc) return false;
  out.c = AcGePoint3d(arc->center().x, arc->center().y, 0.0);
  out.s = arc->startAngle();
  out.e = arc->endAngle();
  out.r = arc->radius();
  arc.close();
  if (out.s > out.e) out.e += kTwoPi;
  out.start = GetPolarPoint(out.c, out.s, out.r);
  out.end = GetPolarPoint(out.c, out.e, out.r);
  return true;
}

// What a merge reads of each entity, read once (the entities a merge
// reads do not change while it runs).
template <class Data, bool (*Read)(const AcDbObjectId&, Data&)>
class ReadOnce {
 public:
  bool Get(const AcDbObjectId& id, Data& out) {
    auto it = memo_.find(id.handleValue());
    if (it == memo_.end()) {
      Data d;
      const bool ok = Read(id, d);
      it = memo_.emplace(id.handleValue(), std::make_pair(ok, d)).first;
    }
    out = it->second.second;
    return it->second.first;
  }

 private:
  std::unordered_map<Adesk::UInt64, std::pair<bool, Data>> memo_;
};

inline bool NearAngle(double a, double b) { return std::fabs(a - b) < 0.0001; }

// Lines touch when an end of one lies within this of the other.
inline double LineTouchReach() { return std::max(AcGeContext::gTol.equalPoint(), 1e-7); }

// Whether line l1 (the earlier in the set) merges with l2, and the line
// that replaces both. They merge when parallel (directions within 0.001,
// or half or a whole turn apart within 0.0001) and touching (an end of one
// on the other, or two ends closer than 1e-7). The merged line runs from
// the end of l1 farther from l2 to the end of l2 farther from that one when
// those are farther apart than the longer line is long; else it is the
// longer line (l1 when both are as long).
inline bool MergedLine(const LineEnds& l1, const LineEnds& l2, LineEnds& merged) {
  const AcGePoint3d &p1 = l1.p1, &p2 = l1.p2, &p3 = l2.p1, &p4 = l2.p2;
  const double a1 = GetAngle(p1, p2), a2 = GetAngle(p3, p4), a2r = GetAngle(p4, p3);
  const double g = std::fabs(a1 - a2), h = std::fabs(a1 - a2r);
  const bool parallel = g < 0.001 || h < 0.001 || NearAngle(g, 3.141593) || NearAngle(h, 3.141593) ||
                        NearAngle(g, 6.283185) || NearAngle(h, 6.283185);
  if (!parallel) return false;
  const AcGeLineSeg2d s1(p1.convert2d(), p2.convert2d()), s2(p3.convert2d(), p4.convert2d());
  bool touch = s1.isOn(p3.convert2d()) || s1.isOn(p4.convert2d()) || s2.isOn(p1.convert2d()) ||
               s2.isOn(p2.convert2d());
  for (const AcGePoint3d* a : {&p1, &p2})
    for (const AcGePoint3d* b : {&p3, &p4}) touch = touch || a->distanceTo(*b) < 1e-7;
  if (!touch) return false;

  const double t = std::max(p1.distanceTo(p3), p1.distanceTo(p4));
  const double u = std::max(p2.distanceTo(p3), p2.distanceTo(p4));
  const double len1 = p1.distanceTo(p2), len2 = p3.distanceTo(p4), o = std::max(len1, len2);
  AcGePoint3d from, to;
  if (std::max(t, u) > o) {
    from = t - u > 0 ? p1 : p2;
    to = from.distanceTo(p3) > from.distanceTo(p4) ? p3 : p4;
  } else {
    bool firstIsLonger = len1 >= len2;
    if (std::fabs(len1 - len2) < 1e-6) firstIsLonger = !(len2 > len1);
    from = firstIsLonger ? p1 : p3;
    to = firstIsLonger ? p2 : p4;
  }
  merged.p1 = from;
  merged.p2 = to;
  return true;
}

// Circles, and arcs of one circle, have centres and radii within this.
inline constexpr double kSameCircle = 0.0001;
inline bool SameCircle(const AcGePoint3d& c1, double r1, const AcGePoint3d& c2, double r2) {
  return std::fabs(c1.x - c2.x) < kSameCircle && std::fabs(c1.y - c2.y) < kSameCircle &&
         std::fabs(r1 - r2) < kSameCircle;
}

// Arcs' angles compare within this.
inline constexpr double kArcAngleTol = 1e-5;

// What merging arc a1 (the earlier in the set) with a2 does: nothing (not
// of one circle, or apart), erase a1 (it lies within a2), erase a2 (it lies
// strictly within a1), or replace both by the arc about c from start round
// to end (a2 runs on into a1, or a1 into a2). Angles compare as the numbers
// ReadArc gives, within kArcAngleTol.
struct ArcMerge {
  enum Kind { kNone, kEraseFirst, kEraseSecond, kJoin } kind = kNone;
  AcGePoint3d c, start, end;  // kJoin: the merged arc
};
inline ArcMerge MergedArc(const ArcData& a1, const ArcData& a2) {
  constexpr double kTol = kArcAngleTol;
  ArcMerge m;
  if (!SameCircle(a1.c, a1.r, a2.c, a2.r)) return m;
  if (a2.s - a1.s < kTol && a1.e - a2.e < kTol) {
    m.kind = ArcMerge::kEraseFirst;
  } else if (a2.s - a1.s > kTol && a1.e - a2.e > kTol) {
    m.kind = ArcMerge::kEraseSecond;
  } else if (a2.s - a1.s < kTol && a2.e - a1.e < kTol && a2.e - a1.s > kTol) {  // arc 2 then arc 1
    m = {ArcMerge::kJoin, a2.c, a2.start, a1.end};
  } else if (a2.s - a1.e < kTol && a2.s - a1.s > kTol && a2.e - a1.e > kTol) {  // arc 1 then arc 2
    m = {ArcMerge::kJoin, a1.c, a1.start, a2.end};
  }
  return m;
}

// What merging piece 1 (the earlier in the set) with piece 2 did to the
// drawing, and so to the step's set.
struct Merged {
  enum Kind {
    kNone,        // nothing: they do not merge
    kFirstGone,   // piece 1 erased (it lies within piece 2)
    kSecondGone,  // piece 2 erased (it lies strictly within piece 1)
    kBothGone,    // both erased, `made` drawn in their place
  } kind = kNone;
  AcDbObjectId made;
};

// The rules of the two merge steps: what a step reads of a piece, and what
// merging two does.
struct LineRule {
  using Data = LineEnds;
  using Reader = ReadOnce<LineEnds, ReadLine>;
  // The merged line drawn with LINE and moved to layer "0", then both
  // erased.
  static Merged Merge(const AcDbObjectId& id1, const LineEnds& l1, const AcDbObjectId& id2, const LineEnds& l2);
};
struct ArcRule {
  using Data = ArcData;
  using Reader = ReadOnce<ArcData, ReadArc>;
  // Arc 1 or arc 2 erased, or the merged arc drawn with ARC and moved to
  // layer "0", then both erased. The ARC command refuses an arc whose end
  // lies in its start's direction (two arcs that together go all round):
  // then nothing is done and kNone answered.
  static Merged Merge(const AcDbObjectId& id1, const ArcData& a1, const AcDbObjectId& id2, const ArcData& a2);
};

// A circle's centre and radius; false when it cannot be read.
bool ReadCircle(const AcDbObjectId& id, AcGePoint3d& c, double& r);

// ---- the join --------------------------------------------------------------------------------
// What PEDIT's join takes a piece as: an open polyline (joined to as it
// is), a line or an arc (turned into a polyline first), or nothing it joins.
enum class JoinKind { kNone, kOpenPolyline, kLine, kArc };
JoinKind JoinKindOf(const AcDbEntity* ent);
// PEDIT's join of the members of the set to the piece (of a kind other than
// kNone); a line PEDIT fails on brings up the message "fail".
void JoinByPedit(const ads_name piece, JoinKind kind, const ads_name members);

// ---- the run ---------------------------------------------------------------------------------
// The steps that find pairs, each answering false when the user's break
// stopped it.
struct LinkSteps {
  bool (*mergeLines)(LinkSet& lines);
  bool (*mergeArcs)(LinkSet& arcs);
  bool (*eraseCircles)(LinkSet& circles);
  bool (*join)(LinkSet& all);
};
// The link on the set ss, all but the thinning of the last polyline (the
// command's own): OSMODE and CMDECHO set to 0 (if OSMODE cannot be,
// nothing is done), the polylines exploded (ss freed), the lines, arcs and
// circles sorted out, merged and the duplicate circles erased, and
// everything joined; OSMODE and CMDECHO put back. False when the user's
// break stopped a step (what is done stays).
bool Link(const ads_name ss, const LinkSteps& steps);

}  // namespace wirekit::linkmerge
