/*
 * Runs the editor side of the link: it saves and zeroes OSMODE and CMDECHO, explodes polylines,
 * sorts the pieces, applies the line and arc merge rules through editor commands, and chains the
 * pair-finding steps passed in. Link calls ExplodePolylines, then SortPieces, then the line, arc
 * and circle steps, then the join on the gathered set. CommandVars puts the variables back when
 * Link returns. A merge draws with LINE or ARC, reads LastEntity at once, moves that entity to
 * layer 0, and only then erases the sources, because LastEntity and CHANGE's "L" pick need the new
 * entity to be the last one drawn.
 */
#include "tools/linkmerge.h"

#include "base/userbreak.h"
#include "db/dbpl.h"
#include "db/dbsymtb.h"
#include "editor/command.h"
#include "editor/sysvars.h"
#include "idset.h"
#include "mfc/afxmsgbox.h"

namespace wirekit::linkmerge {

namespace {

// False when the variable cannot be read or is not a short; out is then left as it was.
bool SaveShort(const ACHAR* name, short& out) {
  resbuf rb{};
  if (acedGetVar(name, &rb) != RTNORM || rb.restype != RTSHORT) return false;
  out = rb.resval.rint;
  return true;
}

bool SetShort(const ACHAR* name, short value) {
  resbuf rb{};
  rb.restype = RTSHORT;
  rb.resval.rint = value;
  return acedSetVar(name, &rb) == RTNORM;
}

// The polylines of ss exploded into model space (each erased), the rest
// taken as they are, in the set's order; ss is freed. False when the
// user's break stopped it (between two entities).
bool ExplodePolylines(const ads_name ss, Adesk::Int32 count, LinkSet& all) {
  // An entity that cannot be opened as a polyline for write is kept as it is; one whose name or id
  // cannot be got is dropped.
  for (Adesk::Int32 k = 0; k < count; ++k) {
    if (dv::pollBreak()) {
      acedSSFree(ss);
      return false;
    }
    ads_name ent;
    AcDbObjectId id;
    if (acedSSName(ss, k, ent) != RTNORM || acdbGetObjectId(id, ent) != Acad::eOk) continue;
    dv::Opened<AcDbPolyline> pl(id, AcDb::kForWrite);
    if (!pl) {
      all.push_back(id);
      continue;
    }
    // The exploded pieces belong to no database; each one model space refuses is deleted here, so
    // none leak.
    AcDbVoidPtrArray pieces;
    pl->explode(pieces);
    pl->erase();
    pl.close();
    dv::Opened<AcDbBlockTableRecord> ms;
    const bool open =
        ms.open(acdbHostApplicationServices()->workingDatabase()->modelSpaceId(), AcDb::kForWrite) == Acad::eOk;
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
  return true;
}

// The lines, arcs and circles of all, in its order. False (after the
// message "Fail To Open Object!") when an entity cannot be opened.
bool SortPieces(const LinkSet& all, LinkSet& lines, LinkSet& arcs, LinkSet& circles) {
  for (const AcDbObjectId& id : all) {
    dv::Opened<AcDbEntity> ent(id, AcDb::kForRead);
    if (!ent) {
      AfxMessageBox(L"Fail To Open Object!", MB_OK);
      return false;
    }
    if (AcDbLine::cast(ent)) lines.push_back(id);
    else if (AcDbArc::cast(ent)) arcs.push_back(id);
    else if (AcDbCircle::cast(ent)) circles.push_back(id);
    ent.close();
  }
  return true;
}

}  // namespace

bool CommandVars::Set() {
  saved_[0] = SaveShort(L"OSMODE", osmode_);
  // saved_[0] stays true when the save works but the set fails, so the destructor writes back the
  // value it read.
  if (!saved_[0] || !SetShort(L"OSMODE", 0)) return false;
  saved_[1] = SaveShort(L"CMDECHO", cmdecho_);
  if (saved_[1]) SetShort(L"CMDECHO", 0);
  return true;
}

CommandVars::~CommandVars() {
  if (saved_[0]) SetShort(L"OSMODE", osmode_);
  if (saved_[1]) SetShort(L"CMDECHO", cmdecho_);
}

bool NameOf(const AcDbObjectId& id, ads_name name) {
  // A local copy keeps name untouched when the lookup fails.
  ads_name n = {0, 0};
  if (acdbGetAdsName(n, id) != Acad::eOk) return false;
  name[0] = n[0];
  name[1] = n[1];
  return true;
}

AcDbObjectId LastEntity() {
  ads_name name;
  AcDbObjectId id;
  // The id stays null when the drawing has no last entity.
  if (acdbEntLast(name) == RTNORM) acdbGetObjectId(id, name);
  return id;
}

void EraseByCommand(std::initializer_list<AcDbObjectId> ids) {
  ads_name set = {0, 0};
  // Null arguments create an empty set, which the loop fills.
  acedSSAdd(nullptr, nullptr, set);
  for (const AcDbObjectId& id : ids) {
    ads_name name;
    if (NameOf(id, name)) acedSSAdd(name, set, set);
  }
  // The empty string ends ERASE's object selection.
  acedCommand(RTSTR, L"ERASE", RTPICKS, set, RTSTR, L"", RTNONE);
  acedSSFree(set);
}

void LastToLayerZero() {
  // "L" picks the last entity, "" ends selection, "P" chooses properties, "la" then "0" sets the
  // layer, and the final "" leaves CHANGE.
  acedCommand(RTSTR, L"change", RTSTR, L"L", RTSTR, L"", RTSTR, L"P", RTSTR, L"la", RTSTR, L"0", RTSTR, L"", RTNONE);
}

Merged LineRule::Merge(const AcDbObjectId& id1, const LineEnds& l1, const AcDbObjectId& id2, const LineEnds& l2) {
  Merged out;
  LineEnds m;
  // Not parallel or not touching: kNone, nothing drawn or erased.
  if (!MergedLine(l1, l2, m)) return out;
  const ads_point pf = {m.p1.x, m.p1.y, 0.0}, pt = {m.p2.x, m.p2.y, 0.0};
  acedCommand(RTSTR, L"Line", RTPOINT, pf, RTPOINT, pt, RTSTR, L"", RTNONE);
  out.made = LastEntity();
  LastToLayerZero();
  EraseByCommand({id1, id2});
  out.kind = Merged::kBothGone;
  return out;
}

Merged ArcRule::Merge(const AcDbObjectId& id1, const ArcData& a1, const AcDbObjectId& id2, const ArcData& a2) {
  Merged out;
  const ArcMerge m = MergedArc(a1, a2);
  if (m.kind == ArcMerge::kEraseFirst) {
    EraseByCommand({id1});
    out.kind = Merged::kFirstGone;
  } else if (m.kind == ArcMerge::kEraseSecond) {
    EraseByCommand({id2});
    out.kind = Merged::kSecondGone;
  } else if (m.kind == ArcMerge::kJoin) {
    const ads_point pc = {m.c.x, m.c.y, 0.0}, ps = {m.start.x, m.start.y, 0.0}, pe = {m.end.x, m.end.y, 0.0};
    // The arc runs counterclockwise from ps to pe about pc; if ARC fails, nothing is erased and
    // kNone is returned.
    if (acedCommand(RTSTR, L"arc", RTSTR, L"C", RTPOINT, pc, RTPOINT, ps, RTPOINT, pe, RTNONE) != RTNORM) return out;
    out.made = LastEntity();
    LastToLayerZero();
    EraseByCommand({id1, id2});
    out.kind = Merged::kBothGone;
  }
  return out;
}

bool ReadCircle(const AcDbObjectId& id, AcGePoint3d& c, double& r) {
  dv::Opened<AcDbCircle> circle(id, AcDb::kForRead);
  if (!circle) return false;
  c = circle->center();
  r = circle->radius();
  circle.close();
  return true;
}

JoinKind JoinKindOf(const AcDbEntity* ent) {
  // A closed polyline is not taken as a join piece.
  if (const AcDbPolyline* pl = AcDbPolyline::cast(ent)) return pl->isClosed() ? JoinKind::kNone : JoinKind::kOpenPolyline;
  if (AcDbArc::cast(ent)) return JoinKind::kArc;
  if (AcDbLine::cast(ent)) return JoinKind::kLine;
  return JoinKind::kNone;
}

void JoinByPedit(const ads_name piece, JoinKind kind, const ads_name members) {
  if (kind == JoinKind::kOpenPolyline) {
    // An open polyline needs no conversion, so no "y" is sent; the two empty strings end member
    // selection and then PEDIT.
    acedCommand(RTSTR, L"pedit", RTENAME, piece, RTSTR, L"j", RTPICKS, members, RTSTR, L"", RTSTR, L"", RTNONE);
    return;
  }
  const int status = acedCommand(RTSTR, L"pedit", RTENAME, piece, RTSTR, L"y", RTSTR, L"j", RTPICKS, members, RTSTR,
                                 L"", RTSTR, L"", RTNONE);
  if (kind == JoinKind::kLine && status != RTNORM) AfxMessageBox(L"fail", MB_OK);
}

bool Link(const ads_name ss, const LinkSteps& steps) {
  Adesk::Int32 count = 0;
  // An empty or unreadable set is not a break, so it answers true.
  if (acedSSLength(ss, &count) != RTNORM || count == 0) return true;
  // Nothing is touched unless OSMODE can be set.
  CommandVars vars;
  if (!vars.Set()) return true;

  LinkSet all, lines, arcs, circles;
  // ss is freed on both paths here, so it must not be used afterwards.
  if (!ExplodePolylines(ss, count, all)) return false;
  // A piece that cannot be opened ends the run, but the result is not reported as a break.
  if (!SortPieces(all, lines, arcs, circles)) return true;
  // The || chain stops at the first step that reports a break, so no later step runs.
  if (!steps.mergeLines(lines) || !steps.mergeArcs(arcs) || !steps.eraseCircles(circles)) return false;
  // The pieces the merges made join the set, after it.
  dv::IdSet inAll(all.begin(), all.end());
  // Each step leaves its set as the survivors plus the entities it made; the new ones are appended
  // after the original entities, lines first, then circles, then arcs, and no id is added twice.
  for (const LinkSet* set : {&lines, &circles, &arcs})
    for (const AcDbObjectId& id : *set)
      if (inAll.insert(id)) all.push_back(id);
  lines.clear();
  circles.clear();
  arcs.clear();
  return steps.join(all);
}

}  // namespace wirekit::linkmerge
