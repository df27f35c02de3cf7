/*
 * Implements splines and ellipses as curves: evaluation, parameter range, arc length, derivatives,
 * extents, transforms, explode, draw and filing. A spline holds either control points with knots
 * and optional weights, evaluated as a NURBS by the triangular basis scheme, or only fit points,
 * which it passes through as a C2 cubic Hermite curve whose slopes fitSlopes solves. changed()
 * must follow every edit of a spline's data: it drops the cached length table and solves the fit
 * slopes again. Spline lengths come from a lazily built table of cumulative Gauss-Legendre lengths
 * over the pieces between breaks, while ellipses integrate directly. Filing collects DXF or DWG
 * values in a Data value, checks them with usable, and puts them into the spline in one step.
 */
#include "db/dbspline.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "db/dbents.h"
#include "db/dbimpl.h"
#include "db/giworlddraw.h"

DV_RX_DEFINE(AcDbSpline, AcDbCurve, L"SPLINE")
DV_RX_DEFINE(AcDbEllipse, AcDbCurve, L"ELLIPSE")

using dv::DxfItem;

namespace dv {

// Cumulative lengths of a curve at parameters u[0] < u[1] < ...
struct CurveLengthTable {
  // u rises strictly from the first break, s[i] is the length from u[0] to u[i] with s[0] 0, and
  // both have the same size.
  std::vector<double> u, s;
};

}  // namespace dv

namespace {

constexpr double kTwoPi = 6.283185307179586;
using Eval = std::function<AcGePoint3d(double)>;

// The speed |C'(u)| by a central difference kept inside [lo, hi].
double speedAt(const Eval& f, double u, double lo, double hi) {
  // The step is relative to the whole range, and both samples are clamped into [lo, hi] so the
  // curve is never evaluated outside it; at an end the difference is one-sided. If the clamped
  // interval collapses, the speed is 0.
  const double h = 1e-6 * std::max(1.0, hi - lo);
  const double a = std::max(lo, u - h), b = std::min(hi, u + h);
  if (b <= a) return 0.0;
  return f(a).distanceTo(f(b)) / (b - a);
}

// The length from a to b: five-point Gauss-Legendre on the speed.
double lengthOf(const Eval& f, double a, double b, double lo, double hi) {
  // The nodes and weights of the five-point rule on [-1, 1], mapped onto [a, b] by m + r·x.
  static const double x[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831, 0.9061798459386640};
  static const double w[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                              0.2369268850561891};
  // For example a 0 and b 2 give m 1 and r 1: the speed is sampled at 1, 1±0.538 and 1±0.906, and
  // the weighted sum is scaled by r.
  const double m = (a + b) / 2, r = (b - a) / 2;
  double sum = 0.0;
  for (int i = 0; i < 5; ++i) sum += w[i] * speedAt(f, m + r * x[i], lo, hi);
  return sum * r;
}

// The table over the pieces between breaks, each cut into `cuts`.
dv::CurveLengthTable makeTable(const Eval& f, const std::vector<double>& breaks, int cuts) {
  // The table starts at (lo, 0). Each piece is split into equal cuts, with the last cut ending
  // exactly at b so that rounding leaves no gap; pieces of zero or negative width are skipped.
  dv::CurveLengthTable t;
  const double lo = breaks.front(), hi = breaks.back();
  t.u.push_back(lo);
  t.s.push_back(0.0);
  for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
    const double a = breaks[i], b = breaks[i + 1];
    if (b <= a) continue;
    for (int k = 1; k <= cuts; ++k) {
      const double u0 = a + (b - a) * (k - 1) / cuts, u1 = k == cuts ? b : a + (b - a) * k / cuts;
      t.u.push_back(u1);
      t.s.push_back(t.s.back() + lengthOf(f, u0, u1, lo, hi));
    }
  }
  return t;
}

double distAt(const dv::CurveLengthTable& t, const Eval& f, double u) {
  const double lo = t.u.front(), hi = t.u.back();
  u = std::clamp(u, lo, hi);
  // Finds the last tabled u not above u, then integrates from there. For example, with u 0, 0.5, 1
  // and s 0, 2, 4, a u of 0.7 gives i 1 and the result 2 plus the length from 0.5 to 0.7. A u at
  // the end returns s.back().
  std::size_t i = static_cast<std::size_t>(std::upper_bound(t.u.begin(), t.u.end(), u) - t.u.begin());
  if (i == 0) return 0.0;
  --i;
  if (i + 1 >= t.u.size()) return t.s.back();
  return t.s[i] + lengthOf(f, t.u[i], u, lo, hi);
}

bool paramAt(const dv::CurveLengthTable& t, const Eval& f, double d, double& u) {
  // Distances below -1e-9 or above the total by more than 1e-9, as well as NaN (which the !(d >=
  // …) form catches), are rejected; smaller overshoots are clamped.
  if (!(d >= -1e-9) || d > t.s.back() + 1e-9) return false;
  d = std::clamp(d, 0.0, t.s.back());
  // Finds the piece holding d. A d equal to the total gives i past the end, which yields the end
  // parameter.
  std::size_t i = static_cast<std::size_t>(std::upper_bound(t.s.begin(), t.s.end(), d) - t.s.begin());
  if (i == 0) i = 1;
  if (i >= t.s.size()) {
    u = t.u.back();
    return true;
  }
  const double lo = t.u.front(), hi = t.u.back();
  double a = t.u[i - 1], b = t.u[i];
  const double want = d - t.s[i - 1], piece = t.s[i] - t.s[i - 1];
  // Newton steps on the length within the piece, kept inside the bracket
  // (a bisection where a step would leave it).
  double x = piece > 0.0 ? a + (b - a) * want / piece : a;
  for (int k = 0; k < 60; ++k) {
    const double err = lengthOf(f, t.u[i - 1], x, lo, hi) - want;
    if (std::fabs(err) <= 1e-12 * std::max(1.0, t.s.back())) break;
    (err < 0 ? a : b) = x;
    const double v = speedAt(f, x, lo, hi);
    // A Newton step, error over speed; a zero speed, or a step that would leave (a, b), falls back
    // to the midpoint.
    double next = v > 0.0 ? x - err / v : (a + b) / 2;
    if (!(next > a && next < b)) next = (a + b) / 2;
    if (b - a <= 1e-15 * std::max(1.0, std::fabs(b))) break;
    x = next;
  }
  u = x;
  return true;
}

// Lines through the points, with the curve's properties.
void explodeInto(const AcDbEntity* props, const std::vector<AcGePoint3d>& pts, AcDbVoidPtrArray& pieces) {
  // One line per consecutive pair of points, skipping coincident pairs so that no zero-length line
  // is made; the new lines are appended to pieces for the caller.
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    if (pts[i].isEqualTo(pts[i + 1])) continue;
    auto* line = new AcDbLine(pts[i], pts[i + 1]);
    line->setPropertiesFrom(props);
    pieces.append(line);
  }
}

}  // namespace

// ---- spline ---------------------------------------------------------------------------------

AcDbSpline::AcDbSpline(int degree, bool rational, bool closed, bool periodic, const AcGePoint3dArray& controlPoints,
                       const AcGeDoubleArray& knots, const AcGeDoubleArray& weights, double controlPtTol,
                       double knotTol)
    : degree_(degree) {
  // Weights are kept only for a rational spline. Flag 8 is always set, with 1 for closed, 2 for
  // periodic and 4 for rational. The tolerances replace the defaults only when they are positive.
  for (int i = 0; i < controlPoints.length(); ++i) ctrl_.push_back(controlPoints[i]);
  for (int i = 0; i < knots.length(); ++i) knots_.push_back(knots[i]);
  if (rational)
    for (int i = 0; i < weights.length(); ++i) weights_.push_back(weights[i]);
  flags_ = 8 | (closed ? 1 : 0) | (periodic ? 2 : 0) | (rational ? 4 : 0);
  if (controlPtTol > 0) ctrlTol_ = controlPtTol;
  if (knotTol > 0) knotTol_ = knotTol;
  changed();
}

// The degree is order − 1; changed() solves the fit slopes.
AcDbSpline::AcDbSpline(const AcGePoint3dArray& fitPoints, const AcGeVector3d& startTangent,
                       const AcGeVector3d& endTangent, int order, double fitTolerance)
    : degree_(order - 1), startTangent_(startTangent), endTangent_(endTangent) {
  for (int i = 0; i < fitPoints.length(); ++i) fit_.push_back(fitPoints[i]);
  if (fitTolerance > 0) fitTol_ = fitTolerance;
  changed();
}

Acad::ErrorStatus AcDbSpline::getControlPointAt(int index, AcGePoint3d& point) const {
  if (index < 0 || index >= numControlPoints()) return Acad::eInvalidIndex;
  point = ctrl_[static_cast<std::size_t>(index)];
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getFitPointAt(int index, AcGePoint3d& point) const {
  if (index < 0 || index >= numFitPoints()) return Acad::eInvalidIndex;
  point = fit_[static_cast<std::size_t>(index)];
  return Acad::eOk;
}

double AcDbSpline::weightAt(int index) const {
  // An index outside the weights gives 1, so a spline without weights evaluates as if every weight
  // were 1.
  return index >= 0 && static_cast<std::size_t>(index) < weights_.size() ? weights_[static_cast<std::size_t>(index)] : 1.0;
}

bool AcDbSpline::valid() const {
  // A fit-only spline needs at least two fit points with their parameters; fitSlopes clears the
  // parameters for repeated points, which makes such a spline invalid.
  if (ctrl_.empty()) return fit_.size() >= 2 && fitParams_.size() == fit_.size();
  const std::size_t n = ctrl_.size(), p = static_cast<std::size_t>(degree_);
  // n control points of degree p need n+p+1 knots, non-decreasing (the ! form also rejects NaN),
  // and a domain knots[p] < knots[n] that is not empty. For example degree 3 with 4 points needs 8
  // knots, and the domain runs from knots[3] to knots[4].
  if (degree_ < 1 || n < p + 1 || knots_.size() != n + p + 1) return false;
  for (std::size_t i = 0; i + 1 < knots_.size(); ++i)
    if (!(knots_[i] <= knots_[i + 1])) return false;
  if (!(knots_[p] < knots_[n])) return false;
  if (!weights_.empty()) {
    if (weights_.size() != n) return false;
    for (double w : weights_)
      if (!(w > 0.0)) return false;
  }
  return true;
}

// Slopes of the cubic through the fit points: C2 at every inner point,
// the given tangent (or no curvature) at each end.
void AcDbSpline::fitSlopes() {
  fitParams_.clear();
  fitSlopes_.clear();
  const std::size_t n = fit_.size();
  if (n < 2) return;
  // Parameters are cumulative chord lengths: (0,0,0), (3,4,0) and (3,4,12) give 0, 5 and 17.
  fitParams_.push_back(0.0);
  for (std::size_t i = 1; i < n; ++i) {
    const double h = fit_[i].distanceTo(fit_[i - 1]);
    if (h <= 0.0) {  // repeated fit points make no curve
      fitParams_.clear();
      return;
    }
    fitParams_.push_back(fitParams_.back() + h);
  }
  // Tridiagonal system a[i] D[i-1] + b[i] D[i] + c[i] D[i+1] = r[i].
  std::vector<double> a(n, 0.0), b(n, 0.0), c(n, 0.0);
  std::vector<AcGeVector3d> r(n);
  auto h = [&](std::size_t i) { return fitParams_[i + 1] - fitParams_[i]; };
  auto chordSlope = [&](std::size_t i) { return (fit_[i + 1] - fit_[i]) / h(i); };
  // A given tangent fixes the start slope to its unit vector. Without one, the row 2·D0 + D1 =
  // 3·chord slope sets the second derivative at the start to zero.
  if (!startTangent_.isZeroLength()) {
    b[0] = 1.0;
    r[0] = startTangent_.normal();
  } else {
    b[0] = 2.0;
    c[0] = 1.0;
    r[0] = 3.0 * chordSlope(0);
  }
  // Each inner row makes the second derivative continuous at fit point i.
  for (std::size_t i = 1; i + 1 < n; ++i) {
    a[i] = h(i);
    b[i] = 2.0 * (h(i - 1) + h(i));
    c[i] = h(i - 1);
    r[i] = 3.0 * (h(i) * chordSlope(i - 1) + h(i - 1) * chordSlope(i));
  }
  if (!endTangent_.isZeroLength()) {
    b[n - 1] = 1.0;
    r[n - 1] = endTangent_.normal();
  } else {
    a[n - 1] = 1.0;
    b[n - 1] = 2.0;
    r[n - 1] = 3.0 * chordSlope(n - 2);
  }
  // Forward elimination followed by back substitution, without pivoting. For example two points
  // with no tangents give 2·D0+D1 = 3c and D0+2·D1 = 3c, so D0 = D1 = c and the curve is the
  // straight chord.
  for (std::size_t i = 1; i < n; ++i) {
    const double m = a[i] / b[i - 1];
    b[i] -= m * c[i - 1];
    r[i] -= m * r[i - 1];
  }
  fitSlopes_.assign(n, AcGeVector3d());
  fitSlopes_[n - 1] = r[n - 1] / b[n - 1];
  for (std::size_t i = n - 1; i-- > 0;) fitSlopes_[i] = (r[i] - c[i] * fitSlopes_[i + 1]) / b[i];
}

// Must follow any edit of the data: the cached lengths are dropped, and the fit slopes are solved
// again for a fit-only spline.
void AcDbSpline::changed() {
  lengths_.reset();
  if (ctrl_.empty()) fitSlopes();
}

AcGePoint3d AcDbSpline::eval(double u) const {
  if (ctrl_.empty()) {
    const std::size_t n = fit_.size();
    // u is clamped, then the segment with fitParams[i] ≤ u < fitParams[i+1] is found, and u at the
    // end uses the last segment. The Hermite basis works on s in [0, 1], so the slopes are scaled
    // by h: s 0 gives fit_[i] and s 1 gives fit_[i+1].
    u = std::clamp(u, fitParams_.front(), fitParams_.back());
    std::size_t i = static_cast<std::size_t>(std::upper_bound(fitParams_.begin(), fitParams_.end(), u) - fitParams_.begin());
    i = std::clamp<std::size_t>(i, 1, n - 1) - 1;
    const double h = fitParams_[i + 1] - fitParams_[i], s = (u - fitParams_[i]) / h;
    const double s2 = s * s, s3 = s2 * s;
    const AcGeVector3d v = (2 * s3 - 3 * s2 + 1) * fit_[i].asVector() + (s3 - 2 * s2 + s) * h * fitSlopes_[i] +
                           (-2 * s3 + 3 * s2) * fit_[i + 1].asVector() + (s3 - s2) * h * fitSlopes_[i + 1];
    return AcGePoint3d(v.x, v.y, v.z);
  }
  const int n = numControlPoints(), p = degree_;
  // u is clamped into the domain, and span k is the largest in [p, n−1] with knots[k] ≤ u. A u at
  // the domain's end stays in span n−1, so the last point is reached.
  u = std::clamp(u, knots_[static_cast<std::size_t>(p)], knots_[static_cast<std::size_t>(n)]);
  int k = p;
  while (k < n - 1 && !(u < knots_[static_cast<std::size_t>(k + 1)])) ++k;
  // Basis functions of span k (the triangular scheme).
  thread_local std::vector<double> basis, left, right;
  basis.assign(static_cast<std::size_t>(p + 1), 0.0);
  left.assign(basis.size(), 0.0);
  right.assign(basis.size(), 0.0);
  basis[0] = 1.0;
  // The triangular recurrence builds the p+1 basis functions that are nonzero on span k. A zero
  // denominator, which repeated knots can give, adds nothing.
  for (int j = 1; j <= p; ++j) {
    left[static_cast<std::size_t>(j)] = u - knots_[static_cast<std::size_t>(k + 1 - j)];
    right[static_cast<std::size_t>(j)] = knots_[static_cast<std::size_t>(k + j)] - u;
    double saved = 0.0;
    for (int r = 0; r < j; ++r) {
      const double den = right[static_cast<std::size_t>(r + 1)] + left[static_cast<std::size_t>(j - r)];
      const double tmp = den == 0.0 ? 0.0 : basis[static_cast<std::size_t>(r)] / den;
      basis[static_cast<std::size_t>(r)] = saved + right[static_cast<std::size_t>(r + 1)] * tmp;
      saved = left[static_cast<std::size_t>(j - r)] * tmp;
    }
    basis[static_cast<std::size_t>(j)] = saved;
  }
  AcGeVector3d sum;
  double weight = 0.0;
  // basis[j] weights control point k−p+j. The weighted sum is divided by the total weight, and
  // with every weight 1 this sum is already 1.
  for (int j = 0; j <= p; ++j) {
    const int idx = k - p + j;
    const double w = basis[static_cast<std::size_t>(j)] * weightAt(idx);
    sum += w * ctrl_[static_cast<std::size_t>(idx)].asVector();
    weight += w;
  }
  if (weight != 0.0) sum = sum / weight;
  return AcGePoint3d(sum.x, sum.y, sum.z);
}

std::vector<double> AcDbSpline::breaks() const {
  std::vector<double> b;
  // For a fit spline the breaks are the fit parameters; otherwise they are the distinct knots of
  // knots[p..n]. For example degree 3 with knots 0,0,0,0,1,2,2,2,2 and n 5 gives 0, 1, 2.
  if (ctrl_.empty()) return fitParams_;
  const std::size_t n = ctrl_.size(), p = static_cast<std::size_t>(degree_);
  for (std::size_t i = p; i <= n; ++i)
    if (b.empty() || knots_[i] > b.back()) b.push_back(knots_[i]);
  return b;
}

const dv::CurveLengthTable& AcDbSpline::lengths() const {
  // Built at first use, with 16 cuts per piece; changed() resets it.
  if (!lengths_) {
    const Eval f = [this](double u) { return eval(u); };
    lengths_ = std::make_shared<const dv::CurveLengthTable>(makeTable(f, breaks(), 16));
  }
  return *lengths_;
}

bool AcDbSpline::isClosed() const {
  if (!valid()) return false;
  // Closure is decided from the end points, not from the closed flag.
  return eval(breaks().front()).isEqualTo(eval(breaks().back()));
}

Acad::ErrorStatus AcDbSpline::getStartParam(double& p) const {
  if (!valid()) return Acad::eDegenerateGeometry;
  p = breaks().front();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getEndParam(double& p) const {
  if (!valid()) return Acad::eDegenerateGeometry;
  p = breaks().back();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getStartPoint(AcGePoint3d& p) const {
  double u = 0.0;
  if (const Acad::ErrorStatus es = getStartParam(u); es != Acad::eOk) return es;
  p = eval(u);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getEndPoint(AcGePoint3d& p) const {
  double u = 0.0;
  if (const Acad::ErrorStatus es = getEndParam(u); es != Acad::eOk) return es;
  p = eval(u);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getPointAtParam(double param, AcGePoint3d& p) const {
  if (!valid()) return Acad::eDegenerateGeometry;
  const std::vector<double> b = breaks();
  // A parameter past either end by more than 1e-12 of the range is eInvalidInput; eval clamps the
  // smaller overshoot.
  const double tol = 1e-12 * std::max(1.0, b.back() - b.front());
  if (!std::isfinite(param) || param < b.front() - tol || param > b.back() + tol) return Acad::eInvalidInput;
  p = eval(param);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getDistAtParam(double param, double& dist) const {
  AcGePoint3d p;
  if (const Acad::ErrorStatus es = getPointAtParam(param, p); es != Acad::eOk) return es;
  const Eval f = [this](double u) { return eval(u); };
  dist = distAt(lengths(), f, param);
  return Acad::eOk;
}

// A distance outside [0, length] gives eInvalidInput.
Acad::ErrorStatus AcDbSpline::getParamAtDist(double dist, double& param) const {
  if (!valid()) return Acad::eDegenerateGeometry;
  const Eval f = [this](double u) { return eval(u); };
  return paramAt(lengths(), f, dist, param) ? Acad::eOk : Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbSpline::getFirstDeriv(double param, AcGeVector3d& d) const {
  AcGePoint3d p;
  if (const Acad::ErrorStatus es = getPointAtParam(param, p); es != Acad::eOk) return es;
  const std::vector<double> b = breaks();
  // A difference with the same relative step as speedAt, one-sided at the ends.
  const double h = 1e-6 * std::max(1.0, b.back() - b.front());
  const double lo = std::max(b.front(), param - h), hi = std::min(b.back(), param + h);
  d = (eval(hi) - eval(lo)) / (hi - lo);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::subTransformBy(const AcGeMatrix3d& m) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  for (AcGePoint3d& p : ctrl_) p.transformBy(m);
  for (AcGePoint3d& p : fit_) p.transformBy(m);
  startTangent_.transformBy(m);
  endTangent_.transformBy(m);
  // The normal is normalized again; a transform that collapses it keeps the old normal. changed()
  // then solves the fit slopes again.
  AcGeVector3d n = normal_;
  n.transformBy(m);
  if (!n.isZeroLength()) normal_ = n.normal();
  changed();
  return Acad::eOk;
}

namespace {
// Points along a spline: `cuts` a piece between breaks.
std::vector<AcGePoint3d> splineSamples(const std::vector<double>& b, const std::function<AcGePoint3d(double)>& f,
                                       int cuts) {
  // The first break's point, then cuts points per piece, each piece ending exactly on its break:
  // three breaks with 32 cuts give 65 points.
  std::vector<AcGePoint3d> pts;
  if (b.empty()) return pts;
  pts.push_back(f(b.front()));
  for (std::size_t i = 0; i + 1 < b.size(); ++i)
    for (int k = 1; k <= cuts; ++k) pts.push_back(f(k == cuts ? b[i + 1] : b[i] + (b[i + 1] - b[i]) * k / cuts));
  return pts;
}
}  // namespace

Acad::ErrorStatus AcDbSpline::subGetGeomExtents(AcDbExtents& ext) const {
  if (!valid()) return Acad::eInvalidExtents;
  ext = AcDbExtents();
  // The box of 64 samples per piece.
  for (const AcGePoint3d& p : splineSamples(breaks(), [this](double u) { return eval(u); }, 64)) ext.addPoint(p);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::subExplode(AcDbVoidPtrArray& pieces) const {
  if (!valid()) return Acad::eDegenerateGeometry;
  explodeInto(this, splineSamples(breaks(), [this](double u) { return eval(u); }, 32), pieces);
  return Acad::eOk;
}

bool AcDbSpline::subWorldDraw(AcGiWorldDraw* wd) {
  // An invalid spline draws nothing, yet still reports success.
  if (!valid()) return true;
  const std::vector<AcGePoint3d> pts = splineSamples(breaks(), [this](double u) { return eval(u); }, 32);
  if (pts.size() > 1) wd->geometry().polyline(static_cast<Adesk::UInt32>(pts.size()), pts.data());
  return true;
}

// ---- ellipse ----------------------------------------------------------------------------------

AcDbEllipse::AcDbEllipse(const AcGePoint3d& center, const AcGeVector3d& normal, const AcGeVector3d& majorAxis,
                         double radiusRatio, double startAngle, double endAngle) {
  set(center, normal, majorAxis, radiusRatio, startAngle, endAngle);
}

// Lies in the plane, perpendicular to the major axis, with length ratio_ times the major axis's
// length.
AcGeVector3d AcDbEllipse::minorAxis() const { return normal_.crossProduct(major_).normal() * (major_.length() * ratio_); }

double AcDbEllipse::angleAtParam(double param) const {
  // The polar angle of the point at param; the two agree at multiples of π/2. For example ratio
  // 0.5 and param π/4 give atan2(0.354, 0.707) ≈ 0.464.
  const double a = std::atan2(ratio_ * std::sin(param), std::cos(param));
  // On the parameter's own turn.
  return a + kTwoPi * std::round((param - a) / kTwoPi);
}

double AcDbEllipse::paramAtAngle(double angle) const {
  // The inverse of angleAtParam: ratio 0.5 and angle 0.464 give back π/4. The rounding keeps the
  // result on the angle's own turn.
  const double p = std::atan2(std::sin(angle), ratio_ * std::cos(angle));
  return p + kTwoPi * std::round((angle - p) / kTwoPi);
}

Acad::ErrorStatus AcDbEllipse::set(const AcGePoint3d& center, const AcGeVector3d& normal, const AcGeVector3d& majorAxis,
                                   double radiusRatio, double startAngle, double endAngle) {
  // Non-finite values, a zero normal or axis, or a ratio outside (0, 1] are rejected before
  // anything changes. The angles are stored as parameters.
  if (!dv::isFiniteValue(center) || !dv::isFiniteValue(normal) || !dv::isFiniteValue(majorAxis) ||
      !std::isfinite(radiusRatio) || !std::isfinite(startAngle) || !std::isfinite(endAngle) ||
      normal.isZeroLength() || majorAxis.isZeroLength() || !(radiusRatio > 0.0) || radiusRatio > 1.0)
    return Acad::eInvalidInput;
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  center_ = center;
  normal_ = normal.normal();
  major_ = majorAxis;
  ratio_ = radiusRatio;
  startParam_ = paramAtAngle(startAngle);
  endParam_ = paramAtAngle(endAngle);
  return Acad::eOk;
}

namespace {
// The parameter range, the end above the start.
void ellipseRange(double s, double e, double& lo, double& hi) {
  // The end is moved up by whole turns until it lies more than 1e-12 above the start, so equal
  // ends make a full turn. For example start 5 and end 1 give hi 1 + 2π ≈ 7.283.
  lo = s;
  hi = e;
  while (hi <= lo + 1e-12) hi += kTwoPi;
}
}  // namespace

bool AcDbEllipse::isClosed() const {
  double lo = 0, hi = 0;
  ellipseRange(startParam_, endParam_, lo, hi);
  // Closed when the span is a full turn within 1e-10.
  return std::fabs(hi - lo - kTwoPi) < 1e-10;
}

Acad::ErrorStatus AcDbEllipse::getStartParam(double& p) const {
  p = startParam_;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::getEndParam(double& p) const {
  double lo = 0;
  // The end parameter returned is the range's end, which can differ from endParam_ by whole turns.
  ellipseRange(startParam_, endParam_, lo, p);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::getPointAtParam(double param, AcGePoint3d& p) const {
  if (!std::isfinite(param)) return Acad::eInvalidInput;
  // Accepts any finite parameter, with no check against the range.
  p = center_ + std::cos(param) * major_ + std::sin(param) * minorAxis();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::getStartPoint(AcGePoint3d& p) const { return getPointAtParam(startParam_, p); }

Acad::ErrorStatus AcDbEllipse::getEndPoint(AcGePoint3d& p) const {
  double e = 0;
  getEndParam(e);
  return getPointAtParam(e, p);
}

Acad::ErrorStatus AcDbEllipse::getDistAtParam(double param, double& dist) const {
  double lo = 0, hi = 0;
  ellipseRange(startParam_, endParam_, lo, hi);
  // The integral uses pieces of at most 2π/64, so a full turn takes 64 pieces of the five-point
  // rule.
  if (!std::isfinite(param) || param < lo - 1e-12 || param > hi + 1e-12) return Acad::eInvalidInput;
  const Eval f = [this](double u) {
    AcGePoint3d q;
    getPointAtParam(u, q);
    return q;
  };
  const int pieces = std::max(1, static_cast<int>(std::ceil((param - lo) / (kTwoPi / 64))));
  dist = 0.0;
  for (int k = 0; k < pieces; ++k)
    dist += lengthOf(f, lo + (param - lo) * k / pieces, lo + (param - lo) * (k + 1) / pieces, lo, hi);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::getParamAtDist(double dist, double& param) const {
  double lo = 0, hi = 0, total = 0;
  ellipseRange(startParam_, endParam_, lo, hi);
  // Finds the total length, then bisects on the distance for 60 steps, each step a fresh
  // integration.
  getDistAtParam(hi, total);
  if (!(dist >= -1e-9) || dist > total + 1e-9) return Acad::eInvalidInput;
  double a = lo, b = hi;
  for (int k = 0; k < 60; ++k) {
    const double m = (a + b) / 2;
    double d = 0;
    getDistAtParam(m, d);
    (d < dist ? a : b) = m;
  }
  param = (a + b) / 2;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::getFirstDeriv(double param, AcGeVector3d& d) const {
  if (!std::isfinite(param)) return Acad::eInvalidInput;
  d = -std::sin(param) * major_ + std::cos(param) * minorAxis();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::subTransformBy(const AcGeMatrix3d& m) {
  if (!beginWrite()) return Acad::eNotOpenForWrite;
  const AcGeVector3d minor = minorAxis();
  AcGeVector3d major = major_, minorT = minor;
  center_.transformBy(m);
  major.transformBy(m);
  minorT.transformBy(m);
  const AcGeVector3d n = major.crossProduct(minorT);
  // The new normal comes from the transformed axes' cross product, so a mirroring transform flips
  // it; ratio_ is capped at 1.
  if (major.isZeroLength() || n.isZeroLength()) return Acad::eInvalidInput;
  major_ = major;
  ratio_ = std::min(1.0, minorT.length() / major.length());
  normal_ = n.normal();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::subGetGeomExtents(AcDbExtents& ext) const {
  double lo = 0, hi = 0;
  ellipseRange(startParam_, endParam_, lo, hi);
  ext = AcDbExtents();
  AcGePoint3d p;
  // The extents are the two ends plus every parameter where a coordinate's derivative, −sin
  // t·major_k + cos t·minor_k, is zero. These roots lie half a turn apart, and those from base−2π
  // to base+4π that fall inside [lo, hi] are added.
  getPointAtParam(lo, p);
  ext.addPoint(p);
  getPointAtParam(hi, p);
  ext.addPoint(p);
  // Where each coordinate turns: tan p = minor_k / major_k.
  const AcGeVector3d minor = minorAxis();
  for (int k = 0; k < 3; ++k) {
    const double base = std::atan2(minor[k], major_[k]);
    for (int turn = -2; turn <= 4; ++turn) {
      const double t = base + turn * kTwoPi / 2;
      if (t >= lo && t <= hi) {
        getPointAtParam(t, p);
        ext.addPoint(p);
      }
    }
  }
  return Acad::eOk;
}

// The points the ellipse is drawn and exploded through: 128 to a turn.
std::vector<AcGePoint3d> AcDbEllipse::outlinePoints() const {
  double lo = 0, hi = 0;
  ellipseRange(startParam_, endParam_, lo, hi);
  // The cuts are proportional to the span at 128 per turn, with at least 4: half a turn gives 64
  // cuts and 65 points.
  const int cuts = std::max(4, static_cast<int>(std::ceil((hi - lo) / kTwoPi * 128)));
  std::vector<AcGePoint3d> pts;
  for (int k = 0; k <= cuts; ++k) {
    AcGePoint3d p;
    getPointAtParam(k == cuts ? hi : lo + (hi - lo) * k / cuts, p);
    pts.push_back(p);
  }
  return pts;
}

Acad::ErrorStatus AcDbEllipse::subExplode(AcDbVoidPtrArray& pieces) const {
  explodeInto(this, outlinePoints(), pieces);
  return Acad::eOk;
}

bool AcDbEllipse::subWorldDraw(AcGiWorldDraw* wd) {
  const std::vector<AcGePoint3d> pts = outlinePoints();
  wd->geometry().polyline(static_cast<Adesk::UInt32>(pts.size()), pts.data());
  return true;
}

// ---- filing ---------------------------------------------------------------------------------
namespace {
using K = dv::FieldKind;
using dv::ItemUse;
struct SplineData;
}  // namespace

template <>
struct dv::FieldAccess<SplineData> {
  // Access to the spline's private data for the filing code below.
  static int& flags(AcDbSpline* s) { return s->flags_; }
  static const AcDbSpline* c(const AcDbObject* o) { return static_cast<const AcDbSpline*>(o); }
  static AcDbSpline* m(AcDbObject* o) { return static_cast<AcDbSpline*>(o); }

  // Everything of the section but the normal.
  struct Data {
    // The defaults a DXF read starts from when a group is missing.
    int flags = 8, degree = 3;
    std::vector<double> knots, weights;
    std::vector<AcGePoint3d> ctrl, fit;
    double knotTol = 1e-10, ctrlTol = 1e-10, fitTol = 1e-10;
    AcGeVector3d startTangent, endTangent;
  };
  static Data get(const AcDbObject* o) {
    const AcDbSpline* s = c(o);
    return {s->flags_, s->degree_, s->knots_, s->weights_, s->ctrl_, s->fit_, s->knotTol_, s->ctrlTol_, s->fitTol_,
            s->startTangent_, s->endTangent_};
  }
  // Replaces every field, then calls changed() so the cached lengths and fit slopes follow the new
  // data.
  static void put(AcDbObject* o, Data d) {
    AcDbSpline* s = m(o);
    s->flags_ = d.flags;
    s->degree_ = d.degree;
    s->knots_ = std::move(d.knots);
    s->weights_ = std::move(d.weights);
    s->ctrl_ = std::move(d.ctrl);
    s->fit_ = std::move(d.fit);
    s->knotTol_ = d.knotTol;
    s->ctrlTol_ = d.ctrlTol;
    s->fitTol_ = d.fitTol;
    s->startTangent_ = d.startTangent;
    s->endTangent_ = d.endTangent;
    s->changed();
  }
  // Whether the data makes a curve (what valid() asks, before it is set).
  static bool usable(const Data& d) {
    // The same rules as valid(), plus finite points and weights. A fit-only spline needs only two
    // points here; repeated points surface later in valid().
    auto finite = [](const AcGePoint3d& p) { return dv::isFiniteValue(p); };
    if (!std::all_of(d.ctrl.begin(), d.ctrl.end(), finite) || !std::all_of(d.fit.begin(), d.fit.end(), finite))
      return false;
    if (d.ctrl.empty()) return d.fit.size() >= 2;
    const std::size_t n = d.ctrl.size(), p = static_cast<std::size_t>(d.degree);
    if (d.degree < 1 || n < p + 1 || d.knots.size() != n + p + 1) return false;
    for (std::size_t i = 0; i + 1 < d.knots.size(); ++i)
      if (!(d.knots[i] <= d.knots[i + 1])) return false;
    if (!(d.knots[p] < d.knots[n])) return false;
    if (!d.weights.empty() && d.weights.size() != n) return false;
    return std::all_of(d.weights.begin(), d.weights.end(), [](double w) { return w > 0.0 && std::isfinite(w); });
  }
};

namespace {
using SplineAccess = dv::FieldAccess<SplineData>;

class SplineReader final : public dv::HookReader {
 public:
  ItemUse take(const DxfItem& it, const AcDbDxfFiler*) override {
    double v = 0.0;
    switch (it.code) {
      // Groups 72–74 only record counts for check; knots (40) must be finite, and points and
      // values are appended in the order read.
      case 70: return dv::usedIf(it.getInt(d_.flags));
      case 71: return dv::usedIf(it.getInt(d_.degree) && d_.degree >= 1);
      case 72: return dv::usedIf(it.getInt(counts_[0]));
      case 73: return dv::usedIf(it.getInt(counts_[1]));
      case 74: return dv::usedIf(it.getInt(counts_[2]));
      case 42: return dv::usedIf(it.getReal(d_.knotTol));
      case 43: return dv::usedIf(it.getReal(d_.ctrlTol));
      case 44: return dv::usedIf(it.getReal(d_.fitTol));
      case 12: return dv::usedIf(it.getVector(d_.startTangent) && dv::isFiniteValue(d_.startTangent));
      case 13: return dv::usedIf(it.getVector(d_.endTangent) && dv::isFiniteValue(d_.endTangent));
      case 40:
        if (!it.getReal(v) || !std::isfinite(v)) return ItemUse::kBad;
        d_.knots.push_back(v);
        return ItemUse::kUsed;
      case 41:
        if (!it.getReal(v)) return ItemUse::kBad;
        d_.weights.push_back(v);
        return ItemUse::kUsed;
      case 10: {
        AcGePoint3d p;
        if (!it.getPoint(p)) return ItemUse::kBad;
        d_.ctrl.push_back(p);
        return ItemUse::kUsed;
      }
      case 11: {
        AcGePoint3d p;
        if (!it.getPoint(p)) return ItemUse::kBad;
        d_.fit.push_back(p);
        return ItemUse::kUsed;
      }
      default:
        return ItemUse::kNotMine;
    }
  }
  bool check(const AcDbObject*, AcDbDxfFiler* filer) override {
    // The counts are enforced only for a file filer, and only the counts present (−1 means
    // absent).
    if (filer->filerType() == AcDb::kFileFiler &&
        ((counts_[0] >= 0 && counts_[0] != static_cast<int>(d_.knots.size())) ||
         (counts_[1] >= 0 && counts_[1] != static_cast<int>(d_.ctrl.size())) ||
         (counts_[2] >= 0 && counts_[2] != static_cast<int>(d_.fit.size())))) {
      filer->setError(Acad::eBadDxfSequence, L"SPLINE counts 72, 73 and 74 do not match its knots and points");
      return false;
    }
    // A file may carry weights of 1 for a plain spline.
    if ((d_.flags & 4) == 0 && std::all_of(d_.weights.begin(), d_.weights.end(), [](double w) { return w == 1.0; }))
      d_.weights.clear();
    if (!SplineAccess::usable(d_)) {
      filer->setError(Acad::eBadDxfSequence, L"SPLINE data makes no curve");
      return false;
    }
    return true;
  }
  bool finish(AcDbObject* obj, AcDbDxfFiler*) override {
    SplineAccess::put(obj, std::move(d_));
    return true;
  }

 private:
  SplineAccess::Data d_;
  int counts_[3] = {-1, -1, -1};
};

class SplineHook final : public dv::FieldHook {
 public:
  std::vector<int> codes() const override { return {10, 11, 40, 41, 70, 71, 72, 73, 74, 42, 43, 44, 12, 13}; }
  std::vector<int> dependents() const override { return {11, 40, 41, 70, 71, 72, 73, 74, 42, 43, 44, 12, 13}; }

  void dxfOut(const AcDbObject* obj, AcDbDxfFiler* filer) const override {
    const SplineAccess::Data d = SplineAccess::get(obj);
    // Flag 4 is written from whether weights exist, not from the stored bit.
    const int flags = (d.flags & ~4) | (d.weights.empty() ? 0 : 4);
    filer->writeItem(70, Adesk::Int32(flags));
    filer->writeItem(71, Adesk::Int32(d.degree));
    filer->writeItem(72, Adesk::Int32(d.knots.size()));
    filer->writeItem(73, Adesk::Int32(d.ctrl.size()));
    filer->writeItem(74, Adesk::Int32(d.fit.size()));
    filer->writeItem(42, d.knotTol);
    filer->writeItem(43, d.ctrlTol);
    // The fit tolerance and tangents are written only with fit points, and the tangents only when
    // they are nonzero.
    if (!d.fit.empty()) filer->writeItem(44, d.fitTol);
    if (!d.fit.empty() && !d.startTangent.isZeroLength()) filer->writeItem(12, d.startTangent);
    if (!d.fit.empty() && !d.endTangent.isZeroLength()) filer->writeItem(13, d.endTangent);
    for (double k : d.knots) filer->writeItem(40, k);
    for (double w : d.weights) filer->writeItem(41, w);
    for (const AcGePoint3d& p : d.ctrl) filer->writeItem(10, p);
    for (const AcGePoint3d& p : d.fit) filer->writeItem(11, p);
  }
  std::unique_ptr<dv::HookReader> reader(const AcDbObject*) const override { return std::make_unique<SplineReader>(); }

  void dwgOut(const AcDbObject* obj, AcDbDwgFiler* filer) const override {
    const SplineAccess::Data d = SplineAccess::get(obj);
    // The layout is the flags, the degree, three tolerances and two tangents, then four counted
    // lists; dwgIn reads the same order.
    filer->writeInt32(d.flags);
    filer->writeInt32(d.degree);
    filer->writeDouble(d.knotTol);
    filer->writeDouble(d.ctrlTol);
    filer->writeDouble(d.fitTol);
    filer->writeVector3d(d.startTangent);
    filer->writeVector3d(d.endTangent);
    filer->writeInt32(static_cast<Adesk::Int32>(d.knots.size()));
    for (double k : d.knots) filer->writeDouble(k);
    filer->writeInt32(static_cast<Adesk::Int32>(d.weights.size()));
    for (double w : d.weights) filer->writeDouble(w);
    filer->writeInt32(static_cast<Adesk::Int32>(d.ctrl.size()));
    for (const AcGePoint3d& p : d.ctrl) filer->writePoint3d(p);
    filer->writeInt32(static_cast<Adesk::Int32>(d.fit.size()));
    for (const AcGePoint3d& p : d.fit) filer->writePoint3d(p);
  }
  void dwgIn(AcDbObject* obj, AcDbDwgFiler* filer) const override {
    SplineAccess::Data d;
    Adesk::Int32 flags = 0, degree = 0, n = 0;
    filer->readInt32(&flags);
    filer->readInt32(&degree);
    d.flags = flags;
    d.degree = degree;
    filer->readDouble(&d.knotTol);
    filer->readDouble(&d.ctrlTol);
    filer->readDouble(&d.fitTol);
    filer->readVector3d(&d.startTangent);
    filer->readVector3d(&d.endTangent);
    auto reals = [&](std::vector<double>& out) {
      filer->readInt32(&n);
      // Each list stops at the first filer error.
      for (Adesk::Int32 i = 0; i < n && filer->filerStatus() == Acad::eOk; ++i) {
        double v = 0.0;
        filer->readDouble(&v);
        out.push_back(v);
      }
    };
    auto points = [&](std::vector<AcGePoint3d>& out) {
      filer->readInt32(&n);
      for (Adesk::Int32 i = 0; i < n && filer->filerStatus() == Acad::eOk; ++i) {
        AcGePoint3d p;
        filer->readPoint3d(&p);
        out.push_back(p);
      }
    };
    reals(d.knots);
    reals(d.weights);
    points(d.ctrl);
    points(d.fit);
    // On any error the spline is left as it was.
    if (filer->filerStatus() != Acad::eOk) return;
    SplineAccess::put(obj, std::move(d));
  }
};

}  // namespace

DV_DEFINE_FIELDS(AcDbSpline, AcDbCurve) {
  static const dv::ClassFields table{{{L"AcDbSpline",
                                       {
                                           dv::field<&AcDbSpline::normal_>(210, K::kNormal).optional().orDefault(AcGeVector3d::kZAxis),
                                           dv::hook(std::make_shared<SplineHook>()),
                                       }}}};
  return table;
}

DV_DEFINE_FIELDS(AcDbEllipse, AcDbCurve) {
  using E = AcDbEllipse;
  static const dv::ClassFields table{{{L"AcDbEllipse",
                                       {
                                           dv::field<&E::center_>(10, K::kPoint),
                                           dv::field<&E::major_>(11, K::kVector)
                                               .checkedBy([](const AcDbObject*, const DxfItem& v, AcDbDxfFiler* f) {
                                                 // A zero axis makes no curve.
                                                 if (!AcGeVector3d(v.point.x, v.point.y, v.point.z).isZeroLength()) return true;
                                                 f->setError(Acad::eInvalidInput, L"ELLIPSE major axis 11 is zero");
                                                 return false;
                                               }),
                                           dv::field<&E::normal_>(210, K::kNormal).orDefault(AcGeVector3d::kZAxis),
                                           dv::field<&E::ratio_>(40, K::kReal, dv::kFieldPositive),
                                           dv::field<&E::startParam_>(41, K::kReal),
                                           dv::field<&E::endParam_>(42, K::kReal),
                                       }}}};
  return table;
}
