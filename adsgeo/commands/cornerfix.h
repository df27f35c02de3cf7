#pragma once
// Corner fixing of closed wire-cut contours drawn as LWPOLYLINEs: the corner
// analysis (CFixAngleArray::Analyse), the one parameter record of qev_ifixp
// (CFixAngleParam), the fixes of one corner (CFixAngle) and the two LISP
// functions, qev_ifixp (fillets of concave corners, radius tables for corner
// arcs, relief treatments of convex corners, slot ends moved along the slot)
// and qev_wcfillet (one fillet radius for every corner).
//
// Convex and concave are meant with respect to the region the contour
// encloses: a convex corner turns the same way as the contour runs. Both
// functions work on a copy made in the drawing (COPY in place), which is
// written back, moved to a target layer when one is given, while the source
// is erased on request. Comparisons of doubles are the tolerance comparisons
// of CTolDouble, of angles those of CGeAngle.

#include "adspline.h"
#include "ads/adscodes.h"
#include "mfc/carray.h"
#include "mfc/cstring.h"

// The corner-fix parameters: one record for the module's lifetime, written
// by every call of qev_ifixp (each field as soon as its argument is read)
// and read only on the qev_ifixp path.
class CFixAngleParam {
 public:
  CFixAngleParam() = default;

  // Radius tables; `out` is written only when the answer is 1 (0: the
  // caller leaves the corner as it is).
  // r < min: none; r < limit 1: r + add 1; r < limit 2: r + add 2; else none.
  int ConcaveArcRadius(double r, double& out) const;
  // r < limit 1: radius 1; r < limit 2: r - cut 2; r < limit 3: r - cut 3;
  // else none.
  int ConvexArcRadius(double r, double& out) const;
  // The relief mode for a convex corner of radius r (0 for a sharp one):
  // the mode of the call when r <= limit 1, else 0 (resize by the table).
  int GetReliefMode(double r) const;
  // (width, depth) of the relief when r <= limit 1; else 0.
  int GetRelief(double r, double& width, double& depth) const;
  double GetConcaveFillet() const { return m_dConcaveFillet; }
  double GetConvexLimit1() const { return m_dConvexLimit1; }
  void SetConvexLimits(double a, double b, double c);
  void SetConvexValues(double a, double b, double c);
  void SetReliefMode(int mode) { m_nReliefMode = mode; }

  ads_name m_ssName = {0, 0};
  double m_dConcaveMin = 0.0;
  double m_dConcaveLimit1 = 0.0;
  double m_dConcaveLimit2 = 0.0;
  double m_dConcaveFillet = 0.0;
  double m_dConcaveAdd1 = 0.0;
  double m_dConcaveAdd2 = 0.0;
  int m_bDeleteOld = 0;
  CString m_strLayer = L"1";
  double m_dSlotShift = 0.0;
  double m_dObAng = 0.0;  // degrees
  int m_bFlag = 0;        // the call's second "Y" flag; nothing reads it
  double m_dReliefWidth = 0.0;
  double m_dReliefDepth = 0.0;
  double m_dConvexLimit1 = 0.0;
  double m_dConvexLimit2 = 0.0;
  double m_dConvexLimit3 = 0.0;
  double m_dConvexRadius1 = 0.0;
  double m_dConvexCut2 = 0.0;
  double m_dConvexCut3 = 0.0;
  int m_nReliefMode = 0;
};

// The module's corner-fix parameters.
extern CFixAngleParam g_fixAngleParam;

// One corner of one polyline: a sharp vertex (m_nVertex the corner vertex,
// m_nSegment the segment ending there) or an arc segment (m_nSegment its
// index, m_nVertex -1). Operations answer 1 when they changed the polyline
// as asked and 0 otherwise; Fix and Fillet do nothing without a polyline.
class CFixAngle {
 public:
  CFixAngle() = default;

  int GetCornerIndex() const { return m_bArc ? m_nSegment : m_nVertex; }
  // qev_ifixp: FixConvex or FixConcave with the module's parameters.
  int Fix();
  // qev_wcfillet: a fillet of `radius` at a sharp corner, and in place of
  // an arc no larger than maxRadius.
  int Fillet(double radius, double maxRadius);

  int m_bArc = 0;
  int m_bConvex = 0;
  int m_nSegment = -1;
  int m_nVertex = -1;
  CAdsResbufPolyline* m_pPolyline = nullptr;  // not owned

 private:
  int FixConvex();
  int FixConcave();
  int FilletConvex(double radius, double maxRadius) { return filletCorner(radius, maxRadius, 0); }
  int FilletConcave(double radius, double maxRadius) { return filletCorner(radius, maxRadius, 1); }
  int filletCorner(double radius, double maxRadius, int outer);
  // Segment m_nSegment as an arc; 0 when it is a line or cannot be read.
  int arcAt(CGeArc& arc) const;
  // The included angle reaches the parameters' slot-end angle.
  static bool isSlotEnd(const CGeArc& arc);

  int ApplyRelief(const CGeArc& arc);
  int ResizeConvexArc(const CGeArc& arc);
  int ReliefCircle(const CGeArc& arc);
  int ReliefVNotch(const CGeArc& arc);
  int ReliefSquareNotch(const CGeArc& arc);
  int RestoreSharpCorner(const CGeArc& arc);
  int ReliefOvercut(const CGeArc& arc);
  int ShiftSlotEnd(const CGeArc& arc);
  // The lines before and after segment m_nSegment; 0 when either is an arc.
  int GetNeighbourLines(CGeLine& before, CGeLine& after) const;
  // The corner point C where the neighbouring lines meet, their angle there
  // (0..pi) and the unit vectors u1, u2 from C along them; 0 when they do
  // not meet.
  int GetReliefCorner(CGePiont& c, double& theta, CGePiont& u1, CGePiont& u2) const;
  // What the notch and overcut reliefs of the arc's corner start from: the
  // relief's width and depth for its radius, the corner (GetReliefCorner)
  // and the arc's segment i and the next vertex j. 0 when the radius has no
  // relief or the lines do not make a corner.
  struct ReliefFrame {
    double width = 0.0, depth = 0.0, theta = 0.0;
    CGePiont c, u1, u2;
    int i = 0, j = 0;
  };
  int GetReliefFrame(const CGeArc& arc, ReliefFrame& f) const;
};

class CFixAngleArray {
 public:
  // Classifies the corners of the polyline's closed loop into records, from
  // the end of the loop towards its start. 0 (no records) when the polyline
  // has no closed loop.
  int Analyse(CAdsResbufPolyline& pl);
  // The segments first..last of the closed loop, also stored as the loop of
  // `pl`; 0 after the message "\nPLINE不闭合,不能处理!" when there is none.
  int GetClosedRange(CAdsResbufPolyline& pl, int& first, int& last);
  // The joint at `vertex` is smooth: its two edges are parallel within 15
  // degrees, either way.
  static int IsSmoothJoint(const CAdsResbufPolyline& pl, int vertex);
  // Fix / Fillet on every record, index 0 first; always 1.
  int FixAll();
  int FilletAll(double radius, double maxRadius);

  CArray<CFixAngle, CFixAngle&> m_arr;

 private:
  void addVertexRecord(CAdsResbufPolyline& pl, int segment, int vertex, int turn, bool clockwiseContour);
};

// qev_ifixp's worker: FixPolylineCorners on every LWPOLYLINE of the
// parameters' set, in set order. 0 when the set cannot be taken over.
int FixCornersInSet();
// Fixes a copy of the contour with the module's parameters (see the header
// note); 0 when no copy was made, or when the contour has no closed loop or
// its fixed copy is refused (the copy is erased then and the source kept).
// An open contour ending on its start is fixed as the closed contour it
// draws and stays open.
int FixPolylineCorners(const CAdsResbufEntity& source);
// The same with one fillet radius for qev_wcfillet; anything other than an
// LWPOLYLINE is left alone (0).
int FilletPolylineCorners(const ads_name name, double radius, double maxRadius, const CString& layer, int erase);

// The LISP entry functions.
int QevIfixp();
int QevWcfillet();
