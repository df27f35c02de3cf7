/*
 * Interprets a wire-cut NC program move by move and draws what the wire cuts. Each G92 reference
 * point is tallied in a pass counter, filed in a hashed grid of unit cells. Before drawing, Run
 * replays the program on a plain pre-pass machine, which sums each taper run's signed path area to
 * find its side. The real run then gives every line or arc a matching upper-guide move, offset by
 * tan(taper)·height to that side and mitred with the next move found by a look-ahead probe. The
 * drawing machine draws lower and upper paths, or 3D faces in solid mode, coloured by the move's
 * pass count.
 */
#include "ncwire.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ads/ads.h"
#include "adsentities.h"
#include "adsface.h"
#include "getolerance.h"

// Kept across calls: GetSideForLine changes it only for a line whose range has a nonzero side, so
// other lines keep the previous side.
int g_nTaperSide = 0;

// ---- pass counter ------------------------------------------------------------------------

CCNCPassCounter::Cell CCNCPassCounter::CellOf(const CGePiont& p) {
  // floor rather than truncation keeps every cell one unit wide around zero: x = -0.3 goes to cell
  // -1 and x = 0.3 to cell 0, where truncation would put both in cell 0.
  return {static_cast<std::int64_t>(std::floor(p.x / kCellSize)),
          static_cast<std::int64_t>(std::floor(p.y / kCellSize)),
          static_cast<std::int64_t>(std::floor(p.z / kCellSize))};
}

// Points far out or not finite are not filed (their cell has no integer);
// they are found by walking the list.
bool CCNCPassCounter::Fileable(const CGePiont& p) {
  // A NaN coordinate fails the comparison too, so NaN and infinite points are never filed.
  constexpr double kFar = 1e15;
  return std::fabs(p.x) < kFar && std::fabs(p.y) < kFar && std::fabs(p.z) < kFar;
}

INT_PTR CCNCPassCounter::Find(const CGePiont& p) const {
  // When the tolerance reaches a cell size, equal points can lie more than one cell apart, so the
  // whole list is walked in order.
  if (!Fileable(p) || CTolerance::getTolerance() >= kCellSize) {
    for (INT_PTR i = 0; i < GetSize(); ++i) {
      if (GetAt(i).m_pt == p) return i;
    }
    return -1;
  }
  // The first equal entry of the neighbouring cells: the same as the first
  // of the whole list.
  INT_PTR found = -1;
  const Cell c = CellOf(p);
  for (std::int64_t dx = -1; dx <= 1; ++dx) {
    for (std::int64_t dy = -1; dy <= 1; ++dy) {
      for (std::int64_t dz = -1; dz <= 1; ++dz) {
        // The table is allocated on the first FileEntry; before that no point is filed.
        if (m_Cells.empty()) continue;
        // CellSlot gives either the cell's newest entry or an empty slot holding -1, which skips
        // the walk.
        const std::int32_t head = m_Cells[CellSlot(Cell{c[0] + dx, c[1] + dy, c[2] + dz})];
        // A cell's chain runs from its newest entry to its oldest, so the smallest matching index
        // is tracked rather than the first one met.
        for (INT_PTR i = head; i >= 0; i = m_PrevInCell[static_cast<std::size_t>(i)]) {
          if ((found < 0 || i < found) && GetAt(i).m_pt == p) found = i;
        }
      }
    }
  }
  return found;
}

void CCNCPassCounter::Count(const CGePiont& p) {
  const INT_PTR i = Find(p);
  if (i < 0) {
    // A point seen for the first time starts at count 0, so the second visit makes it 1; GetCount
    // answers 0 for both an unknown point and one seen once.
    CColorIndexAndPiont entry;
    entry.m_pt = p;
    entry.m_nCount = 0;
    const INT_PTR added = Add(entry);
    // An unfileable point is only appended, and Find reaches it through the linear walk.
    if (Fileable(p)) FileEntry(added, CellOf(p));
  } else {
    ++ElementAt(i).m_nCount;
  }
}

std::size_t CCNCPassCounter::CellSlot(const Cell& c) const {
  // m_Cells.size() is always a power of two (64, then doubled), so the mask wraps the linear
  // probe.
  const std::size_t mask = m_Cells.size() - 1;
  for (std::size_t slot = CellHash(c, mask);; slot = (slot + 1) & mask) {
    const std::int32_t entry = m_Cells[slot];
    // Slots hold only entry indices, and a slot's cell is read back from its entry's point;
    // probing stops at this cell or at an empty slot, which exists because the table is kept at
    // most half full.
    if (entry < 0 || CellOf(GetAt(entry).m_pt) == c) return slot;
  }
}

void CCNCPassCounter::FileEntry(INT_PTR entry, const Cell& c) {
  // Kept at most half full, so that a probe ends soon at an empty slot.
  if (2 * (m_nCells + 1) > m_Cells.size()) {
    std::vector<std::int32_t> old(std::max<std::size_t>(64, 2 * m_Cells.size()), -1);
    old.swap(m_Cells);
    // Only the heads move on a rehash: m_PrevInCell is indexed by entry, not by slot, so the
    // chains stay valid.
    for (const std::int32_t head : old) {
      if (head >= 0) m_Cells[CellSlot(CellOf(GetAt(head).m_pt))] = head;
    }
  }
  // Entries added between fileable ones keep -1 here; they are never heads, so no walk reaches
  // them.
  m_PrevInCell.resize(static_cast<std::size_t>(entry) + 1, -1);
  std::int32_t& head = m_Cells[CellSlot(c)];
  if (head < 0) ++m_nCells;
  // The new entry becomes the cell's head and links to the old head.
  m_PrevInCell[static_cast<std::size_t>(entry)] = head;
  head = static_cast<std::int32_t>(entry);
}

int CCNCPassCounter::GetCount(const CGePiont& p) const {
  const INT_PTR i = Find(p);
  return i < 0 ? 0 : GetAt(i).m_nCount;
}

void CCNCPassCounter::OnG41(const CGePiont& p) {
  // A pass is counted at G41 or G42 only right after a G40, so repeated G41/G42 count once; state
  // 0 at the start means a first G41 before any G40 counts nothing.
  if (m_nState == 40) Count(p);
  m_nState = 41;
}

void CCNCPassCounter::OnG42(const CGePiont& p) {
  if (m_nState == 40) Count(p);
  m_nState = 42;
}

void CCNCPassCounter::OnG92(const CGePiont& p) {
  // Every G92 counts its point, whatever the state.
  Count(p);
  m_nState = 92;
}

// ---- side ranges ---------------------------------------------------------------------------

void CCNCSideRanges::Run::Add(const CCNCSegment& s) {
  if (m_nCount == 0) {
    // The first move fixes the run's first line and start point; later moves move only its end.
    m_nFirstLine = s.m_nLineIndex;
    m_ptStart = s.m_Segment.getStartPoint();
  }
  ++m_nCount;
  m_nLastLine = s.m_nLineIndex;
  m_ptEnd = s.m_Segment.getEndPoint();
  m_dArea += s.m_Segment.PathArea();
}

CCNCBLeft CCNCSideRanges::Run::GetSide() const {
  CCNCBLeft r;
  if (m_nCount == 0) return r;
  r.m_nFirst = m_nFirstLine;
  r.m_nLast = m_nLastLine;
  double area = m_dArea;
  // The run is closed by a line from its end back to its start, so the summed area is that of a
  // closed figure. Its sign, compared under the library tolerance, gives -1 or 1; a zero area
  // keeps side 0.
  if (m_ptStart != m_ptEnd) area += CGeLine(m_ptEnd, m_ptStart).PathArea();
  if (CTolDouble(area) < CTolDouble(0.0)) r.m_nSide = -1;
  else if (CTolDouble(area) > CTolDouble(0.0)) r.m_nSide = 1;
  return r;
}

void CCNCSideRanges::Add(const CCNCSegment& s) {
  // A move joins the run only when it is tapered and has the previous move's pass count. A move
  // that breaks the run only records its pass count in m_nPrev and belongs to no run.
  if (s.m_nTaper != 0 && s.m_nPassCount == m_nPrev) {
    m_run.Add(s);
  } else {
    Finish();
    m_nPrev = s.m_nPassCount;
  }
}

void CCNCSideRanges::Finish() {
  if (m_run.IsEmpty()) return;
  CCNCBLeft r = m_run.GetSide();
  r.m_nFirst = m_out.GetSize() == 0 ? 1 : m_out[m_out.GetSize() - 1].m_nLast + 1;
  m_out.Add(r);
  m_run = Run();
}

CCNCBLeft CCNCSegments::GetRunSide(const CArray<CCNCSegment, CCNCSegment&>& run) {
  CCNCSideRanges::Run sum;
  // A run recorded in full is summed the same way as the pre-pass sums moves one at a time.
  for (INT_PTR i = 0; i < run.GetSize(); ++i) sum.Add(run[i]);
  return sum.GetSide();
}

int CCNCSegments::BuildSideRanges(CCNCBLeftArray& out) const {
  CCNCSideRanges ranges(out);
  for (INT_PTR i = 0; i < GetSize(); ++i) ranges.Add(GetAt(i));
  ranges.Finish();
  return 1;
}

// ---- wire-cut interpreter ------------------------------------------------------------------

int CCNCBaseVirtualMachine::GetPointCount() {
  // A rapid reports kNCRapidPass instead of a count. m_nLastGNumber is set in ExecuteLine before
  // the handler runs.
  if (m_nLastGNumber == 0) return kNCRapidPass;
  return m_PassCounter.GetCount(m_ptReference);
}

void CCNCBaseVirtualMachine::EndSegment() {
  if (!m_pSideRanges) return;
  // The taper flag comes from the angle in force when the move ends, so an A word takes effect
  // from the next move on.
  m_CurrentMove.m_nTaper = CTolDouble(m_dTaperAngle) != CTolDouble(0.0) ? 1 : 0;
  m_pSideRanges->Add(m_CurrentMove);
}

int CCNCBaseVirtualMachine::ExecuteLine(const CCNCCommand& command) {
  // Commands that are not executable succeed and change nothing.
  if (!command.isExecutable()) return 1;
  int result = 1;
  if (command.isGCommand()) {
    m_nLastGNumber = command.GetGNumber();
    switch (m_nLastGNumber) {
      case 0:
      case 1: {
        command.GetXY(m_dX, m_dY);
        double u = 0.0, v = 0.0;
        // Whether U and V are present picks the upper-guide variant; the base machine's UV
        // handlers do nothing.
        const bool uv = command.GetUV(u, v) != 0;
        if (m_nLastGNumber == 0) result = uv ? OnG00UV(m_dX, m_dY, u, v) : OnG00(m_dX, m_dY);
        else result = uv ? OnG01UV(m_dX, m_dY, u, v) : OnG01(m_dX, m_dY);
        break;
      }
      case 2:
      case 3: {
        double i = 0.0, j = 0.0;
        command.GetXYIJ(m_dX, m_dY, i, j);
        result = m_nLastGNumber == 2 ? OnG02(m_dX, m_dY, i, j) : OnG03(m_dX, m_dY, i, j);
        break;
      }
      case 40: result = OnG40(); break;
      case 41: result = OnG41(); break;
      case 42: result = OnG42(); break;
      case 90: result = OnG90(); break;
      case 91: result = OnG91(); break;
      case 92: {
        // G92 reads into copies, so unlike G0 to G3 its X and Y never replace m_dX and m_dY.
        double x = m_dX, y = m_dY;
        command.GetXY(x, y);
        result = OnG92(x, y);
        break;
      }
      // Other G numbers are accepted and ignored.
      default: break;
    }
  } else if (command.isTaperCommand()) {
    double a = 0.0;
    if (command.GetACode(a)) result = OnACode(a);
  }
  return result;
}

void CCNCBaseVirtualMachine::MoveTo(int isLine, const CGePiont& end, const CGePiont& centre, int clockwise) {
  RecordMove(isLine, end, centre, clockwise);
  // In single-move mode the first move sets m_nStop; the look-ahead probe relies on this to make
  // exactly one move.
  if (m_nSingleMove) m_nStop = 1;
}

int CCNCBaseVirtualMachine::LineTo(double x, double y) {
  MoveTo(1, ToDrawingPoint(x, y, 0.0), CGePiont(), 0);
  return 1;
}

int CCNCBaseVirtualMachine::ArcTo(double x, double y, double i, double j, int clockwise) {
  const CGePiont start = GetCurrentPoint();
  const CGePiont end = ToDrawingPoint(x, y, 0.0);
  const CGePiont centre = start + CGePiont(i, j, 0.0);
  // A centre more than 0.01 nearer one end than the other prints a warning with the arc's values,
  // but the arc is still made.
  if (std::fabs(centre.DistanceTo(end) - centre.DistanceTo(start)) > kNCArcRadiusMismatch) {
    start.Print(L"\n起点:");
    acutPrintf(L"\n%s x=%f,y=%f,i=%f,j=%f,参数不正确.\n\t\t\t\t\t   圆心点到起点的距离不等于圆心点到终点的距离",
               clockwise ? L"G02" : L"G03", x, y, i, j);
  }
  MoveTo(0, end, centre, clockwise);
  return 1;
}

int CCNCBaseVirtualMachine::OnG92(double x, double y) {
  m_ptReference = ToDrawingPoint(x, y, 0.0);
  m_PassCounter.OnG92(m_ptReference);
  // While m_nFirstG92 is set, the G92 point also becomes a move. The base machine never clears it;
  // the 3D machine clears it after its first line or G92.
  if (m_nFirstG92) MoveTo(1, ToDrawingPoint(x, y, 0.0), CGePiont(), 0);
  return 1;
}

int CCNCBaseVirtualMachine::OnG40() {
  // A G40 after a last move of 0.2 or less leaves the counter state unchanged, so a following G41
  // or G42 does not count a new pass.
  if (CTolDouble(m_CurrentMove.m_Segment.getLength()) > CTolDouble(kNCMinG40Move)) {
    m_PassCounter.OnG40();
    m_nCompensation = 40;
  }
  return 1;
}

int CCNCBaseVirtualMachine::OnG41() {
  m_PassCounter.OnG41(m_ptReference);
  m_nCompensation = 41;
  return 1;
}

int CCNCBaseVirtualMachine::OnG42() {
  m_PassCounter.OnG42(m_ptReference);
  m_nCompensation = 42;
  return 1;
}

int CCNCBaseVirtualMachine::OnACode(double degrees) {
  // The angle is kept in radians for the tan in ComputeUpperPoint.
  m_dTaperAngle = degrees * std::numbers::pi / 180.0;
  return 1;
}

void CCNCBaseVirtualMachine::CopyStateFrom(const CCNCBaseVirtualMachine& source) {
  // SetStartPoint is virtual, so a 3D target also resets its upper point. The pass counter,
  // reference point, side collector and m_nFirstG92 are not copied: a fresh probe has an empty
  // counter and no collector.
  SetStartPoint(source.m_ptOrigin);
  m_dTaperAngle = source.m_dTaperAngle;
  m_nAbsolute = source.m_nAbsolute;
  m_dHeight = source.m_dHeight;
  m_CurrentMove = source.m_CurrentMove;
  m_nTrace = source.m_nTrace;
  m_pProgram = source.m_pProgram;  // shared, read only
  m_nLineIndex = source.m_nLineIndex;
  m_nCommandIndex = source.m_nCommandIndex;
  m_nCompensation = source.m_nCompensation;
  m_nStop = source.m_nStop;
  m_nSingleMove = source.m_nSingleMove;
  m_nRunMode = source.m_nRunMode;
}

int CCNCBaseVirtualMachine::PeekNextMove(CCNCBaseVirtualMachine& probe) {
  // The probe starts one command later, draws nothing and stops after one move. It answers 1 when
  // its current segment changed, and 0 when no further move came.
  probe.CopyStateFrom(*this);
  probe.SetTrace(0);
  probe.m_nRunMode = kNCRunContinuous;
  probe.m_nSingleMove = 1;
  ++probe.m_nCommandIndex;
  const CCNCSegment before = probe.GetCurrentSegment();
  if (m_pProgram) probe.RunCommands(*m_pProgram);
  const CCNCSegment after = probe.GetCurrentSegment();
  return after.m_Segment == before.m_Segment ? 0 : 1;
}

// ---- upper guide ---------------------------------------------------------------------------

void CCNCBase3DVirtualMachine::SetStartPoint(const CGePiont& p) {
  CCNCBaseVirtualMachine::SetStartPoint(p);
  // The upper guide starts at the lower point plus the height vector, which is h along -z.
  SetUpperPoint(p + GetHeightVector());
}

void CCNCBase3DVirtualMachine::SetHeight(double h) {
  CCNCBaseVirtualMachine::SetHeight(h);
  // Changing the height turns the upper move into a line from the last upper point to the new
  // height below the current lower point.
  SetUpperMove(1, GetCurrentPoint() + GetHeightVector(), CGePiont(), 0);
}

void CCNCBase3DVirtualMachine::SetUpperPoint(const CGePiont& p) {
  m_UpperMove.m_nIsLine = 1;
  m_UpperMove.m_Line = CGeLine(p, p);
}

void CCNCBase3DVirtualMachine::SetUpperMove(int isLine, const CGePiont& end, const CGePiont& centre, int clockwise) {
  // The start is read before the fields change, so each upper move begins where the previous one
  // ended; an arc's radius is measured from that start.
  const CGePiont start = GetUpperCurrentPoint();
  m_UpperMove.m_nIsLine = isLine;
  if (!isLine) {
    m_UpperMove.m_Arc.m_ptCenter = centre;
    m_UpperMove.m_Arc.m_dRadius = centre.DistanceTo(start);
    m_UpperMove.m_Arc.m_nClockWise = clockwise;
  }
  m_UpperMove.setStartPoint(start);
  m_UpperMove.setEndPoint(end);
}

CGePiont CCNCBase3DVirtualMachine::UpperPointFromUV(double x, double y, double u, double v) const {
  // For example, with a lower point (10,0,0), h 5, UV (1,0) and scale 1, absolute UV gives
  // (11,0,-5). Incremental UV adds the upper guide's previous offset instead of the height vector.
  const CGePiont d = CGePiont(u, v, 0.0) * m_dProgramScale;
  if (m_nUVAbsolute) return ToDrawingPoint(x, y, 0.0) + d + GetHeightVector();
  return ToDrawingPoint(x, y, 0.0) + GetUpperOffset() + d;
}

int CCNCBase3DVirtualMachine::LineTo(double x, double y) {
  // The lower move is made first because ComputeUpperPoint offsets m_CurrentMove, the move just
  // made.
  CCNCBaseVirtualMachine::LineTo(x, y);
  CGePiont up;
  ComputeUpperPoint(up);
  SetUpperMove(1, up, CGePiont(), 0);
  m_nFirstG92 = 0;
  return 1;
}

int CCNCBase3DVirtualMachine::ArcTo(double x, double y, double i, double j, int clockwise) {
  CCNCBaseVirtualMachine::ArcTo(x, y, i, j, clockwise);
  CGePiont up;
  ComputeUpperPoint(up);
  // The upper arc's centre is the lower centre shifted by the height vector.
  SetUpperMove(0, up, m_CurrentMove.m_Segment.m_Arc.m_ptCenter + GetHeightVector(), clockwise ? 1 : 0);
  return 1;
}

int CCNCBase3DVirtualMachine::OnG92(double x, double y) {
  CCNCBaseVirtualMachine::OnG92(x, y);
  if (m_nFirstG92) {
    CGePiont up;
    ComputeUpperPoint(up);
    SetUpperMove(1, up, CGePiont(), 0);
    m_nFirstG92 = 0;
  }
  return 1;
}

int CCNCBase3DVirtualMachine::OnG01UV(double x, double y, double u, double v) {
  // Both points are taken before MoveTo, because incremental UV reads GetUpperOffset, which MoveTo
  // would change by moving the lower point alone.
  const CGePiont lower = ToDrawingPoint(x, y, 0.0);
  const CGePiont upper = UpperPointFromUV(x, y, u, v);
  MoveTo(1, lower, CGePiont(), 0);
  SetUpperMove(1, upper, CGePiont(), 0);
  return 1;
}

int CCNCBase3DVirtualMachine::GetSideForLine() {
  if (!m_bSideOwnerBuilt) {
    // Painted from the last range to the first, so that the first range
    // covering a line is the one kept.
    int lines = 0;
    // The table reaches the largest last line of any range; ranges are painted from last to first
    // so that the earliest covering range wins, and negative first lines are clamped to 0.
    for (INT_PTR i = 0; i < m_Sides.GetSize(); ++i) lines = std::max(lines, m_Sides[i].m_nLast + 1);
    m_SideOwner.assign(static_cast<std::size_t>(lines), -1);
    for (INT_PTR i = m_Sides.GetSize() - 1; i >= 0; --i) {
      for (int line = std::max(0, m_Sides[i].m_nFirst); line <= m_Sides[i].m_nLast; ++line)
        m_SideOwner[static_cast<std::size_t>(line)] = static_cast<int>(i);
    }
    m_bSideOwnerBuilt = true;
  }
  // A line beyond the table or in no range leaves g_nTaperSide as it was.
  if (m_nLineIndex >= 0 && static_cast<std::size_t>(m_nLineIndex) < m_SideOwner.size()) {
    const int owner = m_SideOwner[static_cast<std::size_t>(m_nLineIndex)];
    if (owner >= 0) {
      const int side = m_Sides[owner].m_nSide;
      if (side == 1) g_nTaperSide = 1;
      else if (side == -1) g_nTaperSide = 0;
    }
  }
  return g_nTaperSide;
}

int CCNCBase3DVirtualMachine::JoinOffsetSegments(const CPLineSegment& first, const CPLineSegment& second,
                                                 const CGePiont& near, CGePiont& out) {
  CGePiont p1, p2;
  // Without an intersection the first offset's end is used; with two, the one nearer `near` is
  // chosen.
  if (!first.intersection(second, p1, p2)) {
    out = first.getEndPoint();
  } else if (p1 == p2) {
    out = p1;
  } else {
    out = p1.DistanceTo(near) < p2.DistanceTo(near) ? p1 : p2;
  }
  return 1;
}

int CCNCBase3DVirtualMachine::ComputeUpperPoint(CGePiont& out) {
  const int side = GetSideForLine();
  // The offset is tan(taper)·height: 45° at height 10 offsets by 10.
  const double d = std::tan(m_dTaperAngle) * m_dHeight;
  CPLineSegment off1;
  m_CurrentMove.m_Segment.getLeftDirect(d, side, off1);
  CCNCBaseVirtualMachine probe;
  // With no following move, the upper point is the end of this move's offset.
  if (!PeekNextMove(probe)) {
    out = off1.getEndPoint() + GetHeightVector();
    return 1;
  }
  // The next offset uses the probe's own angle, so an A word before the next move counts, but the
  // current line's side.
  const double d2 = std::tan(probe.m_dTaperAngle) * m_dHeight;
  CPLineSegment off2;
  probe.GetCurrentSegment().m_Segment.getLeftDirect(d2, side, off2);
  // The mitred corner is chosen nearest the current lower point, then lowered by the height.
  JoinOffsetSegments(off1, off2, GetCurrentPoint(), out);
  out = out + GetHeightVector();
  return 1;
}

int CCNCBase3DVirtualMachine::Run(const CCNCCommands& program) {
  {
    // The pre-pass machine goes, with its pass counter, before the drawing
    // begins: only the side ranges are kept.
    CCNCBaseVirtualMachine prepass;
    prepass.CopyStateFrom(*this);
    prepass.SetTrace(0);
    prepass.m_nRunMode = kNCRunContinuous;
    // The pre-pass runs without stopping and draws nothing.
    prepass.m_nSingleMove = 0;
    // The side of each taper run, found move by move as the pre-pass makes
    // the moves.
    CCNCSideRanges sides(m_Sides);
    prepass.m_pSideRanges = &sides;
    prepass.RunCommands(program);
    // Closes the last run. m_Sides is appended to, not cleared first.
    sides.Finish();
  }
  // The per-line owner table is rebuilt from the new ranges on the next GetSideForLine.
  m_bSideOwnerBuilt = false;
  return RunCommands(program);
}

// ---- drawing -------------------------------------------------------------------------------

CCNCVirtualMachine::CCNCVirtualMachine() {
  m_nAbsolute = 1;
  m_nUVAbsolute = 1;
  m_strLayer = L"0";
  m_nRunMode = kNCRunContinuous;
  m_nSolid = 0;
  m_dHeight = 1.0;
}

int CCNCVirtualMachine::GetPassColor() const {
  const int c = m_CurrentMove.m_nPassCount;
  if (c == kNCRapidPass) return m_nRapidColor;
  // Counts beyond the table wrap around: pass 13 takes colour 3.
  return m_nPassColors[c < kNCPassColours ? c : c % kNCPassColours];
}

void CCNCVirtualMachine::SetColorTable(const int (&colours)[kNCPassColours]) {
  for (int i = 0; i < kNCPassColours; ++i) m_nPassColors[i] = colours[i];
}

int CCNCVirtualMachine::OnG00(double x, double y) {
  // The base G0 goes through the virtual LineTo, so the upper guide is also computed. A colour of
  // 0 draws nothing.
  CCNCBaseVirtualMachine::OnG00(x, y);
  const CGeLine line = m_CurrentMove.m_Segment.IsLine() ? m_CurrentMove.m_Segment.m_Line : CGeLine();
  const int colour = GetPassColor();
  if (colour == 0) return 1;
  return DrawLine(line, colour, L"DASHED");
}

int CCNCVirtualMachine::OnG01(double x, double y) {
  // A G1 is drawn as a cut only under G41 or G42; otherwise it is drawn dashed like a rapid.
  if (m_nCompensation == 41 || m_nCompensation == 42) {
    const int result = CCNCBaseVirtualMachine::OnG01(x, y);
    DrawTaperMoveLine(m_nSolid);
    return result;
  }
  return OnG00(x, y);
}

int CCNCVirtualMachine::OnG01UV(double x, double y, double u, double v) {
  CCNCBase3DVirtualMachine::OnG01UV(x, y, u, v);
  DrawTaperMoveLine(m_nSolid);
  return 1;
}

int CCNCVirtualMachine::ArcTo(double x, double y, double i, double j, int clockwise) {
  CCNCBase3DVirtualMachine::ArcTo(x, y, i, j, clockwise);
  // Arcs are always drawn as a lower and upper pair, whatever the compensation.
  DrawTaperMoveArc();
  return 1;
}

void CCNCVirtualMachine::DrawTaperMoveLine(int solid) {
  const CGeLine lower = m_CurrentMove.m_Segment.IsLine() ? m_CurrentMove.m_Segment.m_Line : CGeLine();
  const CGeLine upper = m_UpperMove.IsLine() ? m_UpperMove.m_Line : CGeLine();
  DrawTaperLine(lower, upper, solid);
}

void CCNCVirtualMachine::DrawTaperMoveArc() {
  const CGeArc lower = m_CurrentMove.m_Segment.IsLine() ? CGeArc() : m_CurrentMove.m_Segment.m_Arc;
  const CGeArc upper = m_UpperMove.IsLine() ? CGeArc() : m_UpperMove.m_Arc;
  DrawTaperArc(lower, upper);
}

int CCNCVirtualMachine::DrawTaperLine(const CGeLine& lower, const CGeLine& upper, int solid) {
  const int colour = GetPassColor();
  if (solid) {
    CAdsResbuf3DFace whole;
    // The face is built with its four corners at kAdsOrigin, and SetPoint then replaces them; when
    // NCMakeInOneStep fails, CreateLine makes the face instead.
    whole.Attach(acutBuildList(RTDXF0, L"3DFACE", 8, m_strLayer.GetString(), 10, kAdsOrigin, 11, kAdsOrigin, 12,
                               kAdsOrigin, 13, kAdsOrigin, 70, 0, 0),
                 1);
    // The corners go lower start, lower end, upper end, upper start, so the outline runs around
    // the quad without crossing.
    const CGePiont corners[4] = {lower.m_ptStart, lower.m_ptEnd, upper.m_ptEnd, upper.m_ptStart};
    for (int k = 0; k < 4; ++k) whole.SetPoint(k, corners[k]);
    whole.SetColorIndex(colour);
    if (NCMakeInOneStep(whole)) return 1;
    CAdsResbuf3DFace face;
    if (!face.CreateLine(lower, upper)) return 1;
    face.SetColorIndex(colour);
    face.SetLayer(m_strLayer);
    face.Modify();
    return 1;
  }
  DrawLine(lower, colour, L"ByLayer");
  CGeLine u = upper;
  // The upper path, h below, is raised to the lower plane and drawn there only when it differs
  // from the lower path by more than kNCUpperPathTolerance.
  u.m_ptStart.z += m_dHeight;
  u.m_ptEnd.z += m_dHeight;
  bool same = false;
  {
    CPushVar tol(kNCUpperPathTolerance);
    same = u == lower;
  }
  if (!same) DrawLine(u, m_nUpperColor, L"ByLayer");
  return 1;
}

int CCNCVirtualMachine::DrawTaperArc(const CGeArc& lower, const CGeArc& upper) {
  const int colour = GetPassColor();
  if (m_nSolid) {
    CAdsResbuf3DFace face;
    // In solid mode an arc becomes faces at kNCArcFacesPerRadian; no flat arc is drawn.
    face.CreateArc(lower, upper, kNCArcFacesPerRadian, m_strLayer, colour, 1, 1);
    return 1;
  }
  DrawArc(lower, colour);
  CGeArc u = upper;
  // Raising the centre lifts the whole arc to the lower plane for the comparison.
  u.m_ptCenter.z += m_dHeight;
  bool same = false;
  {
    CPushVar tol(kNCUpperPathTolerance);
    same = u == lower;
  }
  if (!same) DrawArc(u, m_nUpperColor);
  return 1;
}

int CCNCVirtualMachine::DrawArc(const CGeArc& arc, int colour) {
  CAdsResbufArc whole;
  whole.Attach(acutBuildList(RTDXF0, L"ARC", 8, m_strLayer.GetString(), 0), 1);
  whole.SetGeData(arc);
  whole.SetColorIndex(colour);
  // The same one-step attempt as for faces, with adding to model space as the fallback; a failed
  // add still answers 1.
  if (NCMakeInOneStep(whole)) return 1;
  CAdsResbufArc ent;
  if (!arc.addToModelspace(ent)) return 1;
  ent.SetColorIndex(colour);
  ent.SetLayer(m_strLayer);
  ent.Modify();
  return 1;
}
