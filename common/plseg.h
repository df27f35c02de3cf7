#pragma once
// Records that describe one segment of a lightweight polyline, and the
// searches that find the segment at or near a point. The polyline is given
// open (the caller opens and closes it); nothing here changes it.
//
// Segment i runs from vertex i to vertex i + 1 (to vertex 0 for the closing
// segment); the number of segments is the vertex count, minus one when the
// polyline is open. The searches that fill a stPlineSeg write it only when
// they find a segment: a kind of 0 afterwards means nothing was found.

#include "ads/adscodes.h"
#include "db/dbpl.h"
#include "ge/gearc3d.h"

// The segment found at a point.
struct stPlineSeg {
  int kind = 0;  // 0 none, 1 line, 2 arc
  AcGePoint3d start;
  AcGePoint3d end;
  AcGePoint3d center;  // arcs only
  int index = 0;       // the segment's start vertex
};

// The segment that starts at a vertex, with its neighbours.
struct stPlineSegInfo {
  int index = 0;
  int next = 0;  // index + 1, or 0 after the last vertex
  AcGePoint3d start;
  AcGePoint3d end;
  AcGeCircArc3d arc;  // set for arcs only
  AcDbPolyline::SegType segType = AcDbPolyline::kEmpty;
  double length = 0.0;  // chord of a line, radius x sweep of an arc
  int prev = 0;         // index - 1, or the last vertex for index 0
};

// The first segment whose geometry holds p (x and y, global tolerance); a
// segment with |bulge| < 1e-6 is taken as its chord. A point at a vertex
// belongs to the earlier of the two segments that meet there.
void GetSegAtPoint(const AcDbPolyline* pl, const AcGePoint3d& p, stPlineSeg& rec);
// As GetSegAtPoint on a closed copy of the polyline (the closing segment is
// searched too), skipping a segment whose end point is p: a point on a
// vertex belongs to the segment that starts there.
void GetSegAtPointClosed(const AcDbObject* plObj, const double* xy, stPlineSeg& rec);
// The segment nearest a pick point: one starting at a vertex that lies well
// inside the pick box (PICKBOX pixels), else the nearest line or arc.
void PickSegNearPoint(const AcDbPolyline* pl, const AcGePoint2d& pick, stPlineSeg& rec);
// Distance from p to the line ab when p lies beside the segment, else -1.
double DistPointToSeg(const AcGePoint2d& a, const AcGePoint2d& b, const AcGePoint2d& p);
double GetDistDeviation(const AcGePoint2d& a, const AcGePoint2d& b, double d);

// The segment at a vertex index: false for an index that is no vertex, and
// for a segment that is neither a line nor an arc (the record is filled
// except for its length and arc).
bool GetSegInfoAt(const AcDbPolyline* pl, int index, stPlineSegInfo& rec);
// The segment starting at the first vertex equal to p that starts a line or
// an arc.
bool GetSegInfoAtPoint(const AcDbPolyline* pl, const AcGePoint3d& p, stPlineSegInfo& rec);
// The first line or arc segment whose 3D geometry holds p.
bool GetSegInfoOnPoint(const AcDbPolyline* pl, const AcGePoint3d& p, stPlineSegInfo& rec);

// Every entity under the point (":E" selection with PICKBOX 0, which is
// put back afterwards): answers their number, 0 when nothing lies there or
// the selection fails. With freeSet the set is freed (the caller wanted
// the count); otherwise the caller owns ss and frees it.
int PickEntityAtPoint(const AcGePoint3d& pt, ads_name ss, bool freeSet);

namespace dv {
// PickEntityAtPoint with the set freed after a count (freeOnCount) and after
// a failure (freeOnFailure) as asked.
int pickEntitiesAtPoint(const AcGePoint3d& pt, ads_name ss, bool freeOnCount, bool freeOnFailure);
// The number of segments of a polyline.
int plineSegCount(const AcDbPolyline* pl);
// The first line or arc segment holding p, -1 for none; planar tests x and y
// on the 2D segments, else the 3D segments are tested.
int plineSegOnPoint(const AcDbPolyline* pl, const AcGePoint3d& p, bool planar);
}  // namespace dv
