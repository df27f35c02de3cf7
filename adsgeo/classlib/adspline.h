#pragma once
// CAdsResbufPolyline: the data list of one LWPOLYLINE with the operations
// the wire-cut commands need on outlines: vertices, bulges and widths in the
// list, the closed flag, segments as lines and arcs, lengths and signed
// areas, the closed loop of an outline, the start vertex, offsets through
// the editor, new polylines (also from an old-style POLYLINE), and the arc
// and corner operations (arcs put on segments, fillets, nearest distances).
//
// Index rules: n is the vertex count (group 90, a 32-bit value); segment i
// runs from vertex i to vertex (i + 1) mod n with the bulge and widths of
// vertex i, so segment n-1 is the closing one. A segment whose bulge is
// below the library's bulge threshold in absolute value is a line. A vertex
// owns its group 10 and the 40, 41, 42 items after it; vertices this class
// inserts are (10 p) (40 0.0) (41 0.0) (42 bulge). Closed means group 70
// equals 1 exactly (129, closed with linetype generation, counts as open).
//
// Everything works on the list in memory; the drawing changes through
// Modify, Create, getOffset and the inherited getCopy, Del and Make. Area
// and Circumference() read the entity back from the drawing.

#include "adsentity.h"
#include "mfc/carray.h"
#include "plsegment.h"

class CAdsResbufLine;
class CAdsResbufArc;
class CAdsResbufLines;
class CAdsResbufArcs;
class CAdsResbufOldPolyline;
class CGePline;

class CAdsResbufPolyline : public CAdsResbufCurve {
 public:
  CAdsResbufPolyline() = default;
  CAdsResbufPolyline(const CAdsResbufPolyline& source) : CAdsResbufCurve() { *this = source; }
  CAdsResbufPolyline(CAdsResbufPolyline&& source) noexcept : CAdsResbufCurve() { *this = std::move(source); }
  CAdsResbufPolyline& operator=(const CAdsResbufPolyline& source);
  CAdsResbufPolyline& operator=(CAdsResbufPolyline&& source) noexcept;
  ~CAdsResbufPolyline() override = default;

  CGePiont getStartPoint() const override { return GetPointStart().GePoint(); }
  CGePiont getEndPoint() const override;
  int To2D() { return 0; }
  void GetGeData(CGePline&) const {}
  void SetGeData(const CGePline&) {}

  // Counts, flags and vertex data.
  int getPointCount() const;
  int setPointCount(int n);
  int isClose() const;
  int SetClose(int closed);
  int getPointAt(int i, CGePiont& point) const;
  resbuf* getPointAt(int i, resbuf*& after);
  int getBulgeAt(int i, double& bulge) const;
  int setBulgeAt(int i, double bulge);
  int setStartSegmentWidthAt(int i, double w);
  int setEndSegmentWidthAt(int i, double w);
  int setSegmentWidthAt(int i, double w);
  int setSegmentWidth(int first, int last, double w);
  int findSegmentWitdh() const;
  int Modify();

  // Vertex editing.
  int insertPointAt(int i, const CGePiont& p, double bulge);
  int appendPoint(const CGePiont& p);
  int insertPointAt(const CGePiont& p);
  int setPointAt(int i, const CGePiont& p, int fitPrevArc, int fitNextArc);
  int RemovePointAt(int i);
  int RemovePoint(int first, int last);
  int RemoveOverloapPoint();
  int ChangeHeader(int i);

  // Segments, navigation and queries.
  int getNextPos(int i) const;
  int getPrePos(int i) const;
  int getSegmentAt(int i, CGeLine& line, CGeArc& arc, int& isLine) const;
  int getSegmentAt(int i, CPLineSegment& segment) const;
  int Explode(CArray<CGeLine, const CGeLine&>& lines, CArray<CGeArc, const CGeArc&>& arcs) const;
  int OnLineAt(const CGePiont& p, int i) const;
  int IndexOnLine(const CGePiont& p) const;
  int FindVectexAt(const CGePiont& p) const;
  CGePiont getPtCenter() const;

  // Metrics.
  double Circumference(int first, int last) const;
  double Length() const;
  double Circumference() const;
  double PathArea(int first, int last) const;
  double PathArea();
  double Area() const;
  int sameParam(const CAdsResbufPolyline* other) const;

  // Closing.
  int CanClose(double tol) const;
  int getClosePoint(int& first, int& last) const;
  int MakeClosed();
  void DoWorkClose(double tol);

  // Drawing operations.
  int Create(CAdsEntity& entity);
  int Create(const CAdsResbufOldPolyline& source, CAdsEntity& entity);
  int getOffset(double distance, CAdsResbufEntity& target) const;
  int getLeftDirectAt(int i, CGePiont& dir) const;

  // Arcs, corners and fillets.
  int getAngleEdgeAt(int i, CGeLine& in, CGeLine& out) const;
  int getVectorAt(int i, CGePiont& back, CGePiont& ahead) const;
  int isTangentPointAt(int i, double angle) const;
  int getIntersectionPointOnSegmentAt(int i, const CGePiont& p1, const CGePiont& p2, double bulge, CGePiont& x1,
                                      CGePiont& x2, int& count) const;
  int getIntersectionPointOnSegmentAt(int i, int ref, const CGePiont& p1, const CGePiont& p2, double bulge,
                                      CGePiont& x) const;
  void SetGeData(const CGeLine& line);
  void SetGeData(const CGeArc& arc, int i);
  int appendLine(const CGeLine& line);
  int appendArc(const CGeArc& arc);
  int SetArcAt(const CGeArc& arc, int i, int refAtVertex, int refAtNext);
  int InsertArcAt(const CGeArc& arc, int i, int refAtVertex, int refAtNext);
  int RemoveSegmentAt(int i);
  int fillet0(int i, double r, int outer, int replace);
  int fillet1(int i, double r, double x, int replace);
  int fillet0Ex(int i, double r, int replace);

  // Nearest distances (9e9 when nothing was measured).
  double getNearestDist(const CAdsResbufPolyline& other, CGePiont& p, CGePiont& q) const;
  double getNearestDist(const CGeArc& arc, CGePiont& p, CGePiont& q) const;
  double getNearestDist(const CGeCircle& circle, CGePiont& p, CGePiont& q) const;
  double getNearestDist(const CGeLine& line, CGePiont& p, CGePiont& q) const;
  double getNearestDistance(CGePiont start, CGePiont end, CGePiont s, CGePiont e, int& atStart);
  double getNearestDistance(CAdsResbufLine& line, int& atStart);
  double getNearestDistance(CAdsResbufArc& arc, int& atStart);

  // Joining loose lines and arcs at the chain's ends (vertex 0 the start,
  // the last vertex the end). findNearest: the line or arc whose nearer end
  // lies nearest to either end (the earlier element on equal distances,
  // lines before arcs); 0 with index -1 when both collections are empty.
  int findNearest(CAdsResbufLines& lines, CAdsResbufArcs& arcs, int& index, int& isLine, int& atStart);
  // Adds the curve start..end with that bulge at vertex 0 (atStart set) or
  // after the last vertex when one of its ends meets that end within tol;
  // 1 when a vertex was added.
  int join(int atStart, const CGePiont& start, const CGePiont& end, double bulge, double tol);
  // Adds a line or an arc at the start (where 1), the end (2) or the start
  // else the end (0); with tol above the library tolerance the corner where
  // it meets the chain is moved to their intersection.
  int join(const CGeLine& line, int where, double tol);
  int join(const CGeArc& arc, int where, double tol);
  // Offers every segment of `other`, forwards or backwards, at one end;
  // always 0.
  int join(int atStart, const CAdsResbufPolyline& other, int forward, double tol);

  int m_nLoopFirst = -1;
  int m_nLoopLast = -1;
  double m_dPathArea = 0.0;

 private:
  int fillet(int i, double r, double d, int outer, int replace, int keep);
  int fillet(int a, int b, double r, double d, int outer, int replace, int keep);
  int getGeArcfillet(double r, int left, const CGePiont& ref, const CPLineSegment& s1, const CPLineSegment& s2,
                     CGeArc& arc) const;
  int getLeftDirectSegmentAt(int i, double d, int left, CPLineSegment& out) const;
  int getPtCenterAt(int i, CGePiont& centre) const;
  // The loop of the entity as the drawing holds it (Area, Circumference).
  int drawingLoop(CAdsResbufPolyline& copy, int& first, int& last) const;
};
