/*
 * Reads an old-style POLYLINE by walking the drawing from its header through the following VERTEX
 * entities to the SEQEND, and answers per-vertex queries from those copies. Meshes are made entity
 * by entity: header, one VERTEX per grid point, then SEQEND. Conversion copies vertices, bulges,
 * widths, properties and the closed flag into a lightweight polyline.
 */
#include "adsoldpline.h"

#include "adspline.h"

namespace {

// POLYLINE header flags: closed, and the kinds that are no flat outline
// (3D polyline, polygon mesh, polyface mesh).
constexpr int kClosedFlag = 1;
constexpr int kNotFlatFlags = 8 | 16 | 64;
// The polygon-mesh flag of the header and of its vertices.
constexpr int kMeshFlag = 16;
constexpr int kMeshVertexFlag = 64;

}  // namespace

int CAdsResbufVertex::Create(CAdsEntity& entity, const CGePiont& location) {
  double p[3];
  location.GetAdsPoint(p);
  // Every vertex made here carries the mesh-vertex flag 64.
  Attach(acutBuildList(RTDXF0, L"VERTEX", kDxfStart, p, kDxfFlags, kMeshVertexFlag, 0), 1);
  return Make(entity);
}

int CAdsResbufEdnSequence::Create(CAdsEntity& entity) {
  Attach(acutBuildList(RTDXF0, L"SEQEND", 0), 1);
  return Make(entity);
}

int CAdsResbufOldPolyline::init(const CAdsEntity& header, int withXData) {
  if (!CAdsResbufEntity::init(header, withXData)) return 0;
  if (IsNULL()) return 1;  // an erased header: nothing follows
  CAdsEntity at = header;
  while (true) {
    CAdsEntity next;
    // The walk stops at the first entity that is not a VERTEX, or at the drawing's end; only a
    // SEQEND found there is kept.
    if (next.Next(at) != RTNORM) break;
    CAdsResbufEntity part;
    part.init(next, 1);
    if (part.isVertex()) {
      CAdsResbufVertex v;
      v.init(next, 1);
      // Vertices are appended, so a second init on the same object adds to those already read.
      m_arrVertex.Add(v);
    } else {
      if (part.isSeqEnd()) m_seqEnd.init(next, 1);
      break;
    }
    at = next;
  }
  return 1;
}

int CAdsResbufOldPolyline::getPointAt(int i, CGePiont& point) const {
  if (i < 0 || i >= getPointCount()) return 0;
  point = m_arrVertex[i].GetPointStart().GePoint();
  return 1;
}

int CAdsResbufOldPolyline::getBulgeAt(int i, double& bulge) const {
  if (i < 0 || i >= getPointCount()) return 0;
  bulge = m_arrVertex[i].getBulge();
  return 1;
}

int CAdsResbufOldPolyline::getWidthsAt(int i, double& start, double& end) const {
  if (i < 0 || i >= getPointCount()) return 0;
  start = m_arrVertex[i].getStartWidth();
  end = m_arrVertex[i].getEndWidth();
  return 1;
}

int CAdsResbufOldPolyline::getFlags() const {
  int flags = 0;
  GetInt(kDxfFlags, flags);
  return flags;
}

CGePiont CAdsResbufOldPolyline::getStartPoint() const {
  CGePiont p;
  getPointAt(0, p);
  return p;
}

CGePiont CAdsResbufOldPolyline::getEndPoint() const {
  CGePiont p;
  getPointAt(getPointCount() - 1, p);
  return p;
}

int CAdsResbufPolyFaceMesh::Create(CArray<CGePiont, const CGePiont&>& points, int m, CAdsEntity& entity) {
  // The last entity before anything is made, null in an empty drawing, shows afterwards whether a
  // new one appeared.
  const CAdsEntity before = [] {
    CAdsEntity e;
    if (e.Last() != RTNORM) e.SetNull();
    return e;
  }();
  const int k = static_cast<int>(points.GetSize());
  if (k == 0 || m < 1) return RTERROR;
  // Rows hold k / m points and leftover points are dropped: 10 points in 3 rows make a 3 by 3
  // mesh, with the tenth unused.
  const int n = k / m;
  Attach(acutBuildList(RTDXF0, L"POLYLINE", kDxfFlags, kMeshFlag, 71, m, 72, n, 0), 1);
  CAdsEntity made;
  // The statuses of the header and of each vertex go unchecked; only the SEQEND's status is
  // returned.
  Make(made);
  for (int i = 0; i < m * n; ++i) {
    CAdsResbufVertex v;
    CAdsEntity e;
    v.Create(e, points[i]);
  }
  CAdsResbufEdnSequence end;
  CAdsEntity e;
  const int status = end.Create(e);
  if (entity.Last() != RTNORM || entity == before) entity.SetNull();
  if (!entity.IsNull()) {
    // The arrays are cleared first because init appends to them.
    m_arrVertex.RemoveAll();
    m_seqEnd.Release();
    init(entity, 1);
  }
  return status;
}

int CAdsResbufPolyline::Create(const CAdsResbufOldPolyline& source, CAdsEntity& entity) {
  const int n = source.getPointCount();
  // A 3D polyline or a mesh would come out as a flat outline of its points,
  // and fewer than two vertices as the default vertices: nothing is made.
  if (n < 2 || (source.getFlags() & kNotFlatFlags) != 0) return RTERROR;
  const int status = Create(entity);
  if (status != RTNORM) return status;
  for (int k = 0; k < n; ++k) {
    CGePiont p;
    double bulge = 0.0, w0 = 0.0, w1 = 0.0;
    source.getPointAt(k, p);
    source.getBulgeAt(k, bulge);
    source.getWidthsAt(k, w0, w1);
    // The first two vertices overwrite the made polyline's default two; later ones are appended,
    // and their returned index receives the bulge and widths.
    const int at = k < 2 ? k : appendPoint(p);
    if (k < 2) setPointAt(k, p, 0, 0);
    setBulgeAt(at, bulge);
    setStartSegmentWidthAt(at, w0);
    setEndSegmentWidthAt(at, w1);
  }
  SetProperties(source);
  SetClose((source.getFlags() & kClosedFlag) != 0);
  return Modify() ? RTNORM : RTERROR;
}
