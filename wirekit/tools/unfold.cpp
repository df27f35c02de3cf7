/*
 * Offsets a drawn profile by the sheet thickness to the picked side, draws the offset face and
 * writes a bend report. UnfoldProfile picks the side with FindNearestSegment. UnfoldSegment then
 * offsets each record in turn, joins it to the last offset record and closes gaps with a fill arc,
 * while a source list keeps one record for each offset record. A failing record is marked with a
 * circle instead; otherwise the offset face becomes a polyline and UnfoldReport writes one line
 * per record to UNFOLD3.DAT in the install folder.
 */
#include "unfold.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "ads/ads.h"
#include "base/strutil.h"
#include "db/dbents.h"
#include "db/dbopened.h"
#include "db/dbpl.h"
#include "dbxdata.h"
#include "geomutil.h"
#include "mfc/afxmsgbox.h"
#include "entry/lispargs.h"
#include "toolfiles.h"
#include "workers.h"

namespace {

// How far the marker circle reaches past the failing segment's length.
constexpr double kMarkerExtra = 1.0;
// The far-away distance of a record that is neither a line nor an arc.
constexpr double kNoDistance = 1e8;

using Seg = stProfileSegment;

AcGePoint2d segStart(const Seg& s) { return s.type == Seg::kLine ? s.line.startPoint() : s.arc.startPoint(); }
AcGePoint2d segEnd(const Seg& s) { return s.type == Seg::kLine ? s.line.endPoint() : s.arc.endPoint(); }

bool UnfoldArgs(const resbuf* args, MyCmd_Unfold::CUnfold& p, long& color) {
  dv::entry::ArgCursor a(args);
  // The profile: the entity named, or the first of the set.
  ads_name set = {0, 0};
  // A selection set gives its first member, or a zeroed name when that lookup fails; otherwise a
  // single entity name is expected.
  if (a.selectionSet(set)) {
    if (acedSSName(set, 0, p.m_name) != RTNORM) p.m_name[0] = p.m_name[1] = 0;
  } else if (!a.entity(p.m_name)) {
    acutPrintf(L"\n Parameters error!");
    return false;
  }
  AcGePoint3d pick;
  int colorIndex = 0;
  if (!a.point(pick) || !a.number(p.m_dThickness, dv::entry::TextNumber::real) || !a.text(p.m_strTablePath) ||
      !a.integer(colorIndex, dv::entry::IntForm::whole)) {
    acutPrintf(L"\nParam error!");
    return false;
  }
  color = colorIndex;
  p.m_dPickX = pick.x;
  p.m_dPickY = pick.y;
  acdbGetObjectId(p.m_id, p.m_name);
  return true;
}

// A new entity on the profile's layer in the given colour, appended.
void AppendOnLayer(AcDbEntity* ent, AcDbObjectId layerId, long color) {
  ent->setLayer(layerId);
  ent->setColorIndex(static_cast<Adesk::UInt16>(color));
  if (AppendToModelSpace(ent).isNull()) delete ent;
}

// Each char is copied into one wide character, which suits the digits, spaces and fixed words the
// report formats.
std::wstring Widen(const char* text) { return std::wstring(text, text + std::char_traits<char>::length(text)); }

// The lines of UNFOLD3.DAT for the offset and source lists.
std::vector<std::wstring> UnfoldReport(const ProfileList& offset, const ProfileList& source, UnfoldTable& table,
                                       double t) {
  std::vector<std::wstring> lines;
  char text[256];
  // Records are numbered by position, so a record skipped for having no sized arc leaves a gap in
  // the numbers. An offset corner paired with a source arc takes the source arc and inner radius
  // 0.
  for (std::size_t j = 0; j < offset.size(); ++j) {
    const Seg& p = offset[j];
    const Seg& s = source[j];
    const int number = static_cast<int>(j + 1);
    if (p.type == Seg::kLine) {
      std::snprintf(text, sizeof text, "%-9d%s%50s%-10.3f", number, "LINE      ", "", p.line.length());
      lines.push_back(Widen(text));
      continue;
    }
    const AcGeCircArc2d* bend = nullptr;
    if (p.type == Seg::kArc && p.arc.radius() > kProfileTol) bend = &p.arc;
    else if (s.type == Seg::kArc && s.arc.radius() > kProfileTol) bend = &s.arc;
    if (bend == nullptr) continue;
    const double a = BendAngleDeg(*bend);
    const double r = p.type == Seg::kArc && s.type == Seg::kArc ? std::min(p.arc.radius(), s.arc.radius()) : 0.0;
    const double k = FindUnfoldFactor(table, a, r / t);
    // n is the neutral radius: t=2, r=3 and a factor of 0.4 give 3.8, and the last column is the
    // length over the bend angle.
    const double n = k * t + r;
    std::snprintf(text, sizeof text, "%-9d%s%-10.3f%-10.3f%-10.3f%-10.3f%-10.3f%-10.3f", number, "IARC      ", t, r,
                  r / t, n, a, kBendLengthPerDegree * a * n);
    lines.push_back(Widen(text));
  }
  return lines;
}

}  // namespace

bool FindNearestSegment(const AcGePoint2d& pick, const ProfileList& list, bool& rightSide) {
  if (list.empty()) return false;
  std::size_t nearest = 0;
  double best = kNoDistance;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Seg& s = list[i];
    double d = kNoDistance;
    if (s.type == Seg::kLine) d = s.line.distanceTo(pick);
    else if (s.type == Seg::kArc) d = s.arc.distanceTo(pick);
    // A tie keeps the earlier record; records that are neither line nor arc sit at the far
    // distance.
    if (i == 0 || d < best) {
      nearest = i;
      best = d;
    }
  }
  const Seg& s = list[nearest];
  if (s.type == Seg::kLine) {
    const AcGeVector2d v = pick - s.line.closestPointTo(pick);
    const AcGeVector2d d = s.line.endPoint() - s.line.startPoint();
    // g is the turn from the offset vector to the line's direction, brought above zero, and under
    // 180 degrees means the pick is on the right. With direction at 0 degrees and the pick below
    // at 270: g=-270+360=90, so right.
    double g = d.angle() - v.angle();
    while (g <= -kProfileTol) g += kTwoPi;
    rightSide = g < kPi;
  } else if (s.type == Seg::kArc) {
    const bool inside = (pick - s.arc.center()).length() < s.arc.radius();
    // A clockwise arc has its centre on the right, so inside means right.
    rightSide = inside == s.arc.isClockWise();
  }
  return true;
}

bool UnfoldSegment(const ProfileList& drawn, std::size_t i, bool rightSide, double t, ProfileList& source,
                   ProfileList& offset) {
  const Seg& seg = drawn[i];
  source.push_back(seg);
  Seg rec = seg;
  if (seg.type == Seg::kLine) {
    const AcGeVector2d d = seg.line.endPoint() - seg.line.startPoint();
    AcGeVector2d n = d;
    // The right side turns the direction clockwise by a quarter turn.
    n.rotateBy(rightSide ? -kHalfPi : kHalfPi);
    n = n.normal() * t;
    rec.line.set(seg.line.startPoint() + n, seg.line.startPoint() + n + d);
  } else {
    // Offsetting away from the centre grows the radius: radius 5 with t 2 gives 7 away from the
    // centre or 3 toward it; toward it, radius 2 collapses to a corner and radius 1.5 fails.
    const bool away = seg.arc.isClockWise() != rightSide;
    const double radius = away ? seg.arc.radius() + t : seg.arc.radius() - t;
    if (radius < -kProfileTol) return false;
    if (std::fabs(radius) <= kProfileTol) {
      rec.type = Seg::kCorner;  // collapsed: the face has a sharp corner here
      offset.push_back(rec);
      return true;
    }
    rec.arc.setRadius(radius);
  }

  // Corners are skipped, so the join is made with the last real record.
  const Seg* prev = nullptr;
  for (auto it = offset.rbegin(); it != offset.rend(); ++it) {
    if (it->type != Seg::kCorner) {
      prev = &*it;
      break;
    }
  }
  if (prev == nullptr) {
    offset.push_back(rec);
    return true;
  }

  const AcGeTol tol(kProfileTol, kProfileTol);
  int count = 0;
  AcGePoint2d p1, p2;
  if (prev->type == Seg::kArc && rec.type == Seg::kArc) prev->arc.intersectWith(rec.arc, count, p1, p2, tol);
  else if (prev->type == Seg::kArc) prev->arc.intersectWith(rec.line, count, p1, p2, tol);
  else if (rec.type == Seg::kArc) rec.arc.intersectWith(prev->line, count, p1, p2, tol);
  else count = prev->line.intersectWith(rec.line, p1, tol) ? 1 : 0;

  const AcGePoint2d prevEnd = segEnd(*prev);
  // Two crossings, or one that is not at the previous end, mean the offsets do not meet end to
  // end, and the record fails.
  if (count >= 2) return false;
  if (count == 1) {
    if (!p1.isEqualTo(prevEnd, tol)) return false;
    offset.push_back(rec);
    return true;
  }
  // A gap: closed by the fill arc about the corner.
  const AcGePoint2d c = seg.type == Seg::kLine ? seg.line.startPoint() : seg.arc.startPoint();
  const AcGePoint2d newStart = segStart(rec);
  // Both ends lie t from the source corner c, since the offset moved each start by t, and the
  // middle point bisects the angle between them, so the fill is a radius-t arc about c.
  const AcGeVector2d u1 = prevEnd - c, u2 = newStart - c;
  AcGeVector2d turned;
  if (rightSide) {
    double a = u2.angle() - u1.angle();
    if (a < 0) a += kTwoPi;
    turned = u1;
    turned.rotateBy(a / 2);
  } else {
    double a = u1.angle() - u2.angle();
    if (a < 0) a += kTwoPi;
    turned = u2;
    turned.rotateBy(a / 2);
  }
  Seg fill;
  fill.type = Seg::kArc;
  fill.arc = AcGeCircArc2d(prevEnd, c + turned, newStart);
  offset.push_back(fill);
  offset.push_back(rec);
  Seg corner = fill;
  corner.type = Seg::kCorner;
  // A corner record goes into source before the segment, keeping source and offset the same
  // length; the report lists the fill as a bend of inner radius 0.
  source.insert(source.end() - 1, corner);
  return true;
}

void UnfoldProfile(const resbuf* args) {
  MyCmd_Unfold::CUnfold p;
  long color = 0;
  if (!UnfoldArgs(args, p, color)) return;

  ProfileList drawn;
  if (!GetProfileSegments(p.m_id, drawn)) return;
  AcDbObjectId layerId;
  dv::Opened<AcDbEntity> profile;
  if (profile.open(p.m_id, AcDb::kForRead) == Acad::eOk) {
    layerId = profile->layerId();
    profile.close();
  }

  bool rightSide = false;
  FindNearestSegment(AcGePoint2d(p.m_dPickX, p.m_dPickY), drawn, rightSide);

  ProfileList source, offset;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    if (UnfoldSegment(drawn, i, rightSide, p.m_dThickness, source, offset)) continue;
    const AcGePoint2d a = segStart(drawn[i]), b = segEnd(drawn[i]);
    // The circle, at the failing record's start and a little wider than its chord, marks that
    // record; no face is drawn.
    AppendOnLayer(new AcDbCircle(AcGePoint3d(a.x, a.y, 0.0), AcGeVector3d::kZAxis, (b - a).length() + kMarkerExtra),
                  layerId, color);
    return;
  }
  if (offset.empty()) return;

  auto* face = new AcDbPolyline();
  unsigned int n = 0;
  for (const Seg& s : offset) {
    if (s.type == Seg::kLine) face->addVertexAt(n++, s.line.startPoint(), 0.0);
    else if (s.type == Seg::kArc) face->addVertexAt(n++, s.arc.startPoint(), GetArc2dBulge(s.arc));
  }
  // Corner records add no vertex; the last record's end is added unless that record is a corner.
  if (offset.back().type != Seg::kCorner) face->addVertexAt(n++, segEnd(offset.back()), 0.0);
  AppendOnLayer(face, layerId, color);

  // The face is already drawn when the table or the folder turns out to be missing.
  UnfoldTable table;
  if (!ReadUnfoldTable(p.m_strTablePath, table)) {
    AfxMessageBox(L"Can't find unfold input file");
    return;
  }
  const CString folder = dv::wktools::InstallFolder();
  if (folder.IsEmpty()) {
    AfxMessageBox(dv::wktools::kNoInstallFolder);
    return;
  }
  const std::vector<std::wstring> report = UnfoldReport(offset, source, table, p.m_dThickness);
  if (!dv::wktools::WriteTextLines(folder + L"\\UNFOLD3.DAT", report)) AfxMessageBox(L"Can't find unfold output file");
}
