#pragma once
// Entity collections: one collection per entity kind, each element a wrapper
// holding its own copy of the entity's data list, in insertion order. The
// wire-cut commands sort a selection set into these, flatten them, remove
// duplicates and overlaps, and turn a collection back into a selection set.
//
// A collection never owns drawing entities: destroying it releases the lists
// only. Entities are erased by Delete, by the overlap removal and by the
// polyline join.
//
// Overlap removal: the earlier element always survives and keeps its
// entity; a later element it covers is erased; when a later element covers
// it or merges with it, the earlier element takes the grown geometry, the
// later one is erased, and the grown element is scanned again from the end.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "adsbase.h"
#include "adsentities.h"
#include "adspline.h"
#include "ads/ads.h"
#include "adsboxgrid.h"
#include "getolerance.h"
#include "mfc/carray.h"

// The plan box of everything an element's geometry can cover or merge with
// lies within this box grown by the overlap reach; false for a kind that
// never overlaps.
namespace adsentarr {

inline dv::Box2d pointBox(const CGePiont& p) { return dv::Box2d(AcGePoint2d(p.x, p.y), AcGePoint2d(p.x, p.y)); }
inline bool planBox(const CGeLine& g, dv::Box2d& box) {
  box = dv::Box2d(AcGePoint2d(g.m_ptStart.x, g.m_ptStart.y), AcGePoint2d(g.m_ptEnd.x, g.m_ptEnd.y));
  return true;
}
// Circles cover only circles equal to them: the circle's box.
inline bool planBox(const CGeCircle& g, dv::Box2d& box) {
  box = pointBox(g.m_ptCenter).grown(std::fabs(g.m_dRadius));
  return true;
}
// Tolerances by which an arc's box is grown beyond its own extent.
constexpr double kArcBoxSlack = 2.0;
// An arc is covered by, covers or merges with only an arc of its own circle
// that passes one of its end points or has its end points on it, so the
// other arc comes within a few tolerances of this one (centres and radii
// that count as equal differ by a tolerance each, and the angular
// tolerance is one tolerance along the arc): the box of the arc itself
// (its end points and the quadrant points it passes, counter-clockwise
// from the start angle), grown by a little slack.
inline bool planBox(const CGeArc& g, dv::Box2d& box) {
  const double r = std::fabs(g.m_dRadius);
  auto pointAt = [&](double angle) {
    return AcGePoint2d(g.m_ptCenter.x + r * std::cos(angle), g.m_ptCenter.y + r * std::sin(angle));
  };
  auto turnFromStart = [&](double angle) {
    const double turn = std::fmod(angle - g.m_dStartAngle, kGeFullTurn);
    return turn < 0.0 ? turn + kGeFullTurn : turn;
  };
  box = dv::Box2d(pointAt(g.m_dStartAngle), pointAt(g.m_dEndAngle));
  const double sweep = turnFromStart(g.m_dEndAngle);
  for (int quadrant = 0; quadrant < 4; ++quadrant) {
    const double angle = quadrant * kGeFullTurn / 4.0;
    if (turnFromStart(angle) > sweep) continue;
    const AcGePoint2d p = pointAt(angle);
    box = dv::Box2d(AcGePoint2d(std::min(box.min.x, p.x), std::min(box.min.y, p.y)),
                    AcGePoint2d(std::max(box.max.x, p.x), std::max(box.max.y, p.y)));
  }
  box = box.grown(kArcBoxSlack * CTolerance::getTolerance());
  return true;
}
inline bool planBox(const CGePiont& g, dv::Box2d& box) {
  box = pointBox(g);
  return true;
}
inline bool planBox(const CGeText& g, dv::Box2d& box) {
  box = pointBox(g.m_ptInsert);
  return true;
}
inline bool planBox(const CGeInsert& g, dv::Box2d& box) {
  box = pointBox(g.m_ptInsert);
  return true;
}
inline bool planBox(const CGePline&, dv::Box2d&) { return false; }

// Generous against every tolerance test of the kinds (a point on a line,
// equal centres and radii): it only widens the search.
constexpr double kOverlapReachFactor = 4.0;

// Whether flattening the element would write back exactly what its list
// holds: every Z it sets to 0 is +0 already. Kinds whose To2D writes
// nothing, or that are not listed, answer false and go through To2D.
inline bool flatZ(double z) { return z == 0.0 && !std::signbit(z); }
inline bool isFlat(const CAdsResbufLine& e) {
  CGeLine g;
  e.GetGeData(g);
  return flatZ(g.m_ptStart.z) && flatZ(g.m_ptEnd.z);
}
inline bool isFlat(const CAdsResbufCircle& e) {
  CGeCircle g;
  e.GetGeData(g);
  return flatZ(g.m_ptCenter.z);
}
inline bool isFlat(const CAdsResbufArc& e) { return isFlat(static_cast<const CAdsResbufCircle&>(e)); }
inline bool isFlat(const CAdsResbufPoint& e) {
  CGePiont g;
  e.GetGeData(g);
  return flatZ(g.z);
}
template <class TEnt>
bool isFlat(const TEnt&) {
  return false;
}
// The same answers from the geometry the element's list gives.
inline bool flatGeometry(const CGeLine& g) { return flatZ(g.m_ptStart.z) && flatZ(g.m_ptEnd.z); }
inline bool flatGeometry(const CGeCircle& g) { return flatZ(g.m_ptCenter.z); }
inline bool flatGeometry(const CGeArc& g) { return flatZ(g.m_ptCenter.z); }
inline bool flatGeometry(const CGePiont& g) { return flatZ(g.z); }
template <class TGe>
bool flatGeometry(const TGe&) {
  return false;
}


// The scan of the overlap removal on the elements' geometry, flattened
// already: the same steps as RemoveOverlapAt for i = 0, 1, ..., but the
// later elements that can cover or merge with element i are found through
// a grid of plan boxes (adsboxgrid.h) rather than by comparing with every
// one. The grid holds the elements after the one being scanned that are
// still there, each with its first box: a later element keeps its
// geometry until it is removed. `alive` ends 0 for each element removed;
// `changed` ends 1 for each survivor that took a grown geometry, which
// `geometry` then holds (its final one: it is written once, after its
// revisits).
template <class TGe>
void scanOverlaps(std::vector<TGe>& geometry, std::vector<char>& alive, std::vector<char>& changed) {
  const std::size_t n = geometry.size();
  alive.assign(n, 1);
  changed.assign(n, 0);
  std::vector<char> boxed(n, 0);
  std::vector<std::pair<adsgrid::BoxGrid::Key, dv::Box2d>> entries;
  entries.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    dv::Box2d box;
    if (planBox(geometry[k], box)) {
      boxed[k] = 1;
      entries.emplace_back(static_cast<adsgrid::BoxGrid::Key>(k), box);
    }
  }
  adsgrid::BoxGrid index;
  index.build(entries);
  const double reach = CTolerance::getTolerance() * kOverlapReachFactor;
  std::vector<adsgrid::BoxGrid::Key> candidates;
  for (std::size_t i = 0; i < n; ++i) {
    if (!alive[i] || !boxed[i]) continue;
    // Elements at or before i are never candidates again.
    index.remove(static_cast<adsgrid::BoxGrid::Key>(i));
    bool grown = true;
    while (grown) {  // a grown element is scanned again
      grown = false;
      dv::Box2d box;
      planBox(geometry[i], box);
      candidates.clear();
      index.query(box.grown(reach), candidates);
      // From the last element down, as the step-by-step scan meets them.
      std::sort(candidates.begin(), candidates.end(), std::greater<>());
      for (const adsgrid::BoxGrid::Key j : candidates) {
        TGe other = geometry[j];
        const bool covers = geometry[i].overlap(other);
        if (!covers && !other.overlap(geometry[i]) && !other.Union(geometry[i])) continue;
        if (!covers) {
          geometry[i] = other;
          changed[i] = 1;
        }
        alive[j] = 0;
        index.remove(j);
        if (!covers) {
          grown = true;
          break;
        }
      }
    }
  }
}

// Erases the entities of the elements the scan removed, in the order of
// their names (the drawing's order) rather than in the scattered order the
// scan removed them: nothing in the scan looks at an erased entity, and
// walking the drawing forward keeps a large erasure from missing the cache
// at every entity.
inline void eraseRemoved(std::vector<CAdsEntity>& entities, const std::vector<char>& alive) {
  std::vector<std::size_t> removed;
  for (std::size_t k = 0; k < entities.size(); ++k)
    if (!alive[k]) removed.push_back(k);
  std::sort(removed.begin(), removed.end(), [&](std::size_t a, std::size_t b) {
    const std::int64_t* x = entities[a].m_name.name();
    const std::int64_t* y = entities[b].m_name.name();
    return x[0] != y[0] ? x[0] < y[0] : x[1] < y[1];
  });
  for (const std::size_t k : removed) entities[k].Del();
}

}  // namespace adsentarr

// Gives `target` (in its list; the caller writes it) the layer, linetype,
// linetype scale (only when `source` carries one) and colour of `source`,
// BYBLOCK read as BYLAYER; extended data is not copied. Pieces made from a
// polyline and polylines joined from pieces stay on their source's layer.
void CopyDrawingProperties(CAdsResbufEntity& target, const CAdsResbufEntity& source);

template <class TEnt, class TGe>
class CAdsResbufEntityArr {
 public:
  CAdsResbufEntityArr() = default;
  virtual ~CAdsResbufEntityArr() = default;

  // Appends a wrapper read from the drawing (with all extended data) for the
  // entity `entity` names. The kind is the caller's to test.
  void Add(const CAdsResbufEntity& entity) {
    TEnt item;
    item.init(entity.getAdsEntity(), 1);
    m_arr.Add(std::move(item));
  }

  // Appends an element that takes over the list `read` holds, which the
  // caller read from the drawing with all extended data just before (as Add
  // would read it); `read` is left empty. Spares a second read of an entity
  // whose kind the caller has just tested.
  void AddRead(CAdsResbufEntity& read) {
    TEnt item;
    item.Attach(read.Detach(), 1);
    m_arr.Add(std::move(item));
  }

  // One new drawing entity per geometry value, in array order.
  void Create(const CArray<TGe, const TGe&>& geometry) {
    for (INT_PTR i = 0; i < geometry.GetSize(); ++i) {
      TEnt item;
      CAdsEntity made;
      item.Create(made);
      item.SetGeData(geometry[i]);
      item.Modify();
      m_arr.Add(std::move(item));
    }
  }

  // Flattens every element to Z = 0 and writes it back (kinds without a
  // flat form leave theirs alone). An element's list is its entity's as
  // read or as last written, so one that is flat already is not written:
  // the write would change nothing.
  void To2D() {
    for (INT_PTR i = 0; i < m_arr.GetSize(); ++i)
      if (!adsentarr::isFlat(m_arr[i])) m_arr[i].To2D();
  }

  // Adds every element's entity to `set`, in element order.
  void getSS(CAdsSelectionSets& set) const {
    for (INT_PTR i = 0; i < m_arr.GetSize(); ++i) set.Add(m_arr[i].getEntName());
  }

  // Erases every element's entity; the elements stay in the collection.
  void Delete() {
    for (INT_PTR i = 0; i < m_arr.GetSize(); ++i) m_arr[i].Del();
  }

  // Removes duplicates and overlaps from the collection and the drawing.
  // With `report` set and a non-empty collection, one command-line line
  // with the kind, the count and the number erased. With `flatten` set,
  // the collection is first flattened as To2D does it, in the same pass
  // that reads the geometry: a large collection's lists are walked once
  // rather than twice.
  //
  // The steps of RemoveOverlapAt for i = 0, 1, ... (adsentarr::scanOverlaps
  // on the geometry read once); an element that grows is written once,
  // with its final geometry, and removed elements are dropped from the
  // array once at the end.
  void RemoveOverlap(int report, int flatten = 0) {
    const INT_PTR count = m_arr.GetSize();
    if (report && count > 0)
      acutPrintf(L"%10s  =%5d ", static_cast<const wchar_t*>(m_arr[0].getClassName()), static_cast<int>(count));
    const auto n = static_cast<std::size_t>(count);
    std::vector<TGe> geometry(n);
    // Each element's entity, taken while its list is at hand: erasing by it
    // later need not walk the list again.
    std::vector<CAdsEntity> entities(n);
    for (std::size_t k = 0; k < n; ++k) {
      m_arr[static_cast<INT_PTR>(k)].GetGeData(geometry[k]);
      if (flatten && !adsentarr::flatGeometry(geometry[k])) {
        m_arr[static_cast<INT_PTR>(k)].To2D();
        m_arr[static_cast<INT_PTR>(k)].GetGeData(geometry[k]);
      }
      entities[k] = m_arr[static_cast<INT_PTR>(k)].getAdsEntity();
    }
    std::vector<char> alive, changed;
    adsentarr::scanOverlaps(geometry, alive, changed);
    for (std::size_t k = 0; k < n; ++k)
      if (changed[k]) {
        m_arr[static_cast<INT_PTR>(k)].SetGeData(geometry[k]);
        m_arr[static_cast<INT_PTR>(k)].Modify();
      }
    adsentarr::eraseRemoved(entities, alive);
    INT_PTR kept = 0;
    for (std::size_t k = 0; k < n; ++k)
      if (alive[k]) {
        if (static_cast<INT_PTR>(k) != kept) m_arr[kept] = std::move(m_arr[static_cast<INT_PTR>(k)]);
        ++kept;
      }
    m_arr.SetSize(kept);
    if (report && count > 0) acutPrintf(L"Erase  =%5d\n", static_cast<int>(count - m_arr.GetSize()));
  }

  // The step of RemoveOverlap for element `index`; lowers `index` by one
  // when the element grew, so the caller's next step scans it again.
  void RemoveOverlapAt(int& index) {
    TGe mine;
    m_arr[index].GetGeData(mine);
    for (INT_PTR j = m_arr.GetSize() - 1; j > index; --j) {
      TGe other;
      m_arr[j].GetGeData(other);
      if (mine.overlap(other)) {
        m_arr[j].Del();
        m_arr.RemoveAt(j);
        continue;
      }
      if (other.overlap(mine) || other.Union(mine)) {
        m_arr[index].SetGeData(other);
        m_arr[index].Modify();
        m_arr[j].Del();
        m_arr.RemoveAt(j);
        --index;
        return;
      }
    }
  }

  CArray<TEnt, const TEnt&> m_arr;
};

class CAdsResbufLines : public CAdsResbufEntityArr<CAdsResbufLine, CGeLine> {};
class CAdsResbufArcs : public CAdsResbufEntityArr<CAdsResbufArc, CGeArc> {};
class CAdsResbufPoints : public CAdsResbufEntityArr<CAdsResbufPoint, CGePiont> {};
class CAdsResbufTexts : public CAdsResbufEntityArr<CAdsResbufText, CGeText> {};

class CAdsResbufCircles : public CAdsResbufEntityArr<CAdsResbufCircle, CGeCircle> {
 public:
  // Adds to `out` every other element matching `circle` in the properties
  // whose flags are set; 1 when `out` is not empty afterwards.
  int findSame(const CAdsResbufCircle& circle, CAdsResbufCircles& out, int sameCentre, int sameRadius,
               int sameColor, int sameLayer);
};

class CAdsResbufBlockInserts : public CAdsResbufEntityArr<CAdsResbufBlockInsert, CGeInsert> {
 public:
  // The duplicate check of mark blocks: keeps the "AUTOMARK" inserts, and
  // writes its own handle into the block of every insert that shares its
  // insertion point (within the tolerance) with another. Always 1.
  int mcdchk();

 private:
  int fillter();
  int sort();
};

class CAdsResbufPolylines : public CAdsResbufEntityArr<CAdsResbufPolyline, CGePline> {
 public:
  // Appends every polyline's segments, in collection order, to the arrays.
  void Explode(CArray<CGeLine, const CGeLine&>& lines, CArray<CGeArc, const CGeArc&>& arcs) const;
  // Joins the lines and arcs, chain by chain, into new LWPOLYLINEs appended
  // here; every element joined is erased, one that meets nothing stays. Both
  // collections end empty. Each chain starts from the next line (lines are
  // used up as seeds before arcs) and grows at either end by the nearest
  // element until that one does not meet within tol.
  int join(CAdsResbufLines& lines, CAdsResbufArcs& arcs, double tol);
  // The same join on pieces read beforehand: the lines' and the arcs'
  // geometry, and each piece's entity (lines first, then arcs, each in
  // order); `copyProperties(k, chain)` gives a kept chain the drawing
  // properties of its seed, piece k. Every piece joined is erased.
  int joinPieces(const std::vector<CGeLine>& lines, const std::vector<CGeArc>& arcs, std::vector<CAdsEntity>& entities,
                 double tol, const std::function<void(std::size_t, CAdsResbufEntity&)>& copyProperties);
  int joinOne(CAdsResbufLines& lines, CAdsResbufArcs& arcs, double tol);
};
