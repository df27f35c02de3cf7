/*
 * Implements the arc's geometry on top of its circle. An arc is built from a polyline bulge, a
 * fillet between two lines or a full circle, and later queries read the centre, radius, the two
 * stored angles and the clockwise flag. Start and end points come from the angles through
 * acutPolar, and setters go the other way, turning a point into its direction from the centre.
 * Range tests go through isBetween, which OnLine, overlap, Union and the distance searches all
 * use. Nearest-distance searches seed a far value and keep the best of circle feet and arc ends;
 * CGeLine's segment-to-arc search below follows the same pattern.
 */
#include "gearc.h"

#include <cmath>
#include <numbers>

#include "ads/rbutil.h"

namespace {

// The start of every nearest-distance search: more than any drawing
// distance.

CGePiont Unit(CGePiont v) {
  // v is taken by value, so the caller's vector keeps its length.
  v.Normalize();
  return v;
}

// The direction of p seen from the centre.
double DirectionFrom(const CGePiont& centre, const CGePiont& p) { return p.AngleTo(centre); }

}  // namespace

CGeArc CGeCircle::getArc() const {
  CGeArc arc;
  arc.m_ptCenter = m_ptCenter;
  arc.m_dRadius = m_dRadius;
  arc.m_dStartAngle = 0.0;
  arc.m_dEndAngle = kGeFullTurn;
  arc.m_nClockWise = 0;
  return arc;
}

void CGeArc::set(const CGePiont& p1, const CGePiont& p2, double bulge) {
  m_dRadius = getRadiu(p1.DistanceTo(p2), bulge);
  m_ptCenter = GetArcCenter(p1, p2, bulge);
  // A negative bulge means clockwise travel from p1 to p2. The stored order stays
  // counter-clockwise by starting at p2 and ending at p1 and setting the flag, so the WithDir
  // accessors still give p1 first.
  if (bulge < 0.0) {
    m_dStartAngle = DirectionFrom(m_ptCenter, p2);
    m_dEndAngle = DirectionFrom(m_ptCenter, p1);
    m_nClockWise = 1;
  } else {
    m_dStartAngle = DirectionFrom(m_ptCenter, p1);
    m_dEndAngle = DirectionFrom(m_ptCenter, p2);
    m_nClockWise = 0;
  }
}

double CGeArc::getRadiu(double chord, double bulge) {
  if (bulge == 0.0) return 0.0;
  // bulge = tan(sweep/4), so 2*atan(bulge) is half the sweep and the chord is 2R sin(half sweep).
  // Example: bulge 1 (a half turn) over a chord of 10 gives sin(pi/2) = 1 and R = 5. fabs keeps
  // the radius positive for a negative bulge.
  return std::fabs(chord / (2.0 * std::sin(2.0 * std::atan(bulge))));
}

CGePiont CGeArc::GetArcCenter(const CGePiont& p1, const CGePiont& p2, double bulge) {
  const double c = p1.DistanceTo(p2);
  const double R = getRadiu(c, bulge);
  // Z x (p2 - p1) points left of travel; scaling by the bulge flips it to the right for a
  // clockwise arc.
  CGePiont n = CGePiont::kZAxis.crossProduct(p2 - p1) * bulge;
  const double s = std::fabs(bulge * c / 2.0);
  n.Normalize();
  // s is the sagitta (chord/2 * tan(sweep/4)), and the centre sits R - s from the chord's
  // midpoint. Past a half turn R - s is negative and moves the centre across the chord. Example:
  // bulge 1 and chord 10 give R 5 and s 5, so the centre is the midpoint.
  return p1.MidPoint(p2) + n * (R - s);
}

int CGeArc::init(double R, const CGeLine& l1, const CGeLine& l2, const int& mode, const double& dist) {
  // theta lies in [0, pi] and is also 0 when the lines do not meet, which the next test rejects.
  const double theta = l1.getAngleWithLine(l2);
  if (CTolDouble(theta) <= 0.0) return 0;
  // t is the tangent length from the corner m to each touch point. Example: perpendicular lines
  // give theta/2 = pi/4, so t = R, and in mode 0 the centre lies R/sin(pi/4), about 1.414 R, from
  // the corner.
  const double t = R / std::tan(theta / 2.0);
  CGePiont m;
  if (!l1.intersection(l2, m, 0)) return 0;
  // getCloseEndPoint with close 0 gives each line's end farther from the corner, so g and f point
  // along the legs of the corner being rounded.
  const CGePiont g = l1.getCloseEndPoint(m, 0) - m;
  const CGePiont f = l2.getCloseEndPoint(m, 0) - m;
  const CGePiont S = m + Unit(g) * t;
  const CGePiont E = m + Unit(f) * t;
  const CGePiont b = Unit(S.MidPoint(E) - m);
  m_dRadius = R;
  m_ptCenter = mode == 0 ? m + b * (R / std::sin(theta / 2.0)) : m + b * (R - dist);
  // Travel always runs from S on l1 to E on l2. The sign of g x f picks which stored order of the
  // two is counter-clockwise, and the flag marks when travel runs against that order.
  if (CTolDouble(g.crossProduct(f).z) < 0.0) {
    m_dStartAngle = DirectionFrom(m_ptCenter, S);
    m_dEndAngle = DirectionFrom(m_ptCenter, E);
    m_nClockWise = 0;
  } else {
    m_dStartAngle = DirectionFrom(m_ptCenter, E);
    m_dEndAngle = DirectionFrom(m_ptCenter, S);
    m_nClockWise = 1;
  }
  return 1;
}

// When the arc crosses +X, the start is shifted down a turn so that end minus start is the
// positive sweep. Example: start 350 degrees and end 10 degrees give -10, a sweep of 20.
double CGeArc::getStartAngle() const { return m_dStartAngle > m_dEndAngle ? m_dStartAngle - kGeFullTurn : m_dStartAngle; }

CGeAngle CGeArc::GetAngle() const { return CGeAngle(m_dEndAngle - getStartAngle()); }

double CGeArc::GetAngleWithDir() const {
  const double sweep = GetAngle().normalized();
  // Clockwise travel gives the sweep negated, and GetDividePoint rotates by this signed value.
  return m_nClockWise ? -sweep : sweep;
}

double CGeArc::getBulge() const {
  // Here the sweep is wrapped by adding a turn instead of shifting the start, and tan(sweep/4)
  // inverts getRadiu and set. Example: a half turn gives tan(pi/4) = 1.
  double sweep = m_dEndAngle - m_dStartAngle;
  if (sweep < 0.0) sweep += kGeFullTurn;
  return std::tan(sweep / 4.0);
}

double CGeArc::getBulgeWithDir() const { return m_nClockWise ? -getBulge() : getBulge(); }

double CGeArc::GetArcLenght() const { return GetAngle().normalized() * m_dRadius; }

double CGeArc::GetArcLenght(int toPoint, const CGePiont& p) const {
  // The copy keeps the centre and radius and moves only one angle to p's direction, so p need not
  // lie on the arc.
  CGeArc part(*this);
  if (toPoint != 0) part.setEndPoint(p);
  else part.setStartPoint(p);
  return part.GetArcLenght();
}

double CGeArc::PathArea() const {
  // With x = cx + r cos t and y = cy + r sin t, integrating y dx from s to e gives the two terms
  // below, and cx drops out. Adding CGeLine::PathArea over a closed path of segments and arcs
  // gives the enclosed area up to sign.
  const double s = getStartAngle(), e = m_dEndAngle, r = m_dRadius, cy = m_ptCenter.y;
  const double area =
      r * cy * (std::cos(e) - std::cos(s)) - (r * r / 4.0) * (2.0 * (e - s) - std::sin(2.0 * e) + std::sin(2.0 * s));
  return m_nClockWise ? -area : area;
}

CGePiont CGeArc::getStartPoint() const {
  ads_point c, out;
  m_ptCenter.GetAdsPoint(c);
  acutPolar(c, m_dStartAngle, m_dRadius, out);
  return CGePiont(out);
}

CGePiont CGeArc::getEndPoint() const {
  ads_point c, out;
  m_ptCenter.GetAdsPoint(c);
  acutPolar(c, m_dEndAngle, m_dRadius, out);
  return CGePiont(out);
}

CGePiont CGeArc::getStartPointWithDir() const { return m_nClockWise ? getEndPoint() : getStartPoint(); }
CGePiont CGeArc::getEndPointWithDir() const { return m_nClockWise ? getStartPoint() : getEndPoint(); }

// Only the angle changes, so p is projected onto the circle along its direction from the centre.
void CGeArc::setStartPoint(const CGePiont& p) { m_dStartAngle = DirectionFrom(m_ptCenter, p); }
void CGeArc::setEndPoint(const CGePiont& p) { m_dEndAngle = DirectionFrom(m_ptCenter, p); }

void CGeArc::setStartPointWithDir(const CGePiont& p) {
  if (m_nClockWise) setEndPoint(p);
  else setStartPoint(p);
}

void CGeArc::setEndPointWithDir(const CGePiont& p) {
  if (m_nClockWise) setStartPoint(p);
  else setEndPoint(p);
}

bool CGeArc::isBetween(const double& angle) const {
  // The angular tolerance is the linear one over the radius; at radius 0
  // it would be infinite, so every angle is between.
  if (m_dRadius == 0.0) return true;
  // Example: a linear tolerance of 1e-6 at radius 100 compares angles to within 1e-8.
  CPushVar angular(CTolerance::getTolerance() / m_dRadius);
  // The comparisons of CGeAngle, with each angle reduced into the turn once.
  const double s = CGeAngle(m_dStartAngle).normalized(), e = CGeAngle(m_dEndAngle).normalized(),
               q = CGeAngle(angle).normalized();
  // When s < e the range is plain; otherwise it wraps past 0, and an angle is inside unless it
  // lies strictly between e and s. Example: s 350, e 10 and q 5 degrees give inside, since 5 is
  // not above 10. With s equal to e nothing lies strictly between them, so every angle passes.
  if (CTolDouble(s) < e) return CTolDouble(q) >= s && CTolDouble(q) <= e;
  return !(CTolDouble(q) > e && CTolDouble(q) < s);
}

bool CGeArc::OnLine(const CGePiont& p) const {
  return CTolDouble(p.DistanceTo(m_ptCenter)) == m_dRadius && isBetween(DirectionFrom(m_ptCenter, p));
}

bool CGeArc::operator==(const CGeArc& a) const {
  return CGeCircle::operator==(a) && CGeAngle(m_dEndAngle) == CGeAngle(a.m_dEndAngle) &&
         CGeAngle(getStartAngle()) == CGeAngle(a.getStartAngle());
}

int CGeArc::overlap(const CGeArc& a) const {
  // A zero sweep is refused first, since isBetween would then accept any angle. Otherwise the
  // answer is 1 when both ends of a lie in this arc's range.
  if (GetAngle() == CGeAngle(0.0) || !CGeCircle::operator==(a)) return 0;
  return isBetween(a.getStartAngle()) && isBetween(a.m_dEndAngle) ? 1 : 0;
}

bool CGeArc::overlapPart(const CGeArc& a) const {
  // Each arc must hold an end of the other, so disjoint arcs on one circle do not count as partial
  // overlaps.
  return CGeCircle::operator==(a) && (isBetween(a.getStartAngle()) || isBetween(a.m_dEndAngle)) &&
         (a.isBetween(getStartAngle()) || a.isBetween(m_dEndAngle));
}

int CGeArc::Union(const CGeArc& a) {
  if (!overlapPart(a)) return 0;
  // An end of a that falls inside this arc is swallowed, so the union keeps this arc's end there
  // and takes a's end otherwise. Example: 0..90 and 60..150 degrees give 0..150. The flag is left
  // as it was.
  const double newStart = isBetween(a.getStartAngle()) ? getStartAngle() : a.getStartAngle();
  const double newEnd = isBetween(a.m_dEndAngle) ? m_dEndAngle : a.m_dEndAngle;
  m_dStartAngle = newStart;
  m_dEndAngle = newEnd;
  return 1;
}

CGePiont CGeArc::getLeftDirectWithDir(const CGePiont& p) const {
  // getLeftDirect points from p to the centre, which lies left of counter-clockwise travel;
  // clockwise travel flips it.
  return m_nClockWise ? -getLeftDirect(p) : getLeftDirect(p);
}

CGePiont CGeArc::getTangentStartPointWithDir() const {
  // The start vector points along travel with length 10. The end vector below is not normalized,
  // so it is as long as the radius, and it points against travel, since getTangent gives the
  // counter-clockwise tangent.
  CGePiont t = Unit(getTangent(getStartPointWithDir())) * 10.0;
  return m_nClockWise ? -t : t;
}

CGePiont CGeArc::getTangentEndPointWithDir() const {
  const CGePiont t = getTangent(getEndPointWithDir());
  return m_nClockWise ? t : -t;
}

CGeLine CGeArc::getTangentLineStartPointWithDir() const {
  const CGePiont p = getStartPointWithDir();
  return CGeLine(p, p + getTangentStartPointWithDir());
}

CGeLine CGeArc::getTangentLineEndPointWithDir() const {
  const CGePiont p = getEndPointWithDir();
  return CGeLine(p, p + getTangentEndPointWithDir());
}

CGeArc CGeArc::getLeftDirectWithDirArc(double d, int left) const {
  const CGePiont p = getStartPoint();
  CGePiont n = Unit(getLeftDirectWithDir(p)) * d;
  if (left == 0) n = -n;
  CGeArc out(*this);
  // The centre and angles stay; only the radius changes, to the distance of the shifted start
  // point. Example: for a counter-clockwise arc of radius 10, moving d 2 to the left goes toward
  // the centre and gives 8; for a clockwise arc it gives 12.
  out.m_dRadius = (p + n - m_ptCenter).Lenght();
  return out;
}

CGeArc CGeArc::getArc(double R2) const {
  const double half = GetAngle().normalized() / 2.0;
  const double cosHalf = std::cos(half);
  // A half turn: the end tangents are parallel and never meet.
  if (CTolDouble(cosHalf) == 0.0) return *this;
  // The end tangents meet radius / cos(half) from the centre, on the line
  // from the chord's midpoint through the centre; the centre of the arc of
  // radius R2 lies on that line at R2 / cos(half) from the meeting point.
  const CGePiont towards = Unit(m_ptCenter - getStartPoint().MidPoint(getEndPoint()));
  CGeArc out(*this);
  // Example: a quarter arc of radius 10 (half = 45 degrees) with R2 5 moves the centre (5 -
  // 10)/0.707, about 7.07 toward the corner where the tangents meet. The angles stay, because the
  // touch points keep their directions from the new centre.
  out.m_ptCenter = m_ptCenter + towards * ((R2 - m_dRadius) / cosHalf);
  out.m_dRadius = R2;
  return out;
}

double CGeArc::getNearestDistSegToPoint(const CGePiont& p, CGePiont& near) const {
  CArray<CGePiont> candidates;
  // getPerPoint gives the nearest and farthest points of the full circle on the line through p and
  // the centre. Only those on the arc count, and the two ends cover the rest. When p is the centre
  // no candidate is added and the ends decide.
  getPerPoint(p, candidates);
  double best = kGeFarAway;
  auto consider = [&](const CGePiont& q) {
    const double d = p.DistanceTo(q);
    // A candidate replaces the best only when it is nearer by more than the tolerance, so on a
    // near tie the earlier candidate is kept.
    if (CTolDouble(best) > d) {
      best = d;
      near = q;
    }
  };
  for (INT_PTR i = 0; i < candidates.GetSize(); ++i)
    if (OnLine(candidates[i])) consider(candidates[i]);
  consider(getStartPoint());
  consider(getEndPoint());
  return best;
}

double CGeArc::getNearestDistArcToArc(const CGeArc& a, CGePiont& p1, CGePiont& p2) const {
  // A meeting point of the two circles is a zero distance only where it
  // lies on both arcs.
  CGePiont m1 = m_ptCenter, m2 = m_ptCenter;
  // The meeting points are seeded with the centre because intersection writes only x and y.
  // Identical circles answer 0 and leave count at 0, so they fall through to the searches below.
  int count = 0;
  if (intersection(a, m1, m2, count) && count > 0) {
    for (const CGePiont* m : {&m1, &m2}) {
      // The second point only holds a meeting when count is 2.
      if (m == &m2 && count < 2) break;
      if (OnLine(*m) && a.OnLine(*m)) {
        p1 = p2 = *m;
        return 0.0;
      }
    }
  }
  double best = kGeFarAway;
  CGePiont q;
  CArray<CGePiont> candidates;
  // Points of this arc on the line through a's centre are where the nearest pair could sit. Each
  // of them, then this arc's ends and then a's ends, is measured to the other arc, and the least
  // distance is kept.
  getPerPoint(a.m_ptCenter, candidates);
  for (INT_PTR i = 0; i < candidates.GetSize(); ++i) {
    const CGePiont& e = candidates[i];
    if (!OnLine(e)) continue;
    const double d = a.getNearestDistSegToPoint(e, q);
    if (d < best) {
      best = d;
      p1 = e;
      p2 = q;
    }
  }
  for (const CGePiont& end : {getStartPoint(), getEndPoint()}) {
    const double d = a.getNearestDistSegToPoint(end, q);
    if (d < best) {
      best = d;
      p1 = end;
      p2 = q;
    }
  }
  for (const CGePiont& end : {a.getStartPoint(), a.getEndPoint()}) {
    const double d = getNearestDistSegToPoint(end, q);
    if (d < best) {
      best = d;
      p1 = q;
      p2 = end;
    }
  }
  return best;
}

int CGeArc::GetDividePoint(CArray<CGePiont>& pts, int n, int mode) const {
  const CGePiont start = getStartPointWithDir();
  pts.Add(start);
  const double sweep = GetAngleWithDir();
  int k;
  if (mode == 1) {
    // In mode 1, parts = |n * sweep| is rounded up to whole parts. Example: n 2 and a sweep of
    // 1.25 rad give 2.5, so k = 3 parts and 4 points.
    const double parts = std::fabs(n * sweep);
    k = static_cast<int>(parts);
    if (CTolDouble(k) != parts) ++k;
  } else {
    // Otherwise n - 1 parts make n points. An n of 2 or less yields only the two ends, and the
    // loop below never divides by a k of 0.
    k = n - 1;
  }
  // The signed sweep rotates the start in travel direction.
  for (int i = 1; i < k; ++i) pts.Add(start.getRotateByPoint(m_ptCenter, i * (sweep / k)));
  pts.Add(getEndPointWithDir());
  return 1;
}

// ---- the segment's distance to an arc (a member of CGeLine) -----------------

double CGeLine::getNearestDistSegToArc(const CGeArc& a, CGePiont& p1, CGePiont& p2) const {
  // A meeting point of the line and the arc's circle is a zero distance
  // only where it lies on the segment and on the arc.
  CGePiont m1 = a.m_ptCenter, m2 = a.m_ptCenter;
  // The meeting is with the arc's whole circle and the infinite line, so each point is then
  // checked against both the segment and the arc.
  int count = 0;
  if (intersection(static_cast<const CGeCircle&>(a), m1, m2, count)) {
    for (const CGePiont* m : {&m1, &m2}) {
      if (m == &m2 && count < 2) break;
      if (OnLine(*m, 0) && a.OnLine(*m)) {
        p1 = p2 = *m;
        return 0.0;
      }
    }
  }
  double best = kGeFarAway;
  CGePiont q;
  // The foot of the perpendicular from the arc's centre is the segment's only candidate for an
  // inner nearest point. If it falls off the segment, the ends cover that case.
  const CGePiont f = getPerPoint(a.m_ptCenter);
  if (OnLine(f, 0)) {
    best = a.getNearestDistSegToPoint(f, q);
    p1 = f;
    p2 = q;
  }
  for (const CGePiont& end : {m_ptStart, m_ptEnd}) {
    const double d = a.getNearestDistSegToPoint(end, q);
    if (d < best) {
      best = d;
      p1 = end;
      p2 = q;
    }
  }
  for (const CGePiont& end : {a.getStartPoint(), a.getEndPoint()}) {
    const double d = getNearestDistSegToPoint(end, q);
    if (d < best) {
      best = d;
      p1 = q;
      p2 = end;
    }
  }
  return best;
}
