// qev_partang: marks a section of a part contour between two points on it.
// Points inside segments become vertices, the section's segments get a
// width, and an optional offset copy of the section is added on a layer.
// The contour records each copy in its QEV_PARTANG xdata as a triple
// (start vertex, end vertex, handle of the copy); marking the same section
// again replaces the earlier copy, and recorded indexes follow inserted
// vertices.
//
// The whole change is planned on a model of the contour first, and the copy
// made and added before the drawing is touched, so that a call that cannot
// make the copy it was asked for leaves the drawing as it was.

#include <cmath>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "ads/ads.h"
#include "entry/lispargs.h"
#include "base/rblist.h"
#include "commonrules.h"
#include "db/acdb.h"
#include "dbhandles.h"
#include "dbxdata.h"
#include "geomutil.h"
#include "pldir.h"
#include "workers.h"

namespace cutshape {

namespace {

constexpr const ACHAR* kPartAngApp = L"QEV_PARTANG";
// An offset no larger than this copies the section in place.
constexpr double kInPlaceOffset = 0.0001;

struct stSectionVertex {
  AcGePoint3d pt;
  double bulge = 0.0;
};

struct stPartAngParam {
  AcGePoint3d m_pt1;
  AcGePoint3d m_pt2;
  double m_dWidth = 0.0;
  double m_dOffset = 0.0;
  CString m_strLayer;
  AcDbObjectId m_idPline;
  stPlineSeg m_seg1;
  stPlineSeg m_seg2;
  bool m_bPath = false;
  std::vector<stSectionVertex> m_vertices;
};

// One vertex of the contour's model.
struct ModelVertex {
  AcGePoint2d pt;
  double bulge = 0.0;
  double startWidth = 0.0;
  double endWidth = 0.0;
};

// One item group of the xdata: a section triple, or an item kept as it came.
struct XItem {
  bool triple = false;
  int start = 0;
  int end = 0;
  std::wstring handle;
  const resbuf* kept = nullptr;  // an item kept as it came
};

struct XList {
  std::vector<XItem> items;
  resbuf* owned = nullptr;  // the list read from the contour
  ~XList() {
    if (owned) acutRelRb(owned);
  }
};

// Two points, then two numbers (each may be a string read as an integer)
// and the layer.
bool ParsePartAngArgs(const resbuf* args, stPartAngParam& p) {
  using dv::entry::TextNumber;
  dv::entry::ArgCursor a(args);
  double width = 0.0;
  if (!a.point(p.m_pt1) || !a.point(p.m_pt2) || !a.number(width, TextNumber::integer) ||
      !a.number(p.m_dOffset, TextNumber::integer) || !a.text(p.m_strLayer))
    return false;
  p.m_dWidth = std::fabs(width);
  p.m_pt1.z = p.m_pt2.z = 0.0;
  return true;
}

// Reads the contour's xdata into triples and kept items.
void ReadTriples(AcDbObjectId id, XList& x) {
  ReadEntXData(id, kPartAngApp, &x.owned);
  const resbuf* rb = x.owned ? x.owned->rbnext : nullptr;  // after the 1001 item
  while (rb) {
    const resbuf* b = rb->rbnext;
    const resbuf* c = b ? b->rbnext : nullptr;
    if (rb->restype == 1071 && b && b->restype == 1071 && c && c->restype == 1000) {
      XItem t;
      t.triple = true;
      t.start = rb->resval.rlong;
      t.end = b->resval.rlong;
      t.handle = c->resval.rstring ? c->resval.rstring : L"";
      x.items.push_back(t);
      rb = c->rbnext;
      continue;
    }
    XItem k;
    k.kept = rb;
    x.items.push_back(k);
    rb = rb->rbnext;
  }
}

// The items after the head, as a new list (null for none).
resbuf* BuildTriples(const XList& x) {
  resbuf* head = nullptr;
  resbuf** tail = &head;
  auto link = [&](resbuf* node) {
    *tail = node;
    while (*tail) tail = &(*tail)->rbnext;
  };
  for (const XItem& item : x.items) {
    if (item.triple) {
      link(acutBuildList(1071, static_cast<Adesk::Int32>(item.start), 1071, static_cast<Adesk::Int32>(item.end), 1000,
                         item.handle.c_str(), 0));
    } else {
      resbuf* dup = dv::rbCopyOne(item.kept);
      link(dup);
    }
  }
  return head;
}

// Raises every recorded index greater than k by one.
void ShiftPartAngIndexes(XList& x, int k) {
  for (XItem& t : x.items) {
    if (!t.triple) continue;
    if (t.start > k) ++t.start;
    if (t.end > k) ++t.end;
  }
}

// The model of a contour: its vertices and the changes planned on them.
struct SectionContour {
  std::vector<ModelVertex> v;
  bool closed = false;
  int count() const { return static_cast<int>(v.size()); }
  AcGeCircArc2d arcAt(int i) const {
    const ModelVertex& a = v[i];
    const ModelVertex& b = v[(i + 1) % count()];
    AcGeCircArc2d arc;
    const double sweep = 4 * std::atan(a.bulge);
    const AcGeVector2d chord = b.pt - a.pt;
    const double half = chord.length() / 2;
    const double radius = std::fabs(half / std::sin(sweep / 2));
    // The centre lies left of the chord for a counter-clockwise arc.
    const double h = half / std::tan(sweep / 2);
    const AcGePoint2d mid = a.pt + chord / 2;
    const AcGeVector2d left = chord.perpVector().normal();
    const AcGePoint2d centre = mid + left * h;
    const AcGeVector2d ref = (a.pt - centre).normal();
    return AcGeCircArc2d(centre, radius, 0.0, std::fabs(sweep), ref, sweep < 0);
  }
  bool isArc(int i) const { return v[i].bulge != 0.0; }
  void insertAfter(int i, const ModelVertex& nv) { v.insert(v.begin() + i + 1, nv); }
};

// Sweep of the part of arc segment i from its start to p.
double SweepTo(const SectionContour& c, int i, const AcGePoint3d& p) {
  return 4 * std::atan(GetPartialArcBulge(c.arcAt(i), p.x, p.y, true));
}

// How far p lies along segment i from its start (distance or sweep).
double PositionOn(const SectionContour& c, int i, const AcGePoint3d& p) {
  if (c.isArc(i)) return std::fabs(SweepTo(c, i, p));
  return c.v[i].pt.distanceTo(p.convert2d());
}

bool FindContour(stPartAngParam& p) {
  ads_name ss = {0, 0};
  const long n = Forms::SelectAtPointGrowPickbox(p.m_pt1, ss);
  if (n <= 0) return false;
  for (long i = 0; i < n && p.m_idPline.isNull(); ++i) {
    ads_name ent;
    AcDbObjectId id;
    dv::Opened<AcDbPolyline> pl;
    if (acedSSName(ss, i, ent) != RTNORM || acdbGetObjectId(id, ent) != Acad::eOk) continue;
    if (pl.open(id, AcDb::kForRead) != Acad::eOk) continue;
    pl.close();
    p.m_idPline = id;
  }
  acedSSFree(ss);
  return !p.m_idPline.isNull();
}

// The segment of the contour at pt; false when none holds it (on an open
// contour the closing stretch from the last vertex back to the first is no
// segment, only its start vertex counts).
bool SegAt(const AcDbPolyline* pl, const AcGePoint3d& pt, stPlineSeg& seg) {
  seg = stPlineSeg();
  const double xy[2] = {pt.x, pt.y};
  GetSegAtPointClosed(pl, xy, seg);
  if (seg.kind == 0) return false;
  const int n = static_cast<int>(pl->numVerts());
  if (!pl->isClosed() && seg.index == n - 1 && !seg.start.isEqualTo(pt)) return false;
  return true;
}

// The offset copy of the section, not yet in the drawing; null when the
// offset makes none.
AcDbPolyline* MakeCopy(const stPartAngParam& p, const AcDbPolyline* contour) {
  auto section = std::make_unique<AcDbPolyline>();
  for (unsigned i = 0; i < p.m_vertices.size(); ++i) {
    section->addVertexAt(i, p.m_vertices[i].pt.convert2d(), p.m_vertices[i].bulge, -1.0, -1.0);
  }
  // One sign of the distance always goes outside the contour: a positive
  // offset goes right of travel, outward on a counter-clockwise contour.
  double d = p.m_dOffset;
  {
    std::unique_ptr<AcDbPolyline> copy(static_cast<AcDbPolyline*>(contour->clone()));
    if (p.m_bPath) copy->removeVertexAt(0);
    copy->setClosed(true);
    bool clockwise = false;
    if (std::fabs(d) > kInPlaceOffset && IsPlineClockwiseByRay(copy.get(), clockwise) == 0 && clockwise) d = -d;
  }
  AcDbPolyline* result = nullptr;
  if (std::fabs(d) <= kInPlaceOffset) {
    result = section.release();
  } else {
    AcDbVoidPtrArray curves;
    const Acad::ErrorStatus es = section->getOffsetCurves(d, curves);
    for (void* c : curves) {
      auto* ent = static_cast<AcDbEntity*>(c);
      AcDbPolyline* pl = result == nullptr && es == Acad::eOk ? AcDbPolyline::cast(ent) : nullptr;
      if (pl) result = pl;
      else delete ent;
    }
  }
  if (result) result->setLayer(p.m_strLayer.GetString(), true, false);
  return result;
}

bool AddPartAngle(stPartAngParam& p) {
  if (!FindContour(p)) return false;
  dv::Opened<AcDbPolyline> pl(p.m_idPline, AcDb::kForRead);
  if (!pl) return false;
  std::unique_ptr<AcDbPolyline> original(static_cast<AcDbPolyline*>(pl->clone()));
  pl.close();
  if (!original) return false;

  SectionContour c;
  c.closed = original->isClosed();
  for (unsigned i = 0; i < original->numVerts(); ++i) {
    ModelVertex mv;
    original->getPointAt(i, mv.pt);
    original->getBulgeAt(i, mv.bulge);
    original->getWidthsAt(i, mv.startWidth, mv.endWidth);
    c.v.push_back(mv);
  }
  if (c.count() < 2) return false;

  // The segments that hold the points; equal points take their whole segment.
  if (!SegAt(original.get(), p.m_pt1, p.m_seg1)) return false;
  if (p.m_pt1.isEqualTo(p.m_pt2)) {
    // The last vertex of an open contour starts no segment to take whole.
    if (!original->isClosed() && p.m_seg1.index == static_cast<int>(original->numVerts()) - 1) return false;
    p.m_pt1 = p.m_seg1.start;
    p.m_pt2 = p.m_seg1.end;
    p.m_pt1.z = p.m_pt2.z = 0.0;
  }
  if (!SegAt(original.get(), p.m_pt2, p.m_seg2)) return false;
  const int n0 = c.count();
  AcGePoint2d second, lastPt;
  second = c.v[1].pt;
  lastPt = c.v[n0 - 1].pt;
  if (!c.closed) {
    if (n0 > 2 && second.isEqualTo(lastPt)) {
      p.m_bPath = true;
    } else {
      const int g = p.m_seg1.index, h = p.m_seg2.index;
      if (h < g || (h == g && PositionOn(c, g, p.m_pt2) < PositionOn(c, g, p.m_pt1))) {
        std::swap(p.m_pt1, p.m_pt2);
        std::swap(p.m_seg1, p.m_seg2);
      }
    }
  }
  int g = p.m_seg1.index;
  int h = p.m_seg2.index;
  const double w = p.m_dWidth;

  XList x;
  ReadTriples(p.m_idPline, x);
  AcDbObjectId earlier;
  int recStart = 0, recEnd = 0;

  if (g != h) {
    // An earlier copy of the same section is replaced. Recorded sections
    // start and end at vertices, so a section with a point inside a
    // segment is new and replaces nothing.
    const int xEnd = h;
    const bool atVertices = p.m_pt1.isEqualTo(AcGePoint3d(c.v[g].pt.x, c.v[g].pt.y, 0.0)) &&
                            p.m_pt2.isEqualTo(AcGePoint3d(c.v[h].pt.x, c.v[h].pt.y, 0.0));
    for (std::size_t k = 0; atVertices && k < x.items.size(); ++k) {
      const XItem& t = x.items[k];
      if (!t.triple || t.start != g || t.end != xEnd) continue;
      earlier = GetIdFromHandle(AcDbHandle(t.handle.c_str()));
      x.items.erase(x.items.begin() + static_cast<long>(k));
      break;
    }
    // The start of the section.
    if (p.m_pt1.isEqualTo(AcGePoint3d(c.v[g].pt.x, c.v[g].pt.y, 0.0))) {
      p.m_vertices.push_back({AcGePoint3d(c.v[g].pt.x, c.v[g].pt.y, 0.0), c.v[g].bulge});
      c.v[g].startWidth = c.v[g].endWidth = w;
    } else {
      double b1 = c.v[g].bulge, b2 = b1;
      if (c.isArc(g)) {
        b1 = GetPartialArcBulge(c.arcAt(g), p.m_pt1.x, p.m_pt1.y, true);
        b2 = GetPartialArcBulge(c.arcAt(g), p.m_pt1.x, p.m_pt1.y, false);
      }
      ShiftPartAngIndexes(x, g);
      c.v[g].bulge = b1;
      c.insertAfter(g, {p.m_pt1.convert2d(), b2, w, w});
      if (h >= g) ++h;
      ++g;
      p.m_vertices.push_back({p.m_pt1, b2});
    }
    // The inner vertices; a path's start point and its closing copy of
    // vertex 1 never join a section.
    for (int j = (g + 1) % c.count(); j != h; j = (j + 1) % c.count()) {
      if (p.m_bPath && (j == 0 || j == c.count() - 1)) continue;
      p.m_vertices.push_back({AcGePoint3d(c.v[j].pt.x, c.v[j].pt.y, 0.0), c.v[j].bulge});
      c.v[j].startWidth = c.v[j].endWidth = w;
    }
    // The end of the section.
    double bAfter = c.v[h].bulge;
    if (!p.m_pt2.isEqualTo(AcGePoint3d(c.v[h].pt.x, c.v[h].pt.y, 0.0))) {
      double bBefore = 0.0;
      if (c.isArc(h)) {
        bBefore = GetPartialArcBulge(c.arcAt(h), p.m_pt2.x, p.m_pt2.y, true);
        bAfter = GetPartialArcBulge(c.arcAt(h), p.m_pt2.x, p.m_pt2.y, false);
      }
      ShiftPartAngIndexes(x, h);
      const ModelVertex old = c.v[h];
      c.v[h].bulge = bBefore;
      c.v[h].startWidth = c.v[h].endWidth = w;
      c.insertAfter(h, {p.m_pt2.convert2d(), bAfter, old.startWidth, old.endWidth});
      if (g >= h) ++g;
      ++h;
      p.m_vertices.push_back({AcGePoint3d(old.pt.x, old.pt.y, 0.0), bBefore});
    }
    p.m_vertices.push_back({p.m_pt2, bAfter});
    recStart = g;
    recEnd = h;
  } else {
    // Both points on one segment: the stretch between them, first point
    // before the second along it (on a closed contour or a path the other
    // order would run once round, which is refused).
    const double pos1 = PositionOn(c, g, p.m_pt1), pos2 = PositionOn(c, g, p.m_pt2);
    if (pos1 >= pos2) return false;
    const bool arc = c.isArc(g);
    const double sweepTo1 = arc ? SweepTo(c, g, p.m_pt1) : 0.0;
    const double sweepTo2 = arc ? SweepTo(c, g, p.m_pt2) : 0.0;
    const double b12 = arc ? std::tan((sweepTo2 - sweepTo1) / 4) : 0.0;
    const double b2End = arc ? GetPartialArcBulge(c.arcAt(g), p.m_pt2.x, p.m_pt2.y, false) : 0.0;
    const ModelVertex old = c.v[g];
    int first = g;
    if (!p.m_pt1.isEqualTo(AcGePoint3d(old.pt.x, old.pt.y, 0.0))) {
      ShiftPartAngIndexes(x, g);
      c.v[g].bulge = arc ? std::tan(sweepTo1 / 4) : 0.0;
      c.insertAfter(g, {p.m_pt1.convert2d(), b12, w, w});
      first = g + 1;
    } else {
      c.v[g].bulge = b12;
      c.v[g].startWidth = c.v[g].endWidth = w;
    }
    ShiftPartAngIndexes(x, first);
    c.insertAfter(first, {p.m_pt2.convert2d(), b2End, old.startWidth, old.endWidth});
    p.m_vertices.push_back({p.m_pt1, b12});
    p.m_vertices.push_back({p.m_pt2, b2End});
    recStart = first;
    recEnd = first + 1;
  }

  // The copy first: nothing changes when it is asked for and cannot be made.
  AcDbObjectId copyId;
  if (p.m_dOffset != 0.0) {
    AcDbPolyline* copy = MakeCopy(p, original.get());
    if (copy == nullptr) return false;
    copyId = AppendToModelSpace(copy);
    if (copyId.isNull()) {
      delete copy;
      return false;
    }
    XItem t;
    t.triple = true;
    t.start = recStart;
    t.end = recEnd;
    t.handle = GetObjectHandle(copyId).text();
    x.items.push_back(t);
  }

  if (pl.open(p.m_idPline, AcDb::kForWrite) != Acad::eOk) {
    if (!copyId.isNull()) {
      dv::Opened<AcDbEntity> ent;
      if (ent.open(copyId, AcDb::kForWrite) == Acad::eOk) {
        ent->erase();
        ent.close();
      }
    }
    return false;
  }
  for (int i = 0; i < c.count(); ++i) {
    const ModelVertex& mv = c.v[i];
    if (i < static_cast<int>(pl->numVerts())) {
      pl->setPointAt(i, mv.pt);
      pl->setBulgeAt(i, mv.bulge);
      pl->setWidthsAt(i, mv.startWidth, mv.endWidth);
    } else {
      pl->addVertexAt(i, mv.pt, mv.bulge, mv.startWidth, mv.endWidth);
    }
  }
  pl.close();

  if (!earlier.isNull()) {
    dv::Opened<AcDbEntity> ent;
    if (ent.open(earlier, AcDb::kForWrite) == Acad::eOk) {
      ent->erase();
      ent.close();
    }
  }
  resbuf* items = BuildTriples(x);
  SetAppXData(p.m_idPline, kPartAngApp, items);
  if (items) acutRelRb(items);
  return true;
}

}  // namespace

bool PartAngCmd(const resbuf* args) {
  stPartAngParam param;
  if (!ParsePartAngArgs(args, param)) {
    acutPrintf(L"\n Parameters error!");
    return false;
  }
  return AddPartAngle(param);
}

}  // namespace cutshape

bool PartSectionCmd(const resbuf* args) { return cutshape::PartAngCmd(args); }
