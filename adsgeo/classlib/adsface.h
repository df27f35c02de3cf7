#pragma once
// Entities whose work is making new ones: CAdsResbufHatch fills the outline
// of a lightweight polyline with the predefined pattern ANSI31 (one boundary
// path of line and arc edges); CAdsResbuf3DFace makes 3DFACE entities: one
// face through four corners, one between two lines, strips of faces forming
// the wall between two arcs or two circles, and the discs that close a
// circular wall. Seams between neighbouring faces of a strip are invisible
// edges (group 70 bit 2^k hides edge k, from corner k to corner k + 1).

#include "adsentity.h"
#include "gearc.h"

class CAdsResbufPolyline;

class CAdsResbufHatch : public CAdsResbufEntity {
 public:
  CAdsResbufHatch() = default;
  ~CAdsResbufHatch() override = default;
  virtual int Create(CAdsEntity& entity);
  int Create(CAdsEntity& entity, const CAdsResbufPolyline& boundary);
  double getPatternScale() const { return GetDouble(41, 0); }
  int setPatternScale(double s);
};

class CAdsResbuf3DFace : public CAdsResbufEntity {
 public:
  CAdsResbuf3DFace() = default;
  CAdsResbuf3DFace(const CAdsResbuf3DFace& source) : CAdsResbufEntity(source) {}
  CAdsResbuf3DFace& operator=(const CAdsResbuf3DFace& source) {
    CAdsResbufEntity::operator=(source);
    return *this;
  }
  ~CAdsResbuf3DFace() override = default;

  int Create(CAdsEntity& entity);
  int Create(CGePiont* const corners);
  int SetPoint(int k, const CGePiont& p);
  CGePiont GetPoint(int k) const;
  int setEdgeVisibleAt(int k, const int& visible);
  int CreateLine(const CGeLine& lower, const CGeLine& upper);
  int CreateArc(const CGeArc& lower, const CGeArc& upper, int density, const CString& layer, int colour,
                int showFirst, int showLast);
  int CreateCircleFace(const CGeCircle& lower, const CGeCircle& upper, int density, const CString& layer, int colour,
                       int showFirst, int showLast);
  int CreateCircleSolid(const CGeCircle& lower, const CGeCircle& upper, int density, const CString& layer,
                        int colour, int capLower, int capUpper);
};
