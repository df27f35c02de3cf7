/*
 * Holds an entity's group list in m_pList and moves it between drawing and memory: init loads it,
 * Make creates an entity from it, Modify writes it back and Del erases the entity. Make, getCopy
 * and getOffset find the new entity by comparing the drawing's last entity before and after,
 * because acdbEntMake and the COPY and OFFSET commands give no name back. Property getters supply
 * defaults for missing groups. The extended-data routines work on the -3 part of the list through
 * a CAdsResbufXData view pointing into it, finding, replacing and removing blocks by application
 * name or wildcard pattern.
 */
#include "adsentity.h"

#include <vector>

#include "editor/command.h"
#include "editor/userinput.h"
#include "sysvarhelp.h"

namespace {

// The last entity of the drawing, null when there is none.
CAdsEntity lastEntity() {
  CAdsEntity last;
  if (last.Last() != RTNORM) last.SetNull();
  return last;
}

// The block (from its 1001 item) that follows the item `from`: its last
// data item, or null when it has none.
resbuf* blockEnd(resbuf* regApp) {
  resbuf* last = nullptr;
  // The result is null when the 1001 item is followed at once by another 1001 item or by the end
  // of the list.
  for (resbuf* rb = regApp->rbnext; rb && rb->restype != 1001; rb = rb->rbnext) last = rb;
  return last;
}

}  // namespace

int CAdsResbufEntity::init(const CString& handle, int withXData) {
  CAdsName name;
  name.init(handle);
  return init(name, withXData);
}

int CAdsResbufEntity::init(const CAdsName& name, int withXData) { return init(CAdsEntity(name), withXData); }

int CAdsResbufEntity::init(const CAdsEntity& entity, int withXData) {
  // A null entity returns 0 and keeps the current list.
  if (entity.IsNull()) return 0;
  Release();
  m_pList = entity.Get(withXData);
  return 1;
}

int CAdsResbufEntity::Make(CAdsEntity& entity) {
  // Example: the last entity is A before the call. If it is B afterwards, entity becomes B and the
  // list is reloaded with group -1 and extended data. If it is still A, entity is null and the
  // built list stays, though RTNORM is returned.
  const CAdsEntity before = lastEntity();
  const int status = acdbEntMake(m_pList);
  if (status != RTNORM) return status;
  entity = lastEntity();
  if (entity == before) entity.SetNull();
  if (!entity.IsNull()) {
    Release();
    m_pList = entity.Get(1);
  }
  return RTNORM;
}

int CAdsResbufEntity::Modify() { return acdbEntMod(m_pList) == RTNORM ? 1 : 0; }

int CAdsResbufEntity::ModifyMade() {
  if (Modify()) return 1;
  Del();
  return 0;
}

int CAdsResbufEntity::Del() {
  CAdsEntity e = getAdsEntity();
  return e.Del() == RTNORM ? 1 : 0;
}

int CAdsResbufEntity::getCopy(CAdsResbufEntity& target) const {
  CAdsSelectionSets set;
  set.Add(getEntName());
  const CAdsEntity before = lastEntity();
  const double origin[3] = {0.0, 0.0, 0.0};
  // COPY with both displacement points at the origin puts the copy on top of the source; the empty
  // string ends object selection.
  acedCommand(RTSTR, L"copy", RTPICKS, set.m_ssName.name(), RTSTR, L"", RT3DPOINT, origin, RT3DPOINT, origin,
              RTNONE);
  const CAdsEntity after = lastEntity();
  if (after == before || after.IsNull()) return 0;
  return target.init(after, 1);
}

int CAdsResbufEntity::getOffset(double distance, const CGePiont& side, CAdsResbufEntity& target) const {
  CAdsSelectionSets set;
  set.Add(getEntName());
  const CAdsEntity before = lastEntity();
  // Object snap is turned off so the side point is used as given. The old OSMODE is restored after
  // the command, or 0 if it could not be read.
  int osmode = 0;
  if (GetSysVarInt(L"OSMODE", osmode) != RTNORM) osmode = 0;
  SetSysVarInt(L"OSMODE", 0);
  double p[3];
  side.GetAdsPoint(p);
  acedCommand(RTSTR, L"offset", RTREAL, distance, RTPICKS, set.m_ssName.name(), RT3DPOINT, p, RTSTR, L"", RTNONE);
  SetSysVarInt(L"OSMODE", osmode);
  const CAdsEntity after = lastEntity();
  if (after == before || after.IsNull()) return 0;
  return target.init(after, 1);
}

CAdsName CAdsResbufEntity::getEntName() const {
  resbuf* rb = Find(kDxfEntName, 0, 0);
  return rb ? CAdsName(rb->resval.rlname) : CAdsName();
}

int CAdsResbufEntity::SetLayer(const CString& layer) {
  if (!hasGroup(kDxfLayer)) return 0;
  return SetStr(kDxfLayer, layer);
}

CString CAdsResbufEntity::getLineType() const {
  const CString name = GetStr(kDxfLineType);
  return name.IsEmpty() ? CString(L"ByLayer") : name;
}

int CAdsResbufEntity::GetColorIndex() const {
  int colour = 0;
  // A missing group 62 and a stored 0 both give 256, so sameParam treats them as the same colour.
  if (!GetInt(kDxfColor, colour) || colour == 0) return 256;
  return colour;
}

CAdsGePoint3d CAdsResbufEntity::GetNormal() const {
  resbuf* rb = Find(kDxfNormal, 0, 0);
  // Without group 210 the extrusion reads as (0, 0, 1), so mirrored() is false for such lists.
  return rb ? GetPoint(rb->resval) : CAdsGePoint3d(0.0, 0.0, 1.0);
}

int CAdsResbufEntity::sameParam(const CAdsResbufEntity* other) const {
  return GetLayer() == other->GetLayer() && GetColorIndex() == other->GetColorIndex() ? 1 : 0;
}

int CAdsResbufEntity::SetProperties(const CAdsResbufEntity& source) {
  SetLayer(source.GetLayer());
  SetLineType(source.getLineType());
  // acdbEntGet leaves 48 out at its default of 1.0: a missing group keeps
  // this list's scale rather than reading it as 0.
  if (source.hasGroup(kDxfLtScale)) SetLineTypeScale(source.GetLineTypeScale());
  SetColorIndex(source.GetColorIndex());
  copyXdata(source);
  return 1;
}

int CAdsResbufEntity::getXData(CAdsResbufXData& view) const {
  resbuf* rb = Find(kDxfXData, 0, 0);
  // The view points into this list from its -3 item on; with no -3 it stays empty and 0 is
  // returned.
  view.Attach(rb, 0);
  return rb ? 1 : 0;
}

resbuf* CAdsResbufEntity::NewXData() {
  resbuf* marker = acutNewRb(kDxfXData);
  // Find returns the first -3, which is the new marker only when the list had none; copyXdata
  // calls this after removing the old blocks.
  Join(marker);
  return Find(kDxfXData, 0, 0);
}

int CAdsResbufEntity::copyXdata(const CAdsResbufEntity& source) {
  CAdsResbufXData from;
  if (!source.getXData(from)) return 1;
  CAdsResbufXData mine;
  // Existing blocks are removed first, so the copied blocks replace them rather than being added
  // to them.
  if (getXData(mine)) RemoveXDataAll();
  resbuf* marker = NewXData();
  CAdsResbuf copy;
  from.CopyRB(copy);
  resbuf* chain = copy.getList();
  resbuf* items = chain ? chain->rbnext : nullptr;
  if (chain) chain->rbnext = nullptr;  // the copied -3 alone stays with `copy`
  // The copied items are hung after the marker at the end of this list; the drawing sees them only
  // after Modify.
  resbuf* tail = marker;
  while (tail->rbnext) tail = tail->rbnext;
  tail->rbnext = items;
  return 1;
}

int CAdsResbufEntity::RemoveXData(const CString& application) {
  const CAdsEntity entity = getAdsEntity();
  // Reloading without extended data leaves one -3 block holding the bare application name, which
  // acdbEntMod takes as removing that application's data. The list is then reloaded from the
  // drawing, so unwritten edits are replaced; 1 is returned whatever Modify gave.
  init(entity, 0);
  resbuf* chain = acutBuildList(kDxfXData, kDxfRegApp, application.GetString(), 0);
  Join(chain);
  Modify();
  init(entity, 1);
  return 1;
}

int CAdsResbufEntity::RemoveXDataAll() { return removeXDataMatching(nullptr); }

int CAdsResbufEntity::RemoveXDataEx(const CString& pattern) { return removeXDataMatching(&pattern); }

int CAdsResbufEntity::removeXDataMatching(const CString* pattern) {
  CAdsResbufXData view;
  if (!getXData(view)) return 1;
  CAdsResbufTableAPPID table;
  // Next(1) starts at the first APPID record and Next(0) continues. Each record is released once
  // its group 2 name is read, and a null pattern matches every name.
  for (resbuf* rec = table.Next(1); rec; rec = table.Next(0)) {
    const CString name = rec->rbnext && rec->rbnext->restype == 2 ? GetStr(rec->rbnext->resval) : CString();
    acutRelRb(rec);
    if (name.IsEmpty()) continue;
    if (pattern && !strMatch(name.GetString(), pattern->GetString())) continue;
    resbuf* last = nullptr;
    if (view.findXdata(name, last)) {
      // RemoveXData reloaded the list, so the view is fetched again; when no -3 remains the walk
      // stops.
      RemoveXData(name);
      if (!getXData(view)) break;
    }
  }
  return 1;
}

wchar_t CAdsResbufEntity::strMatch(const wchar_t* text, const wchar_t* pattern) {
  if (!text || !pattern) return 0;
  // An empty text matches only an empty pattern, even when the pattern is "*".
  if (*text == 0) return *pattern == 0 ? 1 : 0;
  // Greedy scan with one backtrack point: the last star seen and where the
  // text stood when it was met. Linear memory, any length.
  const wchar_t* t = text;
  const wchar_t* p = pattern;
  const wchar_t* star = nullptr;
  const wchar_t* resume = nullptr;
  while (*t) {
    if (*p == L'?' || (*p != L'*' && *p == *t)) {
      ++t;
      ++p;
    } else if (*p == L'*') {
      star = p++;
      resume = t;
    } else if (star) {
      p = star + 1;
      t = ++resume;
    } else {
      return 0;
    }
  }
  while (*p == L'*') ++p;
  return *p == 0 ? 1 : 0;
}

resbuf* CAdsResbufXData::findXdata(const CString& application, resbuf*& last) const {
  for (resbuf* rb = m_pList; rb; rb = rb->rbnext) {
    // CString::Compare is case-sensitive, so names must match exactly; last is written only when a
    // block is found.
    if (rb->restype != kDxfRegApp || GetStr(rb->resval).Compare(application) != 0) continue;
    last = blockEnd(rb);
    return rb;
  }
  return nullptr;
}

int CAdsResbufXData::AddXData(resbuf* block) {
  resbuf* head = block;
  while (head && head->restype != kDxfRegApp) head = head->rbnext;
  // The name comes from the first 1001 item of the handed-over block.
  const CString name = head ? GetStr(head->resval) : CString();
  if (name.IsEmpty()) {
    if (block) acutRelRb(block);  // the block was handed over: nothing keeps it
    return 0;
  }
  // A block added to an empty view reaches no entity's list: the view then
  // owns it, so that it is released with the view.
  if (!m_pList) m_nOwn = 1;
  CAdsResbufTableAPPID table;
  resbuf* rec = table.Search(name, 0);
  // An application not yet registered is registered and the block appended.
  if (!rec) {
    acdbRegApp(name.GetString());
    Join(block);
    return 1;
  }
  acutRelRb(rec);
  resbuf* last = nullptr;
  resbuf* old = findXdata(name, last);
  // For a registered application absent from this view, the block is appended and 0 returned.
  if (!old) {
    Join(block);
    return 0;
  }
  // Example: for X, 1001 A, a1, a2, Y, after is Y. The new block is linked between X and Y, and
  // the old chain from 1001 A to a2 is cut off at a2 and released.
  resbuf* after = last ? last->rbnext : old->rbnext;
  resbuf* pre = GetResbufPre(old);
  resbuf* newTail = block;
  while (newTail->rbnext) newTail = newTail->rbnext;
  newTail->rbnext = after;
  if (pre) {
    pre->rbnext = block;
  } else {
    m_pList = block;
  }
  if (last) {
    last->rbnext = nullptr;
  } else {
    old->rbnext = nullptr;
  }
  acutRelRb(old);
  return 1;
}

resbuf* CAdsResbufXData::findHandle(const CString& application, int first, int second) const {
  resbuf* last = nullptr;
  resbuf* app = findXdata(application, last);
  if (!app) return nullptr;
  // The bounds may come in either order. Example: 5 and 2 give 2..5, and 1071 3 followed by 1071 4
  // returns whatever item comes next, null if the list ends there.
  const int lo = first < second ? first : second;
  const int hi = first < second ? second : first;
  auto within = [&](const resbuf* rb) {
    return rb && rb->restype == 1071 && rb->resval.rlong >= lo && rb->resval.rlong <= hi;
  };
  for (resbuf* rb = app->rbnext; rb && rb->restype != kDxfRegApp; rb = rb->rbnext)
    if (within(rb) && within(rb->rbnext)) return rb->rbnext->rbnext;
  return nullptr;
}
