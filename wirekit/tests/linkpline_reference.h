#pragma once
// The polyline linking as it was first built, kept for the tests to compare
// with: each merge tries every later line or arc of its set in turn, the
// duplicate-circle search every later circle, and each PEDIT join is given
// the whole set (PEDIT then goes through all of it, pass after pass). The
// tool finds the same pairs through box indexes and gives each PEDIT join
// only the members it takes; run on the same drawing, both must leave the
// same drawing behind. Steps 1 to 8 of the link (the thinning of the last
// polyline is the module's own and is left to it).

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ads/ads.h"
#include "db/dbents.h"
#include "db/dbopened.h"
#include "db/dbpl.h"
#include "db/dbsymtb.h"
#include "editor/command.h"
#include "ge/gelinear2d.h"
#include "geomutil.h"
#include "mfc/afxmsgbox.h"

namespace linkref {

using Set = std::vector<AcDbObjectId>;

inline bool nameOf(const AcDbObjectId& id, ads_name name) {
  ads_name n = {0, 0};
  if (acdbGetAdsName(n, id) != Acad::eOk) return false;
  name[0] = n[0];
  name[1] = n[1];
  return true;
}

inline AcDbObjectId lastEntity() {
  ads_name name;
  AcDbObjectId id;
  if (acdbEntLast(name) == RTNORM) acdbGetObjectId(id, name);
  return id;
}

inline void eraseByCommand(std::initializer_list<AcDbObjectId> ids) {
  ads_name set = {0, 0};
  acedSSAdd(nullptr, nullptr, set);
  for (const AcDbObjectId& id : ids) {
    ads_name name;
    if (nameOf(id, name)) acedSSAdd(name, set, set);
  }
  acedCommand(RTSTR, L"ERASE", RTPICKS, set, RTSTR, L"", RTNONE);
  acedSSFree(set);
}

inline void lastToLayerZero() {
  acedCommand(RTSTR, L"change", RTSTR, L"L", RTSTR, L"", RTSTR, L"P", RTSTR, L"la", RTSTR, L"0", RTSTR, L"", RTNONE);
}

inline void removeId(Set& set, const AcDbObjectId& id) { set.erase(std::remove(set.begin(), set.end(), id), set.end()); }

struct LineEnds {
  AcGePoint3d p1, p2;
};
inline bool readLine(const AcDbObjectId& id, LineEnds& out) {
  dv::Opened<AcDbLine> line(id, AcDb::kForRead);
  if (!line) return false;
  out.p1 = AcGePoint3d(line->startPoint().x, line->startPoint().y, 0.0);
  out.p2 = AcGePoint3d(line->endPoint().x, line->endPoint().y, 0.0);
  return true;
}

inline bool nearAngle(double a, double b) { return std::fabs(a - b) < 0.0001; }

struct ArcData {
  AcGePoint3d c;
  double s = 0.0, e = 0.0, r = 0.0;
  AcGePoint3d start, end;
};
inline bool readArc(const AcDbObjectId& id, ArcData& out) {
  dv::Opened<AcDbArc> arc(id, AcDb::kForRead);
  if (!arc) return false;
  out.c = AcGePoint3d(arc->center().x, arc->center().y, 0.0);
  out.s = arc->startAngle();
  out.e = arc->endAngle();
  out.r = arc->radius();
  arc.close();
  if (out.s > out.e) out.e += kTwoPi;
  out.start = GetPolarPoint(out.c, out.s, out.r);
  out.end = GetPolarPoint(out.c, out.e, out.r);
  return true;
}

inline void drawArc(const AcGePoint3d& c, const AcGePoint3d& s, const AcGePoint3d& e) {
  const ads_point pc = {c.x, c.y, 0.0}, ps = {s.x, s.y, 0.0}, pe = {e.x, e.y, 0.0};
  acedCommand(RTSTR, L"arc", RTSTR, L"C", RTPOINT, pc, RTPOINT, ps, RTPOINT, pe, RTNONE);
}

// The first read of each entity, kept.
template <class Data, bool (*Read)(const AcDbObjectId&, Data&)>
class ReadOnce {
 public:
  bool get(const AcDbObjectId& id, Data& out) {
    auto it = memo_.find(id.handleValue());
    if (it == memo_.end()) {
      Data d;
      const bool ok = Read(id, d);
      it = memo_.emplace(id.handleValue(), std::make_pair(ok, d)).first;
    }
    out = it->second.second;
    return it->second.first;
  }

 private:
  std::unordered_map<Adesk::UInt64, std::pair<bool, Data>> memo_;
};

inline void mergeOverlappingLines(Set& lines) {
  ReadOnce<LineEnds, readLine> read;
  for (std::size_t i = 0; i + 1 < lines.size();) {
    bool merged = false;
    for (std::size_t j = i + 1; j < lines.size() && !merged; ++j) {
      LineEnds l1, l2;
      if (!read.get(lines[i], l1) || !read.get(lines[j], l2)) continue;
      const AcGePoint3d &p1 = l1.p1, &p2 = l1.p2, &p3 = l2.p1, &p4 = l2.p2;
      const double a1 = GetAngle(p1, p2), a2 = GetAngle(p3, p4), a2r = GetAngle(p4, p3);
      const double g = std::fabs(a1 - a2), h = std::fabs(a1 - a2r);
      const bool parallel = g < 0.001 || h < 0.001 || nearAngle(g, 3.141593) || nearAngle(h, 3.141593) ||
                            nearAngle(g, 6.283185) || nearAngle(h, 6.283185);
      if (!parallel) continue;
      const AcGeLineSeg2d s1(p1.convert2d(), p2.convert2d()), s2(p3.convert2d(), p4.convert2d());
      bool touch = s1.isOn(p3.convert2d()) || s1.isOn(p4.convert2d()) || s2.isOn(p1.convert2d()) ||
                   s2.isOn(p2.convert2d());
      for (const AcGePoint3d* a : {&p1, &p2})
        for (const AcGePoint3d* b : {&p3, &p4}) touch = touch || a->distanceTo(*b) < 1e-7;
      if (!touch) continue;
      const double t = std::max(p1.distanceTo(p3), p1.distanceTo(p4));
      const double u = std::max(p2.distanceTo(p3), p2.distanceTo(p4));
      const double len1 = p1.distanceTo(p2), len2 = p3.distanceTo(p4), o = std::max(len1, len2);
      AcGePoint3d from, to;
      if (std::max(t, u) > o) {
        from = t - u > 0 ? p1 : p2;
        to = from.distanceTo(p3) > from.distanceTo(p4) ? p3 : p4;
      } else {
        bool firstIsLonger = len1 >= len2;
        if (std::fabs(len1 - len2) < 1e-6) firstIsLonger = !(len2 > len1);
        from = firstIsLonger ? p1 : p3;
        to = firstIsLonger ? p2 : p4;
      }
      const ads_point pf = {from.x, from.y, 0.0}, pt = {to.x, to.y, 0.0};
      acedCommand(RTSTR, L"Line", RTPOINT, pf, RTPOINT, pt, RTSTR, L"", RTNONE);
      const AcDbObjectId made = lastEntity();
      lastToLayerZero();
      const AcDbObjectId first = lines[i], second = lines[j];
      eraseByCommand({first, second});
      removeId(lines, first);
      removeId(lines, second);
      lines.push_back(made);
      merged = true;
    }
    if (!merged) ++i;
  }
}

inline void mergeOverlappingArcs(Set& arcs) {
  constexpr double kTol = 1e-5;
  ReadOnce<ArcData, readArc> read;
  for (std::size_t i = 0; i + 1 < arcs.size();) {
    bool again = false, next = false;
    for (std::size_t j = i + 1; j < arcs.size() && !again && !next; ++j) {
      ArcData a1, a2;
      if (!read.get(arcs[i], a1) || !read.get(arcs[j], a2)) continue;
      if (!(std::fabs(a1.c.x - a2.c.x) < 0.0001 && std::fabs(a1.c.y - a2.c.y) < 0.0001 &&
            std::fabs(a1.r - a2.r) < 0.0001))
        continue;
      const AcDbObjectId id1 = arcs[i], id2 = arcs[j];
      if (a2.s - a1.s < kTol && a1.e - a2.e < kTol) {
        eraseByCommand({id1});
        removeId(arcs, id1);
        again = true;
      } else if (a2.s - a1.s > kTol && a1.e - a2.e > kTol) {
        eraseByCommand({id2});
        removeId(arcs, id2);
        next = true;
      } else if (a2.s - a1.s < kTol && a2.e - a1.e < kTol && a2.e - a1.s > kTol) {
        eraseByCommand({id1, id2});
        removeId(arcs, id1);
        removeId(arcs, id2);
        drawArc(a2.c, a2.start, a1.end);
        const AcDbObjectId made = lastEntity();
        lastToLayerZero();
        arcs.push_back(made);
        again = true;
      } else if (a2.s - a1.e < kTol && a2.s - a1.s > kTol && a2.e - a1.e > kTol) {
        eraseByCommand({id1, id2});
        removeId(arcs, id1);
        removeId(arcs, id2);
        drawArc(a1.c, a1.start, a2.end);
        const AcDbObjectId made = lastEntity();
        lastToLayerZero();
        arcs.push_back(made);
        again = true;
      }
    }
    if (!again) ++i;
  }
}

inline void eraseDuplicateCircles(Set& circles) {
  auto read = [](const AcDbObjectId& id, AcGePoint3d& c, double& r) {
    dv::Opened<AcDbCircle> circle(id, AcDb::kForRead);
    if (!circle) return false;
    c = circle->center();
    r = circle->radius();
    return true;
  };
  for (std::size_t i = 0; i + 1 < circles.size(); ++i) {
    AcGePoint3d ci;
    double ri = 0.0;
    if (!read(circles[i], ci, ri)) continue;
    for (std::size_t j = i + 1; j < circles.size(); ++j) {
      AcGePoint3d cj;
      double rj = 0.0;
      if (!read(circles[j], cj, rj)) continue;
      if (std::fabs(ci.x - cj.x) < 0.0001 && std::fabs(ci.y - cj.y) < 0.0001 && std::fabs(ri - rj) < 0.0001) {
        const AcDbObjectId dup = circles[j];
        circles.erase(circles.begin() + static_cast<std::ptrdiff_t>(j));
        eraseByCommand({dup});
        break;
      }
    }
  }
}

inline void joinWithPedit(Set& all) {
  ads_name set = {0, 0};
  acedSSAdd(nullptr, nullptr, set);
  for (const AcDbObjectId& id : all) {
    ads_name name;
    if (nameOf(id, name)) acedSSAdd(name, set, set);
  }
  for (const AcDbObjectId& id : all) {
    if (id.isErased()) continue;
    dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
    if (!ent) continue;
    const AcDbPolyline* pl = AcDbPolyline::cast(ent);
    const bool openPline = pl && !pl->isClosed();
    const bool isArc = AcDbArc::cast(ent) != nullptr, isLine = AcDbLine::cast(ent) != nullptr;
    ent.close();
    ads_name name;
    if (!nameOf(id, name)) continue;
    if (openPline) {
      acedCommand(RTSTR, L"pedit", RTENAME, name, RTSTR, L"j", RTPICKS, set, RTSTR, L"", RTSTR, L"", RTNONE);
    } else if (isArc || isLine) {
      const int status = acedCommand(RTSTR, L"pedit", RTENAME, name, RTSTR, L"y", RTSTR, L"j", RTPICKS, set, RTSTR, L"",
                                     RTSTR, L"", RTNONE);
      if (isLine && status != RTNORM) AfxMessageBox(L"fail", MB_OK);
    }
  }
  acedSSFree(set);
  all.clear();
}

// Steps 1 to 8 of the link on the set ss (which it frees): OSMODE and
// CMDECHO are set to 0 for the run and put back.
inline void link(const ads_name ss) {
  Adesk::Int32 count = 0;
  if (acedSSLength(ss, &count) != RTNORM || count == 0) return;
  resbuf osmode{}, cmdecho{};
  acedGetVar(L"OSMODE", &osmode);
  acedGetVar(L"CMDECHO", &cmdecho);
  resbuf zero{};
  zero.restype = RTSHORT;
  zero.resval.rint = 0;
  acedSetVar(L"OSMODE", &zero);
  acedSetVar(L"CMDECHO", &zero);

  Set all, lines, arcs, circles;
  for (Adesk::Int32 k = 0; k < count; ++k) {
    ads_name ent;
    AcDbObjectId id;
    if (acedSSName(ss, k, ent) != RTNORM || acdbGetObjectId(id, ent) != Acad::eOk) continue;
    dv::Opened<AcDbPolyline> pl(id, AcDb::kForWrite);
    if (!pl) {
      all.push_back(id);
      continue;
    }
    AcDbVoidPtrArray pieces;
    pl->explode(pieces);
    pl->erase();
    pl.close();
    dv::Opened<AcDbBlockTableRecord> ms(acdbHostApplicationServices()->workingDatabase()->modelSpaceId(),
                                        AcDb::kForWrite);
    for (int p = 0; p < pieces.length(); ++p) {
      auto* piece = static_cast<AcDbEntity*>(pieces[p]);
      AcDbObjectId pieceId;
      if (ms && ms->appendAcDbEntity(pieceId, piece) == Acad::eOk) {
        piece->close();
        all.push_back(pieceId);
      } else {
        delete piece;
      }
    }
  }
  acedSSFree(ss);
  for (const AcDbObjectId& id : all) {
    dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
    if (AcDbLine::cast(ent)) lines.push_back(id);
    else if (AcDbArc::cast(ent)) arcs.push_back(id);
    else if (AcDbCircle::cast(ent)) circles.push_back(id);
  }
  mergeOverlappingLines(lines);
  mergeOverlappingArcs(arcs);
  eraseDuplicateCircles(circles);
  for (const Set* set : {&lines, &circles, &arcs})
    for (const AcDbObjectId& id : *set)
      if (std::find(all.begin(), all.end(), id) == all.end()) all.push_back(id);
  joinWithPedit(all);
  acedSetVar(L"OSMODE", &osmode);
  acedSetVar(L"CMDECHO", &cmdecho);
}

}  // namespace linkref
