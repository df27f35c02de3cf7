// The bulge polyline and the offset core as data: segment meetings by
// kind, and offsets given as vertices in, with the curves' vertex counts,
// areas, lengths and extents out, each case run again on the reversed
// source (which moves the offset to the other side of travel).

#include <cmath>
#include <string>
#include <vector>

#include "ge/gepolyoffset.h"
#include "gehelpers.h"

namespace {

using P = AcGePoint2d;
using dv::GeBulgeSeg;
using dv::GeBulgeVertex;
using dv::GeOffsetRules;
using dv::GeOffsetStatus;
using dv::GePolyline2d;
using dv::GeSegMeet;

TEST(BulgeSegments, MeetByKind) {
  struct Case {
    std::string what;
    GeBulgeSeg a, b;
    GeSegMeet kind;
    std::vector<P> pts;  // in the order of a's travel (overlaps: any order)
  };
  const double q = std::tan(kGePi / 8);  // a quarter turn
  const std::vector<Case> cases = {
      {"lines crossing", {{0, 0}, {10, 10}, 0}, {{0, 10}, {10, 0}, 0}, GeSegMeet::kOnePoint, {{5, 5}}},
      {"lines end to end", {{0, 0}, {10, 0}, 0}, {{10, 0}, {10, 5}, 0}, GeSegMeet::kOnePoint, {{10, 0}}},
      {"parallel lines", {{0, 0}, {10, 0}, 0}, {{0, 1}, {10, 1}, 0}, GeSegMeet::kApart, {}},
      {"collinear lines sharing a stretch", {{0, 0}, {10, 0}, 0}, {{15, 0}, {5, 0}, 0}, GeSegMeet::kOverlap,
       {{10, 0}, {5, 0}}},
      {"collinear lines end to end", {{0, 0}, {10, 0}, 0}, {{10, 0}, {20, 0}, 0}, GeSegMeet::kOnePoint, {{10, 0}}},
      {"a line through a half circle", {{-10, 1}, {10, 1}, 0}, {{2, 0}, {-2, 0}, 1}, GeSegMeet::kTwoPoints,
       {{-std::sqrt(3.0), 1}, {std::sqrt(3.0), 1}}},
      {"a line past the half circle's gap", {{-10, -1}, {10, -1}, 0}, {{2, 0}, {-2, 0}, 1}, GeSegMeet::kApart, {}},
      {"a line touching an arc", {{-10, 2}, {10, 2}, 0}, {{2, 0}, {-2, 0}, 1}, GeSegMeet::kOnePoint, {{0, 2}}},
      {"arcs of one circle sharing a quarter", {{2, 0}, {-2, 0}, 1}, {{0, 2}, {0, -2}, 1}, GeSegMeet::kOverlap,
       {{-2, 0}, {0, 2}}},
      {"arcs of one circle end to end", {{2, 0}, {0, 2}, q}, {{0, 2}, {-2, 0}, q}, GeSegMeet::kOnePoint, {{0, 2}}},
      {"arcs crossing", {{-2, 0}, {2, 0}, -1}, {{1, 0}, {5, 0}, -1}, GeSegMeet::kOnePoint, {{1.5, std::sqrt(1.75)}}},
      {"a line through two arcs' circles", {{-3, 1}, {3, 1}, 0}, {{-2, 0}, {2, 0}, -1}, GeSegMeet::kTwoPoints,
       {{-std::sqrt(3.0), 1}, {std::sqrt(3.0), 1}}},
      {"a point on a line", {{3, 0}, {3, 0}, 0}, {{0, 0}, {10, 0}, 0}, GeSegMeet::kOnePoint, {{3, 0}}},
  };
  for (const Case& c : cases) {
    const dv::GeSegIntersection x = dv::geIntersect(c.a, c.b);
    EXPECT_EQ(x.kind, c.kind) << c.what;
    ASSERT_EQ(x.count, static_cast<int>(c.pts.size())) << c.what;
    for (std::size_t k = 0; k < c.pts.size(); ++k) {
      bool found = false;
      for (int h = 0; h < x.count; ++h) found = found || Near(x.pts[h], c.pts[k]);
      EXPECT_TRUE(found) << c.what << ": point " << k;
      if (c.kind != GeSegMeet::kOverlap) {
        EXPECT_TRUE(Near(x.pts[k], c.pts[k])) << c.what << ": order";
      }
    }
  }
}

TEST(BulgeSegments, AreasLengthsAndBoxesOfArcs) {
  // A slot: two lines and two half circles of radius 2, counter-clockwise.
  const GePolyline2d slot({{{0, 0}, 0}, {{10, 0}, 1}, {{10, 4}, 0}, {{0, 4}, 1}}, true);
  EXPECT_NEAR(slot.signedArea(), 40 + 4 * kGePi, 1e-9);
  EXPECT_NEAR(slot.length(), 20 + 4 * kGePi, 1e-9);
  EXPECT_TRUE(Near(slot.extents().min, P(-2, 0)));
  EXPECT_TRUE(Near(slot.extents().max, P(12, 4)));
  EXPECT_FALSE(slot.isClockwise());
  const GePolyline2d back = slot.reversed();
  EXPECT_NEAR(back.signedArea(), -(40 + 4 * kGePi), 1e-9);
  EXPECT_TRUE(back.isClockwise());
  EXPECT_TRUE(Near(back.segment(3).midPoint(), P(-2, 2)));
  // An open polyline counts as closed by its chord.
  EXPECT_NEAR(GePolyline2d({{{0, 0}, 0}, {{4, 0}, 0}, {{4, 3}, 0}}, false).signedArea(), 6, 1e-12);
}

// ---- the offset core ------------------------------------------------------------

GeOffsetRules hostRules() {
  GeOffsetRules r;
  r.nearSlackPerUnit = 1e-9;
  r.cutAtEnds = r.dropOverlaps = r.closedOnly = r.tidy = true;
  return r;
}

GeOffsetRules trimRules(GeOffsetRules::Join join) {
  GeOffsetRules r;
  r.tol = r.nearSlack = 0.001;
  r.join = join;
  r.merge = GeOffsetRules::Merge::kAll;
  return r;
}

struct Curve {
  std::size_t verts;
  bool closed;
  double area;  // of a closed curve as it runs; an open one counts as closed by its chord
  double length;
  P min, max;
};

::testing::AssertionResult Matches(const GePolyline2d& got, const Curve& want, double sign) {
  const dv::Box2d box = got.extents();
  if (got.v.size() == want.verts && got.closed == want.closed && std::fabs(got.signedArea() - sign * want.area) < 1e-6 &&
      std::fabs(got.length() - want.length) < 1e-6 && Near(box.min, want.min, 1e-6) && Near(box.max, want.max, 1e-6))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got.v.size() << " vertices" << (got.closed ? ", closed" : "") << ", area "
                                       << got.signedArea() << ", length " << got.length() << ", box (" << box.min.x
                                       << ", " << box.min.y << ") to (" << box.max.x << ", " << box.max.y << ")";
}

std::vector<GeBulgeVertex> rect(double w, double h) { return {{{0, 0}, 0}, {{w, 0}, 0}, {{w, h}, 0}, {{0, h}, 0}}; }

TEST(OffsetCore, CurvesOutAsDataEitherWayRound) {
  struct Case {
    std::string what;
    GePolyline2d source;
    double d;  // to the left of travel
    GeOffsetRules rules;
    std::vector<Curve> want;
  };
  const GeOffsetRules host = hostRules(), round = trimRules(GeOffsetRules::Join::kRound),
                      sharp = trimRules(GeOffsetRules::Join::kSharp);
  const GePolyline2d square(rect(10, 10), true);
  const GePolyline2d slot({{{0, 0}, 0}, {{10, 0}, 1}, {{10, 4}, 0}, {{0, 4}, 1}}, true);
  // Two 10 x 10 squares joined by a bridge 2 wide.
  const GePolyline2d dumbbell({{{0, 0}, 0},
                               {{10, 0}, 0},
                               {{10, 4}, 0},
                               {{15, 4}, 0},
                               {{15, 0}, 0},
                               {{25, 0}, 0},
                               {{25, 10}, 0},
                               {{15, 10}, 0},
                               {{15, 6}, 0},
                               {{10, 6}, 0},
                               {{10, 10}, 0},
                               {{0, 10}, 0}},
                              true);
  const GePolyline2d corner({{{0, 0}, 0}, {{10, 0}, 0}, {{10, 10}, 0}}, false);
  const std::vector<Case> cases = {
      {"a square outward, mitred", square, -1, host, {{4, true, 144, 48, {-1, -1}, {11, 11}}}},
      {"a square inward", square, 1, host, {{4, true, 64, 32, {1, 1}, {9, 9}}}},
      {"a square outward, round corners", square, -2, round,
       {{8, true, 180 + 4 * kGePi, 40 + 4 * kGePi, {-2, -2}, {12, 12}}}},
      {"a square outward, sharp corners", square, -2, sharp, {{4, true, 196, 56, {-2, -2}, {12, 12}}}},
      {"a square inward, round rules", square, 2, round, {{4, true, 36, 24, {2, 2}, {8, 8}}}},
      {"a square shrunk to nothing", square, 5, host, {}},
      {"a slot outward", slot, -1, host, {{4, true, 60 + 9 * kGePi, 20 + 6 * kGePi, {-3, -1}, {13, 5}}}},
      {"a slot inward", slot, 1, round, {{4, true, 20 + kGePi, 20 + 2 * kGePi, {-1, 1}, {11, 3}}}},
      {"a dumbbell pinched in two", dumbbell, 1.5, host,
       {{4, true, 49, 28, {1.5, 1.5}, {8.5, 8.5}}, {4, true, 49, 28, {16.5, 1.5}, {23.5, 8.5}}}},
      {"an open corner, inside", corner, 1, host, {{3, false, 40.5, 18, {0, 1}, {9, 10}}}},
      {"an open corner, outside and round", corner, -1, round,
       {{4, false, 59.5 + kGePi / 4, 20 + kGePi / 2, {0, -1}, {11, 10}}}},
  };
  for (const Case& c : cases) {
    for (const bool reversed : {false, true}) {
      SCOPED_TRACE(c.what + (reversed ? ", reversed" : ""));
      std::vector<GePolyline2d> out;
      // Run the other way round, the same offset lies to the right.
      ASSERT_EQ(dv::geOffset(reversed ? c.source.reversed() : c.source, reversed ? -c.d : c.d, c.rules, out),
                GeOffsetStatus::kOk);
      ASSERT_EQ(out.size(), c.want.size());
      for (std::size_t k = 0; k < out.size(); ++k) {
        // A reversed source gives its curves reversed, in no fixed order.
        bool found = false;
        for (const Curve& want : c.want) found = found || Matches(out[k], want, reversed ? -1 : 1);
        EXPECT_TRUE(found) << Matches(out[k], c.want[std::min(k, c.want.size() - 1)], reversed ? -1 : 1).message();
      }
    }
  }
}

// A band 2 - gap wide offset by 1 into it: the offset of each side comes
// within 1 - gap of the other side, so it stays when gap is inside the
// slack (0.001 here) and goes when it is beyond. The sides are parallel
// lines (a U) or arcs about one centre (a C), the pairs whose nearness the
// keeper can judge from their carriers alone.
TEST(OffsetCore, PiecesNearerThanTheDistanceGoByTheSlack) {
  auto u = [](double gap) {
    const double h = 2 - gap;
    return GePolyline2d({{{0, 0}, 0}, {{10, 0}, 0}, {{10, h}, 0}, {{0, h}, 0}}, false);
  };
  auto c = [](double gap) {
    const double h = 2 - gap;
    return GePolyline2d({{{10, 0}, 1}, {{-10, 0}, 0}, {{-10 + h, 0}, -1}, {{10 - h, 0}, 0}}, false);
  };
  struct Case {
    std::string what;
    GePolyline2d source;
    std::size_t curves;
  };
  const std::vector<Case> cases = {
      {"lines, inside the slack", u(0.0005), 1},
      {"lines, beyond the slack", u(0.002), 0},
      {"arcs, inside the slack", c(0.0005), 1},
      {"arcs, beyond the slack", c(0.002), 0},
  };
  for (const Case& k : cases) {
    for (const GeOffsetRules::Join join : {GeOffsetRules::Join::kMiter, GeOffsetRules::Join::kRound}) {
      for (const bool reversed : {false, true}) {
        SCOPED_TRACE(k.what + (join == GeOffsetRules::Join::kMiter ? ", mitred" : ", round") +
                     (reversed ? ", reversed" : ""));
        GeOffsetRules rules;
        rules.tol = 1e-9;
        rules.join = join;
        rules.nearSlack = 0.001;
        std::vector<GePolyline2d> out;
        ASSERT_EQ(dv::geOffset(reversed ? k.source.reversed() : k.source, reversed ? -1 : 1, rules, out),
                  GeOffsetStatus::kOk);
        ASSERT_EQ(out.size(), k.curves);
        // What stays is the whole offset of one side.
        for (const GePolyline2d& pl : out) EXPECT_GT(pl.length(), 9 - 1e-9);
      }
    }
  }
}

TEST(OffsetCore, RefusesWhatItCannotWork) {
  const GeOffsetRules rules = trimRules(GeOffsetRules::Join::kRound);
  const double reach = dv::geOffsetReach(rules);
  EXPECT_GT(reach, 1e15);
  EXPECT_LT(reach, 1e17);
  std::vector<GePolyline2d> out;
  const GePolyline2d square(rect(10, 10), true);
  EXPECT_EQ(dv::geOffset(square, 1e17, rules, out), GeOffsetStatus::kTooFar);
  EXPECT_EQ(dv::geOffset(square, -reach, rules, out), GeOffsetStatus::kTooFar);
  GePolyline2d far = square;
  far.v[2].pt.x = 1e17;
  EXPECT_EQ(dv::geOffset(far, 1, rules, out), GeOffsetStatus::kTooFar);
  GePolyline2d bad = square;
  bad.v[1].bulge = std::nan("");
  EXPECT_EQ(dv::geOffset(bad, 1, rules, out), GeOffsetStatus::kInvalid);
  EXPECT_EQ(dv::geOffset(square, HUGE_VAL, rules, out), GeOffsetStatus::kInvalid);
  EXPECT_EQ(dv::geOffset(GePolyline2d({{{1, 1}, 0}, {{1, 1}, 0}}, true), 1, rules, out), GeOffsetStatus::kDegenerate);
  EXPECT_TRUE(out.empty());
  // Just inside the reach the work is done (sharp extensions that run far
  // beyond it saturate in the chaining grid rather than overflow).
  GePolyline2d big = square;
  for (GeBulgeVertex& v : big.v) v.pt.set(v.pt.x * 1e14, v.pt.y * 1e14);
  EXPECT_EQ(dv::geOffset(big, -1e13, trimRules(GeOffsetRules::Join::kSharp), out), GeOffsetStatus::kOk);
  EXPECT_EQ(out.size(), 1u);
}

}  // namespace
