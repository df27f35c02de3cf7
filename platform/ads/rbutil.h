#pragma once
// Result-buffer lists (base/rblist.h, base/groupcodes.h), printing on the
// command line (base/session.h), and the small ADS helpers that work on
// values: angles, polar points, line intersection, failure reports.

#include "ads/adscodes.h"
#include "base/groupcodes.h"
#include "base/rblist.h"
#include "base/session.h"

// Reports a failure of an external function: "; error: <text>" on the
// command line, also kept as the last failure message.
int acdbFail(const ACHAR* text);

double acutAngle(const ads_point p1, const ads_point p2);
void acutPolar(const ads_point base, double angle, double dist, ads_point result);
double acutDistance(const ads_point p1, const ads_point p2);
// Intersection of the lines from1-to1 and from2-to2. teston 0: unbounded
// lines; teston 1: the point must lie on both segments. RTNORM when found,
// RTNONE otherwise.
int acdbInters(const ads_point from1, const ads_point to1, const ads_point from2, const ads_point to2, int teston,
               ads_point result);

namespace dv {
const std::wstring& lastFailMessage();
}  // namespace dv
