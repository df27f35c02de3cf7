#pragma once
// Chamfer callouts: the 45-degree chamfers the engine found on the outline,
// grouped by size, each group called out once ("4-C2", "C1.5") by a leader
// from the midpoint of one of its chamfers, diagonally out of the part, with
// an MText at the end of its landing.

#include <vector>

#include "autodimengine.h"
#include "dazcfg.h"

// Chamfers whose sizes differ by less than this share one callout.
inline constexpr double kCalloutSizeTol = 0.0001;
// The leader runs DIMEXL / sqrt(2) plus this much in x and in y.
inline constexpr double kCalloutLeaderReach = 2.5;
// The arrow of a callout leader is this share of TEXTHEIGHT.
inline constexpr double kCalloutArrowShare = 0.8;

// "n-" when count > 1, then "C" and the size with `decimals` decimals;
// trailing zeros of the decimals dropped, then a bare decimal point dropped
// too when dim0Erase is 1 and kept with one "0" otherwise.
CString ChamferCalloutText(int count, double size, int decimals, int dim0Erase);

// One callout per group of equal chamfers, in the order the groups form;
// of a larger group the chamfer farthest from the defining points of the
// records' dimensions carries it (the first when there are none). With
// ADIM_STYLE other than 0 the MText is the leader's annotation. Answers the
// leaders made.
std::vector<AcDbObjectId> AddChamferCallouts(const std::vector<CChamferEntry>& chamfers, const CAutoDimConfig& cfg,
                                             const std::vector<CDimPointRecord>& xRecords,
                                             const std::vector<CDimPointRecord>& yRecords);
