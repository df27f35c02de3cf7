#include "tools/linkpline.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "ads/ads.h"
#include "db/dbents.h"
#include "db/dbopened.h"
#include "db/dbpl.h"
#include "db/dbsymtb.h"
#include "editor/command.h"
#include "editor/sysvars.h"
#include "geomutil.h"
#include "ge/gelinear2d.h"
#include "mfc/afxmsgbox.h"
#include "pledit.h"
#include "entry/lispargs.h"
#include "workers.h"

namespace {


// OSMODE and CMDECHO set to 0 for the run and put back on every way out.
class CommandVars {
 public:
  // False when OSMODE cannot be set (nothing is left changed then).
  bool Set() {
    saved_[0] = Save(L"OSMODE", osmode_);
    if (!saved_[0] || !SetShort(L"OSMODE", 0)) return false;
    saved_[1] = Save(L"CMDECHO", cmdecho_);
    if (saved_[1]) SetShort(L"CMDECHO", 0);
    return true;
  }
  ~CommandVars() {
    if (saved_[0]) SetShort(L"OSMODE", osmode_);
    if (saved_[1]) SetShort(L"CMDECHO", cmdecho_);
  }

 private:
  static bool Save(const ACHAR* name, short& out) {
    resbuf rb{};
    if (acedGetVar(name, &rb) != RTNORM || rb.restype != RTSHORT) return false;
    out = rb.resval.rint;
    return true;
  }
  static bool SetShort(const ACHAR* name, short value) {
    resbuf rb{};
    rb.restype = RTSHORT;
    rb.resval.rint = value;
    return acedSetVar(name, &rb) == RTNORM;
  }
  bool saved_[2] = {false, false};
  short osmode_ = 0, cmdecho_ = 0;
};

bool NameOf(const AcDbObjectId& id, ads_name name) {
  ads_name n = {0, 0};
  if (acdbGetAdsName(n, id) != Acad::eOk) return false;
  name[0] = n[0];
  name[1] = n[1];
  return true;
}

// The drawing's last entity (what a command just made).
AcDbObjectId LastEntity() {
  ads_name name;
  AcDbObjectId id;
  if (acdbEntLast(name) == RTNORM) acdbGetObjectId(id, name);
  return id;
}

void EraseByCommand(std::initializer_list<AcDbObjectId> ids) {
  ads_name set = {0, 0};
  acedSSAdd(nullptr, nullptr, set);
  for (const AcDbObjectId& id : ids) {
    ads_name name;
    if (NameOf(id, name)) acedSSAdd(name, set, set);
  }
  acedCommand(RTSTR, L"ERASE", RTPICKS, set, RTSTR, L"", RTNONE);
  acedSSFree(set);
}

// The last entity onto layer "0".
void LastToLayerZero() {
  acedCommand(RTSTR, L"change", RTSTR, L"L", RTSTR, L"", RTSTR, L"P", RTSTR, L"la", RTSTR, L"0", RTSTR, L"", RTNONE);
}

void RemoveId(LinkSet& set, const AcDbObjectId& id) { set.erase(std::remove(set.begin(), set.end(), id), set.end()); }

struct LineEnds {
  AcGePoint3d p1, p2;
};
bool ReadLine(const AcDbObjectId& id, LineEnds& out) {
  dv::Opened<AcDbLine> line(id, AcDb::kForRead);
  if (!line) return false;
  out.p1 = AcGePoint3d(line->startPoint().x, line->startPoint().y, 0.0);
  out.p2 = AcGePoint3d(line->endPoint().x, line->endPoint().y, 0.0);
  line.close();
  return true;
}

bool NearAngle(double a, double b) { return std::fabs(a - b) < 0.0001; }

struct ArcData {
  AcGePoint3d c;
  double s = 0.0, e = 0.0, r = 0.0;
  AcGePoint3d start, end;
};
bool ReadArc(const AcDbObjectId& id, ArcData& out) {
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

void DrawArc(const AcGePoint3d& c, const AcGePoint3d& s, const AcGePoint3d& e) {
  const ads_point pc = {c.x, c.y, 0.0}, ps = {s.x, s.y, 0.0}, pe = {e.x, e.y, 0.0};
  acedCommand(RTSTR, L"arc", RTSTR, L"C", RTPOINT, pc, RTPOINT, ps, RTPOINT, pe, RTNONE);
}

// What a merge reads of each entity, read once (the merge compares every
// pair, and the entities it reads do not change while it runs).
template <class Data, bool (*Read)(const AcDbObjectId&, Data&)>
class ReadOnce {
 public:
  bool Get(const AcDbObjectId& id, Data& out) {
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

}  // namespace

void MergeOverlappingLines(LinkSet& lines) {
  ReadOnce<LineEnds, ReadLine> read;
  for (std::size_t i = 0; i + 1 < lines.size();) {
    bool merged = false;
    for (std::size_t j = i + 1; j < lines.size() && !merged; ++j) {
      LineEnds l1, l2;
      if (!read.Get(lines[i], l1) || !read.Get(lines[j], l2)) continue;
      const AcGePoint3d &p1 = l1.p1, &p2 = l1.p2, &p3 = l2.p1, &p4 = l2.p2;
      const double a1 = GetAngle(p1, p2), a2 = GetAngle(p3, p4), a2r = GetAngle(p4, p3);
      const double g = std::fabs(a1 - a2), h = std::fabs(a1 - a2r);
      const bool parallel = g < 0.001 || h < 0.001 || NearAngle(g, 3.141593) || NearAngle(h, 3.141593) ||
                            NearAngle(g, 6.283185) || NearAngle(h, 6.283185);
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
      const AcDbObjectId made = LastEntity();
      LastToLayerZero();
      const AcDbObjectId first = lines[i], second = lines[j];
      EraseByCommand({first, second});
      RemoveId(lines, first);
      RemoveId(lines, second);
      lines.push_back(made);
      merged = true;
    }
    if (!merged) ++i;
  }
}

void MergeOverlappingArcs(LinkSet& arcs) {
  constexpr double kTol = 1e-5;
  ReadOnce<ArcData, ReadArc> read;
  for (std::size_t i = 0; i + 1 < arcs.size();) {
    bool again = false;  // index i holds another arc now
    bool next = false;   // go on with i + 1
    for (std::size_t j = i + 1; j < arcs.size() && !again && !next; ++j) {
      ArcData a1, a2;
      if (!read.Get(arcs[i], a1) || !read.Get(arcs[j], a2)) continue;
      if (!(std::fabs(a1.c.x - a2.c.x) < 0.0001 && std::fabs(a1.c.y - a2.c.y) < 0.0001 && std::fabs(a1.r - a2.r) < 0.0001))
        continue;
      const AcDbObjectId id1 = arcs[i], id2 = arcs[j];
      if (a2.s - a1.s < kTol && a1.e - a2.e < kTol) {  // arc 1 within arc 2
        EraseByCommand({id1});
        RemoveId(arcs, id1);
        again = true;
      } else if (a2.s - a1.s > kTol && a1.e - a2.e > kTol) {  // arc 2 strictly within arc 1
        EraseByCommand({id2});
        RemoveId(arcs, id2);
        next = true;
      } else if (a2.s - a1.s < kTol && a2.e - a1.e < kTol && a2.e - a1.s > kTol) {  // arc 2 then arc 1
        EraseByCommand({id1, id2});
        RemoveId(arcs, id1);
        RemoveId(arcs, id2);
        DrawArc(a2.c, a2.start, a1.end);
        const AcDbObjectId made = LastEntity();
        LastToLayerZero();
        arcs.push_back(made);
        again = true;
      } else if (a2.s - a1.e < kTol && a2.s - a1.s > kTol && a2.e - a1.e > kTol) {  // arc 1 then arc 2
        EraseByCommand({id1, id2});
        RemoveId(arcs, id1);
        RemoveId(arcs, id2);
        DrawArc(a1.c, a1.start, a2.end);
        const AcDbObjectId made = LastEntity();
        LastToLayerZero();
        arcs.push_back(made);
        again = true;
      }
    }
    if (!again) ++i;
  }
}

void EraseDuplicateCircles(LinkSet& circles) {
  auto read = [](const AcDbObjectId& id, AcGePoint3d& c, double& r) {
    dv::Opened<AcDbCircle> circle(id, AcDb::kForRead);
    if (!circle) return false;
    c = circle->center();
    r = circle->radius();
    circle.close();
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
        EraseByCommand({dup});
        break;
      }
    }
  }
}

void JoinWithPedit(LinkSet& all) {
  ads_name set = {0, 0};
  acedSSAdd(nullptr, nullptr, set);
  for (const AcDbObjectId& id : all) {
    ads_name name;
    if (NameOf(id, name)) acedSSAdd(name, set, set);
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
    if (!NameOf(id, name)) continue;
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

void LinkPolylines(const ads_name ss, double precision) {
  Adesk::Int32 count = 0;
  if (acedSSLength(ss, &count) != RTNORM || count == 0) return;
  // Nothing is touched unless OSMODE can be set.
  CommandVars vars;
  if (!vars.Set()) return;

  LinkSet all, lines, arcs, circles;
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
    dv::Opened<AcDbBlockTableRecord> ms;
    const bool open = ms.open(acdbHostApplicationServices()->workingDatabase()->modelSpaceId(),
                                     AcDb::kForWrite) == Acad::eOk;
    for (int p = 0; p < pieces.length(); ++p) {
      auto* piece = static_cast<AcDbEntity*>(pieces[p]);
      AcDbObjectId pieceId;
      if (open && ms->appendAcDbEntity(pieceId, piece) == Acad::eOk) {
        piece->close();
        all.push_back(pieceId);
      } else {
        delete piece;
      }
    }
    if (open) ms.close();
  }
  acedSSFree(ss);

  for (const AcDbObjectId& id : all) {
    dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
    if (!ent) {
      AfxMessageBox(L"Fail To Open Object!", MB_OK);
      return;
    }
    if (AcDbLine::cast(ent)) lines.push_back(id);
    else if (AcDbArc::cast(ent)) arcs.push_back(id);
    else if (AcDbCircle::cast(ent)) circles.push_back(id);
    ent.close();
  }
  MergeOverlappingLines(lines);
  MergeOverlappingArcs(arcs);
  EraseDuplicateCircles(circles);
  for (const LinkSet* set : {&lines, &circles, &arcs})
    for (const AcDbObjectId& id : *set)
      if (std::find(all.begin(), all.end(), id) == all.end()) all.push_back(id);
  lines.clear();
  circles.clear();
  arcs.clear();
  JoinWithPedit(all);
}

void LinkPolylinesCmd(const resbuf* args) {
  dv::entry::ArgCursor a(args);
  double precision = 0.0;
  ads_name ss = {0, 0};
  // An entity name passes the check but names no set: nothing is linked.
  const bool isSet = a.selectionSet(ss);
  const bool isName = !isSet && a.is(RTENAME);
  if (isName) a.skip();
  if ((!isSet && !isName) || !a.number(precision)) {
    acutPrintf(L"\nParam(ads_name) error! [_command (qev_linkpolyline  ss1 precision)]");
    return;
  }
  if (!isSet) return;
  {
    Adesk::Int32 count = 0;
    if (acedSSLength(ss, &count) != RTNORM || count == 0) return;
    LinkPolylines(ss, precision);
  }
  // The drawing's last entity, when a polyline, is thinned.
  ads_name last = {0, 0};
  if (acedSSGet(L"L", nullptr, nullptr, nullptr, last) != RTNORM) return;
  ads_name ent;
  AcDbObjectId id;
  if (acedSSName(last, 0, ent) == RTNORM && acdbGetObjectId(id, ent) == Acad::eOk) {
    dv::Opened<AcDbPolyline> pl;
    if (pl.open(id, AcDb::kForWrite) == Acad::eOk) {
      ThinPlineVertices(pl, precision);
      pl.close();
    }
  }
  acedSSFree(last);
}
