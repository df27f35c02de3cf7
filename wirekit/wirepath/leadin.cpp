#include "leadin.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ge/gearc2d.h"
#include "ge/getol.h"
#include "geomutil.h"
#include "pldir.h"
#include "wirepathparam.h"

namespace {

// 2pi off once above 2pi, 2pi on once below 0.0001.
double normaliseOnce(double a) {
  if (a > kTwoPi) a -= kTwoPi;
  if (a < 0.0001) a += kTwoPi;
  return a;
}

AcGePoint2d flat(const AcGePoint3d& p) { return AcGePoint2d(p.x, p.y); }

bool turnsClockwise(const AcGePoint3d& a, const AcGePoint3d& b, const AcGePoint3d& c) {
  return AcGeCircArc2d(flat(a), flat(b), flat(c)).isClockWise();
}

// The direction of a lead-in from a line segment of direction sigma: to the
// inside of the contour for side "I", to the outside for "O".
double lineLeadAngle(double sigma, int contourDir, const CString& side) {
  double phi = sigma - kHalfPi;
  if (contourDir == 0 && isOption(side, L"O")) phi = sigma + kHalfPi;
  if (contourDir == 1 && isOption(side, L"I")) phi = sigma + kHalfPi;
  return normaliseOnce(phi);
}

// Distance from the arc's centre of a start point on the side's side of an
// arc segment. The centre lies outside the contour on an arc that bulges
// into it (a counter-clockwise arc of a clockwise contour, or the reverse).
double arcLeadDistance(double r, double leadLength, bool ccw, int contourDir, const CString& side) {
  const bool concave = (contourDir == 0 && ccw) || (contourDir == 1 && !ccw);
  const bool inside = isOption(side, L"I");
  if (contourDir != 0 && contourDir != 1) return inside ? r - leadLength : r + leadLength;
  return (inside == concave) ? r + leadLength : r - leadLength;
}

bool isCcw(double bulge) { return bulge > 0.0; }

double bulgeAt(const AcDbPolyline* contour, int index) {
  double b = 0.0;
  contour->getBulgeAt(static_cast<unsigned>(index), b);
  return b;
}

// Bulge of the piece of an arc segment (centre c, whole sweep maxSweep)
// from p to q, travelling counter-clockwise or clockwise. A piece can sweep
// no more than its segment: an angle difference just below 0 that the
// raising by 2pi would turn into a whole turn is a piece of nothing.
double arcPieceBulge(const AcGePoint3d& c, const AcGePoint3d& p, const AcGePoint3d& q, bool travelCcw,
                     double maxSweep) {
  if (p.isEqualTo(q)) return 0.0;
  const double ap = GetAngle(c, p), aq = GetAngle(c, q);
  double sweep = travelCcw ? aq - ap : ap - aq;
  while (sweep < 0.0001) sweep += kTwoPi;
  if (sweep > maxSweep + 1e-6) sweep = std::max(0.0, sweep - kTwoPi);
  const double b = std::tan(sweep / 4.0);
  return travelCcw ? b : -b;
}

// The arc segment of a lead-in as the contour stores it.
struct ArcSeg {
  AcGePoint3d centre, start, end;
  double r = 0.0;
  bool ccw = true;
  double sweep = 0.0;

  // Bulge from p on the segment to its end in the cutting direction: its
  // end when cutting with the contour, its start when cutting against it.
  double toEnd(const AcGePoint3d& p, bool sameDir) const {
    return sameDir ? arcPieceBulge(centre, p, end, ccw, sweep) : arcPieceBulge(centre, p, start, !ccw, sweep);
  }
};

ArcSeg arcSeg(const AcDbPolyline* contour, const stPlineSeg& seg) {
  ArcSeg a;
  a.centre = seg.center;
  a.start = seg.start;
  a.end = seg.end;
  a.r = GetDist3d(seg.center, seg.end);
  const double b = bulgeAt(contour, seg.index);
  a.ccw = isCcw(b);
  a.sweep = 4.0 * std::atan(std::fabs(b));
  return a;
}

// Of the two points depth from base along +/-dir(angle), the one that
// `other` is not.
AcGePoint3d otherApex(const AcGePoint3d& base, double angle, double depth, const AcGePoint3d& apex) {
  const AcGePoint3d minus = GetPolarPoint(base, angle, -depth);
  return apex.isEqualTo(minus) ? GetPolarPoint(base, angle, depth) : minus;
}

// The notch points once apex, chord ends and bulge are known: E1 lies ahead
// of T in the contour's vertex order, E2 behind it.
void appendNotch(AcGePoint3d H, double beta, const stBulgePoint& e1, const stBulgePoint& e2, bool sameDir,
                 stLeadInResult& result) {
  if (sameDir) {
    result.lead.push_back({H, beta});
    result.lead.push_back(e1);
    result.lead.push_back({e2.pt, beta});
  } else {
    result.lead.push_back({H, -beta});
    result.lead.push_back(e2);
    result.lead.push_back({e1.pt, -beta});
  }
}

double flatDist(const AcGePoint3d& p, const AcGePoint3d& q) { return std::hypot(q.x - p.x, q.y - p.y); }

// Whether the chord ends E1 (towards the segment's end) and E2 (towards its
// start) of a notch about T stay on the line segment: neither farther from
// T than the segment's end on its side, within the point tolerance.
bool chordOnLine(const stPlineSeg& seg, const AcGePoint3d& T, const AcGePoint3d& E1, const AcGePoint3d& E2) {
  const double tol = AcGeContext::gTol.equalPoint();
  return flatDist(T, E1) <= flatDist(T, seg.end) + tol && flatDist(T, E2) <= flatDist(T, seg.start) + tol;
}

// The notch on a line segment of direction sigma around T; phi is the
// lead-in's direction. The apex goes outside the contour (inside for side
// "O"). Appends nothing and answers false when a chord end would fall
// outside the segment.
bool lineNotch(const AcDbPolyline* contour, const stPlineSeg& seg, const AcGePoint3d& T, double sigma, double phi,
               double holeWidth, double holeDepth, const CString& side, bool sameDir, stLeadInResult& result) {
  const double h = holeWidth / 2.0;
  const AcGePoint3d E1 = GetPolarPoint(T, sigma, h);
  const AcGePoint3d E2 = GetPolarPoint(T, sigma, -h);
  if (!chordOnLine(seg, T, E1, E2)) return false;
  const AcGePoint3d probe = GetPolarPoint(T, phi, 0.05);
  AcGePoint3d H = TestPointInPline(contour, probe) == 1 ? GetPolarPoint(T, phi, holeDepth)
                                                         : GetPolarPoint(T, phi, -holeDepth);
  double beta = dv::notchHalfBulge(holeWidth, holeDepth);
  if (turnsClockwise(E2, H, E1)) beta = -beta;
  if (isOption(side, L"O")) {
    beta = -beta;
    H = otherApex(T, phi, holeDepth, H);
  }
  appendNotch(H, beta, {E1, 0.0}, {E2, 0.0}, sameDir, result);
  return true;
}

// Whether a chord of half width h about the point at angle alpha stays on
// the arc segment: its ends lie asin(h / r) either side of alpha, and
// neither may pass the segment's start or end angle by more than the point
// tolerance (measured along the arc). Worked out on the angles, since a
// chord end far past the end of a long arc comes round to its start.
bool chordOnArc(const ArcSeg& arc, double alpha, double h) {
  const double start = GetAngle(arc.centre, arc.start);
  // T's sweep from the segment's start in the segment's own turning; a
  // point a hair before the start comes out near 2pi and is taken back.
  double fromStart = std::fmod(arc.ccw ? alpha - start : start - alpha, kTwoPi);
  if (fromStart < 0.0) fromStart += kTwoPi;
  if (fromStart > arc.sweep && fromStart - arc.sweep > kTwoPi - fromStart) fromStart -= kTwoPi;
  const double toEnd = arc.sweep - fromStart;
  const double halfSpan = std::asin(std::min(1.0, h / arc.r));
  const double tol = AcGeContext::gTol.equalPoint() / arc.r;
  return fromStart >= halfSpan - tol && toEnd >= halfSpan - tol;
}

// The notch on an arc segment around T at angle alpha from the centre.
// Appends nothing and answers false when a chord end would fall outside the
// segment.
bool arcNotch(const ArcSeg& arc, double alpha, int contourDir, double holeWidth, double holeDepth,
              const CString& side, bool sameDir, stLeadInResult& result) {
  const double h = holeWidth / 2.0;
  if (!chordOnArc(arc, alpha, h)) return false;
  double n = alpha + kHalfPi;
  while (n > kTwoPi) n -= kTwoPi;
  const AcGePoint3d M = GetPolarPoint(arc.centre, alpha, std::sqrt(std::max(0.0, arc.r * arc.r - h * h)));
  AcGePoint3d E1 = GetPolarPoint(M, n, h);
  AcGePoint3d E2 = GetPolarPoint(M, n, -h);
  // E2, T, E1 run counter-clockwise round the centre; on a clockwise
  // segment E1 must still lie towards the segment's end.
  if (!arc.ccw) std::swap(E1, E2);
  double beta = dv::notchHalfBulge(holeWidth, holeDepth);
  const bool concave = (contourDir == 0 && arc.ccw) || (contourDir == 1 && !arc.ccw);
  AcGePoint3d H = GetPolarPoint(M, alpha, concave ? -holeDepth : holeDepth);
  if (turnsClockwise(E2, H, E1)) beta = -beta;
  if (isOption(side, L"O")) {
    beta = -beta;
    H = otherApex(M, alpha, holeDepth, H);
  }
  appendNotch(H, beta, {E1, arc.toEnd(E1, sameDir)}, {E2, arc.toEnd(E2, sameDir)}, sameDir, result);
  return true;
}

// A moved to at most `limit` from B, on the line from B towards A (z kept).
void pullTowards(AcGePoint3d& A, const AcGePoint3d& B, double limit) {
  if (GetDist3d(A, B) <= limit) return;
  const AcGePoint3d p = GetPolarPoint(B, GetAngle(B, A), limit);
  A.x = p.x;
  A.y = p.y;
}

}  // namespace

namespace dv {

bool notchFits(double holeWidth, double holeDepth, double arcRadius) {
  if (!std::isfinite(holeWidth) || !std::isfinite(holeDepth)) return false;
  if (holeWidth <= 0.0 || holeDepth <= 0.0) return false;
  return arcRadius <= 0.0 || holeWidth / 2.0 <= arcRadius;
}

double notchHalfBulge(double holeWidth, double holeDepth) {
  // The notch arc's circle has radius rho = (h^2 + s^2) / (2 s) over the
  // half chord h with the apex s from the chord; the arc sweeps
  // 2 atan2(h, |rho - s|), the larger arc when rho < s. That is 4 atan(s / h)
  // in every case, and each half sweeps half of it.
  const double h = holeWidth / 2.0;
  const double theta = 4.0 * std::atan2(holeDepth, h);
  return std::tan(theta / 8.0);
}

}  // namespace dv

bool CalcLineLeadInSide(const AcDbPolyline* contour, const AcGePoint3d& B, int startHole, int contourDir, int cutDir,
                        const CString& side, double leadLength, double holeWidth, double holeDepth,
                        stLeadInResult& result) {
  GetSegAtPoint(contour, B, result.seg);
  if (result.seg.kind != 1) return false;
  const double sigma = GetAngle(result.seg.start, result.seg.end);
  const double phi = lineLeadAngle(sigma, contourDir, side);
  const AcGePoint3d T = B;
  result.cutPoint = T;
  result.lead.push_back({GetPolarPoint(T, phi, leadLength), 0.0});
  const bool notched = startHole != 0 && dv::notchFits(holeWidth, holeDepth, 0.0) &&
                       lineNotch(contour, result.seg, T, sigma, phi, holeWidth, holeDepth, side,
                                 cutDir == contourDir, result);
  if (!notched) result.lead.push_back({T, 0.0});
  return true;
}

bool CalcLineLeadIn(const AcDbPolyline* contour, AcGePoint3d& A, const AcGePoint3d& B, int startHole,
                    int contourDir, int cutDir, CString side, CString ratioText, CString trimText, double leadLength,
                    double holeWidth, double holeDepth, double cutInRatio, stLeadInResult& result) {
  const bool given = !A.isEqualTo(B);
  if (!given) {
    GetSegAtPoint(contour, A, result.seg);
  } else {
    GetSegAtPoint(contour, B, result.seg);
    if (isOption(trimText, L"Y")) pullTowards(A, B, leadLength);
  }
  if (result.seg.kind != 1) return false;

  if (given) {
    if (!CalcLineLeadInSide(contour, B, startHole, contourDir, cutDir, side, leadLength, holeWidth, holeDepth,
                            result))
      return false;
    result.lead.front().pt = A;
    return true;
  }

  const stPlineSeg& seg = result.seg;
  const double sigma = GetAngle(seg.start, seg.end);
  const double phi = lineLeadAngle(sigma, contourDir, side);
  AcGePoint3d T = A;
  if (isOption(ratioText, L"Y")) {
    if (cutInRatio == 0.5 || cutInRatio == 0.0) {
      T.set((seg.start.x + seg.end.x) / 2.0, (seg.start.y + seg.end.y) / 2.0, 0.0);
    } else {
      // T lies cutInRatio of the segment before its end in the cutting
      // direction.
      const double f = cutDir == contourDir ? 1.0 - cutInRatio : cutInRatio;
      T = GetPolarPoint(seg.start, sigma, f * GetDist3d(seg.start, seg.end));
    }
  }
  result.cutPoint = T;
  result.lead.push_back({GetPolarPoint(T, phi, leadLength), 0.0});
  const bool notched = startHole != 0 && dv::notchFits(holeWidth, holeDepth, 0.0) &&
                       lineNotch(contour, result.seg, T, sigma, phi, holeWidth, holeDepth, side,
                                 cutDir == contourDir, result);
  if (!notched) result.lead.push_back({T, 0.0});
  return true;
}

namespace {

// Steps 9 and 10 of the arc calculators: the start point at distance D from
// the centre on the radius through T, then T or the notch.
void arcLeadPoints(const ArcSeg& arc, const AcGePoint3d& T, double alpha, double D, int startHole, int contourDir,
                   int cutDir, const CString& side, double holeWidth, double holeDepth, stLeadInResult& result) {
  const bool sameDir = cutDir == contourDir;
  result.cutPoint = T;
  result.lead.push_back({GetPolarPoint(arc.centre, alpha, D), 0.0});
  const bool notched = startHole != 0 && dv::notchFits(holeWidth, holeDepth, arc.r) &&
                       arcNotch(arc, alpha, contourDir, holeWidth, holeDepth, side, sameDir, result);
  if (!notched) result.lead.push_back({T, arc.toEnd(T, sameDir)});
}

}  // namespace

bool CalcArcLeadInSide(const AcDbPolyline* contour, const AcGePoint3d& B, int startHole, int contourDir, int cutDir,
                       const CString& side, double leadLength, double holeWidth, double holeDepth,
                       stLeadInResult& result) {
  GetSegAtPoint(contour, B, result.seg);
  if (result.seg.kind != 2) return false;
  const ArcSeg arc = arcSeg(contour, result.seg);
  const double D = arcLeadDistance(arc.r, leadLength, arc.ccw, contourDir, side);
  arcLeadPoints(arc, B, GetAngle(arc.centre, B), D, startHole, contourDir, cutDir, side, holeWidth, holeDepth,
                result);
  return true;
}

bool CalcArcLeadIn(const AcDbPolyline* contour, AcGePoint3d& A, const AcGePoint3d& B, int startHole, int contourDir,
                   int cutDir, CString side, CString ratioText, CString trimText, double leadLength,
                   double holeWidth, double holeDepth, double cutInRatio, stLeadInResult& result,
                   CString& radiusLimit) {
  GetSegAtPoint(contour, B, result.seg);
  const double r = GetDist3d(result.seg.center, result.seg.end);
  const bool limit = isOption(radiusLimit, L"Y");
  if (r < leadLength && limit) leadLength = r;
  const bool given = !A.isEqualTo(B);
  if (given) {
    if (isOption(trimText, L"Y")) {
      pullTowards(A, B, leadLength);
    } else if (limit) {
      pullTowards(A, B, r);
      leadLength = r;
    }
  }
  if (result.seg.kind != 2) return false;

  if (given) {
    if (!CalcArcLeadInSide(contour, B, startHole, contourDir, cutDir, side, leadLength, holeWidth, holeDepth,
                           result))
      return false;
    result.lead.front().pt = A;
    return true;
  }

  const ArcSeg arc = arcSeg(contour, result.seg);
  const double D = arcLeadDistance(arc.r, leadLength, arc.ccw, contourDir, side);
  AcGePoint3d T = A;
  double alpha = GetAngle(arc.centre, A);
  if (isOption(ratioText, L"Y")) {
    const double as = GetAngle(arc.centre, arc.start), ae = GetAngle(arc.centre, arc.end);
    if (cutInRatio == 0.5 || cutInRatio == 0.0) {
      // The middle of the counter-clockwise sweep from start to end, turned
      // by pi for a clockwise arc.
      double delta = ae - as;
      if (delta < 0.0001) delta += kTwoPi;
      alpha = as + delta / 2.0;
      if (alpha - kTwoPi > -0.0001) alpha -= kTwoPi;
      if (!arc.ccw) alpha += kPi;
    } else {
      // T lies cutInRatio of the sweep before the arc's end in the cutting
      // direction.
      const double f = cutDir == contourDir ? 1.0 - cutInRatio : cutInRatio;
      alpha = as + (arc.ccw ? 1.0 : -1.0) * arc.sweep * f;
    }
    while (alpha - kTwoPi > 0.0001) alpha -= kTwoPi;
    while (alpha < -0.0001) alpha += kTwoPi;
    T = GetPolarPoint(arc.centre, alpha, arc.r);
  }
  arcLeadPoints(arc, T, alpha, D, startHole, contourDir, cutDir, side, holeWidth, holeDepth, result);
  return true;
}
