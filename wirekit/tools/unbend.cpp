/*
 * Flattens a bent sheet drawn as two faces whose records pair up by index. UnbendProfile gives
 * each bend a surplus length from the unfold table, then flattens outwards from the base straight
 * on both sides. FlattenSide repeats BuildFlatPattern, which straightens the leading bend by
 * moving and rotating every later record and appends one stage per face; the bend table may cut a
 * bend in two first. StageVertices turns each step into one polyline per face, and the pairs are
 * placed side by side.
 */
#include "unbend.h"

#include <algorithm>
#include <cmath>

#include "ads/ads.h"
#include "base/strutil.h"
#include "db/dbopened.h"
#include "db/dbpl.h"
#include "dbxdata.h"
#include "extents.h"
#include "geomutil.h"
#include "mfc/afxmsgbox.h"
#include "entry/lispargs.h"
#include "toolfiles.h"
#include "workers.h"

namespace {

using Seg = stProfileSegment;


bool isArc(const Seg& s) { return s.type == Seg::kArc; }
bool isLine(const Seg& s) { return s.type == Seg::kLine; }
AcGePoint2d startOf(const Seg& s) { return isArc(s) ? s.arc.startPoint() : s.line.startPoint(); }
AcGePoint2d endOf(const Seg& s) { return isArc(s) ? s.arc.endPoint() : s.line.endPoint(); }

// Both members are moved whatever the type, so callers need not check which one a record uses.
void transformSeg(Seg& s, const AcGeMatrix2d& m) {
  s.arc.transformBy(m);
  s.line.transformBy(m);
}

Seg reversed(Seg s) {
  ReverseSegment(s);
  return s;
}

// The arc of the record pair that measures the bend: face 1's when it is an
// arc of some size, else face 2's; null for none.
const AcGeCircArc2d* bendArc(const Seg& a, const Seg& b) {
  if (isArc(a) && a.arc.radius() > kProfileTol) return &a.arc;
  if (isArc(b) && b.arc.radius() > kProfileTol) return &b.arc;
  return nullptr;
}

// The two parts of an arc cut `splitDeg` degrees from its start.
std::pair<AcGeCircArc2d, AcGeCircArc2d> splitArc(const AcGeCircArc2d& arc, double splitDeg) {
  // The split is clamped into the sweep: on an arc from 0 to 90 degrees a split of 30 cuts at 30,
  // and a split of 120 cuts at 90, leaving an empty second part.
  const double sweep = arc.endAng() - arc.startAng();
  const double at = arc.startAng() + std::clamp(splitDeg * kPi / 180.0, 0.0, sweep);
  return {AcGeCircArc2d(arc.center(), arc.radius(), arc.startAng(), at, arc.refVec(), arc.isClockWise()),
          AcGeCircArc2d(arc.center(), arc.radius(), at, arc.endAng(), arc.refVec(), arc.isClockWise())};
}

// An arc at the front becomes its two parts and any other record is doubled; the caller splits
// both faces, so their counts and index pairing still match.
void splitRecord(ProfileList& face, double splitDeg) {
  if (isArc(face[0])) {
    auto [first, second] = splitArc(face[0].arc, splitDeg);
    Seg tail = face[0];
    face[0].arc = first;
    tail.arc = second;
    face.insert(face.begin() + 1, tail);
  } else {
    face.insert(face.begin() + 1, face[0]);
  }
}

// Flattens one side: one step, repeated while the newest stage still
// begins with a bend and the last step made a stage.
void FlattenSide(UnfoldTable& table, const std::vector<stBendTableRow>& bends, double t, const ProfileList& face1,
                 const ProfileList& face2, std::vector<double> extra, const AcGeVector2d& direction,
                 std::vector<ProfileList>& stages1, std::vector<ProfileList>& stages2, const CString& mode) {
  BuildFlatPattern(table, bends, t, face1, face2, extra, direction, stages1, stages2, mode, true);
  std::size_t made = stages1.size();
  while (made > 0 && !stages1.back().empty() && !isLine(stages1.back().front())) {
    // These are copies, not references: BuildFlatPattern appends to stages1 and stages2, which may
    // reallocate them under a reference to back().
    const ProfileList next1 = stages1.back(), next2 = stages2.back();
    BuildFlatPattern(table, bends, t, next1, next2, extra, direction, stages1, stages2, mode, true);
    // A step that appended nothing, such as one on a pair with no arc, ends the loop.
    if (stages1.size() == made) break;
    made = stages1.size();
  }
}

// The vertices of one stage polyline of one face.
void StageVertices(const std::vector<ProfileList>& back, const std::vector<ProfileList>& fwd, std::size_t k,
                   const Seg& base, AcDbPolyline& pl) {
  // Vertices run from the far end of the back stage in toward the base, then out along the forward
  // stage.
  unsigned int n = 0;
  auto add = [&](const AcGePoint2d& p, double bulge) {
    AcGePoint2d last;
    // A corner met from both of its sides gives its point once.
    if (n > 0 && pl.getPointAt(n - 1, last) == Acad::eOk && last.isEqualTo(p)) {
      pl.setBulgeAt(n - 1, bulge);
      return;
    }
    pl.addVertexAt(n++, p, bulge);
  };
  // Back records are reversed and stored farthest last; walking from the end and reversing each
  // again restores drawing order, and the front record's own start, at the base end, closes this
  // part.
  if (k < back.size()) {
    const ProfileList& stage = back[k];
    for (auto it = stage.rbegin(); it != stage.rend(); ++it) {
      const Seg s = reversed(*it);
      if (isArc(s)) add(s.arc.startPoint(), GetArc2dBulge(s.arc));
      else if (isLine(s)) add(s.line.startPoint(), 0.0);
      else add(s.line.endPoint(), 0.0);
    }
    if (!stage.empty()) add(startOf(stage.front()), 0.0);
  } else if (!back.empty()) {
    // Past its last stage the back side is done, so the far end of that last stage is its only
    // vertex; an empty last stage, or no stage at all, leaves just the base start.
    add(back.back().empty() ? startOf(base) : endOf(back.back().back()), 0.0);
  } else {
    add(startOf(base), 0.0);
  }
  if (fwd.empty()) {
    add(endOf(base), 0.0);
    return;
  }
  // A forward side with fewer stages keeps showing its last one.
  const ProfileList& stage = fwd[std::min(k, fwd.size() - 1)];
  for (const Seg& s : stage) {
    if (isArc(s)) add(s.arc.startPoint(), GetArc2dBulge(s.arc));
    else if (isLine(s)) add(s.line.startPoint(), 0.0);
  }
  if (!stage.empty()) add(endOf(stage.back()), 0.0);
}

bool UnbendArgs(const resbuf* args, CMyCmd_UnBend& p, bool& hasBase) {
  dv::entry::ArgCursor a(args);
  if (!a.selectionSet(p.m_ss)) {
    acutPrintf(L"\n Parameters error!");
    return false;
  }
  // The base point may be given as something else (no base then), but not
  // left out.
  AcGePoint3d base;
  hasBase = a.is(RTPOINT) || a.is(RT3DPOINT);
  if (a.atEnd() || !a.optionalPoint(base) || !a.upperText(p.m_strDirection) || !a.text(p.m_strTablePath) ||
      !a.text(p.m_strBendTablePath) || !a.text(p.m_strMode)) {
    acutPrintf(L"\nParam error!");
    return false;
  }
  p.m_dBaseX = base.x;
  p.m_dBaseY = base.y;
  p.m_dBaseZ = base.z;
  return true;
}

bool PolylineOf(const ads_name ss, Adesk::Int32 i, AcDbObjectId& id) {
  ads_name name;
  return acedSSName(ss, i, name) == RTNORM && acdbGetObjectId(id, name) == Acad::eOk;
}

}  // namespace

// Appends to rows; a failed parse returns false and keeps the rows read so far.
bool ReadBendTable(const CString& path, std::vector<stBendTableRow>& rows) {
  std::vector<std::wstring> lines;
  if (!dv::wktools::ReadTextLines(path, lines)) return false;
  bool started = false;
  for (const std::wstring& raw : lines) {
    if (raw.find(L"--") != std::wstring::npos) {
      started = true;
      continue;
    }
    if (!started) continue;
    CString line(raw);
    line.Trim();
    if (line.IsEmpty()) continue;
    stBendTableRow row;
    const int space = line.Find(L' ');
    // A line with one number gets value 0. For "90 1.5 30 45": angle 90, rest "1.5 30 45" gives
    // value 1.5, then the loop cuts at each space to give further 30 and 45.
    CString rest = space < 0 ? CString(L"0") : line.Mid(space + 1);
    rest.Trim();
    if (!dv::parseFiniteRealPrefix((space < 0 ? line : line.Left(space)).str(), row.angle) ||
        !dv::parseFiniteRealPrefix(rest.str(), row.value))
      return false;
    for (int at = rest.Find(L' '); at >= 0; at = rest.Find(L' ')) {
      rest = rest.Mid(at);
      rest.TrimLeft();
      double further = 0.0;
      if (!dv::parseFiniteRealPrefix(rest.str(), further)) return false;
      row.further.push_back(further);
    }
    rows.push_back(row);
  }
  return true;
}

void BuildFlatPattern(UnfoldTable& table, const std::vector<stBendTableRow>& bends, double t, const ProfileList& face1,
                      const ProfileList& face2, std::vector<double>& extra, const AcGeVector2d& direction,
                      std::vector<ProfileList>& stages1, std::vector<ProfileList>& stages2, const CString& mode,
                      bool allowSplit) {
  if (face1.size() < 2 || face2.size() < 2) return;
  // A leading straight has no bend: its surplus entry is dropped so extra stays aligned with the
  // records, and no stage is made.
  if (isLine(face1[0])) {
    if (!extra.empty()) extra.erase(extra.begin());
    return;
  }
  // The outer record is the arc of the larger radius; a pair with no arc
  // (sharp on both faces) has no bend to unroll.
  const Seg& r1 = face1[0];
  const Seg& r2 = face2[0];
  if (!isArc(r1) && !isArc(r2)) return;
  // With equal radii, or when only face 1 is an arc, face 1 counts as outer.
  const bool outerIs2 = isArc(r2) && (!isArc(r1) || r2.arc.radius() > r1.arc.radius());
  const Seg& outer = outerIs2 ? r2 : r1;
  const Seg& inner = outerIs2 ? r1 : r2;
  const double a = BendAngleDeg(outer.arc);
  if (extra.empty()) extra.push_back(0.0);

  if (allowSplit) {
    const stBendTableRow* chosen = nullptr;
    // The loop stops at the first row above the angle, so with rows in ascending order it takes
    // the largest not above it: a=90 with rows 45, 90 and 120 picks 90.
    for (const stBendTableRow& row : bends) {
      if (row.angle - kProfileTol > a) break;
      chosen = &row;
    }
    if (chosen != nullptr && !chosen->further.empty()) {
      const double s = chosen->further.front();
      ProfileList f1 = face1, f2 = face2;
      const double l0 = extra.front();
      // The surplus is shared in proportion to angle: l0=3, a=90 and s=30 give g=1 for the first
      // part and r=2 for the rest.
      double g = s * l0 / a;
      const double r = l0 - g;
      double h = 0.0;
      // With a sharp corner on either face, mode T keeps only s*t/a for the first part and mode 0
      // keeps none; the difference h goes onto the following straight.
      if (r1.type == Seg::kCorner || r2.type == Seg::kCorner) {
        if (mode == L"T") {
          const double q = s * t / a;
          h = g - q;
          g = q;
        } else if (mode == L"0") {
          h = g;
          g = 0.0;
        }
      }
      // Only a straight after the bend can take h: it is lengthened by h on both faces, and every
      // later record is shifted by the same vector, so the profile stays joined.
      if (std::fabs(h) > kProfileTol && f1.size() >= 2 && isLine(f1[1])) {
        extra.front() = r;
        // The straight after the bend takes the rest of the surplus.
        const AcGeVector2d shift = (f1[1].line.endPoint() - f1[1].line.startPoint()).normal() * h;
        f1[1].line.set(f1[1].line.startPoint(), f1[1].line.endPoint() + shift);
        if (f2.size() >= 2) f2[1].line.set(f2[1].line.startPoint(), f2[1].line.endPoint() + shift);
        const AcGeMatrix2d move = AcGeMatrix2d::translation(shift);
        for (std::size_t i = 2; i < f1.size(); ++i) transformSeg(f1[i], move);
        for (std::size_t i = 2; i < f2.size(); ++i) transformSeg(f2[i], move);
      } else {
        extra.front() = l0 - g;
      }
      extra.insert(extra.begin(), g);
      splitRecord(f1, s);
      splitRecord(f2, s);
      // allowSplit false keeps the first part from being split again; FlattenSide's next step
      // flattens the second part.
      BuildFlatPattern(table, bends, t, f1, f2, extra, direction, stages1, stages2, mode, false);
      return;
    }
  }

  const double l = extra.front();
  extra.erase(extra.begin());
  // This is the developed length: a sharp inner face gives just the surplus, while an inner arc of
  // radius 2 over 90 degrees gives 2*pi/2 = 3.14 plus the surplus.
  const double e = inner.type == Seg::kCorner || !isArc(inner) ? l : inner.arc.radius() * a * kPi / 180.0 + l;
  const AcGePoint2d endE = outer.arc.startPoint() + direction * e;

  ProfileList rest1(face1.begin() + 1, face1.end()), rest2(face2.begin() + 1, face2.end());
  // Straights right after the bend are dropped with their surplus entries, so the stage starts at
  // the next bend and the polyline spans them in one run; the last record is always kept.
  while (rest1.size() >= 2 && isLine(rest1.front())) {
    rest1.erase(rest1.begin());
    rest2.erase(rest2.begin());
    if (!extra.empty()) extra.erase(extra.begin());
  }
  const AcGeVector2d shift = endE - outer.arc.endPoint();
  const double turn =
      (outer.arc.startPoint() - outer.arc.center()).angle() - (outer.arc.endPoint() - outer.arc.center()).angle();
  // The translation applies first and takes the bend's end to endE, then the rotation about endE
  // undoes the sweep: radial directions at 90 and 0 degrees give a turn of 90 degrees.
  const AcGeMatrix2d m = AcGeMatrix2d::rotation(turn, endE) * AcGeMatrix2d::translation(shift);
  for (Seg& s : rest1) transformSeg(s, m);
  for (Seg& s : rest2) transformSeg(s, m);
  stages1.push_back(rest1);
  stages2.push_back(rest2);
}

void UnbendProfile(const resbuf* args) {
  CMyCmd_UnBend p;
  bool hasBase = false;
  if (!UnbendArgs(args, p, hasBase)) return;

  Adesk::Int32 count = 0;
  if (acedSSLength(p.m_ss, &count) != RTNORM || count != 2) return;
  AcDbObjectId ids[2];
  if (!PolylineOf(p.m_ss, 0, ids[0]) || !PolylineOf(p.m_ss, 1, ids[1])) return;
  ProfileList face1, face2;
  if (!GetUnbendSegments(ids[0], face1) || !GetUnbendSegments(ids[1], face2)) return;
  if (face1.empty() || face1.size() != face2.size()) return;

  AcDbExtents reference, box;
  for (const AcDbObjectId& id : ids)
    if (GetEntityExtents(id, box)) reference.addExt(box);

  const double t = (startOf(face2[0]) - startOf(face1[0])).length();

  UnfoldTable table;
  std::vector<stBendTableRow> bends;
  if (!ReadUnfoldTable(p.m_strTablePath, table) || !ReadBendTable(p.m_strBendTablePath, bends)) {
    AfxMessageBox(L"Can't find unfold input file");
    return;
  }

  // Without a base point face 1's first point is used; when that record is an arc, the check below
  // stops with its message.
  const AcGePoint2d point = hasBase ? AcGePoint2d(p.m_dBaseX, p.m_dBaseY) : startOf(face1[0]);
  std::vector<double> extra(face1.size(), 0.0);
  std::size_t base = 0;
  for (std::size_t i = 0; i < face1.size(); ++i) {
    const Seg& s1 = face1[i];
    const Seg& s2 = face2[i];
    if (isLine(s1)) {
      if (s1.line.isOn(point) || (isLine(s2) && s2.line.isOn(point))) base = i;
      continue;
    }
    if ((isArc(s1) && s1.arc.isOn(point)) || (isArc(s2) && s2.arc.isOn(point))) {
      AfxMessageBox(L"the point on the arc . error!");
      return;
    }
    const AcGeCircArc2d* arc = bendArc(s1, s2);
    if (arc == nullptr) continue;
    const double a = BendAngleDeg(*arc);
    const double r = isArc(s1) && isArc(s2) ? std::min(s1.arc.radius(), s2.arc.radius()) : 0.0;
    // Each bend's surplus comes from the unfold factor for its angle and its inner radius over the
    // thickness. A bend that is sharp on either face uses radius 0, and records with no sized arc
    // keep 0.
    extra[i] = kBendLengthPerDegree * a * FindUnfoldFactor(table, a, r / t) * t;
  }

  // The base straight stays; a base record that is no line (no point on
  // any line) flattens along its chord.
  const Seg& baseSeg = face1[base];
  const AcGeVector2d along = (endOf(baseSeg) - startOf(baseSeg)).normal();

  std::vector<ProfileList> fwd1, fwd2, back1, back2;
  FlattenSide(table, bends, t, ProfileList(face1.begin() + base + 1, face1.end()),
              ProfileList(face2.begin() + base + 1, face2.end()),
              std::vector<double>(extra.begin() + base + 1, extra.end()), along, fwd1, fwd2, p.m_strMode);
  ProfileList b1, b2;
  std::vector<double> bextra;
  // The back side takes the records before the base, nearest first, each reversed so it also runs
  // away from the base, and flattens them in the opposite direction.
  for (std::size_t i = base; i-- > 0;) {
    b1.push_back(reversed(face1[i]));
    b2.push_back(reversed(face2[i]));
    bextra.push_back(extra[i]);
  }
  FlattenSide(table, bends, t, b1, b2, bextra, -along, back1, back2, p.m_strMode);

  std::vector<AcDbPolyline*> polylines;
  // In place (O), the clones of the sources form the first pair, face 2 then face 1, on the
  // current layer with by-layer colour.
  if (p.m_strDirection == L"O") {
    for (int i : {1, 0}) {
      dv::Opened<AcDbPolyline> source(ids[i], AcDb::kForRead);
      if (!source) continue;
      auto* copy = static_cast<AcDbPolyline*>(source->clone());
      source.close();
      copy->setLayer(acdbCurDwg()->clayer());
      copy->setColorIndex(kColorByLayer);
      polylines.push_back(copy);
    }
  }
  const std::size_t stages = std::max(back1.size(), fwd1.size());
  for (std::size_t k = 0; k < stages; ++k) {
    auto* pl1 = new AcDbPolyline();
    StageVertices(back1, fwd1, k, face1[base], *pl1);
    auto* pl2 = new AcDbPolyline();
    StageVertices(back2, fwd2, k, face2[base], *pl2);
    polylines.push_back(pl1);
    polylines.push_back(pl2);
  }

  // Outside mode O, pairs are placed from the last stage back to the first, each one the gap
  // beyond the previous pair's box, so the last stage sits next to the source. With U, a reference
  // top at 100, a pair bottom at 20 and a gap of 10 move the pair up 90.
  for (std::size_t pair = polylines.size() / 2; pair-- > 0;) {
    AcDbPolyline* first = polylines[2 * pair];
    AcDbPolyline* second = polylines[2 * pair + 1];
    AcDbExtents pairBox, one;
    if (first->getGeomExtents(one) == Acad::eOk) pairBox.addExt(one);
    if (second->getGeomExtents(one) == Acad::eOk) pairBox.addExt(one);
    AcGeVector3d move;
    const CString& d = p.m_strDirection;
    if (d == L"U") move.y = reference.maxPoint().y - pairBox.minPoint().y + p.m_dGap;
    else if (d == L"D") move.y = reference.minPoint().y - pairBox.maxPoint().y - p.m_dGap;
    else if (d == L"L") move.x = reference.minPoint().x - pairBox.maxPoint().x - p.m_dGap;
    else if (d == L"R") move.x = reference.maxPoint().x - pairBox.minPoint().x + p.m_dGap;
    if (d != L"O") {
      const AcGeMatrix3d m = AcGeMatrix3d::translation(move);
      first->transformBy(m);
      second->transformBy(m);
      pairBox.transformBy(m);
      reference = pairBox;
    }
    for (AcDbPolyline* pl : {first, second})
      if (AppendToModelSpace(pl).isNull()) delete pl;
  }
}
