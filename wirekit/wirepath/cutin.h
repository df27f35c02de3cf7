#pragma once
// The automatic choice of a contour's cut-in point and start point, for the
// batch commands (qev_awpath, qev_wcpw).
//
// FindNearestCutIn: a start point is given (a drawn point or a start-hole
// centre inside the contour); the cut-in point is the nearest foot on a
// segment that keeps half the end margin from both its ends (arcs count
// arcPenalty farther), else the nearest on a short segment, else the
// nearest at all. A foot on a segment end makes no candidate.
//
// FindCutInPoint: no start point. Outside cutting takes the point at the
// fraction along the longest line (else the longest arc) and makes it the
// start point too. Inside cutting tries, longest segments first, where a
// lead-in of the wanted length fits (TryCutIn1..3 make scored candidates,
// chosen by the steps of the search), then the fallbacks TryCutIn4..10,
// each placing the start point where a clearance circle stays off the
// contour. A contour with neither a line nor an arc has no cut-in point.
//
// Both read the contour only (probe lines and circles are made in memory
// and never appended) and write startPoint, cutInPoint and some of them
// leadLength and trimLeadIn of the record; false leaves the contour
// without a path.

#include <vector>

#include "autoparam.h"
#include "db/dbpl.h"
#include "plseg.h"

// A scored lead-in candidate.
struct stSegLeadIn {
  stPlineSegInfo seg;
  double leadLen = 0.0;  // the lead-in length that fits (the sort key)
  AcGePoint3d leadStart;
  AcGePoint3d cutIn;
};

// A nearest-point candidate.
struct stSegFootPoint {
  stPlineSegInfo seg;
  double dist = 0.0;  // from the start point, arcs plus arcPenalty
  AcGePoint3d foot;
};

// One record per vertex, in vertex order (appended to out).
void GetPlineSegInfos(const AcDbPolyline* pline, std::vector<stPlineSegInfo>& out);
// Lines and arcs, each longest first (of equal lengths the later first);
// other segments dropped. Answers the number of input records.
int SplitSegInfosByType(const std::vector<stPlineSegInfo>& segs, std::vector<stPlineSegInfo>& lines,
                        std::vector<stPlineSegInfo>& arcs);
// Nearest first, equal distances in input order.
int SortFootPoints(const std::vector<stSegFootPoint>& in, std::vector<stSegFootPoint>& out);
// Longest lead-in first, then the longer segment (of equal lines the later,
// of equal arcs the earlier first).
int SortLeadInCandidates(const std::vector<stSegLeadIn>& in, std::vector<stSegLeadIn>& out);

bool FindNearestCutIn(const AcDbPolyline* pline, const AcGePoint3d& start, stAutoPathParam* prm);
bool FindCutInPoint(const AcDbPolyline* pline, stAutoPathParam* prm);

// The candidate tests of FindCutInPoint (dir is the contour's direction
// code, f the position fraction).
bool TryCutIn1(const AcDbPolyline* pline, const stPlineSegInfo& seg, stSegLeadIn& rec, const stAutoPathParam* prm,
               int dir, double f, double minLead);
bool TryCutIn2(const AcDbPolyline* pline, const stPlineSegInfo& seg, stSegLeadIn& rec, const stAutoPathParam* prm,
               int dir, double f, double minLead);
bool TryCutIn3(const AcDbPolyline* pline, const stPlineSegInfo& seg, stSegLeadIn& rec, const stAutoPathParam* prm,
               int dir, double f, double minLead);
bool TryCutIn4(const AcDbPolyline* pline, double x, const stPlineSegInfo& seg, stAutoPathParam* prm, int dir,
               double a, double f);
bool TryCutIn5(const AcDbPolyline* pline, double x, const stPlineSegInfo& seg, stAutoPathParam* prm, int dir,
               double a, double f);
bool TryCutIn6(const AcDbPolyline* pline, const stPlineSegInfo& seg, stAutoPathParam* prm, int dir, double f);
bool TryCutIn7(const AcDbPolyline* pline, const stPlineSegInfo& seg, stAutoPathParam* prm, int dir, double f);
bool TryCutIn8(const AcDbPolyline* pline, const stPlineSegInfo& seg, stAutoPathParam* prm, int dir, double f);
bool TryCutIn9(const AcDbPolyline* pline, const stPlineSegInfo& seg, stAutoPathParam* prm, int dir, double f);
bool TryCutIn10(const AcDbPolyline* pline, const stPlineSegInfo& seg, stAutoPathParam* prm, int dir, double f);
