#pragma once
// Old-style POLYLINE entities: the header, its VERTEX entities and its
// SEQEND read into memory (CAdsResbufOldPolyline), so that the polyline can
// be turned into a lightweight one; the VERTEX and SEQEND lists; and
// CAdsResbufPolyFaceMesh, which makes a polygon mesh of M rows from a grid
// of points read row after row.

#include "adsentity.h"
#include "mfc/carray.h"

class CAdsResbufVertex : public CAdsResbufEntity {
 public:
  CAdsResbufVertex() = default;
  CAdsResbufVertex(const CAdsResbufVertex& source) : CAdsResbufEntity(source) {}
  CAdsResbufVertex& operator=(const CAdsResbufVertex& source) {
    CAdsResbufEntity::operator=(source);
    return *this;
  }
  ~CAdsResbufVertex() override = default;

  double getBulge() const { return GetDouble(kDxfBulge, 0); }
  double getStartWidth() const { return GetDouble(kDxfStartWidth, 0); }
  double getEndWidth() const { return GetDouble(kDxfEndWidth, 0); }
  int Create(CAdsEntity& entity, const CGePiont& location);
};

class CAdsResbufEdnSequence : public CAdsResbufEntity {
 public:
  CAdsResbufEdnSequence() = default;
  ~CAdsResbufEdnSequence() override = default;
  int Create(CAdsEntity& entity);
};

class CAdsResbufOldPolyline : public CAdsResbufCurve {
 public:
  CAdsResbufOldPolyline() = default;
  ~CAdsResbufOldPolyline() override = default;

  using CAdsResbufEntity::init;
  int init(const CAdsEntity& header, int withXData) override;
  int getPointCount() const { return static_cast<int>(m_arrVertex.GetSize()); }
  int getPointAt(int i, CGePiont& point) const;
  int getBulgeAt(int i, double& bulge) const;
  // The start and end width of vertex i's segment; 0 outside the vertices.
  int getWidthsAt(int i, double& start, double& end) const;
  // Group 70 of the header (0 when it has none).
  int getFlags() const;
  CGePiont getStartPoint() const override;
  CGePiont getEndPoint() const override;

  CArray<CAdsResbufVertex, CAdsResbufVertex&> m_arrVertex;
  CAdsResbufEdnSequence m_seqEnd;
};

class CAdsResbufPolyFaceMesh : public CAdsResbufOldPolyline {
 public:
  CAdsResbufPolyFaceMesh() = default;
  ~CAdsResbufPolyFaceMesh() override = default;
  // A mesh of m rows of k / m points (k the number of points); RTERROR,
  // making nothing, for no points or fewer than one row; otherwise the
  // status of making the SEQEND.
  int Create(CArray<CGePiont, const CGePiont&>& points, int m, CAdsEntity& entity);
};
