/*
 * Turns a lightweight polyline into a list of line, arc and corner records for unfold and unbend,
 * reverses single records, and reads the unfold factor table from a text file. FindUnfoldFactor
 * picks the table section by bend angle and the row by nearest ratio, reordering that section in
 * place; BendAngleDeg supplies the angle from an arc's bulge.
 */
#include "profile.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "base/strutil.h"
#include "db/dbopened.h"
#include "db/dbpl.h"
#include "geomutil.h"
#include "tangent.h"
#include "toolfiles.h"

namespace {

// The bend-angle limits of the table's four sections, in degrees.
constexpr double kSection1From = 90.0001;
// A bend up to 90.0001 degrees uses section 0, below 179.9999 section 1, below 269.9999 section 2,
// and any larger bend section 3; 180 therefore falls in section 2.
constexpr double kSection2From = 179.9999;
constexpr double kSection3From = 269.9999;

bool walkSegments(AcDbObjectId id, ProfileList& list, bool corners) {
  dv::Opened<AcDbPolyline> pl(id, AcDb::kForRead);
  if (!pl) return false;
  ProfileList found;
  // Segment kinds other than line or arc, such as the end vertex of an open polyline or a
  // zero-length segment, are skipped by the default case.
  for (unsigned int i = 0; i < pl->numVerts(); ++i) {
    stProfileSegment seg;
    switch (pl->segType(i)) {
      case AcDbPolyline::kLine:
        seg.type = stProfileSegment::kLine;
        pl->getLineSegAt(i, seg.line);
        break;
      case AcDbPolyline::kArc:
        seg.type = stProfileSegment::kArc;
        pl->getArcSegAt(i, seg.arc);
        break;
      default: continue;
    }
    // The corner goes between two line records that are adjacent in the found list: an arc between
    // them prevents it, but a skipped segment does not.
    if (corners && seg.type == stProfileSegment::kLine && !found.empty() &&
        found.back().type == stProfileSegment::kLine) {
      stProfileSegment corner = found.back();
      corner.type = stProfileSegment::kCorner;
      found.push_back(corner);
    }
    found.push_back(seg);
  }
  pl.close();
  // The records are appended only after the walk, so entries already in the list are kept ahead of
  // them.
  list.insert(list.end(), found.begin(), found.end());
  return true;
}

// Spaces (U+0020 only) off both ends.
std::wstring trimSpaces(const std::wstring& text) {
  const std::size_t first = text.find_first_not_of(L' ');
  if (first == std::wstring::npos) return std::wstring();
  // For example, "  1.5 0.3 " becomes "1.5 0.3"; text made only of spaces gives "".
  return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

}  // namespace

bool GetProfileSegments(AcDbObjectId id, ProfileList& list) { return walkSegments(id, list, false); }
bool GetUnbendSegments(AcDbObjectId id, ProfileList& list) { return walkSegments(id, list, true); }

void ReverseSegment(stProfileSegment& seg) {
  if (seg.type == stProfileSegment::kArc) {
    const AcGePoint2d mid = GetArcSideTestPoint(seg.arc, 0.0).convert2d();
    seg.arc = AcGeCircArc2d(seg.arc.endPoint(), mid, seg.arc.startPoint());
  } else {
    seg.line.set(seg.line.endPoint(), seg.line.startPoint());
  }
}

bool ReadUnfoldTable(const CString& path, UnfoldTable& table) {
  std::vector<std::wstring> lines;
  if (!dv::wktools::ReadTextLines(path, lines)) return false;
  bool started = false;
  UnfoldSection section;
  for (const std::wstring& line : lines) {
    if (line.find(L"--") != std::wstring::npos) {
      // Each "--" line closes the section before it, even an empty one, and lines before the first
      // "--" are ignored.
      if (started) table.push_back(section);
      section.clear();
      started = true;
      continue;
    }
    if (!started) continue;
    const std::wstring row = trimSpaces(line);
    const std::size_t space = row.find(L' ');
    const std::wstring ratio = row.substr(0, space);
    // The ratio runs up to the first space; a row with no space gets factor 0.
    const std::wstring factor = space == std::wstring::npos ? L"0" : trimSpaces(row.substr(space + 1));
    std::pair<double, double> values;
    if (!dv::parseFiniteRealPrefix(ratio, values.first) || !dv::parseFiniteRealPrefix(factor, values.second))
      return false;
    section.push_back(values);
  }
  // The last section is kept only if it has rows, so a trailing "--" adds no empty section.
  if (!section.empty()) table.push_back(section);
  return true;
}

double FindUnfoldFactor(UnfoldTable& table, double angleDeg, double ratio) {
  if (table.empty()) return 0.0;
  std::size_t index = angleDeg <= kSection1From ? 0 : angleDeg < kSection2From ? 1 : angleDeg < kSection3From ? 2 : 3;
  // With two sections, an angle of 200 selects index 2, which is clamped to 1.
  index = std::min(index, table.size() - 1);
  UnfoldSection& rows = table[index];
  if (rows.empty()) return 0.0;
  // Ties keep the current order: for ratio 1.5 with rows 1.0 and 2.0, whichever comes first wins
  // and stays first for later lookups.
  std::stable_sort(rows.begin(), rows.end(), [ratio](const auto& a, const auto& b) {
    return std::fabs(a.first - ratio) < std::fabs(b.first - ratio);
  });
  return rows.front().second;
}

double BendAngleDeg(const AcGeCircArc2d& arc) { return 4.0 * std::atan(std::fabs(GetArc2dBulge(arc))) * 180.0 / kPi; }
