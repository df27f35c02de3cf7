// Dimension rows: each record's dimension with its leader end on a level or
// just beyond the extents, texts staggered outward from the record at the
// middle of the extents so that neighbours on one side stand a row spacing
// apart.

#include <algorithm>
#include <cmath>

#include "autodimengine.h"
#include "db/dbopened.h"
#include "freeplace.h"
#include "ordinatedim.h"

// Erasing a record's dimension: a record with no dimension counts as done and answers true. False
// comes only when the dimension cannot be opened for write, and then the record keeps its id.
bool CDimPointRecord::EraseDim() {
  if (m_idDim.isNull()) return true;
  dv::Opened<AcDbEntity> ent(m_idDim, AcDb::kForWrite);
  if (!ent) return false;
  ent->erase();
  ent.close();
  NoteDimChanged(m_idDim);
  // Clearing the id, text offset, shift and both reserved fields lets the record be laid out again
  // from scratch.
  m_idDim = AcDbObjectId::kNull;
  m_dTextOffset = 0.0;
  m_dShift = 0.0;
  m_nReserved1 = -1;
  m_nReserved2 = 0;
  return true;
}

double CAutoDimEngine::RowSpacing() const {
  // Distance between neighbouring texts on one side: the scaled text height plus the gap. For
  // example, scale 1, height 2.5 and gap 1 give 3.5.
  return m_config.m_text.m_dDbDimScale * m_config.m_text.m_dTextHeight + m_config.m_text.m_dTextGap;
}

void CAutoDimEngine::CreateDimRowsAlongLevel(bool useXAxis, std::vector<CDimPointRecord>& records,
                                             const AcDbExtents& ext) {
  CreateRows(useXAxis, records, ext, Layout::kLevels);
}

void CAutoDimEngine::CreateDimRowsTwoSided(bool useXAxis, std::vector<CDimPointRecord>& records,
                                           const AcDbExtents& ext) {
  // Two-sided rows are made only when the dimension type contains A and m_nOabs177 is 1; otherwise
  // the records are left untouched.
  if (m_config.m_layout.m_strDimType.Find(L"A") < 0 || m_config.m_layout.m_nOabs177 != 1) return;
  CreateRows(useXAxis, records, ext, Layout::kTwoSided);
}

AcDbObjectId CAutoDimEngine::MakeRecordDim(bool useXAxis, const CDimPointRecord& rec, const AcGePoint3d& leaderEnd) {
  const CFeaturePoint& def = rec.m_points[static_cast<std::size_t>(rec.m_nDefPointIndex)];
  AcDbOrdinateDimension* dim = nullptr;
  CreateOrdinateDim(&dim, m_config.m_text, useXAxis, def.m_bMark != 0, def.m_pt, leaderEnd);
  if (dim == nullptr) return AcDbObjectId::kNull;
  FinishOrdinateDim(dim, m_config, m_config.m_layout.m_ptDatum, rec.m_points.front().m_pt);
  // The arrow is a tenth of m_dDimExl, capped at kRowArrowMax.
  dim->setDimasz(std::min(m_config.m_layout.m_dDimExl / 10.0, kRowArrowMax));
  const AcDbObjectId id = AppendOrdinateDim(dim);
  NoteDimChanged(id);
  return id;
}

void CAutoDimEngine::CreateRows(bool useXAxis, std::vector<CDimPointRecord>& records, const AcDbExtents& ext,
                                Layout layout) {
  if (records.empty()) return;
  const CDimLayoutConfig& lay = m_config.m_layout;
  const auto coord = [useXAxis](const AcGePoint3d& p) { return useXAxis ? p.x : p.y; };
  const auto along = [useXAxis](const AcGePoint3d& p) { return useXAxis ? p.y : p.x; };
  const AcGePoint3d lo = ext.minPoint(), hi = ext.maxPoint();
  const AcGePoint3d mid((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, 0.0);
  const bool levels = layout == Layout::kLevels;
  const double level = useXAxis ? lay.m_dVDimLevel : lay.m_dHDimLevel;
  // In level mode sides are judged against the level; two-sided, against the middle of the extents
  // along the axis.
  const double ref = levels ? level : along(mid);
  // In level mode, an axis absent from the dimension type still gets its defining points and
  // offsets, but every record is put on the low side and no dimension is made.
  const bool wanted = !levels || lay.m_strDimType.Find(useXAxis ? L"X" : L"Y") >= 0;

  // The defining point and side of every record first: the staggering
  // looks back at its neighbours' sides.
  for (CDimPointRecord& rec : records) {
    const int last = static_cast<int>(rec.m_points.size()) - 1;
    // Compares how far the first and last points lie from the reference. For example, with ref 0,
    // first at 10 and last at 4, h is 6, so farther is true; in level mode without m_nOabs177IO
    // the last point becomes the defining one.
    const double h = std::fabs(along(rec.m_points.front().m_pt) - ref) - std::fabs(along(rec.m_points.back().m_pt) - ref);
    const bool farther = h > kRowSideTol;  // the first point lies farther from the reference
    const bool io = lay.m_nOabs177IO == 1;
    const bool first = levels ? (io ? farther : !farther) : (io ? !farther : farther);
    rec.m_nDefPointIndex = first ? 0 : last;
    const double a = along(rec.m_points[static_cast<std::size_t>(rec.m_nDefPointIndex)].m_pt);
    if (!wanted) rec.m_bLowSide = 1;
    else if (levels) rec.m_bLowSide = level < a ? 1 : 0;
    else rec.m_bLowSide = (io ? a - ref > kRowSideTol : ref - a > kRowSideTol) ? 1 : 0;
  }

  const int n = static_cast<int>(records.size());
  int start = -1;
  // Staggering starts at the first record whose first point reaches the middle coordinate (within
  // tolerance) and runs outward from there in both directions.
  for (int i = 0; i < n && start < 0; ++i)
    if (coord(records[static_cast<std::size_t>(i)].m_points.front().m_pt) >= coord(mid) - kRowSideTol) start = i;
  if (start < 0) {
    // When no record reaches the middle, two-sided layout makes nothing, while level layout starts
    // at record 0.
    if (!levels) return;
    start = 0;
  }
  const double s = RowSpacing();
  const auto place = [&](int h, int d) {
    CDimPointRecord& rec = records[static_cast<std::size_t>(h)];
    const AcGePoint3d def = rec.m_points[static_cast<std::size_t>(rec.m_nDefPointIndex)].m_pt;
    rec.m_dTextOffset = 0.0;
    if (h != start) {
      // Looks back toward start for the nearest record on the same side; only that one sets the
      // offset, so records on the other side never push each other.
      for (int w = h - d; d > 0 ? w >= start : w <= start; w -= d) {
        const CDimPointRecord& prev = records[static_cast<std::size_t>(w)];
        if (prev.m_bLowSide != rec.m_bLowSide) continue;
        // Pushes the text a row spacing past the neighbour's offset text. For example, with d +1,
        // s 3.5, a neighbour at 10 with offset 0 and def at 11, off is 2.5 and the text stands at
        // 13.5. With def at 20, off is -6.5, which falls within the dead band and becomes 0.
        double off = d * (s + std::fabs(prev.m_dTextOffset)) + coord(prev.m_points.front().m_pt) - coord(def);
        if (d > 0 ? off <= kRowDeadBand : off >= -kRowDeadBand) off = 0.0;
        rec.m_dTextOffset = off;
        break;
      }
    }
    if (!wanted) return;
    const double c = coord(def) + rec.m_dTextOffset;
    double a = level;
    // Two-sided: the leader end stands m_dDimExl beyond the low or high edge of the extents, by
    // side.
    if (!levels) a = rec.m_bLowSide ? along(lo) - lay.m_dDimExl : along(hi) + lay.m_dDimExl;
    const AcGePoint3d end = useXAxis ? AcGePoint3d(c, a, 0.0) : AcGePoint3d(a, c, 0.0);
    rec.m_bPlaced = levels ? 0 : 1;
    rec.m_idDim = MakeRecordDim(useXAxis, rec, end);
  };
  // Forward from start first, so the backward pass's look-back at start sees a final offset.
  for (int h = start; h < n; ++h) place(h, +1);
  for (int h = start - 1; h >= 0; --h) place(h, -1);
}
