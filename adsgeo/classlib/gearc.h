#pragma once
// CGeArc: the circular arc of the library. It is stored counter-clockwise
// from the start angle to the end angle; the clockwise flag only says that
// it is travelled the other way (from the end angle back to the start
// angle). Operations named ...WithDir follow the travel direction, the
// others the stored order. Angles set from points lie in [0, 2pi); the end
// angle may be below the start angle (the arc crosses +X), and
// getStartAngle() then answers the start minus 2pi. Angles on an arc are
// compared with the angular equivalent of the library tolerance.

#include "gecircle.h"

class CAdsResbufArc;

class CGeArc : public CGeCircle {
 public:
  CGeArc() { m_dRadius = 0.0; }
  CGeArc(const CGeArc&) = default;
  CGeArc& operator=(const CGeArc&) = default;
  ~CGeArc() override = default;

  // The arc of a polyline segment from p1 to p2 with that bulge, travelled
  // from p1 to p2.
  void set(const CGePiont& p1, const CGePiont& p2, double bulge);
  // The arc of radius R in the corner between l1 and l2, travelled from the
  // l1 side to the l2 side: mode 0 the fillet tangent to both; otherwise the
  // arc through the bisector point dist beyond the corner. 0 (the arc
  // unchanged) when the lines are parallel or do not meet.
  int init(double R, const CGeLine& l1, const CGeLine& l2, const int& mode, const double& dist);
  // The radius of the arc over a chord of that length with that bulge; 0 for
  // bulge 0.
  static double getRadiu(double chord, double bulge);
  static CGePiont GetArcCenter(const CGePiont& p1, const CGePiont& p2, double bulge);

  double getStartAngle() const;
  void SetStartAngle(double a) { m_dStartAngle = a; }
  int isClockWise() const { return m_nClockWise; }
  CGeAngle GetAngle() const;
  double GetAngleWithDir() const;
  double getBulge() const;
  double getBulgeWithDir() const;
  double GetArcLenght() const;
  // From the start to p (toPoint non-zero) or from p to the end, in stored
  // order.
  double GetArcLenght(int toPoint, const CGePiont& p) const;
  // The integral of y dx along the arc in travel direction.
  double PathArea() const;

  CGePiont getStartPoint() const;
  CGePiont getEndPoint() const;
  CGePiont getStartPointWithDir() const;
  CGePiont getEndPointWithDir() const;
  void setStartPoint(const CGePiont& p);
  void setEndPoint(const CGePiont& p);
  void setStartPointWithDir(const CGePiont& p);
  void setEndPointWithDir(const CGePiont& p);

  // The angle lies in the arc's range, ends included. An arc whose start
  // equals its end, and an arc of radius 0, contain every angle.
  bool isBetween(const double& angle) const;
  bool OnLine(const CGePiont& p) const;
  // Equal circles and equal angles modulo a turn; the flag is not compared.
  bool operator==(const CGeArc& a) const;
  int overlap(const CGeArc& a) const;
  bool overlapPart(const CGeArc& a) const;
  int Union(const CGeArc& a);

  CGePiont getLeftDirect(const CGePiont& p) const { return m_ptCenter - p; }
  CGePiont getLeftDirectWithDir(const CGePiont& p) const;
  CGePiont getTangentStartPointWithDir() const;
  CGePiont getTangentEndPointWithDir() const;
  CGeLine getTangentLineStartPointWithDir() const;
  CGeLine getTangentLineEndPointWithDir() const;

  // The concentric arc d to the left (left non-zero) or right of travel.
  CGeArc getLeftDirectWithDirArc(double d, int left) const;
  // The arc of radius R2 tangent to the two lines this arc's end tangents
  // lie on; an arc of a half turn (parallel end tangents) has none and is
  // answered unchanged.
  CGeArc getArc(double R2) const;

  double getNearestDistSegToPoint(const CGePiont& p, CGePiont& near) const;
  double getNearestDistArcToArc(const CGeArc& a, CGePiont& p1, CGePiont& p2) const;
  // Appends the points along the arc in travel order: mode 1 n parts per
  // radian (rounded up), otherwise n points in all.
  int GetDividePoint(CArray<CGePiont>& pts, int n, int mode) const;
  // An ARC entity holding the arc (Create, SetGeData, Modify); answers
  // Modify's result. An arc the drawing refuses (radius 0) leaves nothing
  // behind (the ARC made with the default geometry is deleted again).
  int addToModelspace() const;
  int addToModelspace(CAdsResbufArc& ent) const;

  double m_dEndAngle = std::numbers::pi;
  int m_nClockWise = 0;
  double m_dStartAngle = 0.0;
};
