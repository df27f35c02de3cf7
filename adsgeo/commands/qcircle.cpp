/*
 * Collects a selection set of drawing entities that match one picked entity. LispQCircle reads an
 * entity-name argument and gathers every ARC, CIRCLE and INSERT in the drawing through an "X"
 * filter. It passes both to SelectLikeEntities, which splits the members into inserts and
 * circles/arcs and hands the pick to the matching helper. The result is built in the global
 * g_qcircleSet, which each call frees first, so a returned set lasts only until the next call. A
 * circle or arc pick also stores the result's centres in the LISP symbol circle#cen.
 */
#include "qcircle.h"

#include "adsentarr.h"
#include "adsentities.h"
#include "ads/ads.h"
#include "lisptable.h"

namespace {

// The inserts of the pick's block on the pick's layer (the pick included),
// in collection order.
void addLikeInserts(const CAdsResbufEntity& pick, const CAdsResbufBlockInserts& inserts,
                    CAdsSelectionSets& result) {
  // The pick is read again as a block insert so that its block name and layer can be compared with
  // every collected insert.
  CAdsResbufBlockInsert picked;
  picked.init(pick.getEntName(), 0);
  const CString name = picked.getName();
  const CString layer = picked.GetLayer();
  const CAdsName own = pick.getEntName();
  for (INT_PTR i = 0; i < inserts.m_arr.GetSize(); ++i) {
    const CAdsResbufBlockInsert& item = inserts.m_arr[i];
    // The pick matches by its own entity name; any other insert must have an equal block name and
    // layer under CString::Compare, which is case-sensitive.
    if (item.getEntName() == own || (item.getName().Compare(name) == 0 && item.GetLayer().Compare(layer) == 0))
      result.Add(item.getEntName());
  }
}

// The circles and arcs forming the pick's concentric pattern elsewhere, then
// the pick and its own companions; circle#cen gets their centres.
void addLikePatterns(const CAdsResbufEntity& pick, CAdsResbufCircles& circles, CAdsSelectionSets& result) {
  CAdsResbufCircle picked;
  picked.init(pick.getEntName(), 0);
  CAdsResbufCircles companions;
  // The pick's own group; its size n is the count every candidate's own group must reach before
  // its members are compared one by one.
  circles.findSame(picked, companions, 1, 0, 0, 0);
  const INT_PTR n = companions.m_arr.GetSize();
  CAdsResbufCircles candidates;
  // Candidates come from the same circles with the other three flags set; each is tested as the
  // centre of a copy of the pick's pattern.
  circles.findSame(picked, candidates, 0, 1, 1, 1);
  for (INT_PTR k = 0; k < candidates.m_arr.GetSize(); ++k) {
    const CAdsResbufCircle& candidate = candidates.m_arr[k];
    CAdsResbufCircles around;
    circles.findSame(candidate, around, 1, 0, 0, 0);
    // A group of a different size is rejected before any member is searched.
    if (around.m_arr.GetSize() != n) continue;
    CAdsResbufCircles taken;
    bool matches = true;
    for (INT_PTR a = 0; a < n && matches; ++a) {
      CAdsResbufCircles same;
      matches = around.findSame(companions.m_arr[a], same, 0, 1, 1, 1) != 0;
      // Only the first like element found stands for this companion in the candidate's output.
      if (matches) taken.m_arr.Add(same.m_arr[0]);
    }
    if (!matches) continue;
    result.Add(candidate.getEntName());
    taken.getSS(result);
  }
  // The pick and its companions are added after every matching candidate, so the set ends with
  // them.
  result.Add(picked.getEntName());
  companions.getSS(result);
  // The centres come from the whole result, candidates included; the list is released once it has
  // been stored in the symbol.
  resbuf* centres = result.getRBCircleCenter();
  acedPutSym(L"circle#cen", centres);
  acutRelRb(centres);
}

}  // namespace

// Returns 1 even when the pick is unreadable or of another kind; g_qcircleSet is then an empty
// set.
int SelectLikeEntities(const CAdsName& picked, const CAdsName& drawing) {
  // The last set is freed, and its name forgotten: once freed, the name may
  // come back for a set someone else holds.
  acedSSFree(g_qcircleSet);
  ads_name_clear(g_qcircleSet);
  CAdsSelectionSets members;
  // Returns 0 before any set is named, so g_qcircleSet stays cleared.
  if (members.AddSS(drawing) != RTNORM) return 0;
  CAdsResbufBlockInserts inserts;
  CAdsResbufCircles circles;
  const long count = members.Length();
  for (long i = 0; i < count; ++i) {
    CAdsResbufEntity member;
    // Members that cannot be read are skipped rather than failing the call.
    if (!member.init(members[i], 0)) continue;
    if (member.isInsert()) inserts.Add(member);
    else if (member.isCircle() || member.isArc()) circles.Add(member);
  }
  CAdsResbufEntity pick;
  const bool known = pick.init(picked, 0) && !pick.IsNULL();
  CAdsSelectionSets result(0);
  // The new set's name is copied into g_qcircleSet before anything is added, and the helpers add
  // to that same named set.
  result.m_ssName.Get(g_qcircleSet);
  if (known && pick.isInsert()) addLikeInserts(pick, inserts, result);
  else if (known && (pick.isCircle() || pick.isArc())) addLikePatterns(pick, circles, result);
  return 1;
}

int LispQCircle() {
  CAdsResbuf args;
  args.Attach(acedGetArgs(), 1);
  dv::entry::ArgCursor item(args.getList());
  ads_name pickedName;
  // A first argument that is not an entity name ends the call with RTERROR.
  if (!CheckedEntity(item, pickedName)) return RTERROR;
  const CAdsName picked(pickedName);

  resbuf* filter =
      acutBuildList(-4, L"<OR", RTDXF0, L"ARC", RTDXF0, L"CIRCLE", RTDXF0, L"INSERT", -4, L"OR>", 0);
  CAdsSelectionSets drawing;
  const int status = drawing.Get(L"X", nullptr, nullptr, filter);
  acutRelRb(filter);
  // When the drawing has no arc, circle or insert, only a message is printed, and RTNORM is
  // returned without acedRetName.
  if (status != RTNORM) {
    acutPrintf(L"\n当前图中没有ARC,CIRCLE,BLOCK!\n");
    return RTNORM;
  }
  // The set is handed back only when SelectLikeEntities took over the drawing set.
  if (SelectLikeEntities(picked, drawing.m_ssName)) acedRetName(g_qcircleSet, RTPICKS);
  return RTNORM;
}
