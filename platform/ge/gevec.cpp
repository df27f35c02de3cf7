#include "ge/gevec.h"

#include <algorithm>

AcGeTol AcGeContext::gTol;

const AcGeVector2d AcGeVector2d::kIdentity{0, 0};
const AcGeVector2d AcGeVector2d::kXAxis{1, 0};
const AcGeVector2d AcGeVector2d::kYAxis{0, 1};
const AcGePoint2d AcGePoint2d::kOrigin{0, 0};
const AcGeVector3d AcGeVector3d::kIdentity{0, 0, 0};
const AcGeVector3d AcGeVector3d::kXAxis{1, 0, 0};
const AcGeVector3d AcGeVector3d::kYAxis{0, 1, 0};
const AcGeVector3d AcGeVector3d::kZAxis{0, 0, 1};
const AcGePoint3d AcGePoint3d::kOrigin{0, 0, 0};
const AcGeMatrix2d AcGeMatrix2d::kIdentity{};
const AcGeMatrix3d AcGeMatrix3d::kIdentity{};
const AcGePlane AcGePlane::kXYPlane{AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1)};

double acgeNormalizeAngle(double angle) {
  if (!std::isfinite(angle)) return 0.0;
  double a = std::fmod(angle, kGeTwoPi);
  if (a < 0.0) a += kGeTwoPi;
  if (a >= kGeTwoPi) a = 0.0;
  return a;
}

// ---- 2D vectors -------------------------------------------------------------
double AcGeVector2d::angle() const {
  if (x == 0.0 && y == 0.0) return 0.0;
  return acgeNormalizeAngle(std::atan2(y, x));
}

double AcGeVector2d::angleTo(const AcGeVector2d& v) const {
  const double c = crossProduct(v);
  const double d = dotProduct(v);
  return std::fabs(std::atan2(c, d));
}

AcGeVector2d AcGeVector2d::normal(const AcGeTol& tol) const {
  AcGeVector2d v = *this;
  return v.normalize(tol);
}

AcGeVector2d& AcGeVector2d::normalize(const AcGeTol& tol) {
  const double len = length();
  if (len > tol.equalVector() && len > 0.0) {
    x /= len;
    y /= len;
  }
  return *this;
}

AcGeVector2d& AcGeVector2d::rotateBy(double a) {
  const double c = std::cos(a), s = std::sin(a);
  return set(x * c - y * s, x * s + y * c);
}

AcGeVector2d& AcGeVector2d::transformBy(const AcGeMatrix2d& m) {
  return set(m.entry[0][0] * x + m.entry[0][1] * y, m.entry[1][0] * x + m.entry[1][1] * y);
}

bool AcGeVector2d::isParallelTo(const AcGeVector2d& v, const AcGeTol& tol) const {
  AcGeVector2d a = normal(), b = v.normal();
  if (a.isZeroLength() || b.isZeroLength()) return false;
  return std::fabs(a.crossProduct(b)) <= tol.equalVector();
}

bool AcGeVector2d::isCodirectionalTo(const AcGeVector2d& v, const AcGeTol& tol) const {
  return isParallelTo(v, tol) && dotProduct(v) > 0.0;
}

bool AcGeVector2d::isPerpendicularTo(const AcGeVector2d& v, const AcGeTol& tol) const {
  AcGeVector2d a = normal(), b = v.normal();
  if (a.isZeroLength() || b.isZeroLength()) return false;
  return std::fabs(a.dotProduct(b)) <= tol.equalVector();
}

// ---- 2D points --------------------------------------------------------------
AcGePoint2d& AcGePoint2d::rotateBy(double a, const AcGePoint2d& c) {
  AcGeVector2d v = *this - c;
  v.rotateBy(a);
  return *this = c + v;
}

AcGePoint2d& AcGePoint2d::scaleBy(double f, const AcGePoint2d& c) { return *this = c + (*this - c) * f; }

AcGePoint2d& AcGePoint2d::transformBy(const AcGeMatrix2d& m) {
  return set(m.entry[0][0] * x + m.entry[0][1] * y + m.entry[0][2], m.entry[1][0] * x + m.entry[1][1] * y + m.entry[1][2]);
}

// ---- 3D vectors -------------------------------------------------------------
double AcGeVector3d::angleTo(const AcGeVector3d& v) const {
  return std::atan2(crossProduct(v).length(), dotProduct(v));
}

double AcGeVector3d::angleTo(const AcGeVector3d& v, const AcGeVector3d& ref) const {
  const AcGeVector3d c = crossProduct(v);
  double a = std::atan2(c.length(), dotProduct(v));
  if (c.dotProduct(ref) < 0.0) a = kGeTwoPi - a;
  return acgeNormalizeAngle(a);
}

AcGeVector3d AcGeVector3d::normal(const AcGeTol& tol) const {
  AcGeVector3d v = *this;
  return v.normalize(tol);
}

AcGeVector3d& AcGeVector3d::normalize(const AcGeTol& tol) {
  const double len = length();
  if (len > tol.equalVector() && len > 0.0) {
    x /= len;
    y /= len;
    z /= len;
  }
  return *this;
}

AcGeVector3d AcGeVector3d::perpVector() const {
  // The arbitrary-axis rule: cross with Y unless nearly parallel to Z.
  const AcGeVector3d n = normal();
  if (std::fabs(n.x) < 1.0 / 64.0 && std::fabs(n.y) < 1.0 / 64.0) return AcGeVector3d::kYAxis.crossProduct(n).normal();
  return AcGeVector3d::kZAxis.crossProduct(n).normal();
}

AcGeVector3d& AcGeVector3d::rotateBy(double a, const AcGeVector3d& axis) {
  return transformBy(AcGeMatrix3d::rotation(a, axis));
}

AcGeVector3d& AcGeVector3d::transformBy(const AcGeMatrix3d& m) {
  const auto& e = m.entry;
  return set(e[0][0] * x + e[0][1] * y + e[0][2] * z, e[1][0] * x + e[1][1] * y + e[1][2] * z,
             e[2][0] * x + e[2][1] * y + e[2][2] * z);
}

bool AcGeVector3d::isParallelTo(const AcGeVector3d& v, const AcGeTol& tol) const {
  AcGeVector3d a = normal(), b = v.normal();
  if (a.isZeroLength() || b.isZeroLength()) return false;
  return a.crossProduct(b).length() <= tol.equalVector();
}

bool AcGeVector3d::isCodirectionalTo(const AcGeVector3d& v, const AcGeTol& tol) const {
  return isParallelTo(v, tol) && dotProduct(v) > 0.0;
}

bool AcGeVector3d::isPerpendicularTo(const AcGeVector3d& v, const AcGeTol& tol) const {
  AcGeVector3d a = normal(), b = v.normal();
  if (a.isZeroLength() || b.isZeroLength()) return false;
  return std::fabs(a.dotProduct(b)) <= tol.equalVector();
}

// ---- 3D points --------------------------------------------------------------
AcGePoint3d& AcGePoint3d::rotateBy(double a, const AcGeVector3d& axis, const AcGePoint3d& c) {
  return transformBy(AcGeMatrix3d::rotation(a, axis, c));
}

AcGePoint3d& AcGePoint3d::scaleBy(double f, const AcGePoint3d& c) { return *this = c + (*this - c) * f; }

AcGePoint3d& AcGePoint3d::transformBy(const AcGeMatrix3d& m) {
  const auto& e = m.entry;
  const double nx = e[0][0] * x + e[0][1] * y + e[0][2] * z + e[0][3];
  const double ny = e[1][0] * x + e[1][1] * y + e[1][2] * z + e[1][3];
  const double nz = e[2][0] * x + e[2][1] * y + e[2][2] * z + e[2][3];
  double w = e[3][0] * x + e[3][1] * y + e[3][2] * z + e[3][3];
  if (w == 0.0) w = 1.0;
  return set(nx / w, ny / w, nz / w);
}

// ---- 2D matrices ------------------------------------------------------------
AcGeMatrix2d& AcGeMatrix2d::setToIdentity() { return *this = AcGeMatrix2d(); }

AcGeMatrix2d& AcGeMatrix2d::setToTranslation(const AcGeVector2d& v) {
  setToIdentity();
  entry[0][2] = v.x;
  entry[1][2] = v.y;
  return *this;
}

AcGeMatrix2d& AcGeMatrix2d::setToRotation(double a, const AcGePoint2d& c) {
  setToIdentity();
  const double cs = std::cos(a), sn = std::sin(a);
  entry[0][0] = cs;
  entry[0][1] = -sn;
  entry[1][0] = sn;
  entry[1][1] = cs;
  entry[0][2] = c.x - (cs * c.x - sn * c.y);
  entry[1][2] = c.y - (sn * c.x + cs * c.y);
  return *this;
}

AcGeMatrix2d& AcGeMatrix2d::setToScaling(double f, const AcGePoint2d& c) {
  setToIdentity();
  entry[0][0] = f;
  entry[1][1] = f;
  entry[0][2] = c.x * (1.0 - f);
  entry[1][2] = c.y * (1.0 - f);
  return *this;
}

AcGeMatrix2d& AcGeMatrix2d::setToMirroring(const AcGePoint2d& p1, const AcGePoint2d& p2) {
  setToIdentity();
  AcGeVector2d d = (p2 - p1).normal();
  const double a = d.x * d.x - d.y * d.y, b = 2.0 * d.x * d.y;
  entry[0][0] = a;
  entry[0][1] = b;
  entry[1][0] = b;
  entry[1][1] = -a;
  entry[0][2] = p1.x - (a * p1.x + b * p1.y);
  entry[1][2] = p1.y - (b * p1.x - a * p1.y);
  return *this;
}

AcGeMatrix2d AcGeMatrix2d::operator*(const AcGeMatrix2d& m) const {
  AcGeMatrix2d r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0.0;
      for (int k = 0; k < 3; ++k) s += entry[i][k] * m.entry[k][j];
      r.entry[i][j] = s;
    }
  return r;
}

double AcGeMatrix2d::det() const {
  const auto& e = entry;
  return e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) - e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
         e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
}

AcGeMatrix2d AcGeMatrix2d::inverse() const {
  const double d = det();
  AcGeMatrix2d r;
  if (d == 0.0) return r;
  const auto& e = entry;
  r.entry[0][0] = (e[1][1] * e[2][2] - e[1][2] * e[2][1]) / d;
  r.entry[0][1] = (e[0][2] * e[2][1] - e[0][1] * e[2][2]) / d;
  r.entry[0][2] = (e[0][1] * e[1][2] - e[0][2] * e[1][1]) / d;
  r.entry[1][0] = (e[1][2] * e[2][0] - e[1][0] * e[2][2]) / d;
  r.entry[1][1] = (e[0][0] * e[2][2] - e[0][2] * e[2][0]) / d;
  r.entry[1][2] = (e[0][2] * e[1][0] - e[0][0] * e[1][2]) / d;
  r.entry[2][0] = (e[1][0] * e[2][1] - e[1][1] * e[2][0]) / d;
  r.entry[2][1] = (e[0][1] * e[2][0] - e[0][0] * e[2][1]) / d;
  r.entry[2][2] = (e[0][0] * e[1][1] - e[0][1] * e[1][0]) / d;
  return r;
}

// ---- 3D matrices ------------------------------------------------------------
AcGeMatrix3d& AcGeMatrix3d::setToIdentity() { return *this = AcGeMatrix3d(); }

AcGeMatrix3d& AcGeMatrix3d::setToTranslation(const AcGeVector3d& v) {
  setToIdentity();
  entry[0][3] = v.x;
  entry[1][3] = v.y;
  entry[2][3] = v.z;
  return *this;
}

AcGeMatrix3d& AcGeMatrix3d::setToRotation(double a, const AcGeVector3d& axis, const AcGePoint3d& c) {
  setToIdentity();
  AcGeVector3d u = axis.normal();
  if (u.isZeroLength()) return *this;
  const double cs = std::cos(a), sn = std::sin(a), t = 1.0 - cs;
  const double x = u.x, y = u.y, z = u.z;
  double r[3][3] = {{t * x * x + cs, t * x * y - sn * z, t * x * z + sn * y},
                    {t * x * y + sn * z, t * y * y + cs, t * y * z - sn * x},
                    {t * x * z - sn * y, t * y * z + sn * x, t * z * z + cs}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) entry[i][j] = r[i][j];
    entry[i][3] = c[i] - (r[i][0] * c.x + r[i][1] * c.y + r[i][2] * c.z);
  }
  return *this;
}

AcGeMatrix3d& AcGeMatrix3d::setToScaling(double f, const AcGePoint3d& c) {
  setToIdentity();
  for (int i = 0; i < 3; ++i) {
    entry[i][i] = f;
    entry[i][3] = c[i] * (1.0 - f);
  }
  return *this;
}

AcGeMatrix3d& AcGeMatrix3d::setToMirroring(const AcGePoint3d& p, const AcGeVector3d& normal) {
  setToIdentity();
  AcGeVector3d n = normal.normal();
  const double d = p.asVector().dotProduct(n);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) entry[i][j] = (i == j ? 1.0 : 0.0) - 2.0 * n[i] * n[j];
    entry[i][3] = 2.0 * d * n[i];
  }
  return *this;
}

AcGeMatrix3d AcGeMatrix3d::operator*(const AcGeMatrix3d& m) const {
  AcGeMatrix3d r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0.0;
      for (int k = 0; k < 4; ++k) s += entry[i][k] * m.entry[k][j];
      r.entry[i][j] = s;
    }
  return r;
}

namespace {
double det3(double a, double b, double c, double d, double e, double f, double g, double h, double i) {
  return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}
}  // namespace

double AcGeMatrix3d::det() const {
  const auto& m = entry;
  double d = 0.0;
  for (int c = 0; c < 4; ++c) {
    double sub[9];
    int k = 0;
    for (int i = 1; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        if (j != c) sub[k++] = m[i][j];
    const double minor = det3(sub[0], sub[1], sub[2], sub[3], sub[4], sub[5], sub[6], sub[7], sub[8]);
    d += ((c % 2) ? -1.0 : 1.0) * m[0][c] * minor;
  }
  return d;
}

AcGeMatrix3d AcGeMatrix3d::inverse() const {
  // Gauss-Jordan with partial pivoting; a singular matrix gives the identity.
  double a[4][8];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      a[i][j] = entry[i][j];
      a[i][j + 4] = (i == j) ? 1.0 : 0.0;
    }
  for (int c = 0; c < 4; ++c) {
    int piv = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
    if (a[piv][c] == 0.0) return AcGeMatrix3d();
    if (piv != c)
      for (int j = 0; j < 8; ++j) std::swap(a[c][j], a[piv][j]);
    const double p = a[c][c];
    for (int j = 0; j < 8; ++j) a[c][j] /= p;
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      const double f = a[r][c];
      if (f == 0.0) continue;
      for (int j = 0; j < 8; ++j) a[r][j] -= f * a[c][j];
    }
  }
  AcGeMatrix3d r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.entry[i][j] = a[i][j + 4];
  return r;
}

double AcGeMatrix3d::scale() const {
  AcGeVector3d v(1, 0, 0);
  v.transformBy(*this);
  return v.length();
}

bool AcGeMatrix3d::isUniScaledOrtho(const AcGeTol& tol) const {
  AcGeVector3d x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  x.transformBy(*this);
  y.transformBy(*this);
  z.transformBy(*this);
  const double s = x.length();
  const double eps = std::max(tol.equalVector(), 1e-9) * std::max(1.0, s);
  return std::fabs(y.length() - s) <= eps && std::fabs(z.length() - s) <= eps && std::fabs(x.dotProduct(y)) <= eps * s &&
         std::fabs(y.dotProduct(z)) <= eps * s && std::fabs(x.dotProduct(z)) <= eps * s;
}

bool AcGeMatrix3d::isEqualTo(const AcGeMatrix3d& m, const AcGeTol& tol) const {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (std::fabs(entry[i][j] - m.entry[i][j]) > tol.equalVector()) return false;
  return true;
}

bool AcGePlane::project(const AcGePoint3d& p, const AcGeVector3d& dir, AcGePoint3d& out) const {
  const double d = dir.dotProduct(normal_);
  if (std::fabs(d) < 1e-15) return false;
  const double t = -signedDistanceTo(p) / d;
  out = p + dir * t;
  return true;
}

AcGeVector3d dv::unitVector(const AcGeVector3d& v) {
  return std::fabs(v.length() - 1.0) <= kUnitLengthRounding ? v : v.normal();
}
