#pragma once
// CSolid: the entities that show the volume a rotating cutting tool sweeps
// (a cylinder or cone frustum about a vertical axis moved along a line or an
// arc, or standing at a point). In solid mode it writes surfaces: 3D faces
// for bands and end caps, polygon meshes for fans and columns; in 2D mode
// the same calls write flat LINE and ARC outlines at Z 0. It keeps only the
// entity properties; every call makes its entities at once.
//
// Arcs are CGeArc values stored counter-clockwise from start to end angle;
// "raised by h" adds h to the Z of the points or the centre.

#include "gearc.h"
#include "mfc/carray.h"
#include "mfc/cstring.h"
#include "plsegment.h"

class CSolid {
 public:
  CSolid() = default;
  CSolid(const CSolid&) = default;
  CSolid& operator=(const CSolid&) = default;
  ~CSolid() = default;

  int Create(const CPLineSegment& move, double rTop, double rBottom, double h);
  int CreateLine(const CGeLine& line, double r, double h);
  int CreateArc(const CGeArc& arc, double rTop, double rBottom, double h);
  int CreateArcSolid(const CGePiont& point, const CGePiont& dir, double rTop, double rBottom, double h);
  int CreateArcSolid(const CGePiont& point, const CGePiont& dir, double r, double h);
  int CreateArcSolid(const CGeArc& top, const CGeArc& bottom, int first, int last);
  int CreateArc(const CGeArc& a1, const CGeArc& a2, int first, int last);
  int CreateArc(const CGeArc& a1, const CGeArc& a2);
  int Create2dArc(const CGeArc& arc);
  int CreateLine(const CGeLine& l1, const CGeLine& l2);
  int getArcPts(const CGeArc& a1, const CGeArc& a2, CArray<CGePiont, const CGePiont&>& points, int& rows);
  int Create(CArray<CGePiont, const CGePiont&>& points, int rows);
  int CreateColumn(const CGeCircle& bottom, const CGeCircle& top);

  int m_nDivisions = 5;          // parts per radian of the first arc of every band
  CString m_strLayer = L"2";     // layer of every entity made
  int m_nColor = 1;              // colour of every entity made
  int m_nSolid = 1;              // 1: surfaces; 0: 2D outlines
};
