// qev_movesp and qev_wbreak through LISP, read back vertex by vertex.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ge/gebulge.h"
#include "geomutil.h"
#include "vidahost.h"

namespace {

using vidatest::expectVertices;
using vidatest::V;

class WireEditTest : public vidatest::VidaHostTest {
 protected:
  // Binds the polyline's name to sym and answers its id.
  AcDbObjectId draw(const wchar_t* sym, const std::vector<V>& verts, bool closed) {
    const AcDbObjectId id = polyline(verts, closed);
    bind(sym, id);
    return id;
  }
  // The centre and radius of the arc of segment i (bulge at vertex i).
  static void arcOf(const std::vector<V>& v, std::size_t i, AcGePoint2d& centre, double& radius) {
    const V& a = v[i];
    const V& b = v[(i + 1) % v.size()];
    AcGeCircArc2d arc;
    ASSERT_TRUE(dv::geArcFromBulge(AcGePoint2d(a.x, a.y), AcGePoint2d(b.x, b.y), a.bulge, arc));
    centre = arc.center();
    radius = arc.radius();
  }
};

TEST_F(WireEditTest, MoveStartPointReflectsVertexZeroThroughVertexOne) {
  const AcDbObjectId path = draw(L"P", {{-5, 5}, {0, 5, 0.5}, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}}, false);
  const AcDbObjectId slant = draw(L"S", {{1, 1}, {4, 5}}, false);
  const AcDbObjectId closed = draw(L"C", {{0, 0}, {10, 0}, {10, 10}}, true);
  const AcDbObjectId same = draw(L"D", {{3, 3}, {3, 3}}, false);
  const AcDbObjectId one = draw(L"O", {{7, 7}}, false);
  eval(L"(setq ss (ssget \"X\"))");
  EXPECT_EQ(eval(L"(qev_movesp ss)"), L"nil");
  expectVertices(verticesOf(path), {{5, 5}, {0, 5, 0.5}, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}}, 1e-12);
  expectVertices(verticesOf(slant), {{7, 9}, {4, 5}}, 1e-12);
  expectVertices(verticesOf(closed), {{0, 0}, {10, 0}, {10, 10}});
  expectVertices(verticesOf(same), {{3, 3}, {3, 3}});
  expectVertices(verticesOf(one), {{7, 7}});
  // An entity by name, twice: back where it was; its sets are freed.
  const std::size_t sets = dv::selectionSetCount();
  eval(L"(qev_movesp s)");
  expectVertices(verticesOf(slant), {{1, 1}, {4, 5}}, 1e-12);
  EXPECT_EQ(dv::selectionSetCount(), sets);
}

TEST_F(WireEditTest, MoveStartPointArguments) {
  const AcDbObjectId path = draw(L"P", {{-5, 5}, {0, 5}, {10, 5}}, false);
  const std::wstring before = drawingText();
  for (const wchar_t* args : {L"", L"'(0 0)", L"\"p\"", L"1"}) {
    const std::size_t from = transcript().size();
    EXPECT_EQ(eval(std::wstring(L"(qev_movesp ") + args + L")"), L"nil");
    EXPECT_EQ(transcript().substr(from), L"\nParam(ads_name) error!") << dv::toUtf8(args);
  }
  EXPECT_EQ(drawingText(), before);
  (void)path;
}

TEST_F(WireEditTest, ModeAOpensAClosedPolylineAtItsLongestSegment) {
  const AcDbObjectId quad = draw(L"Q", {{0, 0}, {100, 0}, {60, 40}, {0, 40}}, true);
  // The closing segment is the longest: the middle becomes vertex 0.
  const AcDbObjectId tall = draw(L"T", {{0, 0}, {5, 0}, {5, 50}}, true);
  const AcDbObjectId open = draw(L"O", {{0, 0}, {100, 0}, {100, 100}}, false);
  eval(L"(setq ss (ssget \"X\"))");
  EXPECT_EQ(eval(L"(qev_wbreak ss \"a\")"), L"nil");
  expectVertices(verticesOf(quad), {{50, 0}, {100, 0}, {60, 40}, {0, 40}, {0, 0}, {50, 0}});
  EXPECT_FALSE(isClosed(quad));
  expectVertices(verticesOf(tall), {{2.5, 25}, {0, 0}, {5, 0}, {5, 50}, {2.5, 25}});
  EXPECT_FALSE(isClosed(tall));
  expectVertices(verticesOf(open), {{0, 0}, {100, 0}, {100, 100}});
}

TEST_F(WireEditTest, ModeAHalvesALongestArcOnItsCircle) {
  // A slot: two half circles of radius 20 joined by lines of 10; the arcs
  // (length 20 pi) are the longest, the first one wins.
  const double b = 1.0;
  const AcDbObjectId slot = draw(L"S", {{0, 0}, {10, 0, b}, {10, 40}, {0, 40, b}}, true);
  EXPECT_EQ(eval(L"(qev_wbreak s \"A\")"), L"nil");
  const std::vector<V> v = verticesOf(slot);
  const double q = std::tan(kPi / 8);  // a quarter turn
  expectVertices(v, {{30, 20, q}, {10, 40}, {0, 40, b}, {0, 0}, {10, 0, q}, {30, 20}}, 1e-9);
  for (std::size_t i : {0u, 4u}) {
    AcGePoint2d centre;
    double radius = 0.0;
    arcOf(v, i, centre, radius);
    EXPECT_TRUE(centre.isEqualTo(AcGePoint2d(10, 20), AcGeTol(1e-9, 1e-9))) << i;
    EXPECT_NEAR(radius, 20, 1e-9);
  }
  EXPECT_FALSE(isClosed(slot));
}

TEST_F(WireEditTest, ModeAPassesOverRingsWithoutASegment) {
  // All vertices in one place: nothing to break.
  const AcDbObjectId dot = draw(L"D", {{4, 4}, {4, 4}}, true);
  // Coincident vertices beside real segments: the longest real one breaks.
  const AcDbObjectId dup = draw(L"U", {{0, 0}, {0, 0}, {20, 0}, {20, 2}, {0, 2}}, true);
  eval(L"(setq ss (ssget \"X\"))");
  eval(L"(qev_wbreak ss \"A\")");
  expectVertices(verticesOf(dot), {{4, 4}, {4, 4}});
  EXPECT_TRUE(isClosed(dot));
  expectVertices(verticesOf(dup), {{10, 0}, {20, 0}, {20, 2}, {0, 2}, {0, 0}, {0, 0}, {10, 0}});
}

TEST_F(WireEditTest, PointModesPutTheGivenPointIntoTheSegmentHoldingIt) {
  const AcDbObjectId path = draw(L"P", {{0, 0}, {10, 0, 1}, {10, 20}, {0, 20}}, false);
  const AcDbObjectId ring = draw(L"R", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  // On a line, with any mode but "A" and "P".
  eval(L"(qev_wbreak p \"X\" '(5 0))");
  expectVertices(verticesOf(path), {{0, 0}, {5, 0}, {10, 0, 1}, {10, 20}, {0, 20}});
  // On the arc, at its far point: two quarter arcs of its circle.
  eval(L"(qev_wbreak p \"b\" '(20 10 0))");
  const double q = std::tan(kPi / 8);
  expectVertices(verticesOf(path), {{0, 0}, {5, 0}, {10, 0, q}, {20, 10, q}, {10, 20}, {0, 20}}, 1e-12);
  // At a vertex, off the polyline, on the missing closing chord: unchanged.
  const std::wstring before = drawingText();
  for (const wchar_t* at : {L"'(10 20)", L"'(5 5)", L"'(0 10)", L"'(0 0)"}) eval(std::wstring(L"(qev_wbreak p \"Z\" ") + at + L")");
  EXPECT_EQ(drawingText(), before);
  // The closing segment of a closed polyline: the point becomes vertex 0.
  eval(L"(qev_wbreak r \"\" '(0 4))");
  expectVertices(verticesOf(ring), {{0, 4}, {0, 0}, {10, 0}, {10, 10}, {0, 10}});
  EXPECT_TRUE(isClosed(ring));
}

TEST_F(WireEditTest, ModePBreaksWhatLiesUnderThePoint) {
  const AcDbObjectId path = draw(L"P", {{0, 0}, {10, 0}, {10, 20}}, false);
  const AcDbObjectId other = draw(L"O", {{0, 50}, {10, 50}}, false);
  const std::wstring pickbox = eval(L"(getvar \"PICKBOX\")");
  const std::size_t sets = dv::selectionSetCount();
  // The given entity is passed over: the polyline under the point breaks.
  eval(L"(qev_wbreak o \"p\" '(10 5))");
  expectVertices(verticesOf(path), {{0, 0}, {10, 0}, {10, 5}, {10, 20}});
  expectVertices(verticesOf(other), {{0, 50}, {10, 50}});
  // At a vertex, and with nothing within reach: unchanged.
  const std::wstring before = drawingText();
  eval(L"(qev_wbreak o \"P\" '(10 20))");
  eval(L"(qev_wbreak o \"P\" '(500 500))");
  EXPECT_EQ(drawingText(), before);
  EXPECT_EQ(eval(L"(getvar \"PICKBOX\")"), pickbox);
  EXPECT_EQ(dv::selectionSetCount(), sets);
}

TEST_F(WireEditTest, BreakArguments) {
  const AcDbObjectId ring = draw(L"R", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  const std::wstring before = drawingText();
  struct Case {
    const wchar_t* args;
    const wchar_t* message;
  };
  for (const Case& c : {Case{L"", L"\nParam error!"}, Case{L"r", L"\nParam error!"}, Case{L"r 1", L"\nParam error!"},
                        Case{L"r \"X\"", L"\n Parameters error!"}, Case{L"r \"p\" \"5,0\"", L"\n Parameters error!"},
                        Case{L"r \"X\" 5", L"\n Parameters error!"},
                        // Not a set or an entity: an empty set, so nothing is done.
                        Case{L"\"r\" \"A\"", L""}, Case{L"nil \"X\" '(5 0)", L""}}) {
    const std::size_t sets = dv::selectionSetCount();
    const std::size_t from = transcript().size();
    EXPECT_EQ(eval(std::wstring(L"(qev_wbreak ") + c.args + L")"), L"nil");
    EXPECT_EQ(transcript().substr(from), c.message) << dv::toUtf8(c.args);
    EXPECT_EQ(dv::selectionSetCount(), sets) << dv::toUtf8(c.args);
  }
  EXPECT_EQ(drawingText(), before);
  (void)ring;
}

}  // namespace
