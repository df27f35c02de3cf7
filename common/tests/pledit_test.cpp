// Polyline clean-up, merging, joining and reversal.

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

#include "base/tests/breakatpolls.h"
#include "commontest.h"
#include "geomutil.h"
#include "pledit.h"

namespace {

using ctest::CommonTest;
using ctest::expectVertices;
using ctest::V;

const double kQuarter = std::tan(kPi / 8);  // bulge of a quarter circle

TEST_F(CommonTest, ThinPlineVerticesKeepsEveryDroppedVertexNearItsChord) {
  // A radius-10 arc sampled every degree from 0 to 90.
  auto pl = std::make_unique<AcDbPolyline>();
  std::vector<AcGePoint2d> samples;
  for (int deg = 0; deg <= 90; ++deg) {
    const double a = deg * kPi / 180;
    samples.emplace_back(10 * std::cos(a), 10 * std::sin(a));
    pl->addVertexAt(static_cast<unsigned>(deg), samples.back());
  }
  ThinPlineVertices(pl.get(), 0.01);
  // Chords of 5 degrees stay within 0.01 of the arc; 6 degrees would not.
  ASSERT_EQ(pl->numVerts(), 19u);
  std::vector<AcGePoint2d> kept;
  for (unsigned i = 0; i < pl->numVerts(); ++i) {
    AcGePoint2d p;
    pl->getPointAt(i, p);
    kept.push_back(p);
  }
  EXPECT_TRUE(kept.front().isEqualTo(samples.front()));
  EXPECT_TRUE(kept.back().isEqualTo(samples.back()));
  // Every sample lies within 0.01 of the kept chord that spans it.
  for (const AcGePoint2d& s : samples) {
    const double a = std::atan2(s.y, s.x);
    for (std::size_t k = 0; k + 1 < kept.size(); ++k) {
      const double a0 = std::atan2(kept[k].y, kept[k].x), a1 = std::atan2(kept[k + 1].y, kept[k + 1].x);
      if (a < a0 - 1e-12 || a > a1 + 1e-12) continue;
      EXPECT_LE(AcGeLine2d(kept[k], kept[k + 1]).distanceTo(s), 0.01) << a * 180 / kPi;
    }
  }

  auto straight = pline({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
  ThinPlineVertices(straight.get(), 0.01);
  std::vector<V> got;
  for (unsigned i = 0; i < straight->numVerts(); ++i) {
    AcGePoint2d p;
    straight->getPointAt(i, p);
    got.push_back({p.x, p.y});
  }
  expectVertices(got, {{0, 0}, {4, 0}});

  auto two = pline({{0, 0}, {0, 0}});
  ThinPlineVertices(two.get(), 1.0);
  EXPECT_EQ(two->numVerts(), 2u);
}

// The thinning walk tested vertex by vertex at every chord end, with the
// vertices removed one at a time: what the one-pass thinning must keep.
void thinByEveryTest(AcDbPolyline* pl, double tol) {
  auto at = [&](int i) {
    AcGePoint3d p;
    pl->getPointAt(static_cast<unsigned>(i), p);
    return p;
  };
  auto deviates = [&](const AcGePoint3d& P, const AcGePoint3d& Q, const AcGePoint3d& R) {
    const double a = GetAngle(P, R) - GetAngle(P, Q);
    const double pq = GetDist3d(P, Q), pr = GetDist3d(P, R);
    if (pq - std::fabs(std::cos(a)) * pr > -1e-5) return std::fabs(std::sin(a)) * pr > tol - 1e-5;
    return GetDist3d(Q, R) > tol - 1e-5;
  };
  const auto count = [&] { return static_cast<int>(pl->numVerts()); };
  if (count() < 3) return;
  for (int anchor = 0; anchor < count() - 2; ++anchor) {
    const int n = count();
    const AcGePoint3d P = at(anchor);
    for (int i = anchor + 2; i < n; ++i) {
      bool any = false;
      for (int j = anchor + 1; j < i && !any; ++j) any = deviates(P, at(i), at(j));
      if (any || i == n - 1) {
        for (int k = anchor + 1; k < (any ? i - 1 : i); ++k) pl->removeVertexAt(static_cast<unsigned>(anchor + 1));
        break;
      }
    }
  }
}

TEST_F(CommonTest, ThinPlineVerticesKeepsWhatTestingEveryVertexKept) {
  // Samples of curves that bend (some too little for their directions to
  // leave 0), run straight (along the axes and not), turn back on
  // themselves, stand still and jitter, thinned with
  // tolerances from below the slack to far above the curve's size; the
  // kept vertices, their bulges and widths must be the same to the bit.
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double tolerances[] = {0.0, 1e-5, 2e-5, 1e-3, 0.01, 0.1, 1.0, 10.0, 1e4};
  int thinned = 0;
  for (int round = 0; round < 400; ++round) {
    const int shape = round % 9;
    const int n = 3 + static_cast<int>(unit(rng) * (round % 40 == 0 ? 3000 : 300));
    const double tol = round % 3 == 0 ? tolerances[round / 3 % 9] : std::pow(10.0, -6 + 8 * unit(rng));
    const double jitter = unit(rng) < 0.5 ? 0.0 : std::pow(10.0, -7 + 6 * unit(rng));
    const double step = std::pow(10.0, -2 + 4 * unit(rng));
    const double turn = unit(rng) * kTwoPi;
    auto pl = std::make_unique<AcDbPolyline>();
    for (int i = 0; i < n; ++i) {
      const double t = i * step;
      double x = 0.0, y = 0.0;
      switch (shape) {
        case 0: x = t; break;                                              // along x
        case 1: x = t * std::cos(turn), y = t * std::sin(turn); break;     // straight, any direction
        case 2: x = 50 * std::cos(t / 50), y = 50 * std::sin(t / 50); break;  // an arc, then round again
        case 3: x = t, y = 0.5 * t * (1 - t / (n * step)); break;          // a parabola
        case 4: x = (i % 7 < 4 ? i % 7 : 7 - i % 7) * step, y = 0.01 * t; break;  // back and forth
        case 5: x = std::floor(i / 5.0) * step; break;                      // standing still, then on
        case 6: x = t * std::cos(t / 20), y = t * std::sin(t / 20); break;  // a spiral
        case 7: x = t, y = 1e-9 * t * t; break;  // bending within the snap of directions to 0
        default: x = unit(rng) * 10, y = unit(rng) * 10; break;            // scattered
      }
      x += jitter * (unit(rng) - 0.5);
      y += jitter * (unit(rng) - 0.5);
      const double bulge = round % 5 == 0 ? unit(rng) - 0.5 : 0.0;
      const double width = round % 7 == 0 ? unit(rng) : 0.0;
      pl->addVertexAt(static_cast<unsigned>(i), AcGePoint2d(x, y), bulge, width, 2 * width);
    }
    if (round % 11 == 0) pl->setElevation(3.0);
    auto reference = std::unique_ptr<AcDbPolyline>(static_cast<AcDbPolyline*>(pl->clone()));
    ThinPlineVertices(pl.get(), tol);
    thinByEveryTest(reference.get(), tol);
    SCOPED_TRACE(testing::Message() << "round " << round << ", shape " << shape << ", " << n << " vertices, tol "
                                    << tol);
    const std::vector<dv::PathVertex>& got = pl->path().v;
    const std::vector<dv::PathVertex>& want = reference->path().v;
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
      ASSERT_EQ(got[k].pt.x, want[k].pt.x) << k;
      ASSERT_EQ(got[k].pt.y, want[k].pt.y) << k;
      ASSERT_EQ(got[k].bulge, want[k].bulge) << k;
      ASSERT_EQ(got[k].startWidth, want[k].startWidth) << k;
      ASSERT_EQ(got[k].endWidth, want[k].endWidth) << k;
    }
    thinned += got.size() < static_cast<std::size_t>(n) ? 1 : 0;
  }
  EXPECT_GT(thinned, 200);  // the cases thin, not only keep everything
}

TEST_F(CommonTest, TheUsersBreakInTheThinningLeavesThePolylineAsItWas) {
  // A straight run of 5,000 samples and a curve of 5,000: the break lands
  // on each poll in turn and the polyline stays as it was; once the break
  // comes too late, the polyline is thinned as without a break.
  const auto vertices = [](const AcDbPolyline& pl) {
    std::vector<std::array<double, 3>> out;
    for (const dv::PathVertex& v : pl.path().v) out.push_back({v.pt.x, v.pt.y, v.bulge});
    return out;
  };
  for (const bool curved : {false, true}) {
    SCOPED_TRACE(curved ? "curve" : "straight");
    const auto samples = [curved] {
      auto pl = std::make_unique<AcDbPolyline>();
      for (int i = 0; i < 5000; ++i) {
        const double t = i * 0.01;
        pl->addVertexAt(static_cast<unsigned>(i), AcGePoint2d(t, curved ? std::sin(t) : 0.0));
      }
      return pl;
    };
    const std::unique_ptr<AcDbPolyline> pl = samples(), thinned = samples();
    ThinPlineVertices(thinned.get(), 0.001);
    const auto before = vertices(*pl);
    const std::uint64_t polls = dvtest::breakAtEveryPoll(
        [&] {
          ThinPlineVertices(pl.get(), 0.001);
          return false;  // a break stays pending
        },
        [&] { EXPECT_EQ(vertices(*pl), before); });
    EXPECT_GE(polls, 4998u / 64);  // a vertex test at least for each vertex but the ends
    EXPECT_EQ(vertices(*pl), vertices(*thinned));
    EXPECT_LT(vertices(*pl).size(), before.size());
  }
}

TEST_F(CommonTest, RemoveDupVertices) {
  const AcDbObjectId square = addPline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true);
  RemoveDupVertices(square);
  expectVertices(verticesOf(square), {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  EXPECT_TRUE(isClosedPline(square));

  // The last of a run of equal vertices stays, with its own bulge.
  const AcDbObjectId run = addPline({{0, 0}, {5, 0, 0.7}, {5, 0}, {5, 0, 0.5}, {10, 0}});
  RemoveDupVertices(run);
  expectVertices(verticesOf(run), {{0, 0}, {5, 0, 0.5}, {10, 0}});

  const AcDbObjectId single = addPline({{3, 3}}, true);
  RemoveDupVertices(single);
  EXPECT_EQ(verticesOf(single).size(), 1u);
}

TEST_F(CommonTest, MergePlineSegmentsMergesRunsThatContinueEachOther) {
  const double r = 10, c120 = std::cos(2 * kPi / 3) * r, s120 = std::sin(2 * kPi / 3) * r;
  struct Case {
    const char* what;
    std::vector<V> in;
    bool closed;
    std::vector<V> want;
  } cases[] = {
      {"collinear lines", {{0, 0}, {5, 0}, {10, 0}}, false, {{0, 0}, {10, 0}}},
      {"lines turning back", {{0, 0}, {5, 0}, {0, 0}}, false, {{0, 0}, {5, 0}, {0, 0}}},
      {"two quarter arcs", {{10, 0, kQuarter}, {0, 10, kQuarter}, {-10, 0}}, false, {{10, 0, 1}, {-10, 0}}},
      {"two clockwise quarter arcs", {{-10, 0, -kQuarter}, {0, 10, -kQuarter}, {10, 0}}, false, {{-10, 0, -1}, {10, 0}}},
      {"arcs turning opposite ways", {{10, 0, kQuarter}, {0, 10, -kQuarter}, {-10, 20}}, false,
       {{10, 0, kQuarter}, {0, 10, -kQuarter}, {-10, 20}}},
      {"two arcs above a quarter turn", {{r, 0, std::tan(kPi / 6)}, {c120, s120, std::tan(kPi / 6)}, {c120, -s120}},
       false, {{r, 0, std::tan(kPi / 6)}, {c120, s120, std::tan(kPi / 6)}, {c120, -s120}}},
      {"a coincident vertex", {{0, 0}, {0, 0}, {5, 5}, {9, 0}}, false, {{0, 0}, {5, 5}, {9, 0}}},
      {"across the closing vertex", {{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true,
       {{10, 0}, {10, 10}, {0, 10}, {0, 0}}},
      {"into the closing segment", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}}, true,
       {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
      {"a line then an arc", {{0, 0}, {10, 0, 1}, {10, 10}}, false, {{0, 0}, {10, 0, 1}, {10, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AcDbObjectId id = addPline(c.in, c.closed);
    EXPECT_EQ(MergePlineSegments(id), Acad::eOk);
    const std::vector<V> got = verticesOf(id);
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, c.want[i].x, 1e-9);
      EXPECT_NEAR(got[i].y, c.want[i].y, 1e-9);
      EXPECT_NEAR(got[i].bulge, c.want[i].bulge, 1e-9);
    }
    EXPECT_EQ(isClosedPline(id), c.closed);
  }
  EXPECT_EQ(MergePlineSegments(AcDbObjectId()), Acad::eNullObjectId);
}

TEST_F(CommonTest, MergePathSegmentsLeavesTheLeadInAlone) {
  const AcDbObjectId path = addPline({{0, 0}, {1, 0}, {5, 0}, {11, 0}, {11, 10}, {1, 10}, {1, 5}, {1, 0}});
  MergePathSegments(path);
  expectVertices(verticesOf(path), {{0, 0}, {1, 0}, {11, 0}, {11, 10}, {1, 10}, {1, 0}});

  const AcDbObjectId closed = addPline({{0, 0}, {5, 0}, {10, 0}, {10, 10}}, true);
  MergePathSegments(closed);
  EXPECT_EQ(verticesOf(closed).size(), 4u);
}

TEST_F(CommonTest, JoinTwoPlines) {
  auto first = pline({{0, 0}, {5, 0, 0.5}, {10, 0}});
  first->setColorIndex(3);
  first->setLinetype(L"Continuous");
  first->setWidthsAt(0, 0.5, 1.0);
  const AcDbObjectId a = append(first.release());
  const AcDbObjectId b = addPline({{10, 0}, {10, 10}, {20, 10, -1}, {20, 20}}, true);
  const AcDbObjectId joined = JoinTwoPlines(a, b);
  ASSERT_FALSE(joined.isNull());
  expectVertices(verticesOf(joined),
                 {{0, 0}, {5, 0, 0.5}, {10, 0}, {10, 0}, {10, 10}, {20, 10, -1}, {20, 20}});
  AcDbPolyline* pl = nullptr;
  ASSERT_EQ(acdbOpenObject(pl, joined, AcDb::kForRead), Acad::eOk);
  EXPECT_FALSE(pl->isClosed());
  EXPECT_EQ(pl->colorIndex(), 3);
  EXPECT_EQ(pl->linetypeId(), dv::findSymbol(db.get(), AcDb::kLinetypeTable, L"Continuous"));
  double sw = 0, ew = 0;
  pl->getWidthsAt(0, sw, ew);
  EXPECT_EQ(sw, 0.5);
  EXPECT_EQ(ew, 1.0);
  pl->close();

  EXPECT_TRUE(JoinTwoPlines(a, AcDbObjectId()).isNull());
  // Both sources were closed again: they open for write.
  AcDbPolyline* src = nullptr;
  ASSERT_EQ(acdbOpenObject(src, a, AcDb::kForWrite), Acad::eOk);
  src->close();
}

TEST_F(CommonTest, ReversePline) {
  // Open: a counter-clockwise semicircle first, then a tapered line.
  auto open = pline({{0, 0, 1}, {10, 0}, {10, 10}});
  open->setWidthsAt(1, 1.0, 2.0);
  const AcDbObjectId id = append(open.release());
  ASSERT_TRUE(ReversePline(id));
  expectVertices(verticesOf(id), {{10, 10}, {10, 0, -1}, {0, 0}});
  AcDbPolyline* pl = nullptr;
  ASSERT_EQ(acdbOpenObject(pl, id, AcDb::kForRead), Acad::eOk);
  double sw = 0, ew = 0;
  pl->getWidthsAt(0, sw, ew);
  EXPECT_EQ(sw, 2.0);
  EXPECT_EQ(ew, 1.0);
  pl->close();

  // Closed: the closing segment's arc becomes the last vertex's.
  const AcDbObjectId closed = addPline({{0, 0, 0.5}, {10, 0}, {10, 10, -0.3}}, true);
  ASSERT_TRUE(ReversePline(closed));
  expectVertices(verticesOf(closed), {{10, 10, 0}, {10, 0, -0.5}, {0, 0, 0.3}});
  EXPECT_TRUE(isClosedPline(closed));
  ASSERT_TRUE(ReversePline(closed));
  expectVertices(verticesOf(closed), {{0, 0, 0.5}, {10, 0}, {10, 10, -0.3}});

  EXPECT_FALSE(ReversePline(AcDbObjectId()));
}

}  // namespace
