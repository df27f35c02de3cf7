#include "ads/rbutil.h"

#include <algorithm>
#include <cmath>

namespace {
std::wstring g_lastFail;
}  // namespace

const std::wstring& dv::lastFailMessage() { return g_lastFail; }

int acdbFail(const ACHAR* text) {
  g_lastFail = text ? text : L"";
  dv::transcriptWrite(L"\n; error: " + g_lastFail);
  return RTNORM;
}

double acutAngle(const ads_point p1, const ads_point p2) {
  const double dx = p2[0] - p1[0], dy = p2[1] - p1[1];
  if (dx == 0.0 && dy == 0.0) return 0.0;
  double a = std::atan2(dy, dx);
  if (a < 0.0) a += 2.0 * 3.14159265358979323846;
  if (a >= 2.0 * 3.14159265358979323846) a = 0.0;
  return a;
}

void acutPolar(const ads_point base, double angle, double dist, ads_point result) {
  const double z = base[2];
  const double x = base[0] + dist * std::cos(angle);
  const double y = base[1] + dist * std::sin(angle);
  result[0] = x;
  result[1] = y;
  result[2] = z;
}

double acutDistance(const ads_point p1, const ads_point p2) {
  return std::sqrt((p2[0] - p1[0]) * (p2[0] - p1[0]) + (p2[1] - p1[1]) * (p2[1] - p1[1]) + (p2[2] - p1[2]) * (p2[2] - p1[2]));
}

int acdbInters(const ads_point from1, const ads_point to1, const ads_point from2, const ads_point to2, int teston,
               ads_point result) {
  // Closest approach of the two lines in space; they meet when it is zero.
  double d1[3], d2[3], r[3];
  for (int i = 0; i < 3; ++i) {
    d1[i] = to1[i] - from1[i];
    d2[i] = to2[i] - from2[i];
    r[i] = from1[i] - from2[i];
  }
  auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  const double a = dot(d1, d1), b = dot(d1, d2), c = dot(d2, d2), d = dot(d1, r), e = dot(d2, r);
  const double den = a * c - b * b;
  if (a == 0.0 || c == 0.0 || std::fabs(den) <= 1e-12 * a * c) return RTNONE;
  const double s = (b * e - c * d) / den;
  const double t = (a * e - b * d) / den;
  double p1[3], p2[3];
  for (int i = 0; i < 3; ++i) {
    p1[i] = from1[i] + s * d1[i];
    p2[i] = from2[i] + t * d2[i];
  }
  const double gap = std::sqrt((p1[0] - p2[0]) * (p1[0] - p2[0]) + (p1[1] - p2[1]) * (p1[1] - p2[1]) + (p1[2] - p2[2]) * (p1[2] - p2[2]));
  const double scale = std::max(1.0, std::sqrt(std::max(a, c)));
  if (gap > 1e-10 * scale) return RTNONE;
  if (teston) {
    const double eps = 1e-10;
    if (s < -eps || s > 1.0 + eps || t < -eps || t > 1.0 + eps) return RTNONE;
  }
  for (int i = 0; i < 3; ++i) result[i] = p1[i];
  return RTNORM;
}
