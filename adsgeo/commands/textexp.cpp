/*
 * Replaces MText or Text entities with closed LWPOLYLINE outlines. LispTextExp takes a selection
 * set and calls ExplodeTextToOutlines for each member. ExplodeTextToOutlines first gets a window
 * from GetTextExtents and reads the outline loops, layer and colour while the text is open. It
 * then zooms to the window, makes one polyline per loop and deletes either the text or the partial
 * outlines before zooming back. During the call, CMDECHO is set to 0 and CLAYER to "0" through
 * CPushVar objects.
 */
#include "textexp.h"

#include <string>
#include <vector>

#include "adsbase.h"
#include "ads/ads.h"
#include "db/dbgeomtext.h"
#include "db/dbobject.h"
#include "db/dbopened.h"
#include "db/dbtext.h"
#include "editor/command.h"
#include "entry/lispargs.h"
#include "getolerance.h"

namespace {

// The MText window's height per unit of actual height, and the share of it
// added above and below the extents.
constexpr double kMTextWindowHeight = 1.2;
// For example, an actual height of 8 gives a window height of 9.6 and a margin of 0.8 above and
// below.
constexpr double kMTextWindowMargin = 1.0 / 12.0;

// What one text gives: its outlines, layer and colour, read while it is open.
struct TextOutlines {
  std::vector<dv::geo::OutlineLoop> loops;
  std::wstring layer;
  // 256 stays as the colour if it is never read.
  int colour = 256;
};

bool readText(AcDbObjectId id, TextOutlines& out) {
  dv::Opened<AcDbEntity> entity(id, AcDb::kForRead);
  if (!entity) return false;
  bool isText = true;
  // MText is tested before Text; any other kind yields no loops and a false result.
  if (entity->isKindOf(AcDbMText::desc())) out.loops = dv::geo::mtextOutlines(static_cast<AcDbMText*>(entity.get()));
  else if (entity->isKindOf(AcDbText::desc())) out.loops = dv::geo::textOutlines(static_cast<AcDbText*>(entity.get()));
  else isText = false;
  ACHAR* layer = entity->layer();
  out.layer = layer ? layer : L"0";
  // The layer buffer returned by layer() is released here; a null name falls back to layer "0".
  acutDelBuffer(layer);
  out.colour = entity->colorIndex();
  // The entity is closed before any outline is made from the read data.
  entity.close();
  return isText;
}

// One closed LWPOLYLINE through the loop's points; its name in `made`.
bool makeOutline(const dv::geo::OutlineLoop& loop, const TextOutlines& text, ads_name made) {
  // The polyline is closed (70 = 1), and its elevation (38) is the first point's z, while each
  // vertex is written flat at z 0.
  resbuf* head = acutBuildList(RTDXF0, L"LWPOLYLINE", 100, L"AcDbEntity", 8, text.layer.c_str(), 62, text.colour, 100,
                               L"AcDbPolyline", 90, static_cast<int>(loop.size()), 70, 1, 38, loop.front().z, 0);
  if (!head) return false;
  resbuf* tail = head;
  while (tail->rbnext) tail = tail->rbnext;
  for (const AcGePoint3d& p : loop) {
    resbuf* vertex = acutNewRb(10);
    vertex->resval.rpoint[0] = p.x;
    vertex->resval.rpoint[1] = p.y;
    vertex->resval.rpoint[2] = 0.0;
    tail->rbnext = vertex;
    tail = vertex;
  }
  const int status = acdbEntMake(head);
  acutRelRb(head);
  // The new outline's name is taken from acdbEntLast right after it is made.
  return status == RTNORM && acdbEntLast(made) == RTNORM;
}

void zoomWindow(const AcDbExtents& window) {
  const AcGePoint3d lo = window.minPoint(), hi = window.maxPoint();
  const ads_point a = {lo.x, lo.y, lo.z}, b = {hi.x, hi.y, hi.z};
  acedCommand(RTSTR, L"zoom", RTSTR, L"W", RT3DPOINT, a, RT3DPOINT, b, RTNONE);
}

// Restores the view that was shown before zoomWindow.
void zoomBack() { acedCommand(RTSTR, L"zoom", RTSTR, L"p", RTNONE); }

}  // namespace

bool GetTextExtents(AcDbObjectId id, AcDbExtents& extents) {
  // MText is tried first, and Text only if the id does not open as MText.
  dv::Opened<AcDbMText> mtext(id, AcDb::kForRead);
  if (!mtext) {
    dv::Opened<AcDbText> text(id, AcDb::kForRead);
    if (!text) return false;
    const Acad::ErrorStatus es = text->getGeomExtents(extents);
    text.close();
    return es == Acad::eOk;
  }
  AcDbExtents box;
  mtext->getGeomExtents(box);
  // The window height is the actual height times 1.2, and the width is the actual width.
  const double w = mtext->actualWidth(), h = mtext->actualHeight() * kMTextWindowHeight;
  AcGePoint3d lower = box.minPoint() - AcGeVector3d(0.0, h * kMTextWindowMargin, 0.0);
  AcGePoint3d upper = box.maxPoint() + AcGeVector3d(0.0, h * kMTextWindowMargin, 0.0);
  switch (mtext->attachment()) {
    case AcDbMText::kTopLeft:
    case AcDbMText::kMiddleLeft:
    case AcDbMText::kBottomLeft:
      // Left attachments keep the lower-left corner, margin included, and extend w across and h up
      // from it.
      upper = AcGePoint3d(lower.x + w, lower.y + h, lower.z);
      break;
    case AcDbMText::kTopCenter:
    case AcDbMText::kMiddleCenter:
    case AcDbMText::kBottomCenter: {
      // Centred attachments place the window about the middle of the margined box; the margins
      // cancel out.
      const AcGePoint3d c((lower.x + upper.x) / 2.0, (lower.y + upper.y) / 2.0, (lower.z + upper.z) / 2.0);
      lower = AcGePoint3d(c.x - w / 2.0, c.y - h / 2.0, c.z);
      upper = AcGePoint3d(c.x + w / 2.0, c.y + h / 2.0, c.z);
      break;
    }
    case AcDbMText::kTopRight:
    case AcDbMText::kMiddleRight:
    case AcDbMText::kBottomRight:
      // Right attachments keep the upper-right corner and extend w back and h down from it.
      lower = AcGePoint3d(upper.x - w, upper.y - h, upper.z);
      break;
    // Other attachments keep the geometric box plus a margin above and below.
    default:
      break;
  }
  mtext.close();
  extents.set(lower, upper);
  return true;
}

bool ExplodeTextToOutlines(AcDbObjectId id) {
  const CPushVar echo(L"CMDECHO", 0);
  const CPushVar layer(L"CLAYER", CString(L"0"));
  AcDbExtents window;
  // A non-text fails here, before the view is zoomed.
  if (!GetTextExtents(id, window)) return false;
  ads_name textName;
  if (acdbGetAdsName(textName, id) != Acad::eOk) return false;
  TextOutlines text;
  // Text that gives no loops is left in place, and nothing is zoomed.
  if (!readText(id, text) || text.loops.empty()) return false;

  zoomWindow(window);
  std::vector<CAdsName> made;
  bool whole = true;
  for (const dv::geo::OutlineLoop& loop : text.loops) {
    ads_name outline;
    if (!makeOutline(loop, text, outline)) {
      whole = false;
      // The first outline that cannot be made stops the loop, so no further outlines are
      // attempted.
      break;
    }
    made.emplace_back(outline);
  }
  // The text goes only once every outline stands; otherwise the outlines
  // made for it go again and the text stays.
  if (!whole) {
    for (const CAdsName& outline : made) acdbEntDel(outline.name());
  } else {
    acdbEntDel(textName);
  }
  // The view is restored whether or not the text was replaced.
  zoomBack();
  return whole;
}

int LispTextExp() {
  resbuf* args = acedGetArgs();
  ads_name set;
  // The arguments are read once and released before the result is checked.
  const bool isSet = dv::entry::ArgCursor(args).selectionSet(set);
  CAdsSelectionSets members;
  const int taken = isSet ? members.AddSS(CAdsName(set)) : RTERROR;
  if (args) acutRelRb(args);
  if (!isSet) return RTERROR;
  // An argument that is not a selection set gives RTERROR, and an unreadable set gives RTNORM with
  // nothing done.
  if (taken != RTNORM) return RTNORM;
  const long n = members.Length();
  for (long i = 0; i < n; ++i) {
    AcDbObjectId id;
    if (acdbGetObjectId(id, members[i].name()) != Acad::eOk) continue;
    // Its result is ignored, so non-text members and failed texts are passed over without a
    // message.
    ExplodeTextToOutlines(id);
  }
  return RTNORM;
}
