/*
 * Draws one chamfer callout per group of chamfer entries of equal size. AddChamferCallouts takes
 * the first remaining entry, gathers every entry within kCalloutSizeTol of it, and repeats on the
 * rest until none remain. CalloutCarrier picks which chamfer of a group carries the leader, using
 * the defining points CalloutDefiningPoints reads from the x and y records' dimensions.
 * CalloutDraw builds a three-vertex leader and an MText, both appended to model space, with the
 * text from ChamferCalloutText.
 */
#include "callouts.h"

#include <cmath>
#include <cwchar>
#include <limits>
#include <memory>

#include "db/dbopened.h"
#include "dbnames.h"
#include "dbxdata.h"

namespace {

// The defining points of the records' dimensions, x records first.
std::vector<AcGePoint3d> CalloutDefiningPoints(const std::vector<CDimPointRecord>& xRecords,
                                               const std::vector<CDimPointRecord>& yRecords) {
  std::vector<AcGePoint3d> out;
  // The x records are visited first, then the y records.
  for (const auto* records : {&xRecords, &yRecords}) {
    for (const CDimPointRecord& rec : *records) {
      dv::Opened<AcDbOrdinateDimension> dim;
      // Records with no dimension, or whose dimension cannot be opened, add no point.
      if (rec.m_idDim.isNull() || dim.open(rec.m_idDim, AcDb::kForRead) != Acad::eOk) continue;
      out.push_back(dim->definingPoint());
      dim.close();
    }
  }
  return out;
}

// The entry of the group farthest from its nearest defining point; the
// earlier one on a tie, the first when there is no defining point.
const CChamferEntry& CalloutCarrier(const std::vector<CChamferEntry>& group, const std::vector<AcGePoint3d>& points) {
  // Starting at -1 lets the first entry win the first comparison, since every distance is at least
  // 0. The strict > keeps the earlier entry on a tie. With nearest distances 3 and 5, entry 1 is
  // chosen.
  std::size_t best = 0;
  double bestDist = -1.0;
  // With no points the loop never runs and entry 0 is returned.
  for (std::size_t i = 0; i < group.size() && !points.empty(); ++i) {
    double nearest = std::numeric_limits<double>::max();
    for (const AcGePoint3d& p : points) nearest = std::min(nearest, group[i].m_ptMid.distanceTo(p));
    if (nearest > bestDist) {
      bestDist = nearest;
      best = i;
    }
  }
  return group[best];
}

// Corners 0 and 1 point left and corners 0 and 3 point up. With DIMEXL 10, d = 7.071 + 2.5 =
// 9.571. For corner 0 at mid (0,0), the knee is (-9.571, 9.571) and the landing ends at (-14.571,
// 9.571).
AcDbObjectId CalloutDraw(const CChamferEntry& entry, int count, const CAutoDimConfig& cfg) {
  const CDimTextConfig& text = cfg.m_text;
  const CDimLayoutConfig& lay = cfg.m_layout;
  const int c = entry.m_nCorner;
  const bool left = c == 0 || c == 1;
  const double d = lay.m_dDimExl / std::sqrt(2.0) + kCalloutLeaderReach;
  const double dx = left ? -d : d;
  const double dy = (c == 0 || c == 3) ? d : -d;
  const double h = left ? -lay.m_dDimExl / 2 : lay.m_dDimExl / 2;
  const AcGePoint3d m = entry.m_ptMid;
  const AcGePoint3d knee(m.x + dx, m.y + dy, m.z), end(m.x + dx + h, m.y + dy, m.z);

  auto leader = std::make_unique<AcDbLeader>();
  leader->appendVertex(m);
  leader->appendVertex(knee);
  leader->appendVertex(end);
  leader->setDimtxsty(GetTextStyleId(text.m_strDimStyle));
  leader->setDimclrd(lay.m_nDimLineColor);
  leader->setDimasz(text.m_dTextHeight * kCalloutArrowShare);
  leader->setDimgap(text.m_dDimExo2);
  leader->setDimscale(1.0);
  leader->setLayer(lay.m_strDimLayer);

  auto mtext = std::make_unique<AcDbMText>();
  mtext->setLayer(lay.m_strDimLayer);
  mtext->setColorIndex(static_cast<Adesk::UInt16>(text.m_nDimTextColor));
  mtext->setTextHeight(text.m_dDbDimScale * text.m_dTextHeight);
  // The text hangs away from the landing: attached at its right side when the leader points left.
  mtext->setAttachment(left ? AcDbMText::kMiddleRight : AcDbMText::kMiddleLeft);
  mtext->setContents(ChamferCalloutText(count, entry.m_dSize, text.m_nDimPrec, text.m_nDim0Erase));
  mtext->setLocation(AcGePoint3d(end.x + (left ? -text.m_dDimExo2 : text.m_dDimExo2), end.y, end.z));
  // The text goes in first so that its id exists when the leader is given it as annotation.
  const AcDbObjectId textId = AppendToModelSpace(mtext.get());
  // Ownership passes to the database only when the append gave an id; otherwise the unique_ptr
  // deletes the object.
  if (!textId.isNull()) mtext.release();
  if (lay.m_nAdimStyle != 0 && !textId.isNull()) leader->attachAnnotation(textId);
  const AcDbObjectId leaderId = AppendToModelSpace(leader.get());
  if (!leaderId.isNull()) leader.release();
  return leaderId;
}

}  // namespace

// With count 4, size 2, decimals 2: "2.00" becomes "2.", then "4-C2" when dim0Erase is 1 and
// "4-C2.0" otherwise. Size 1.5 gives "C1.50", trimmed to "C1.5".
CString ChamferCalloutText(int count, double size, int decimals, int dim0Erase) {
  // The value is formatted directly: decimals is 0..8, so the buffer holds
  // any size a drawing can carry.
  wchar_t value[400];
  std::swprintf(value, sizeof value / sizeof value[0], L"%.*f", decimals, size);
  CString number(value);
  // Zeros are trimmed only after a decimal point, so with 0 decimals "20" keeps its zero.
  if (number.Find(L'.') >= 0) {
    number.TrimRight(L'0');
    if (number.Right(1) == L".") {
      if (dim0Erase == 1) number.Delete(number.GetLength() - 1);
      else number += L"0";
    }
  }
  CString out;
  if (count > 1) out.Format(L"%d-", count);
  return out + L"C" + number;
}

std::vector<AcDbObjectId> AddChamferCallouts(const std::vector<CChamferEntry>& chamfers, const CAutoDimConfig& cfg,
                                             const std::vector<CDimPointRecord>& xRecords,
                                             const std::vector<CDimPointRecord>& yRecords) {
  std::vector<AcDbObjectId> made;
  std::vector<CChamferEntry> rest(chamfers);
  std::vector<AcGePoint3d> points;
  bool pointsRead = false;
  while (!rest.empty()) {
    // Entries are compared with the group's first entry, not with each other, so each pass empties
    // at least that entry and the loop ends.
    std::vector<CChamferEntry> group{rest.front()};
    std::vector<CChamferEntry> others;
    for (std::size_t i = 1; i < rest.size(); ++i) {
      if (std::fabs(rest[i].m_dSize - rest.front().m_dSize) < kCalloutSizeTol) group.push_back(rest[i]);
      else others.push_back(rest[i]);
    }
    rest.swap(others);
    // Defining points are read once, and only when some group has more than one member.
    if (group.size() > 1 && !pointsRead) {
      points = CalloutDefiningPoints(xRecords, yRecords);
      pointsRead = true;
    }
    const AcDbObjectId id = CalloutDraw(CalloutCarrier(group, points), static_cast<int>(group.size()), cfg);
    // Leaders that could not be appended are left out of the answer.
    if (!id.isNull()) made.push_back(id);
  }
  return made;
}
