#pragma once
// The polyline linking as it was first built, kept for the tests to compare
// with: each merge tries every later line or arc of its set in turn, the
// duplicate-circle search every later circle, and each PEDIT join is given
// the whole set (PEDIT then goes through all of it, pass after pass). The
// tool finds the same pairs through box indexes and gives each PEDIT join
// only the members it takes; run on the same drawing, both must leave the
// same drawing behind. Steps 1 to 8 of the link (the thinning of the last
// polyline is the module's own and is left to it).
//
// What a merge reads and the rules for one pair (whether two lines or two
// arcs merge and into what, whether two circles are the same) are the
// tool's own (tools/linkmerge.h): what this checks is the search, that the
// box indexes find the pairs trying every pair finds, in the same order,
// and the joins, that PEDIT given only the predicted members joins what it
// joins given the whole set.

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "ads/ads.h"
#include "db/dbents.h"
#include "db/dbopened.h"
#include "db/dbpl.h"
#include "db/dbsymtb.h"
#include "editor/command.h"
#include "mfc/afxmsgbox.h"
#include "tools/linkmerge.h"

namespace linkref {

using Set = std::vector<AcDbObjectId>;
using wirekit::linkmerge::ArcData;
using wirekit::linkmerge::ArcMerge;
using wirekit::linkmerge::LineEnds;
using wirekit::linkmerge::ReadArc;
using wirekit::linkmerge::ReadLine;
using wirekit::linkmerge::ReadOnce;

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

inline void drawArc(const AcGePoint3d& c, const AcGePoint3d& s, const AcGePoint3d& e) {
  const ads_point pc = {c.x, c.y, 0.0}, ps = {s.x, s.y, 0.0}, pe = {e.x, e.y, 0.0};
  acedCommand(RTSTR, L"arc", RTSTR, L"C", RTPOINT, pc, RTPOINT, ps, RTPOINT, pe, RTNONE);
}

inline void mergeOverlappingLines(Set& lines) {
  ReadOnce<LineEnds, ReadLine> read;
  for (std::size_t i = 0; i + 1 < lines.size();) {
    bool merged = false;
    for (std::size_t j = i + 1; j < lines.size() && !merged; ++j) {
      LineEnds l1, l2, m;
      if (!read.Get(lines[i], l1) || !read.Get(lines[j], l2)) continue;
      if (!wirekit::linkmerge::MergedLine(l1, l2, m)) continue;
      const ads_point pf = {m.p1.x, m.p1.y, 0.0}, pt = {m.p2.x, m.p2.y, 0.0};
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
  ReadOnce<ArcData, ReadArc> read;
  for (std::size_t i = 0; i + 1 < arcs.size();) {
    bool again = false, next = false;
    for (std::size_t j = i + 1; j < arcs.size() && !again && !next; ++j) {
      ArcData a1, a2;
      if (!read.Get(arcs[i], a1) || !read.Get(arcs[j], a2)) continue;
      const ArcMerge m = wirekit::linkmerge::MergedArc(a1, a2);
      const AcDbObjectId id1 = arcs[i], id2 = arcs[j];
      if (m.kind == ArcMerge::kEraseFirst) {
        eraseByCommand({id1});
        removeId(arcs, id1);
        again = true;
      } else if (m.kind == ArcMerge::kEraseSecond) {
        eraseByCommand({id2});
        removeId(arcs, id2);
        next = true;
      } else if (m.kind == ArcMerge::kJoin) {
        eraseByCommand({id1, id2});
        removeId(arcs, id1);
        removeId(arcs, id2);
        drawArc(m.c, m.start, m.end);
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
      if (wirekit::linkmerge::SameCircle(ci, ri, cj, rj)) {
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
