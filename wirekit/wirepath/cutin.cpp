/*
 * Chooses where a wire path enters a closed polyline: the cut-in point on the contour and the
 * start point the lead-in runs from. FindCutInPoint orders the segments longest first, collects
 * lead-in candidates on lines (TryCutIn1) and on arcs (TryCutIn3), sorts them by lead-in length,
 * and takes the first that meets a fixed sequence of preferences. Failing all of them, the
 * fallbacks TryCutIn4 to TryCutIn10 run in a fixed order, each writing prm directly when it
 * succeeds. FindNearestCutIn instead keeps a given start and projects it onto every segment.
 * Clearance is tested by intersecting the polyline with lines and circles built on the stack,
 * never added to the drawing.
 */
#include "cutin.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>

#include "commonrules.h"
#include "db/dbents.h"
#include "geomutil.h"
#include "ge/gelinear3d.h"
#include "wirepathbuild.h"

namespace {

// A probe starts this far inside the contour, off the segment it leaves.
constexpr double kProbeOffset = 0.05;
// A probe hit this close to the probe's far end counts as that end.
constexpr double kProbeEndTol = 0.0001;
// A bulge beyond this turns clockwise (negative) in the arc positions.
constexpr double kBulgeSignTol = 0.0001;
// The start point counts as an arc's centre within this distance.
constexpr double kCentreTol = 0.01;

bool isLine(const stPlineSegInfo& s) { return s.segType == AcDbPolyline::kLine; }
bool isArc(const stPlineSegInfo& s) { return s.segType == AcDbPolyline::kArc; }
double chordOf(const stPlineSegInfo& s) { return GetDist3d(s.start, s.end); }

double toFullTurn(double a) {
  while (a < 0.0) a += kTwoPi;
  while (a > kTwoPi) a -= kTwoPi;
  return a;
}

// A place on a segment and the way into the part from it: P + d inward is
// GetPolarPointTo(P, angle, sign * d); sign is -1 for the way towards an
// arc's centre (angle then points away from it).
struct Spot {
  AcGePoint3d P;
  double angle = 0.0;
  double sign = 1.0;
  AcGePoint3d at(double d) const {
    AcGePoint3d out;
    return GetPolarPointTo(P.x, P.y, P.z, angle, sign * d, out);
  }
};

// dir 1 turns the segment's heading a quarter turn counter-clockwise, any other value a quarter
// turn clockwise.
double lineInward(const stPlineSegInfo& seg, int dir) {
  const double ang = GetAngle(seg.start, seg.end);
  return toFullTurn(dir == 1 ? ang + kHalfPi : ang - kHalfPi);
}

// The point at the fraction from the segment's start or from its end.
Spot lineSpot(const stPlineSegInfo& seg, int dir, double f, bool fromEnd) {
  const double ang = GetAngle(seg.start, seg.end);
  Spot s;
  // With f 0.3 on a segment 10 long, P is 3 from the start, or 3 back from the end (7 from the
  // start).
  s.P = fromEnd ? GetPolarPoint(seg.end, ang, -f * seg.length) : GetPolarPoint(seg.start, ang, f * seg.length);
  s.angle = lineInward(seg, dir);
  return s;
}

// +1 for an arc turning counter-clockwise, -1 clockwise.
double arcSign(const AcDbPolyline* pline, const stPlineSegInfo& seg) {
  double bulge = 0.0;
  pline->getBulgeAt(static_cast<unsigned>(seg.index), bulge);
  // A bulge within the tolerance of zero counts as counter-clockwise.
  return bulge < -kBulgeSignTol ? -1.0 : 1.0;
}

// The point at arc length f x length from the arc's start vertex.
Spot arcSpot(const AcDbPolyline* pline, const stPlineSegInfo& seg, int dir, double f) {
  const double s = arcSign(pline, seg);
  const AcGePoint3d centre = seg.arc.center();
  const double r = seg.arc.radius();
  const double a0 = GetAngle(centre, seg.start);
  Spot spot;
  // f x length / r is the arc's angle from its start vertex to P: r 2, length pi (a quarter
  // circle) and f 0.5 give pi/4, turned in the arc's direction.
  spot.P = GetPolarPoint(centre, a0 + s * f * seg.length / r, r);
  spot.angle = GetAngle(centre, spot.P);
  // Inward lies towards the centre for dir 1 with a counter-clockwise arc, or dir 0 with a
  // clockwise one; otherwise away from it.
  const bool towardsCentre = (dir == 1 && s > 0.0) || (dir == 0 && s < 0.0);
  spot.sign = towardsCentre ? -1.0 : 1.0;
  return spot;
}

AcGePoint3dArray hitsOf(const AcDbPolyline* pline, const AcDbEntity* probe) {
  AcGePoint3dArray points;
  pline->intersectWith(probe, AcDb::kOnBothOperands, points);
  return points;
}

AcGePoint3dArray probeHits(const AcDbPolyline* pline, const Spot& s, double length) {
  // The probe starts kProbeOffset off the segment so it does not meet the segment it leaves at P.
  const AcDbLine probe(s.at(kProbeOffset), s.at(length));
  return hitsOf(pline, &probe);
}

bool probeClear(const AcDbPolyline* pline, const Spot& s, double length) {
  return probeHits(pline, s, length).isEmpty();
}

bool circleClear(const AcDbPolyline* pline, const AcGePoint3d& centre, double radius) {
  const AcDbCircle circle(centre, AcGeVector3d::kZAxis, radius);
  return hitsOf(pline, &circle).isEmpty();
}

// The available length W of a 2L probe with hits: the nearest hit, at most 2L.
double availableLength(const AcGePoint3dArray& hits, const AcGePoint3d& P, double twoL) {
  double w = twoL;
  for (int i = 0; i < hits.length(); ++i) w = std::min(w, GetDist3d(P, hits[i]));
  return w;
}

// The lead-in length the 2L probe leaves, at least minLead when it is cut
// short.
double leadFromProbe(const AcDbPolyline* pline, const Spot& s, double L, double minLead) {
  const AcGePoint3dArray hits = probeHits(pline, s, 2.0 * L);
  if (hits.isEmpty()) return L;
  // A single hit at the probe's far end does not shorten the lead-in. Otherwise the lead-in is
  // half the nearest hit: L 3 with a hit 4 from P gives 2, and a hit 0.3 away gives 0.15, raised
  // to minLead.
  if (hits.length() == 1 && std::fabs(GetDist3d(s.P, hits[0]) - 2.0 * L) <= kProbeEndTol) return L;
  return std::max(availableLength(hits, s.P, 2.0 * L) / 2.0, minLead);
}

// The start point the 2L probe allows: half the available length, or L when
// nothing is hit; used is the lead-in taken.
AcGePoint3d startFromProbe(const AcDbPolyline* pline, const Spot& s, double L, double& used) {
  const AcGePoint3dArray hits = probeHits(pline, s, 2.0 * L);
  // Unlike leadFromProbe, a far-end hit is also halved and no lower bound applies.
  used = hits.isEmpty() ? L : availableLength(hits, s.P, 2.0 * L) / 2.0;
  return s.at(used);
}

bool accept(const AcDbPolyline* pline, const stPlineSegInfo& seg, const Spot& s, double leadLen, stSegLeadIn& rec) {
  const AcGePoint3d start = s.at(leadLen);
  // IsLeadInClear decides, and rec is written only on success.
  if (!IsLeadInClear(pline, start, s.P)) return false;
  rec = {seg, leadLen, start, s.P};
  return true;
}

// Runs one position test at the first position and, when it fails and f
// is not one half, at the second.
bool twoPasses(double f, const std::function<bool(bool second)>& test) {
  if (test(false)) return true;
  // f is compared exactly; at one half both positions coincide, so the test runs once.
  return f != 0.5 && test(true);
}

// TryCutIn1 and TryCutIn2 after their preconditions.
bool lineLeadIn(const AcDbPolyline* pline, const stPlineSegInfo& seg, stSegLeadIn& rec, const stAutoPathParam* prm,
                int dir, double f, double minLead) {
  // The first pass measures from the segment's end when the polyline's direction equals the cut
  // direction the record asks for; the second pass measures from the other end.
  const bool endFirst = dir == dv::cutDirection(prm->direction);
  return twoPasses(f, [&](bool second) {
    const Spot s = lineSpot(seg, dir, f, second ? !endFirst : endFirst);
    double leadLen = leadFromProbe(pline, s, prm->leadLength, minLead);
    if (accept(pline, seg, s, leadLen, rec)) return true;
    // A lead-in already at minLead has nothing shorter to try.
    if (!(leadLen > minLead)) return false;
    // The retries run largest first and only when shorter than the current lead-in: a segment 4
    // long with lead-in 1.6 and minLead 0.2 tries 1, 0.75, 0.5 and 0.2, since 2 is not shorter.
    double retries[] = {seg.length / 2.0, 1.0, 0.75, 0.5, minLead};
    std::sort(std::begin(retries), std::end(retries), std::greater<double>());
    for (double v : retries) {
      if (!(v < leadLen)) continue;
      leadLen = v;
      if (accept(pline, seg, s, leadLen, rec)) return true;
    }
    return false;
  });
}

// Write the result of a fallback test.
bool place(stAutoPathParam* prm, const AcGePoint3d& start, const AcGePoint3d& cutIn) {
  prm->startPoint = start;
  prm->cutInPoint = cutIn;
  return true;
}

// The clearance test of TryCutIn4 to TryCutIn6 and TryCutIn8: the start
// point from the 2L probe, and a circle of the radius (or, at 0, two
// thirds of the lead-in used) about it that meets nothing.
bool clearStart(const AcDbPolyline* pline, const Spot& s, const stAutoPathParam* prm, double radius,
                AcGePoint3d& Q) {
  double used = 0.0;
  Q = startFromProbe(pline, s, prm->leadLength, used);
  return circleClear(pline, Q, radius > 0.0 ? radius : 2.0 * used / 3.0);
}

}  // namespace

// Appends one record per vertex to out, without clearing it first.
void GetPlineSegInfos(const AcDbPolyline* pline, std::vector<stPlineSegInfo>& out) {
  if (pline == nullptr) return;
  const int n = static_cast<int>(pline->numVerts());
  for (int i = 0; i < n; ++i) {
    stPlineSegInfo rec;
    GetSegInfoAt(pline, i, rec);  // fills the record; length only for lines and arcs
    out.push_back(rec);
  }
}

int SplitSegInfosByType(const std::vector<stPlineSegInfo>& segs, std::vector<stPlineSegInfo>& lines,
                        std::vector<stPlineSegInfo>& arcs) {
  lines.clear();
  arcs.clear();
  for (const stPlineSegInfo& s : segs) {
    std::vector<stPlineSegInfo>* list = isLine(s) ? &lines : isArc(s) ? &arcs : nullptr;
    if (list == nullptr) continue;
    // Before the first record no longer than this one.
    const auto at = std::partition_point(list->begin(), list->end(),
                                         [&](const stPlineSegInfo& r) { return r.length > s.length; });
    list->insert(at, s);
  }
  return static_cast<int>(segs.size());
}

int SortFootPoints(const std::vector<stSegFootPoint>& in, std::vector<stSegFootPoint>& out) {
  // Stable, so equal distances keep their input order.
  out = in;
  std::stable_sort(out.begin(), out.end(),
                   [](const stSegFootPoint& a, const stSegFootPoint& b) { return a.dist < b.dist; });
  return static_cast<int>(in.size());
}

int SortLeadInCandidates(const std::vector<stSegLeadIn>& in, std::vector<stSegLeadIn>& out) {
  out.clear();
  for (const stSegLeadIn& c : in) {
    // The list stays ordered by (leadLen, length) from the largest; a line
    // goes before its equals, an arc after them.
    const bool line = isLine(c.seg);
    const auto at = std::partition_point(out.begin(), out.end(), [&](const stSegLeadIn& r) {
      if (r.leadLen != c.leadLen) return r.leadLen > c.leadLen;
      return line ? r.seg.length > c.seg.length : r.seg.length >= c.seg.length;
    });
    out.insert(at, c);
  }
  return static_cast<int>(in.size());
}

bool TryCutIn1(const AcDbPolyline* pline, const stPlineSegInfo& seg, stSegLeadIn& rec, const stAutoPathParam* prm,
               int dir, double f, double minLead) {
  const double half = prm->endMargin / 2.0;
  // A segment no longer than shortLen always passes; a longer one needs more than half endMargin
  // on both sides of the fraction point: length 10, f 0.5 and endMargin 1.2 give 5 and 5 against
  // 0.6 and pass.
  if (seg.length > prm->shortLen && !(f * seg.length > half && (1.0 - f) * seg.length > half)) return false;
  return lineLeadIn(pline, seg, rec, prm, dir, f, minLead);
}

bool TryCutIn2(const AcDbPolyline* pline, const stPlineSegInfo& seg, stSegLeadIn& rec, const stAutoPathParam* prm,
               int dir, double f, double minLead) {
  const double half = prm->endMargin / 2.0;
  // The opposite of TryCutIn1: a longer segment passes only when both sides lie within half
  // endMargin, as length 1, f 0.5 and endMargin 1.2 give 0.5 and 0.5 against 0.6.
  if (seg.length > prm->shortLen && !(f * seg.length <= half && (1.0 - f) * seg.length <= half)) return false;
  return lineLeadIn(pline, seg, rec, prm, dir, f, minLead);
}

bool TryCutIn3(const AcDbPolyline* pline, const stPlineSegInfo& seg, stSegLeadIn& rec, const stAutoPathParam* prm,
               int dir, double f, double minLead) {
  if (!(seg.arc.radius() >= prm->shortLen)) return false;
  const double chord = chordOf(seg);
  return twoPasses(f, [&](bool second) {
    const Spot s = arcSpot(pline, seg, dir, second ? 1.0 - f : f);
    double leadLen = leadFromProbe(pline, s, prm->leadLength, minLead);
    // A short chord replaces the probe's lead-in with half the chord.
    if (chord <= prm->shortLen) leadLen = chord / 2.0;
    if (accept(pline, seg, s, leadLen, rec)) return true;
    // Next come half the chord, not below minLead, and last minLead itself, each only when shorter
    // than the lead-in just refused.
    const double h = chord / 2.0;
    if (!(h < leadLen)) return false;
    leadLen = std::max(h, minLead);
    if (accept(pline, seg, s, leadLen, rec)) return true;
    if (!(minLead < leadLen)) return false;
    leadLen = minLead;
    return accept(pline, seg, s, leadLen, rec);
  });
}

bool TryCutIn4(const AcDbPolyline* pline, double x, const stPlineSegInfo& seg, stAutoPathParam* prm, int dir,
               double a, double f) {
  // x is the longest line's length: a segment up to 5 long whose triple is still below it is
  // passed over, as is one no longer than a or shorter than shortLen.
  if ((seg.length <= 5.0 && 3.0 * seg.length < x) || !(seg.length > a) || !(seg.length >= prm->shortLen)) return false;
  return twoPasses(f, [&](bool second) {
    // Here the first pass measures from the segment's start and the second from its end.
    const Spot s = lineSpot(seg, dir, f, second);
    AcGePoint3d Q;
    // The whole 2L probe, less the end tolerance, must meet nothing before the start circle of
    // radius a is tested.
    if (!probeClear(pline, s, 2.0 * prm->leadLength - kProbeEndTol) || !clearStart(pline, s, prm, a, Q)) return false;
    return place(prm, Q, s.P);
  });
}

bool TryCutIn5(const AcDbPolyline* pline, double x, const stPlineSegInfo& seg, stAutoPathParam* prm, int dir,
               double a, double f) {
  if (!(seg.length > a) || !(seg.length >= prm->shortLen)) return false;
  return twoPasses(f, [&](bool second) {
    const Spot s = lineSpot(seg, dir, f, second);
    AcGePoint3d Q;
    // x is the probe length here (1.0 or 1.8), and the start circle's radius is two thirds of the
    // lead-in used.
    if (!probeClear(pline, s, x) || !clearStart(pline, s, prm, 0.0, Q)) return false;
    return place(prm, Q, s.P);
  });
}

bool TryCutIn6(const AcDbPolyline* pline, const stPlineSegInfo& seg, stAutoPathParam* prm, int dir, double f) {
  if (!(seg.length >= prm->shortLen)) return false;
  return twoPasses(f, [&](bool second) {
    const Spot s = lineSpot(seg, dir, f, second);
    AcGePoint3d Q;
    if (!probeClear(pline, s, prm->shortLen) || !clearStart(pline, s, prm, 0.0, Q)) return false;
    return place(prm, Q, s.P);
  });
}

bool TryCutIn7(const AcDbPolyline* pline, const stPlineSegInfo& seg, stAutoPathParam* prm, int dir, double f) {
  if (!(seg.length < prm->shortLen)) return false;
  return twoPasses(f, [&](bool second) {
    const double g = second ? 1.0 - f : f;
    Spot s;
    // P sits a fraction g of the length from the end, so g 0.3 puts it 0.7 of the way along from
    // the start; z is set to 0.
    s.P.set(g * seg.start.x + (1.0 - g) * seg.end.x, g * seg.start.y + (1.0 - g) * seg.end.y, 0.0);
    s.angle = lineInward(seg, dir);
    if (!probeClear(pline, s, seg.length)) return false;
    // Written also when the circle test below fails.
    const double lead = std::max(seg.length / 2.0, 0.5);
    place(prm, s.P, s.P);
    prm->leadLength = lead;
    return circleClear(pline, s.at(lead), 2.0 * lead / 3.0);
  });
}

bool TryCutIn8(const AcDbPolyline* pline, const stPlineSegInfo& seg, stAutoPathParam* prm, int dir, double f) {
  if (!(seg.length >= prm->shortLen) || !(seg.arc.radius() >= prm->shortLen)) return false;
  return twoPasses(f, [&](bool second) {
    const Spot s = arcSpot(pline, seg, dir, second ? 1.0 - f : f);
    AcGePoint3d Q;
    if (!probeClear(pline, s, prm->shortLen) || !clearStart(pline, s, prm, 0.0, Q)) return false;
    return place(prm, Q, s.P);
  });
}

bool TryCutIn9(const AcDbPolyline* pline, const stPlineSegInfo& seg, stAutoPathParam* prm, int dir, double f) {
  if (!(seg.length >= prm->shortLen) || !(seg.arc.radius() >= prm->shortLen)) return false;
  return twoPasses(f, [&](bool second) {
    const Spot s = arcSpot(pline, seg, dir, second ? 1.0 - f : f);
    // Start and cut-in are the same point, and leadLength is left as it is.
    return probeClear(pline, s, prm->shortLen) && place(prm, s.P, s.P);
  });
}

bool TryCutIn10(const AcDbPolyline* pline, const stPlineSegInfo& seg, stAutoPathParam* prm, int dir, double f) {
  const double chord = chordOf(seg);
  if (!(chord < prm->shortLen)) return false;
  return twoPasses(f, [&](bool second) {
    const Spot s = arcSpot(pline, seg, dir, second ? 1.0 - f : f);
    if (!probeClear(pline, s, prm->shortLen)) return false;
    place(prm, s.P, s.P);
    prm->leadLength = chord / 2.0;
    return true;
  });
}

bool FindCutInPoint(const AcDbPolyline* pline, stAutoPathParam* prm) {
  if (pline == nullptr || prm == nullptr) return false;
  const int dir = wirekit::Forms::GetPlineDirection(pline);
  if (dir < 0) return false;
  std::vector<stPlineSegInfo> segs, lines, arcs;
  GetPlineSegInfos(pline, segs);
  SplitSegInfosByType(segs, lines, arcs);
  const double f = prm->cutInFraction;
  const double S = prm->shortLen;
  const double half = prm->endMargin / 2.0;
  const double Lp = prm->linePreferLen;

  // Outside, the cut-in lies on the longest line at the fraction (measured from the end when the
  // directions agree, as in lineLeadIn), else on the longest arc; start and cut-in are the same
  // point.
  if (isOption(prm->side, L"O")) {
    AcGePoint3d P;
    if (!lines.empty()) {
      const stPlineSegInfo& seg = lines.front();
      P = lineSpot(seg, dir, f, dir == dv::cutDirection(prm->direction)).P;
    } else if (!arcs.empty()) {
      P = arcSpot(pline, arcs.front(), dir, f).P;
    } else {
      return false;  // no segment to cut in on
    }
    return place(prm, P, P);
  }

  auto take = [prm](const stSegLeadIn& c) {
    prm->leadLength = c.leadLen;
    place(prm, c.leadStart, c.cutIn);
    return true;
  };
  std::vector<stSegLeadIn> found, C1, C2;
  for (const stPlineSegInfo& seg : lines) {
    stSegLeadIn rec;
    // Lines allow a lead-in down to 0.2, and arcs below allow one down to 0.5.
    if (TryCutIn1(pline, seg, rec, prm, dir, f, 0.2)) found.push_back(rec);
  }
  SortLeadInCandidates(found, C1);
  found.clear();
  for (const stPlineSegInfo& seg : arcs) {
    stSegLeadIn rec;
    if (TryCutIn3(pline, seg, rec, prm, dir, f, 0.5)) found.push_back(rec);
  }
  SortLeadInCandidates(found, C2);

  auto keepsEnds = [&](const stSegLeadIn& c) {
    // The lead-in must exceed half shortLen, and the cut-in must be at least half endMargin from
    // both segment ends; shortLen 1 needs a lead-in above 0.5.
    return 2.0 * c.leadLen > S && GetDist3d(c.seg.start, c.cutIn) >= half && GetDist3d(c.cutIn, c.seg.end) >= half;
  };
  auto first = [](const std::vector<stSegLeadIn>& list, auto&& pred) -> const stSegLeadIn* {
    const auto it = std::find_if(list.begin(), list.end(), pred);
    return it == list.end() ? nullptr : &*it;
  };
  // The line candidates come first only when the longest line is longer than linePreferLen.
  if (!lines.empty() && Lp < lines.front().length)
    if (const stSegLeadIn* c = first(C1, keepsEnds)) return take(*c);
  // Arc candidates need more than half endMargin on either side of the fraction point and a length
  // of at least linePreferLen.
  if (const stSegLeadIn* c = first(C2, [&](const stSegLeadIn& k) {
        return 2.0 * k.leadLen > S && k.seg.length * f > half && k.seg.length * (1.0 - f) > half &&
               Lp <= k.seg.length;
      }))
    return take(*c);
  // The line preference again, now whatever linePreferLen is.
  if (const stSegLeadIn* c = first(C1, keepsEnds)) return take(*c);
  // Lines near their ends (TryCutIn2) are tried only when some line candidate exists and endMargin
  // exceeds shortLen.
  if (!C1.empty() && prm->endMargin > S) {
    found.clear();
    for (const stPlineSegInfo& seg : lines) {
      stSegLeadIn rec;
      if (TryCutIn2(pline, seg, rec, prm, dir, f, 0.2)) found.push_back(rec);
    }
    std::vector<stSegLeadIn> C3;
    SortLeadInCandidates(found, C3);
    if (const stSegLeadIn* c = first(C3, [&](const stSegLeadIn& k) {
          return 2.0 * k.leadLen > S && k.seg.length * f >= S / 2.0 && k.seg.length * (1.0 - f) >= S / 2.0;
        }))
      return take(*c);
  }
  // Short-chord candidates: first lines at least 0.3 long, then any short line, then short arcs.
  if (const stSegLeadIn* c =
          first(C1, [&](const stSegLeadIn& k) { return chordOf(k.seg) <= S && k.seg.length >= 0.3; }))
    return take(*c);
  if (const stSegLeadIn* c = first(C1, [&](const stSegLeadIn& k) { return chordOf(k.seg) <= S; })) return take(*c);
  if (const stSegLeadIn* c = first(C2, [&](const stSegLeadIn& k) { return k.seg.length <= S; })) return take(*c);

  // The fallbacks, each over its list longest first.
  const double longest = lines.empty() ? 0.0 : lines.front().length;
  auto anyLine = [&](auto&& test) { return std::any_of(lines.begin(), lines.end(), test); };
  auto anyArc = [&](auto&& test) { return std::any_of(arcs.begin(), arcs.end(), test); };
  const double a = prm->clearRadius;
  // any_of stops at the first segment that passes, and || at the first test that does; each pass
  // writes prm itself. TryCutIn4 and TryCutIn5 come back with a clear radius of 0.5, and TryCutIn6
  // runs again last, after TryCutIn7 and TryCutIn10 may have rewritten leadLength.
  return anyLine([&](const stPlineSegInfo& s) { return TryCutIn4(pline, longest, s, prm, dir, a, f); }) ||
         anyLine([&](const stPlineSegInfo& s) { return TryCutIn5(pline, 1.0, s, prm, dir, a, f); }) ||
         anyLine([&](const stPlineSegInfo& s) { return TryCutIn6(pline, s, prm, dir, f); }) ||
         anyArc([&](const stPlineSegInfo& s) { return TryCutIn8(pline, s, prm, dir, f); }) ||
         anyLine([&](const stPlineSegInfo& s) { return TryCutIn4(pline, longest, s, prm, dir, 0.5, f); }) ||
         anyLine([&](const stPlineSegInfo& s) { return TryCutIn5(pline, 1.8, s, prm, dir, 0.5, f); }) ||
         anyLine([&](const stPlineSegInfo& s) { return TryCutIn7(pline, s, prm, dir, f); }) ||
         anyArc([&](const stPlineSegInfo& s) { return TryCutIn9(pline, s, prm, dir, f); }) ||
         anyArc([&](const stPlineSegInfo& s) { return TryCutIn10(pline, s, prm, dir, f); }) ||
         anyLine([&](const stPlineSegInfo& s) { return TryCutIn6(pline, s, prm, dir, f); });
}

bool FindNearestCutIn(const AcDbPolyline* pline, const AcGePoint3d& start, stAutoPathParam* prm) {
  if (pline == nullptr || prm == nullptr) return false;
  std::vector<stPlineSegInfo> segs;
  GetPlineSegInfos(pline, segs);
  std::vector<stSegFootPoint> candidates;
  for (const stPlineSegInfo& seg : segs) {
    if (isLine(seg)) {
      const AcDbLine line(seg.start, seg.end);
      AcGePoint3d foot;
      // With extend false the foot stays on the segment; a foot at either end, as when the
      // perpendicular falls outside the segment, gives no candidate.
      if (line.getClosestPointTo(start, foot, false) != Acad::eOk) continue;
      if (foot.isEqualTo(seg.start) || foot.isEqualTo(seg.end)) continue;
      candidates.push_back({seg, GetDist3d(start, foot), foot});
    } else if (isArc(seg)) {
      const AcGePoint3d centre = seg.arc.center();
      const double r = seg.arc.radius();
      AcGePoint3d base;
      double ang = 0.0;
      // A start within kCentreTol of the arc's centre has no radial direction, so the radial is
      // drawn through it, perpendicular to the arc's chord.
      if (start.isEqualTo(centre, AcGeTol(kCentreTol, kCentreTol))) {
        base = start;
        ang = GetAngle(seg.start, seg.end) + kHalfPi;
        if (ang >= kTwoPi) ang -= kTwoPi;
      } else {
        base = centre;
        ang = GetAngle(centre, start);
      }
      // The radial reaches r + 1 on both sides of its base, so it spans the arc's whole circle;
      // only the first crossing is used.
      const AcGeLineSeg3d radial(GetPolarPoint(base, ang, -(r + 1.0)), GetPolarPoint(base, ang, r + 1.0));
      int count = 0;
      AcGePoint3d p1, p2;
      if (!seg.arc.intersectWith(radial, count, p1, p2) || count < 1) continue;
      if (p1.isEqualTo(seg.start) || p1.isEqualTo(seg.end)) continue;
      // arcPenalty is added to an arc's distance, so a line at the same distance sorts first.
      candidates.push_back({seg, GetDist3d(start, p1) + prm->arcPenalty, p1});
    }
  }
  if (candidates.empty()) return false;
  std::vector<stSegFootPoint> sorted;
  SortFootPoints(candidates, sorted);
  const double half = prm->endMargin / 2.0;
  // Nearest first: a foot more than half endMargin from both ends, else the nearest on a segment
  // whose chord is at most shortLen, else the nearest of all.
  auto it = std::find_if(sorted.begin(), sorted.end(), [&](const stSegFootPoint& c) {
    return GetDist3d(c.foot, c.seg.start) > half && GetDist3d(c.foot, c.seg.end) > half;
  });
  if (it == sorted.end())
    it = std::find_if(sorted.begin(), sorted.end(),
                      [&](const stSegFootPoint& c) { return chordOf(c.seg) <= prm->shortLen; });
  if (it == sorted.end()) it = sorted.begin();
  // The start stays the given point, and the lead-in is not trimmed.
  prm->startPoint = start;
  prm->cutInPoint = it->foot;
  prm->trimLeadIn = L"N";
  return true;
}
