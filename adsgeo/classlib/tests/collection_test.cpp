// Entity collections on drawings the tests make: overlap removal of every
// kind, the report line, circles found alike, the mark-block duplicate check
// and the polyline explode.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "adsentarr.h"
#include "geometry.h"
#include "host/tests/testkit/modulehost.h"

namespace {

class Collections : public dvtest::ModuleHostTest {
 public:  // the helpers serve the functions shared by several tests too
  Collections() : ModuleHostTest({}, AtStart::kDrawing) {}

  template <class TEnt, class TGe>
  static CAdsResbufEntity make(const TGe& geometry) {
    TEnt item;
    CAdsEntity e;
    EXPECT_EQ(item.Create(e), RTNORM);
    item.SetGeData(geometry);
    EXPECT_EQ(item.Modify(), 1);
    return item;
  }
  static CAdsResbufEntity text(const CGePiont& at, const wchar_t* contents) {
    const ads_point p = {at.x, at.y, at.z};
    CAdsResbufText t;
    t.Attach(acutBuildList(RTDXF0, L"TEXT", 10, p, 40, 1.0, 1, contents, 0), 1);
    CAdsEntity e;
    EXPECT_EQ(t.Make(e), RTNORM);
    return t;
  }
  static CAdsResbufEntity line(const CGePiont& a, const CGePiont& b) {
    return make<CAdsResbufLine>(CGeLine(a, b));
  }
  static bool alive(const CAdsResbufEntity& e) {
    resbuf* list = e.getAdsEntity().Get(0);
    if (!list) return false;
    acutRelRb(list);
    return true;
  }
  static CGeLine lineOf(const CAdsResbufEntity& e) {
    CAdsResbufLine l;
    l.init(e.getAdsEntity(), 0);
    CGeLine g;
    l.GetGeData(g);
    return g;
  }
  // The line a..b either way round.
  static ::testing::AssertionResult Spans(const CGeLine& l, const CGePiont& a, const CGePiont& b) {
    if ((Near(l.m_ptStart, a) && Near(l.m_ptEnd, b)) || (Near(l.m_ptStart, b) && Near(l.m_ptEnd, a)))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << l.m_ptStart << "-" << l.m_ptEnd;
  }
};

TEST_F(Collections, LinesOverlapCasesKeepTheEarlierEntityWithTheGrownGeometry) {
  struct Case {
    const char* what;
    CGeLine first, second;
    CGePiont a, b;  // the survivor's span
  };
  const Case cases[] = {
      {"identical", {P(0, 0), P(5, 0)}, {P(0, 0), P(5, 0)}, P(0, 0), P(5, 0)},
      {"earlier covers later", {P(0, 0), P(9, 0)}, {P(2, 0), P(3, 0)}, P(0, 0), P(9, 0)},
      {"later covers earlier", {P(2, 0), P(3, 0)}, {P(9, 0), P(0, 0)}, P(0, 0), P(9, 0)},
      {"partly overlapping", {P(0, 0), P(6, 0)}, {P(4, 0), P(9, 0)}, P(0, 0), P(9, 0)},
      {"touching end to end", {P(0, 0), P(5, 0)}, {P(5, 0), P(9, 0)}, P(0, 0), P(9, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CAdsResbufEntity a = line(c.first.m_ptStart, c.first.m_ptEnd);
    const CAdsResbufEntity b = line(c.second.m_ptStart, c.second.m_ptEnd);
    CAdsResbufLines lines;
    lines.Add(a);
    lines.Add(b);
    lines.RemoveOverlap(0);
    ASSERT_EQ(lines.m_arr.GetSize(), 1);
    EXPECT_TRUE(alive(a));
    EXPECT_FALSE(alive(b));
    EXPECT_TRUE(Spans(lineOf(a), c.a, c.b));
    a.getAdsEntity().Del();
  }
  // Parallel and apart, or collinear with a gap: both stay.
  CAdsResbufLines apart;
  apart.Add(line(P(0, 0), P(5, 0)));
  apart.Add(line(P(0, 1), P(5, 1)));
  apart.Add(line(P(6, 0), P(9, 0)));
  apart.RemoveOverlap(0);
  EXPECT_EQ(apart.m_arr.GetSize(), 3);
}

TEST_F(Collections, AMergedLineIsRevisitedAndSwallowsWhatItNowCovers) {
  // The third line lies within neither of the first two, but within their
  // union: only the revisit of the grown first element removes it.
  const CAdsResbufEntity a = line(P(0, 0), P(4, 0));
  const CAdsResbufEntity b = line(P(3, 0), P(2, 0));  // inside a: erased on the first scan
  const CAdsResbufEntity c = line(P(3, 0), P(8, 0));
  const CAdsResbufEntity d = line(P(1, 0), P(7, 0));
  CAdsResbufLines lines;
  for (const auto* e : {&a, &b, &c, &d}) lines.Add(*e);
  lines.RemoveOverlap(0);
  ASSERT_EQ(lines.m_arr.GetSize(), 1);
  EXPECT_TRUE(alive(a));
  EXPECT_FALSE(alive(b) || alive(c) || alive(d));
  EXPECT_TRUE(Spans(lineOf(a), P(0, 0), P(8, 0)));
}

TEST_F(Collections, ReportPrintsKindCountAndErasedOnOneLineAndNothingWhenEmpty) {
  CAdsResbufLines lines;
  lines.RemoveOverlap(1);
  EXPECT_EQ(countOf(transcript(), L"Erase"), 0u);
  for (int i = 0; i < 7; ++i) lines.Add(line(P(0, i % 5), P(5, i % 5)));
  lines.RemoveOverlap(1);
  EXPECT_EQ(countOf(transcript(), L"      LINE  =    7 Erase  =    2\n"), 1u) << dv::toUtf8(transcript());
  CAdsResbufPolylines plines;
  CAdsResbufPolyline pl;
  CAdsEntity made;
  pl.Create(made);
  plines.Add(pl);
  plines.Add(pl);
  plines.RemoveOverlap(1);
  EXPECT_EQ(plines.m_arr.GetSize(), 2);
  EXPECT_EQ(countOf(transcript(), L"LWPOLYLINE  =    2 Erase  =    0\n"), 1u);
}

TEST_F(Collections, ArcsCirclesPointsTextsAndInsertsByTheirOwnEquality) {
  CAdsResbufArcs arcs;
  const CAdsResbufEntity a1 = make<CAdsResbufArc>(Arc(P(0, 0), 2.0, 0.0, kPi / 2));
  const CAdsResbufEntity a2 = make<CAdsResbufArc>(Arc(P(0, 0), 2.0, kPi / 4, kPi));
  const CAdsResbufEntity a3 = make<CAdsResbufArc>(Arc(P(0, 0), 3.0, kPi / 4, kPi));
  for (const auto* e : {&a1, &a2, &a3}) arcs.Add(*e);
  arcs.RemoveOverlap(0);
  ASSERT_EQ(arcs.m_arr.GetSize(), 2);
  EXPECT_FALSE(alive(a2));
  CGeArc merged;
  arcs.m_arr[0].GetGeData(merged);
  EXPECT_NEAR(merged.m_dStartAngle, 0.0, 1e-9);
  EXPECT_NEAR(merged.m_dEndAngle, kPi, 1e-9);

  CAdsResbufCircles circles;
  circles.Add(make<CAdsResbufCircle>(CGeCircle(P(1, 1), 2.0)));
  circles.Add(make<CAdsResbufCircle>(CGeCircle(P(1, 1), 2.0 + 1e-3)));
  circles.Add(make<CAdsResbufCircle>(CGeCircle(P(1, 1), 2.0)));
  circles.RemoveOverlap(0);
  EXPECT_EQ(circles.m_arr.GetSize(), 2);

  CAdsResbufPoints points;
  points.Add(make<CAdsResbufPoint>(P(1, 1)));
  points.Add(make<CAdsResbufPoint>(P(1 + 1e-7, 1 - 1e-7)));
  points.RemoveOverlap(0);
  EXPECT_EQ(points.m_arr.GetSize(), 1);

  CAdsResbufTexts texts;
  texts.Add(text(P(0, 0), L"A"));
  texts.Add(text(P(0, 0), L"B"));
  texts.Add(text(P(0, 0), L"A"));
  texts.RemoveOverlap(0);
  EXPECT_EQ(texts.m_arr.GetSize(), 2);
}

class MarkBlocks : public Collections {
 protected:
  void SetUp() override {
    Collections::SetUp();
    AcDbBlockTable* bt = nullptr;
    acdbCurDwg()->getBlockTable(bt, AcDb::kForWrite);
    auto* rec = new AcDbBlockTableRecord();
    rec->setName(L"MARK");
    bt->add(rec);
    rec->close();
    bt->close();
    acdbRegApp(kAutoMarkApp);
  }
  static CAdsResbufBlockInsert mark(const CGePiont& at, bool withXData = true) {
    CAdsResbufBlockInsert ins;
    CAdsEntity e;
    EXPECT_EQ(ins.Create(L"MARK", e), RTNORM);
    ins.SetPointInsert(CAdsGePoint3d(at));
    if (withXData) {
      ins.NewXData();
      CAdsResbufXData view;
      ins.getXData(view);
      view.AddXData(acutBuildList(1001, kAutoMarkApp, 1000, L"1", 1000, L"2", 1000, L"3", 1000, L"4", 1070, 5,
                                  1000, L"", 0));
    }
    ins.Modify();
    ins.init(ins.getEntName(), 1);
    return ins;
  }
  static bool holdsOwnHandle(const CAdsResbufEntity& e) {
    CAdsResbufBlockInsert again;
    again.init(e.getAdsEntity(), 1);
    const std::wstring handle = L"\"" + std::wstring(again.getHandle().GetString()) + L"\"";
    return dv::rbToString(again.getList()).find(handle, dv::rbToString(again.getList()).find(L"AUTOMARK")) !=
           std::wstring::npos;
  }
};

TEST_F(MarkBlocks, EveryCoincidingPairIsFoundWhateverLiesBetweenThemInTheOrder) {
  // a and b coincide within the tolerance; c has a's coordinate sum and sits
  // far away; d and f coincide across e, whose x lies between theirs.
  const CAdsResbufBlockInsert a = mark(P(0, 0));
  const CAdsResbufBlockInsert c = mark(P(5, -5));
  const CAdsResbufBlockInsert b = mark(P(1e-7, 1e-7));
  const CAdsResbufBlockInsert d = mark(P(20, 0));
  const CAdsResbufBlockInsert e = mark(P(20 + 5e-7, 10));
  const CAdsResbufBlockInsert f = mark(P(20 + 9e-7, 0));
  const CAdsResbufBlockInsert plain = mark(P(0, 0), false);
  const CAdsResbufBlockInsert third = mark(P(20, 0));
  CAdsResbufBlockInserts inserts;
  for (const auto* ins : {&a, &c, &plain, &b, &d, &e, &f, &third}) inserts.Add(*ins);
  EXPECT_EQ(inserts.mcdchk(), 1);
  EXPECT_EQ(inserts.m_arr.GetSize(), 7);  // the insert without the mark data is left out
  for (const auto* ins : {&a, &b, &d, &f, &third}) EXPECT_TRUE(holdsOwnHandle(*ins)) << ins->getHandle().GetString();
  for (const auto* ins : {&c, &e}) EXPECT_FALSE(holdsOwnHandle(*ins));
  EXPECT_EQ(dv::rbToString(CAdsResbufBlockInsert(plain).getList()).find(L"AUTOMARK"), std::wstring::npos);

  CAdsResbufBlockInserts none;
  EXPECT_EQ(none.mcdchk(), 1);
}

TEST_F(MarkBlocks, InsertsAreDuplicatesByPositionAndBlockName) {
  AcDbBlockTable* bt = nullptr;
  acdbCurDwg()->getBlockTable(bt, AcDb::kForWrite);
  auto* rec = new AcDbBlockTableRecord();
  rec->setName(L"HOLE");
  bt->add(rec);
  rec->close();
  bt->close();
  CAdsResbufBlockInserts inserts;
  const CAdsResbufBlockInsert a = mark(P(1, 1), false);
  const CAdsResbufBlockInsert b = mark(P(1, 1 + 1e-7), false);  // a's duplicate
  CAdsResbufBlockInsert other;
  CAdsEntity e;
  ASSERT_EQ(other.Create(L"HOLE", e), RTNORM);
  other.SetPointInsert(CAdsGePoint3d(P(1, 1)));
  other.Modify();
  inserts.Add(a);
  inserts.Add(b);
  inserts.Add(other);
  inserts.RemoveOverlap(0);
  EXPECT_EQ(inserts.m_arr.GetSize(), 2);
  EXPECT_TRUE(alive(a) && alive(other));
  EXPECT_FALSE(alive(b));
}

TEST_F(Collections, FindSameMatchesOnTheFlaggedPropertiesOnly) {
  const CAdsResbufEntity c0 = make<CAdsResbufCircle>(CGeCircle(P(0, 0), 2.0));
  CAdsResbufCircles all;
  all.Add(c0);
  all.Add(make<CAdsResbufCircle>(CGeCircle(P(0, 0), 2.0 + 5e-7)));
  all.Add(make<CAdsResbufCircle>(CGeCircle(P(0, 0), 2.0 + 1e-5)));
  all.Add(make<CAdsResbufCircle>(CGeCircle(P(3, 0), 2.0)));
  CAdsResbufCircle probe;
  probe.init(c0.getAdsEntity(), 0);
  CAdsResbufCircles out;
  EXPECT_EQ(all.findSame(probe, out, 0, 0, 0, 0), 1);
  EXPECT_EQ(out.m_arr.GetSize(), 3);  // every element but the probe's own
  CAdsResbufCircles same;
  EXPECT_EQ(all.findSame(probe, same, 1, 1, 1, 1), 1);
  EXPECT_EQ(same.m_arr.GetSize(), 1);  // half the tolerance apart only
  CAdsResbufCircles lone;
  lone.Add(c0);
  CAdsResbufCircles kept;
  kept.Add(c0);
  EXPECT_EQ(lone.findSame(probe, kept, 1, 1, 0, 0), 1);  // nothing new, but not empty
}

TEST_F(Collections, ExplodeAppendsEverySegmentClosingOneIncluded) {
  CAdsResbufPolyline pl;
  CAdsEntity made;
  pl.Create(made);
  pl.SetGeData(CGeLine(P(0, 0), P(4, 0)));
  pl.insertPointAt(pl.getPointCount(), P(4, 3), 0.0);
  pl.setBulgeAt(1, 0.5);
  pl.Modify();
  CAdsResbufPolylines plines;
  plines.Add(pl);
  CArray<CGeLine, const CGeLine&> lines;
  CArray<CGeArc, const CGeArc&> arcs;
  plines.Explode(lines, arcs);
  EXPECT_EQ(lines.GetSize() + arcs.GetSize(), 2);
  EXPECT_EQ(arcs.GetSize(), 1);
  pl.SetClose(1);
  pl.Modify();
  CAdsResbufPolylines closed;
  closed.Add(pl);
  closed.Explode(lines, arcs);
  EXPECT_EQ(lines.GetSize() + arcs.GetSize(), 5);  // appended: 2 before, 3 now
}

// The lines and arcs left in the drawing after overlap removal of the
// pieces: by the indexed RemoveOverlap, or by RemoveOverlapAt for
// i = 0, 1, ... (the step-by-step scan). The entities are deleted again.
struct Removed {
  std::vector<CGeLine> lines;
  std::vector<CGeArc> arcs;
};
Removed removeOverlaps(const std::vector<CGeLine>& pieces, const std::vector<CGeArc>& arcPieces, bool indexed) {
  Removed out;
  CAdsResbufLines lines;
  CAdsResbufArcs arcs;
  for (const CGeLine& l : pieces) lines.Add(Collections::line(l.m_ptStart, l.m_ptEnd));
  for (const CGeArc& a : arcPieces) arcs.Add(Collections::make<CAdsResbufArc>(a));
  if (indexed) {
    lines.RemoveOverlap(0);
    arcs.RemoveOverlap(0);
  } else {
    for (int i = 0; i < static_cast<int>(lines.m_arr.GetSize()); ++i) lines.RemoveOverlapAt(i);
    for (int i = 0; i < static_cast<int>(arcs.m_arr.GetSize()); ++i) arcs.RemoveOverlapAt(i);
  }
  for (const CAdsResbufLine& l : lines.m_arr) {
    EXPECT_TRUE(Collections::alive(l));
    out.lines.push_back(Collections::lineOf(l));
  }
  for (const CAdsResbufArc& a : arcs.m_arr) {
    CAdsResbufArc drawn;  // as written to the drawing
    drawn.init(a.getAdsEntity(), 0);
    CGeArc g;
    drawn.GetGeData(g);
    out.arcs.push_back(g);
  }
  lines.Delete();
  arcs.Delete();
  return out;
}

void expectSame(const Removed& a, const Removed& b) {
  ASSERT_EQ(a.lines.size(), b.lines.size());
  for (std::size_t k = 0; k < a.lines.size(); ++k) {
    EXPECT_TRUE(Near(a.lines[k].m_ptStart, b.lines[k].m_ptStart)) << k;
    EXPECT_TRUE(Near(a.lines[k].m_ptEnd, b.lines[k].m_ptEnd)) << k;
  }
  ASSERT_EQ(a.arcs.size(), b.arcs.size());
  for (std::size_t k = 0; k < a.arcs.size(); ++k) {
    EXPECT_NEAR(a.arcs[k].m_dStartAngle, b.arcs[k].m_dStartAngle, 1e-12) << k;
    EXPECT_NEAR(a.arcs[k].m_dEndAngle, b.arcs[k].m_dEndAngle, 1e-12) << k;
  }
}

TEST_F(Collections, IndexedRemovalMatchesTheStepByStepScan) {
  // Collinear pieces on a few rows (touching, overlapping, covered, apart)
  // and arcs of a few circles; the indexed RemoveOverlap must leave what
  // RemoveOverlapAt for i = 0, 1, ... leaves.
  std::uint32_t seed = 777;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % 20u);
  };
  std::vector<CGeLine> pieces;
  std::vector<CGeArc> arcPieces;
  for (int k = 0; k < 60; ++k) {
    const double row = k % 3;
    const double a = next(), b = a + 1 + next() % 5;
    pieces.emplace_back(next() % 2 ? P(a, row) : P(b, row), next() % 2 ? P(b, row) : P(a, row));
    arcPieces.push_back(Arc(P(0, 0), 1.0 + k % 2, next() * kPi / 10, next() * kPi / 10 + 0.5));
  }
  const Removed indexed = removeOverlaps(pieces, arcPieces, true), scanned = removeOverlaps(pieces, arcPieces, false);
  EXPECT_LT(indexed.lines.size(), pieces.size());
  expectSame(indexed, scanned);
}

TEST_F(Collections, LongRowsOfTouchingPiecesMergeAsTheStepByStepScanMerges) {
  // Rows of 150 unit pieces touching end to end, shuffled, with a few
  // duplicates (one row drawn left to right, one in random directions), and
  // a circle cut into 90 arcs, some standing off within the tolerance:
  // survivors grow over many revisits, so the index meets many entries of
  // erased elements. The indexed RemoveOverlap must keep what
  // RemoveOverlapAt for i = 0, 1, ... keeps.
  std::uint32_t seed = 4242;
  auto next = [&seed](std::uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  std::vector<CGeLine> pieces;
  for (int row = 0; row < 2; ++row)
    for (int k = 0; k < 150; ++k) {
      const CGePiont a = P(k, row * 3.0), b = P(k + 1, row * 3.0);
      if (row == 0 || next(2)) pieces.emplace_back(a, b);
      else pieces.emplace_back(b, a);
      if (next(10) == 0) pieces.push_back(pieces.back());
    }
  // Every third arc stands off by most of a tolerance in its centre and
  // radius and reaches a little short of or beyond its neighbour's end.
  const double tol = CTolerance::getTolerance();
  std::vector<CGeArc> arcPieces;
  for (int k = 0; k < 90; ++k) {
    const double off = k % 3 == 0 ? 0.8 * tol * (next(2) ? 1.0 : -1.0) : 0.0;
    const double reach = k % 3 == 0 ? 0.5 * tol / 4.0 * (next(2) ? 1.0 : -1.0) : 0.0;
    arcPieces.push_back(Arc(P(50 + off, 50 - off), 4.0 + off, k * kPi / 45 - reach, (k + 1) * kPi / 45 + reach));
  }
  for (std::size_t k = pieces.size() - 1; k > 0; --k) std::swap(pieces[k], pieces[next(std::uint32_t(k + 1))]);
  for (std::size_t k = arcPieces.size() - 1; k > 0; --k)
    std::swap(arcPieces[k], arcPieces[next(std::uint32_t(k + 1))]);

  const Removed indexed = removeOverlaps(pieces, arcPieces, true), scanned = removeOverlaps(pieces, arcPieces, false);
  EXPECT_LT(indexed.lines.size(), pieces.size() / 2);
  EXPECT_LT(indexed.arcs.size(), 4u);
  expectSame(indexed, scanned);
}

// Flattening by To2D and by the overlap removal's flatten flag, which does
// it in the pass that reads the geometry.
class Flattening : public Collections, public ::testing::WithParamInterface<bool> {
 protected:
  template <class TArr>
  static void flatten(TArr& collection) {
    if (GetParam()) collection.RemoveOverlap(0, 1);
    else collection.To2D();
  }
};

TEST_P(Flattening, EveryRaisedElementIsFlattenedAndNoFlatOneWritten) {
  CAdsResbufLines lines;
  lines.Add(line(P(0, 0, 0), P(5, 0, 2)));  // only the end raised
  lines.Add(line(P(0, 1, -3), P(5, 1, 0)));  // only the start lowered
  lines.Add(line(P(0, 2), P(5, 2)));
  CAdsResbufArcs arcs;
  arcs.Add(make<CAdsResbufArc>(Arc(P(0, 9, 4), 1.0, 0.0, 1.0)));
  arcs.Add(make<CAdsResbufArc>(Arc(P(9, 9), 1.0, 0.0, 1.0)));
  // Seen from below, raised: its plan view stays where it was.
  CAdsResbufArc below;
  below.Attach(acutBuildList(RTDXF0, L"ARC", 10, std::array<double, 3>{-4.0, 9.0, 1.5}.data(), 40, 1.0, 50, 0.5,
                             51, 2.0, 210, std::array<double, 3>{0.0, 0.0, -1.0}.data(), 0),
               1);
  CAdsEntity belowEntity;
  ASSERT_EQ(below.Make(belowEntity), RTNORM);
  CGeArc belowBefore;
  below.GetGeData(belowBefore);
  arcs.Add(below);
  CAdsResbufPoints points;
  points.Add(make<CAdsResbufPoint>(P(3, 3, 7)));
  points.Add(make<CAdsResbufPoint>(P(4, 4)));

  AcDbDatabase* db = acdbCurDwg();
  const std::uint64_t before = db->changeCount();
  flatten(lines);
  flatten(arcs);
  flatten(points);
  EXPECT_GT(db->changeCount(), before);
  for (const CAdsResbufLine& l : lines.m_arr) {
    const CGeLine g = lineOf(l);
    EXPECT_EQ(g.m_ptStart.z, 0.0);
    EXPECT_EQ(g.m_ptEnd.z, 0.0);
  }
  for (const CAdsResbufArc& a : arcs.m_arr) {
    CAdsResbufArc drawn;
    drawn.init(a.getAdsEntity(), 0);
    CGeArc g;
    drawn.GetGeData(g);
    EXPECT_EQ(g.m_ptCenter.z, 0.0);
  }
  CAdsResbufArc drawnBelow;
  drawnBelow.init(belowEntity, 0);
  CGeArc belowAfter;
  drawnBelow.GetGeData(belowAfter);
  EXPECT_TRUE(Near(belowAfter.m_ptCenter, P(belowBefore.m_ptCenter.x, belowBefore.m_ptCenter.y)));
  EXPECT_NEAR(belowAfter.m_dStartAngle, belowBefore.m_dStartAngle, 1e-12);
  EXPECT_NEAR(belowAfter.m_dEndAngle, belowBefore.m_dEndAngle, 1e-12);
  for (const CAdsResbufPoint& p : points.m_arr) {
    CAdsResbufPoint drawn;
    drawn.init(p.getAdsEntity(), 0);
    CGePiont g;
    drawn.GetGeData(g);
    EXPECT_EQ(g.z, 0.0);
  }

  // Everything flat now: a second pass changes nothing in the drawing.
  const std::uint64_t flat = db->changeCount();
  flatten(lines);
  flatten(arcs);
  flatten(points);
  EXPECT_EQ(db->changeCount(), flat);
}

INSTANTIATE_TEST_SUITE_P(Collections, Flattening, ::testing::Values(false, true));

TEST_F(Collections, OverlapsAreLookedForAfterFlattening) {
  // The same line once raised, once flat: one line once both are flat.
  CAdsResbufLines lines;
  lines.Add(line(P(0, 5, 3), P(5, 5, 3)));
  lines.Add(line(P(0, 5), P(5, 5)));
  lines.RemoveOverlap(0, 1);
  ASSERT_EQ(lines.m_arr.GetSize(), 1);
  const CGeLine kept = lineOf(lines.m_arr[0]);
  EXPECT_EQ(kept.m_ptStart.z, 0.0);
  EXPECT_EQ(kept.m_ptEnd.z, 0.0);
}

}  // namespace
