// Contour sections and their QEV_PARTANG records (qev_partang).

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "contourtest.h"

namespace {

using cstest::kTol;
using cstest::Vert;

// One QEV_PARTANG record, stored as the groups 1071, 1071 and 1000: the section's start and end
// vertex indices, and the handle of its offset copy.
struct Triple {
  int start, end;
  std::wstring handle;
};

// Fixture for qev_partang. Its arguments are the first point, the second point, the width that
// marks the section, the offset of the copy and the copy's layer.
class SectionTest : public cstest::ContourToolTest {
 protected:
  // A counter-clockwise square of side 20 with 8 vertices.
  const std::vector<Vert> kOctet = {{0, 0}, {10, 0}, {20, 0}, {20, 10}, {20, 20}, {10, 20}, {0, 20}, {0, 10}};

  // The first resbuf of the xdata, the application name, is skipped. The rest is read in threes,
  // and any tail of fewer than three groups is ignored; an object that cannot be opened gives no
  // records.
  static std::vector<Triple> triples(AcDbObjectId id) {
    AcDbObject* obj = nullptr;
    std::vector<Triple> out;
    if (acdbOpenObject(obj, id, AcDb::kForRead) != Acad::eOk) return out;
    dv::RbPtr list(obj->xData(L"QEV_PARTANG"));
    obj->close();
    const resbuf* rb = list ? list.get()->rbnext : nullptr;
    while (rb && rb->rbnext && rb->rbnext->rbnext) {
      EXPECT_EQ(rb->restype, 1071);
      EXPECT_EQ(rb->rbnext->restype, 1071);
      EXPECT_EQ(rb->rbnext->rbnext->restype, 1000);
      out.push_back({rb->resval.rlong, rb->rbnext->resval.rlong, rb->rbnext->rbnext->resval.rstring});
      rb = rb->rbnext->rbnext->rbnext;
    }
    return out;
  }
  // Gives a null id when no object has the handle, since no id is created for it.
  static AcDbObjectId byHandle(const std::wstring& handle) {
    AcDbObjectId id;
    acdbCurDwg()->getAcDbObjectId(id, false, AcDbHandle(handle.c_str()));
    return id;
  }
  // A section is marked by the start width of each vertex whose segment it covers, so these widths
  // show which segments belong to it.
  static std::vector<double> widths(AcDbObjectId id) {
    std::vector<double> out;
    for (const Vert& v : vertsOf(id)) out.push_back(v.startWidth);
    return out;
  }
  static void expectPoints(const std::vector<Vert>& got, const std::vector<Vert>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(got[i].x, want[i].x, kTol);
      EXPECT_NEAR(got[i].y, want[i].y, kTol);
      EXPECT_NEAR(got[i].bulge, want[i].bulge, kTol);
    }
  }
};

// (20 0) is vertex 2 and (10 20) is vertex 5. Segments 2, 3 and 4 get width 2, and the record
// reads 2 to 5 with no vertex inserted.
TEST_F(SectionTest, VertexToVertexMarksRecordsAndReplacesItsCopy) {
  const AcDbObjectId id = polyline(kOctet, true);
  EXPECT_EQ(eval(L"(qev_partang '(20 0) '(10 20) 2 1 \"MILL\")"), L"\"Y\"");
  EXPECT_EQ(vertsOf(id).size(), 8u);
  EXPECT_EQ(widths(id), (std::vector<double>{0, 0, 2, 2, 2, 0, 0, 0}));
  std::vector<Triple> t = triples(id);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].start, 2);
  EXPECT_EQ(t[0].end, 5);
  const AcDbObjectId copy = byHandle(t[0].handle);
  ASSERT_FALSE(copy.isNull());
  // Outside by 1: right of the contour's travel.
  expectPoints(vertsOf(copy), {{21, 0}, {21, 10}, {21, 21}, {10, 21}});
  EXPECT_EQ(layerOf(copy), L"MILL");

  // Marking again replaces the copy.
  EXPECT_EQ(eval(L"(qev_partang '(20 0) '(10 20) 2 1 \"MILL\")"), L"\"Y\"");
  t = triples(id);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_TRUE(copy.isErased());
  EXPECT_FALSE(byHandle(t[0].handle).isErased());

  // A first point inside segment 2 inserts vertex 3 and shifts the record.
  EXPECT_EQ(eval(L"(qev_partang '(20 5) '(10 20) 2 1 \"MILL\")"), L"\"Y\"");
  EXPECT_EQ(vertsOf(id).size(), 9u);
  t = triples(id);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].start, 2);
  EXPECT_EQ(t[0].end, 6);
  EXPECT_EQ(t[1].start, 3);
  EXPECT_EQ(t[1].end, 6);
}

TEST_F(SectionTest, APositiveOffsetGoesOutsideAClockwiseContourToo) {
  // The reversed list runs clockwise. The copy still lies at x 21 and y 21, so the sign of the
  // offset follows the inside and outside of the contour, not the direction of travel.
  std::vector<Vert> cw(kOctet.rbegin(), kOctet.rend());  // (0 10) ... (0 0)
  const AcDbObjectId id = polyline(cw, true);
  EXPECT_EQ(eval(L"(qev_partang '(10 20) '(20 0) 2 1 \"MILL\")"), L"\"Y\"");
  const std::vector<Triple> t = triples(id);
  ASSERT_EQ(t.size(), 1u);
  expectPoints(vertsOf(byHandle(t[0].handle)), {{10, 21}, {21, 21}, {21, 10}, {21, 0}});
}

// (15 0) lies inside segment 1, and equal points mark that whole segment without inserting a
// vertex. Width -2 is stored as 2, and offset 0 adds neither an entity nor a record.
TEST_F(SectionTest, EqualPointsTakeTheWholeSegmentAndOffsetZeroMakesNoCopy) {
  const AcDbObjectId id = polyline(kOctet, true);
  const std::size_t before = entities().size();
  EXPECT_EQ(eval(L"(qev_partang '(15 0) '(15 0) -2 0 \"MILL\")"), L"\"Y\"");
  EXPECT_EQ(widths(id), (std::vector<double>{0, 2, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(entities().size(), before);
  EXPECT_TRUE(triples(id).empty());
}

// Vertex 7 (0 10) runs forward through vertex 0 to vertex 1 (10 0). The widths go on vertices 7
// and 0, and the record reads 7 to 1, its end below its start.
TEST_F(SectionTest, ClosedContoursRunForwardThroughVertexZero) {
  const AcDbObjectId id = polyline(kOctet, true);
  EXPECT_EQ(eval(L"(qev_partang '(0 10) '(10 0) 3 1 \"MILL\")"), L"\"Y\"");
  EXPECT_EQ(widths(id), (std::vector<double>{3, 0, 0, 0, 0, 0, 0, 3}));
  const std::vector<Triple> t = triples(id);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].start, 7);
  EXPECT_EQ(t[0].end, 1);
}

// Each polyline is erased after its round so that only the new one lies under the picked points.
// (5 0) and (15 0) become vertices 1 and 3, and segments 1 and 2 carry the width in both orders.
TEST_F(SectionTest, AnOpenContourGivesTheSameSectionInEitherOrder) {
  for (const wchar_t* call : {L"(qev_partang '(5 0) '(15 0) 2 0 \"MILL\")", L"(qev_partang '(15 0) '(5 0) 2 0 \"MILL\")"}) {
    SCOPED_TRACE(dv::toUtf8(call));
    const AcDbObjectId id = polyline({{0, 0}, {10, 0}, {20, 0}, {20, 10}});
    EXPECT_EQ(eval(call), L"\"Y\"");
    expectPoints(vertsOf(id), {{0, 0}, {5, 0}, {10, 0}, {15, 0}, {20, 0}, {20, 10}});
    EXPECT_EQ(widths(id), (std::vector<double>{0, 2, 2, 0, 0, 0}));
    AcDbEntity* ent = nullptr;
    ASSERT_EQ(acdbOpenObject(ent, id, AcDb::kForWrite), Acad::eOk);
    ent->erase();
    ent->close();
  }
}

// Vertex 5 closes the loop at vertex 1's point. (0 5) splits segment 4 and (10 5) splits segment
// 2, giving 8 vertices. Vertex 0, the lead-in from (-5 0), keeps width 0 because the section
// continues from vertex 1.
TEST_F(SectionTest, AWirePathsStartAndClosingVertexNeverJoin) {
  // Start point (-5, 0), loop from (0, 0) counter-clockwise back to (0, 0).
  const AcDbObjectId id = polyline({{-5, 0}, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  EXPECT_EQ(eval(L"(qev_partang '(0 5) '(10 5) 2 1 \"MILL\")"), L"\"Y\"");
  const std::vector<Vert> v = vertsOf(id);
  ASSERT_EQ(v.size(), 8u);  // (0 5) and (10 5) inserted
  // From (0 5) forward past the closing vertex and the start point to (10 5).
  EXPECT_EQ(widths(id), (std::vector<double>{0, 2, 2, 0, 0, 0, 2, 0}));
  const std::vector<Triple> t = triples(id);
  ASSERT_EQ(t.size(), 1u);
  const std::vector<Vert> copy = vertsOf(byHandle(t[0].handle));
  // No vertex of the copy comes within 1 of the start point, so the lead-in segment was not
  // offset.
  for (const Vert& c : copy) EXPECT_FALSE(std::fabs(c.x + 5) < 1 && std::fabs(c.y) < 1);
}

// Both points fall on segment 1 and become vertices 2 and 3, and only segment 2 between them is
// marked. The copy is the same stretch shifted outward to y = -1.
TEST_F(SectionTest, BothPointsInsideOneSegmentMarkTheStretchBetweenThem) {
  const AcDbObjectId id = polyline(kOctet, true);
  EXPECT_EQ(eval(L"(qev_partang '(12 0) '(18 0) 2 1 \"MILL\")"), L"\"Y\"");
  expectPoints(vertsOf(id), {{0, 0}, {10, 0}, {12, 0}, {18, 0}, {20, 0}, {20, 10}, {20, 20}, {10, 20}, {0, 20}, {0, 10}});
  EXPECT_EQ(widths(id), (std::vector<double>{0, 0, 2, 0, 0, 0, 0, 0, 0, 0}));
  std::vector<Triple> t = triples(id);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].start, 2);
  EXPECT_EQ(t[0].end, 3);
  expectPoints(vertsOf(byHandle(t[0].handle)), {{12, -1}, {18, -1}});
  // Marked again, the same section replaces its copy.
  EXPECT_EQ(eval(L"(qev_partang '(12 0) '(18 0) 2 1 \"MILL\")"), L"\"Y\"");
  // The points are now vertices, so nothing is inserted again and the indices stay 2 and 3.
  t = triples(id);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].start, 2);
  EXPECT_EQ(t[0].end, 3);

  // On an arc, the two bulges split the sweep.
  const AcDbObjectId arc = polyline({{100, 0, 1}, {120, 0}, {100, 0}});  // a half circle about (110, 0), below
  EXPECT_EQ(eval(L"(qev_partang '(110 -10) (list (+ 110 (* 10 (sqrt 0.5))) (* -10 (sqrt 0.5))) 2 0 \"MILL\")"), L"\"Y\"");
  const std::vector<Vert> av = vertsOf(arc);
  ASSERT_EQ(av.size(), 5u);
  const double q = std::tan(std::numbers::pi / 8);  // a quarter circle
  const double e = std::tan(std::numbers::pi / 16);  // an eighth
  EXPECT_NEAR(av[0].bulge, q, kTol);
  EXPECT_NEAR(av[1].bulge, e, kTol);
  EXPECT_NEAR(av[2].bulge, e, kTol);
}

// One good section is recorded first. Each refused call must then leave the drawing text
// identical, and the record count stays 1.
TEST_F(SectionTest, FailuresAnswerNAndChangeNothing) {
  const AcDbObjectId id = polyline(kOctet, true);
  polyline({{100, 0, 1}, {102, 0, 1}}, true);  // a circle of radius 1
  polyline({{200, 0}, {210, 0}, {210, 10}, {200, 10}});  // open, three sides
  EXPECT_EQ(eval(L"(qev_partang '(20 0) '(10 20) 2 1 \"MILL\")"), L"\"Y\"");
  const std::wstring before = drawingText();
  for (const wchar_t* call : {
           L"(qev_partang '(18 0) '(12 0) 2 1 \"MILL\")",  // once round the contour
           L"(qev_partang '(101 -1) '(101 1) 2 -5 \"MILL\")",  // the inward copy has no curve
           L"(qev_partang '(50 50) '(10 20) 2 1 \"MILL\")",  // no contour
           L"(qev_partang '(20 0) '(50 50) 2 1 \"MILL\")",  // second point off it
           L"(qev_partang '(200 10) '(200 10) 2 1 \"MILL\")",  // the end of an open contour
           L"(qev_partang '(200 5) '(200 10) 2 1 \"MILL\")",  // the closing stretch of an open one
       }) {
    EXPECT_EQ(eval(call), L"\"N\"") << dv::toUtf8(call);
    EXPECT_EQ(drawingText(), before) << dv::toUtf8(call);
  }
  // Missing arguments, a missing layer or a nil width each print the parameters error exactly
  // once.
  for (const wchar_t* call : {L"(qev_partang)", L"(qev_partang '(20 0) '(10 20) 2 1)",
                              L"(qev_partang '(20 0) '(10 20) nil 1 \"MILL\")"}) {
    dv::transcriptClear();
    EXPECT_EQ(eval(call), L"\"N\"");
    EXPECT_EQ(countOf(transcript(), L"\n Parameters error!"), 1u) << dv::toUtf8(call);
  }
  EXPECT_EQ(drawingText(), before);
  EXPECT_EQ(triples(id).size(), 1u);
}

}  // namespace
