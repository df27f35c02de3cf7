// qev_poffset through LISP: one stretch of a contour moved out or in with
// sharp or rounded steps, the polyline edited in place; checked in the saved
// drawing.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "contourtest.h"

namespace {

using dvtest::V;

// Fixture over the contour harness: every test draws the 100 by 50 rectangle, or a path of its
// own, and reads the result back either live or from the saved drawing.
class POffsetTest : public wktest::ContourTest {
 protected:
  // Counter-clockwise from the origin, so its bottom edge runs along y 0 from x 0 to 100.
  const std::vector<V> rect = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
  // The saved polyline of id, which must keep its handle.
  std::vector<V> savedVerts(AcDbObjectId id, bool wantClosed = true) {
    // Entities are matched by handle, so a polyline rebuilt under a new handle counts as gone; on
    // failure the empty result makes the following sameVerts check fail too.
    for (const wktest::Saved& s : saved())
      if (s.handle == handleOf(id)) {
        EXPECT_EQ(s.closed, wantClosed);
        return s.verts;
      }
    ADD_FAILURE() << "the polyline is gone";
    return {};
  }
};

TEST_F(POffsetTest, SharpStepsMoveTheStretchOnTheSideOfTheThirdPoint) {
  const AcDbObjectId id = draw(L"R", rect, true);
  // Picks at x 30 and 70 on the bottom edge, side point on that same edge, depth 5, radius 0: the
  // stretch drops to y -5, and four vertices at x 30 and 70 form the sharp steps.
  eval(L"(qev_poffset '(30 0) '(70 0) '(50 0) 5 0)");
  EXPECT_TRUE(sameVerts(dvtest::verticesOf(id),
                        {{0, 0}, {30, 0}, {30, -5}, {70, -5}, {70, 0}, {100, 0}, {100, 50}, {0, 50}}));
  // The side point on another segment: the rest moves.
  eval(L"(command \"ERASE\" r \"\")");
  const AcDbObjectId other = draw(L"R", rect, true);
  // With the side point on the right edge, every other edge moves out by 5, giving corners such as
  // (105,-5), while the stretch from 30 to 70 stays at y 0.
  eval(L"(qev_poffset '(30 0) '(70 0) '(100 25) 5 0)");
  EXPECT_TRUE(sameVerts(savedVerts(other), {{-5, -5}, {30, -5}, {30, 0}, {70, 0}, {70, -5}, {105, -5}, {105, 55}, {-5, 55}}));
}

TEST_F(POffsetTest, PicksOnTwoSegmentsGiveOneResultInEitherOrder) {
  std::vector<std::vector<V>> results;
  // One pick on the bottom edge and one on the right edge, given in both orders, with the same
  // side point, depth and radius.
  for (const wchar_t* call : {L"(qev_poffset '(50 0) '(100 25) '(100 10) 5 2.5)", L"(qev_poffset '(100 25) '(50 0) '(100 10) 5 2.5)"}) {
    const AcDbObjectId id = draw(L"R", rect, true);
    eval(call);
    results.push_back(dvtest::verticesOf(id));
    eval(L"(command \"ERASE\" r \"\")");
  }
  // The second order must match the first vertex for vertex.
  EXPECT_TRUE(sameVerts(results[1], results[0]));
  // (0,0), a step, the offset corner (105,-5), a step, (100,50), (0,50).
  ASSERT_EQ(results[0].size(), 10u);
  EXPECT_EQ(results[0][4].x, 105.0);
  EXPECT_EQ(results[0][4].y, -5.0);
}

TEST_F(POffsetTest, RoundedStepsAreTwoArcsOfTheStepRadius) {
  // Each step is two arcs of radius 5 that together fall the depth 4, so each falls 2: cos θ =
  // (5-2)/5 = 0.6 and sin θ = 0.8, each arc runs 4 along x (26 to 30, 30 to 34), and its bulge is
  // tan(θ/4).
  const double beta = std::tan(std::asin(0.8) / 4);
  const AcDbObjectId id = draw(L"R", rect, true);
  eval(L"(qev_poffset '(30 0) '(70 0) '(50 0) 4 5)");
  EXPECT_TRUE(sameVerts(savedVerts(id), {{0, 0},
                                         {26, 0, -beta},
                                         {30, -2, beta},
                                         {34, -4},
                                         {66, -4, beta},
                                         {70, -2, -beta},
                                         {74, 0},
                                         {100, 0},
                                         {100, 50},
                                         {0, 50}},
                        1e-9));
  // Radius 1 is raised to half the depth: quarter turns; a pick 1 from the
  // segment's start moves to h = 2 from it.
  eval(L"(command \"ERASE\" r \"\")");
  const AcDbObjectId second = draw(L"R", rect, true);
  eval(L"(qev_poffset '(1 0) '(70 0) '(50 0) 4 1)");
  // Bulge of a quarter turn, tan(90°/4).
  const double q = std::tan(std::numbers::pi / 8);
  EXPECT_TRUE(sameVerts(dvtest::verticesOf(second),
                        {{0, 0}, {0, 0, -q}, {2, -2, q}, {4, -4}, {68, -4, q}, {70, -2, -q}, {72, 0}, {100, 0}, {100, 50}, {0, 50}},
                        1e-9));
}

TEST_F(POffsetTest, AWirePathKeepsItsStartPoint) {
  // An open wire path: its start point (50,20) and the entry (50,0) come first, and it ends back
  // at the entry.
  const AcDbObjectId id = draw(L"WP", {{50, 20}, {50, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}, {50, 0}});
  eval(L"(qev_poffset '(60 0) '(90 0) '(0 0) 5 0)");
  // The stretch from 60 to 90 is stepped, while the start point, the entry at both ends and the
  // open flag stay as they were.
  EXPECT_TRUE(sameVerts(savedVerts(id, false),
                        {{50, 20}, {50, 0}, {60, 0}, {60, -5}, {90, -5}, {90, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}, {50, 0}}));
}

TEST_F(POffsetTest, RefusalsLeaveTheDrawingUnchanged) {
  draw(L"R", rect, true);
  // Only 6 wide, too narrow for steps of radius 5.
  draw(L"NARROW", {{200, 0}, {206, 0}, {206, 50}, {200, 50}}, true);
  // Its right side is a half circle with bulge 1, centre (100,125), radius 25; the pick (125,125)
  // lies on it.
  draw(L"SLOT", {{0, 100}, {100, 100, 1}, {100, 150}, {0, 150}}, true);
  draw(L"OPEN", {{0, 200}, {100, 200}, {100, 250}}, false);
  // Snapshot of the drawing, compared after every refused call.
  const std::wstring before = drawingText();
  struct Case {
    const wchar_t* call;
    const wchar_t* message;
  };
  for (const Case& c : {
           // A missing fifth argument, a number as the side point, the narrow contour, an arc
           // pick, the open polyline, a side point off the contour, a depth that finds no
           // crossing, and a pick far from any contour, which is refused without a message.
           Case{L"(qev_poffset '(30 0) '(70 0) '(50 0) 5)", L"\n Parameters error!"},
           Case{L"(qev_poffset '(30 0) '(70 0) 50 5 0)", L"\n Parameters error!"},
           Case{L"(qev_poffset '(202 0) '(204 0) '(203 0) 4 5)", L"\nThe Selected side is too short lead to can't handle "},
           Case{L"(qev_poffset '(50 100) '(125 125) '(50 100) 5 0)", L"\n Now the version can't handle that the point in arc. "},
           Case{L"(qev_poffset '(50 200) '(100 220) '(50 200) 5 0)", L"Can't handle the polyline!"},
           // The side point on no segment; no crossing of the inward offset
           // (20..80 across) within |t| + 10 of the pick at x 10.
           Case{L"(qev_poffset '(30 0) '(70 0) '(50 20) 5 0)", L"\nThe side point is not on the polyline; nothing is changed."},
           Case{L"(qev_poffset '(10 0) '(70 0) '(50 0) -20 0)",
                L"\nNo point of the offset lies across a picked point; nothing is changed."},
           Case{L"(qev_poffset '(500 500) '(70 0) '(50 0) 5 0)", L""},
       }) {
    // Cleared so each call's message is compared on its own.
    dv::transcriptClear();
    eval(c.call);
    EXPECT_EQ(transcript(), c.message) << dv::toUtf8(c.call);
  }
  EXPECT_EQ(drawingText(), before);
}

}  // namespace
