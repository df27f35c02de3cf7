// qev_key_unfold and qev_key_unbend: the other face and the developed
// lengths of a bent sheet (UNFOLD3.DAT), and its flat blank stage by stage.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/session.h"
#include "base/strutil.h"
#include "db/dbpl.h"
#include "wirekithost.h"

namespace fs = std::filesystem;

namespace {

struct Vertex {
  double x, y, bulge;
};

class SheetTest : public wktest::WirekitHostTest {
 protected:
  // A polyline of the vertices (x, y, bulge), appended; its name bound to sym.
  AcDbObjectId polyline(const wchar_t* sym, const std::vector<Vertex>& vs) {
    auto* pl = new AcDbPolyline();
    for (unsigned i = 0; i < vs.size(); ++i) pl->addVertexAt(i, AcGePoint2d(vs[i].x, vs[i].y), vs[i].bulge);
    const AcDbObjectId id = append(pl);
    bind(sym, id);
    return id;
  }
  std::wstring tablePath(const std::string& text, const char* name = "unfold.tbl") {
    std::ofstream(install / name, std::ios::binary) << text;
    return lispPath(install / name);
  }
  static std::wstring lispPath(const fs::path& p) { return L"\"" + dv::fromUtf8(p.string()) + L"\""; }
  std::string report() const {
    std::ifstream in(install / "UNFOLD3.DAT", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The entities appended after the first `from` of model space.
  static std::vector<AcDbEntity*> newEntities(int from) {
    std::vector<AcDbEntity*> out;
    AcDbBlockTableRecord* ms = nullptr;
    acdbOpenObject(ms, acdbCurDwg()->modelSpaceId(), AcDb::kForRead);
    int i = 0;
    for (const AcDbObjectId& id : ms->entityIds()) {
      if (i++ < from) continue;
      AcDbEntity* ent = nullptr;
      if (acdbOpenObject(ent, id, AcDb::kForRead) == Acad::eOk) out.push_back(ent);
    }
    ms->close();
    return out;
  }
  static std::vector<Vertex> verticesOf(const AcDbEntity* ent) {
    std::vector<Vertex> vs;
    const auto* pl = AcDbPolyline::cast(ent);
    if (pl == nullptr) return vs;
    for (unsigned i = 0; i < pl->numVerts(); ++i) {
      AcGePoint2d p;
      double b = 0;
      pl->getPointAt(i, p);
      pl->getBulgeAt(i, b);
      vs.push_back({p.x, p.y, b});
    }
    return vs;
  }
  static void closeAll(std::vector<AcDbEntity*>& ents) {
    for (AcDbEntity* e : ents) e->close();
    ents.clear();
  }
  static void expectVertices(const std::vector<Vertex>& got, const std::vector<Vertex>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, want[i].x, 1e-6) << i;
      EXPECT_NEAR(got[i].y, want[i].y, 1e-6) << i;
      EXPECT_NEAR(got[i].bulge, want[i].bulge, 1e-6) << i;
    }
  }
};

constexpr double kQuarterBulge = 0.41421356237309503;  // tan(22.5 degrees)
// Section 0 (up to 90 degrees) and section 1.
const char* const kTable = "Unfold table\n-- up to 90\n0 0.3\n1 0.35\n2.5 0.4\n-- above 90\n0 0.5\n";

std::string crlf(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// ---- unfold ------------------------------------------------------------------

TEST_F(SheetTest, AnLPickedOutsideGetsTwoOffsetLinesAndAFillArcOfRadiusT) {
  polyline(L"P", {{0, 10, 0}, {0, 0, 0}, {20, 0, 0}});
  EXPECT_EQ(eval(L"(qev_key_unfold p '(-1 -1) 2.0 " + tablePath(kTable) + L" 3)"), L"nil");
  std::vector<AcDbEntity*> made = newEntities(1);
  ASSERT_EQ(made.size(), 1u);
  expectVertices(verticesOf(made[0]), {{-2, 10, 0}, {-2, 0, kQuarterBulge}, {0, -2, 0}, {20, -2, 0}});
  EXPECT_EQ(made[0]->colorIndex(), 3);
  closeAll(made);
  EXPECT_EQ(report(), crlf({"1        LINE      " + std::string(50, ' ') + "10.000    ",
                            "2        IARC      2.000     0.000     0.000     0.600     90.000    0.942     ",
                            "3        LINE      " + std::string(50, ' ') + "20.000    "}));
  EXPECT_EQ(transcript(), L"");
}

TEST_F(SheetTest, AnLPickedInsideGetsOnlyAMarkerCircle) {
  polyline(L"P", {{0, 10, 0}, {0, 0, 0}, {20, 0, 0}});
  EXPECT_EQ(eval(L"(qev_key_unfold p '(1 1 0) 2 " + tablePath(kTable) + L" 1)"), L"nil");
  std::vector<AcDbEntity*> made = newEntities(1);
  ASSERT_EQ(made.size(), 1u);
  const auto* circle = AcDbCircle::cast(made[0]);
  ASSERT_NE(circle, nullptr);
  EXPECT_TRUE(circle->center().isEqualTo(AcGePoint3d(0, 0, 0)));
  EXPECT_DOUBLE_EQ(circle->radius(), 21.0);  // the second line's length + 1
  closeAll(made);
  EXPECT_FALSE(fs::exists(install / "UNFOLD3.DAT"));
}

TEST_F(SheetTest, BendArcsGrowAwayFromTheirCentreAndCollapseTowardsIt) {
  // A bend of radius 5 offset outwards: inner radius 5, r/t 2.5, K 0.4.
  polyline(L"P", {{0, 20, 0}, {0, 5, kQuarterBulge}, {5, 0, 0}, {20, 0, 0}});
  eval(L"(qev_key_unfold p '(-1 -1) \"2\" " + tablePath(kTable) + L" 1)");
  std::vector<AcDbEntity*> made = newEntities(1);
  ASSERT_EQ(made.size(), 1u);
  expectVertices(verticesOf(made[0]), {{-2, 20, 0}, {-2, 5, kQuarterBulge}, {5, -2, 0}, {20, -2, 0}});
  closeAll(made);
  EXPECT_EQ(report(), crlf({"1        LINE      " + std::string(50, ' ') + "15.000    ",
                            "2        IARC      2.000     5.000     2.500     5.800     90.000    9.109     ",
                            "3        LINE      " + std::string(50, ' ') + "15.000    "}));

  // A bend of radius 2 offset towards its centre by 2: a sharp vertex, and
  // the drawn arc's angle with inner radius 0.
  polyline(L"Q", {{40, 20, 0}, {40, 2, kQuarterBulge}, {42, 0, 0}, {60, 0, 0}});
  eval(L"(qev_key_unfold q '(41.5 1.5) 2 " + tablePath(kTable) + L" 1)");
  made = newEntities(3);
  ASSERT_EQ(made.size(), 1u);
  expectVertices(verticesOf(made[0]), {{42, 20, 0}, {42, 2, 0}, {60, 2, 0}});
  closeAll(made);
  EXPECT_EQ(report(), crlf({"1        LINE      " + std::string(50, ' ') + "18.000    ",
                            "2        IARC      2.000     0.000     0.000     0.600     90.000    0.942     ",
                            "3        LINE      " + std::string(50, ' ') + "18.000    "}));
}

// The neutral radius (K x 2 for a sharp corner) that the table gives the
// corner of an L picked outside, turning by 90 or 135 degrees.
TEST_F(SheetTest, TheTableFileGivesTheFactorOfTheNearestRowInTheBendsSection) {
  struct Case {
    const char* why;
    std::string table;
    bool obtuse;  // a 135-degree bend (second section) instead of 90
    const char* neutral;
  };
  const Case cases[] = {
      {"first section", kTable, false, "0.600"},
      {"second section", kTable, true, "1.000"},
      {"one section serves every angle", "--\n0 0.3\n", true, "0.600"},
      {"a blank line is the row (0, 0), before the later 0", "--\n1 0.3\n\n0 0.7\n", false, "0.000"},
      {"two -- lines make an empty section: factor 0", "--\n--\n0 0.3\n", false, "0.000"},
      {"no section at all: factor 0", "0 0.3\n1 0.4\n", false, "0.000"},
      {"padding and a remark after the factor", "--\n  0    0.45 remark \n", false, "0.900"},
      {"a tab separates nothing: factor 0", "--\n0\t0.45\n", false, "0.000"},
      {"equally near rows: the first wins", "--\n-1 0.2\n1 0.25\n", false, "0.400"},
  };
  int drawn = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const double x = 100.0 * drawn++;
    if (c.obtuse) polyline(L"P", {{x, 10, 0}, {x, 0, 0}, {x + 10, 10, 0}});
    else polyline(L"P", {{x, 10, 0}, {x, 0, 0}, {x + 20, 0, 0}});
    eval(L"(qev_key_unfold p (list (- " + std::to_wstring(x) + L" 1) -1) 2 " + tablePath(c.table) + L" 1)");
    const std::string text = report();
    const std::size_t iarc = text.find("IARC");
    ASSERT_NE(iarc, std::string::npos) << text;
    EXPECT_EQ(text.substr(iarc + 10 + 30, 10), std::string(c.neutral) + std::string(10 - strlen(c.neutral), ' '));
    EXPECT_EQ(text.substr(iarc + 10 + 40, 6), c.obtuse ? "135.00" : "90.000");
  }
}

TEST_F(SheetTest, UnfoldArgumentsAndMissingFiles) {
  polyline(L"P", {{0, 10, 0}, {0, 0, 0}, {20, 0, 0}});
  const std::wstring table = tablePath(kTable);
  const std::wstring before = drawingText();
  const std::pair<std::wstring, std::wstring> bad[] = {
      {L"(qev_key_unfold)", L"\n Parameters error!"},
      {L"(qev_key_unfold \"p\" '(0 0) 2 " + table + L" 1)", L"\n Parameters error!"},
      {L"(qev_key_unfold p 1 2 " + table + L" 1)", L"\nParam error!"},
      {L"(qev_key_unfold p '(0 0) nil " + table + L" 1)", L"\nParam error!"},
      {L"(qev_key_unfold p '(0 0) 2 nil 1)", L"\nParam error!"},
      {L"(qev_key_unfold p '(0 0) 2 " + table + L" 1.0)", L"\nParam error!"},
      {L"(qev_key_unfold p '(0 0) 2 " + table + L")", L"\nParam error!"},
  };
  for (const auto& [call, message] : bad) {
    dv::transcriptClear();
    EXPECT_EQ(eval(call), L"nil") << dv::toUtf8(call);
    EXPECT_EQ(transcript(), message) << dv::toUtf8(call);
  }
  EXPECT_EQ(drawingText(), before);
  EXPECT_FALSE(fs::exists(install / "UNFOLD3.DAT"));

  // A selection set: its first entity. A missing table: the face is drawn,
  // then the box, and no report.
  eval(L"(qev_key_unfold (ssadd p) '(-1 -1) 2 " + lispPath(install / "missing.tbl") + L" 1)");
  EXPECT_EQ(modelSpaceCount(), 2);
  ASSERT_EQ(dv::messageBoxes().size(), 1u);
  EXPECT_EQ(dv::messageBoxes()[0].text, L"Can't find unfold input file");
  EXPECT_FALSE(fs::exists(install / "UNFOLD3.DAT"));

  // No install folder: the face is drawn, the box says so, nothing written.
  SetEnvironmentVariableW(L"DORVANE", nullptr);
  eval(L"(qev_key_unfold p '(-1 -1) 2 " + table + L" 1)");
  EXPECT_EQ(modelSpaceCount(), 3);
  ASSERT_EQ(dv::messageBoxes().size(), 2u);
  EXPECT_NE(dv::messageBoxes()[1].text.find(L"DORVANE"), std::wstring::npos);

  // A line is no profile: nothing happens.
  bind(L"L", append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 0, 0))));
  eval(L"(qev_key_unfold l '(-1 -1) 2 " + table + L" 1)");
  EXPECT_EQ(modelSpaceCount(), 4);
}

// ---- unbend ------------------------------------------------------------------

class UnbendTest : public SheetTest {
 protected:
  // A U channel 2 thick: the inner face (bends of radius 5) first.
  void channel() {
    polyline(L"IN", {{0, 20, 0}, {0, 5, kQuarterBulge}, {5, 0, 0}, {15, 0, kQuarterBulge}, {20, 5, 0}, {20, 20, 0}});
    polyline(L"OUT",
             {{-2, 20, 0}, {-2, 5, kQuarterBulge}, {5, -2, 0}, {15, -2, kQuarterBulge}, {22, 5, 0}, {22, 20, 0}});
    eval(L"(setq ss (ssadd in) ss (ssadd out ss))");
  }
  std::wstring unbend(const std::wstring& point, const std::wstring& dir, const std::string& bends = "--\n",
                      const std::wstring& mode = L"T") {
    return eval(L"(qev_key_unbend ss " + point + L" \"" + dir + L"\" " + tablePath(kTable) + L" " +
                tablePath(bends, "bend.tbl") + L" \"" + mode + L"\")");
  }
};

// Each flattened bend of the channel: the inner arc (radius 5, 90 degrees)
// and the surplus 0.01745 x 90 x 0.4 x 2.
const double kBend = 5 * M_PI / 2 + 0.01745 * 90 * 0.4 * 2;

TEST_F(UnbendTest, AUPairBasedOnItsMiddleStraightGivesTheFlatBlankInOneStage) {
  channel();
  EXPECT_EQ(unbend(L"'(10 0)", L"x"), L"nil");
  std::vector<AcDbEntity*> made = newEntities(2);
  ASSERT_EQ(made.size(), 2u);  // one stage, one polyline per face, in place
  expectVertices(verticesOf(made[0]),
                 {{5 - kBend - 15, 0, 0}, {5 - kBend, 0, 0}, {15 + kBend, 0, 0}, {30 + kBend, 0, 0}});
  expectVertices(verticesOf(made[1]),
                 {{5 - kBend - 15, -2, 0}, {5 - kBend, -2, 0}, {15 + kBend, -2, 0}, {30 + kBend, -2, 0}});
  closeAll(made);
  EXPECT_EQ(transcript(), L"");
}

TEST_F(UnbendTest, StagesLineUpTenApartInTheChosenDirection) {
  // Based on the first straight (no point given): two forward stages, each
  // starting at the base line's start.
  struct Case {
    const wchar_t* dir;
    double dx, dy;  // where the last stage's box starts, relative to the source box
  };
  const Case cases[] = {{L"r", 1, 0}, {L"L", -1, 0}, {L"U", 0, 1}, {L"D", 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(dv::toUtf8(c.dir));
    host->closeDrawing(doc);
    doc = host->newDrawing();
    channel();
    unbend(L"nil", c.dir);
    std::vector<AcDbEntity*> made = newEntities(2);
    ASSERT_EQ(made.size(), 4u);
    // The pairs are placed from the last: the flat blank next to the source
    // (-2..22 x -2..20), the first stage 10 beyond it.
    AcDbExtents first, blank, e;
    for (int i : {0, 1}) made[i]->getGeomExtents(e), blank.addExt(e);
    for (int i : {2, 3}) made[i]->getGeomExtents(e), first.addExt(e);
    if (c.dx > 0) {
      EXPECT_NEAR(blank.minPoint().x, 32, 1e-9);
      EXPECT_NEAR(first.minPoint().x, blank.maxPoint().x + 10, 1e-9);
    } else if (c.dx < 0) {
      EXPECT_NEAR(blank.maxPoint().x, -12, 1e-9);
      EXPECT_NEAR(first.maxPoint().x, blank.minPoint().x - 10, 1e-9);
    } else if (c.dy > 0) {
      EXPECT_NEAR(blank.minPoint().y, 30, 1e-9);
      EXPECT_NEAR(first.minPoint().y, blank.maxPoint().y + 10, 1e-9);
    } else {
      EXPECT_NEAR(blank.maxPoint().y, -12, 1e-9);
      EXPECT_NEAR(first.maxPoint().y, blank.minPoint().y - 10, 1e-9);
    }
    // Every stage starts at the base line's start (moved with its pair);
    // the blank of the inner face is the straight 15 + 10 + 15 + 2 bends.
    const std::vector<Vertex> stage = verticesOf(made[2]), flat = verticesOf(made[0]);
    ASSERT_EQ(stage.size(), 4u);
    ASSERT_EQ(flat.size(), 3u);
    EXPECT_NEAR(stage[0].x - flat[0].x, first.minPoint().x - blank.minPoint().x, 1e-9);
    EXPECT_NEAR(stage[0].y - flat[0].y, first.maxPoint().y - blank.maxPoint().y, 1e-9);
    EXPECT_NEAR(std::hypot(flat[2].x - flat[0].x, flat[2].y - flat[0].y), 40 + 2 * kBend, 1e-9);
    closeAll(made);
  }
}

TEST_F(UnbendTest, DirectionOCopiesTheSourcesOntoTheCurrentLayer) {
  channel();
  unbend(L"'(10 0 0)", L"O");
  std::vector<AcDbEntity*> made = newEntities(2);
  ASSERT_EQ(made.size(), 4u);  // the stage pair in place, then both copies
  expectVertices(verticesOf(made[0]),
                 {{5 - kBend - 15, 0, 0}, {5 - kBend, 0, 0}, {15 + kBend, 0, 0}, {30 + kBend, 0, 0}});
  EXPECT_EQ(verticesOf(made[2]).front().x, -2.0);  // the copy of face 2 first
  EXPECT_EQ(verticesOf(made[3]).front().x, 0.0);
  for (int i : {2, 3}) {
    EXPECT_EQ(made[i]->colorIndex(), 256);
    EXPECT_EQ(made[i]->layerId(), acdbCurDwg()->clayer());
  }
  closeAll(made);
}

TEST_F(UnbendTest, TheBendTableSplitsABendIntoTwoStages) {
  channel();
  unbend(L"'(10 0)", L"O", "Bends\n-- angle value split\n90 0 45\n");
  std::vector<AcDbEntity*> made = newEntities(2);
  ASSERT_EQ(made.size(), 6u);  // the stage pairs from the last, then the copies
  // The last stage is the same blank as without the split.
  expectVertices(verticesOf(made[0]),
                 {{5 - kBend - 15, 0, 0}, {5 - kBend, 0, 0}, {15 + kBend, 0, 0}, {30 + kBend, 0, 0}});
  // The first stage has each bend half flattened: half of its surplus and
  // of its inner arc on the straight.
  const std::vector<Vertex> half = verticesOf(made[2]);
  ASSERT_EQ(half.size(), 6u);
  EXPECT_NEAR(half[3].x - half[2].x, 10 + kBend, 1e-9);  // the middle straight
  closeAll(made);
}

TEST_F(UnbendTest, ASharpCornerSplitInModesTAndZeroKeepsTheBlanksLength) {
  // The inner face sharp, the outer round (radius 2).
  for (const wchar_t* mode : {L"T", L"0", L"t"}) {
    SCOPED_TRACE(dv::toUtf8(mode));
    host->closeDrawing(doc);
    doc = host->newDrawing();
    polyline(L"IN", {{0, 20, 0}, {0, 0, 0}, {20, 0, 0}});
    polyline(L"OUT", {{-2, 20, 0}, {-2, 0, kQuarterBulge}, {0, -2, 0}, {20, -2, 0}});
    eval(L"(setq ss (ssadd in) ss (ssadd out ss))");
    unbend(L"nil", L"X", "--\n90 0 45\n", mode);
    std::vector<AcDbEntity*> made = newEntities(2);
    ASSERT_EQ(made.size(), 4u);
    const std::vector<Vertex> flat = verticesOf(made[0]);
    ASSERT_GE(flat.size(), 2u);
    // 20 + 20 and the surplus of a 90-degree bend of r/t 0 (K 0.3).
    EXPECT_NEAR(std::hypot(flat.back().x - flat[0].x, flat.back().y - flat[0].y), 40 + 0.01745 * 90 * 0.3 * 2,
                1e-9);
    if (std::wstring(mode) == L"0") {
      // Mode 0 gives the first partial bend no surplus: its stage's
      // straight is longer by the whole share.
      const std::vector<Vertex> first = verticesOf(made[2]);
      ASSERT_EQ(first.size(), 3u);
      EXPECT_NEAR(first[1].y, 0.0, 1e-9);
    }
    closeAll(made);
  }
}

TEST_F(UnbendTest, UnbendArgumentsAndRefusals) {
  channel();
  const std::wstring table = tablePath(kTable), bends = tablePath("--\n", "bend.tbl");
  const std::wstring before = drawingText();
  const std::pair<std::wstring, std::wstring> bad[] = {
      {L"(qev_key_unbend)", L"\n Parameters error!"},
      {L"(qev_key_unbend in nil \"R\" " + table + L" " + bends + L" \"T\")", L"\n Parameters error!"},
      {L"(qev_key_unbend ss)", L"\nParam error!"},
      {L"(qev_key_unbend ss nil \"R\" " + table + L" " + bends + L")", L"\nParam error!"},
      {L"(qev_key_unbend ss nil 1 " + table + L" " + bends + L" \"T\")", L"\nParam error!"},
      // a set of one entity, or of a line and a polyline: nothing, silently
      {L"(qev_key_unbend (ssadd in) nil \"R\" " + table + L" " + bends + L" \"T\")", L""},
      {L"(progn (entmake '((0 . \"LINE\") (10 0 0 0) (11 1 0 0))) (qev_key_unbend (ssadd in (ssadd (entlast))) nil "
           L"\"R\" " + table + L" " + bends + L" \"T\"))",
       L""},
  };
  for (const auto& [call, message] : bad) {
    dv::transcriptClear();
    EXPECT_EQ(eval(call), L"nil") << dv::toUtf8(call);
    EXPECT_EQ(transcript(), message) << dv::toUtf8(call);
  }
  EXPECT_EQ(modelSpaceCount(), 3);  // the line made by entmake only

  // A base point on a bend arc; a missing bend table.
  unbend(L"(list (+ 5 (* 5 (cos 3.5))) (+ 5 (* 5 (sin 3.5))))", L"R");
  eval(L"(qev_key_unbend ss nil \"R\" " + table + L" " + lispPath(install / "none.tbl") + L" \"T\")");
  ASSERT_EQ(dv::messageBoxes().size(), 2u);
  EXPECT_EQ(dv::messageBoxes()[0].text, L"the point on the arc . error!");
  EXPECT_EQ(dv::messageBoxes()[1].text, L"Can't find unfold input file");
  EXPECT_EQ(modelSpaceCount(), 3);
}

// A table that holds a number that is not finite is a bad file: refused as
// one that is not there, and nothing is flattened or reported from it.
TEST_F(UnbendTest, TablesWithNumbersThatAreNotFiniteAreRefused) {
  channel();
  const struct {
    const char* unfold;
    const char* bends;
  } cases[] = {
      {"--\nnan nan\n", "--\n"},
      {"--\n0 0.3\n1 inf\n", "--\n"},
      {"-- up to 90\n0 0.3\n-- above\n-1e999\n", "--\n"},
      {kTable, "--\n90 0 45 nan\n"},
      {kTable, "--\nINF 0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.unfold) + "/" + c.bends);
    dv::clearMessageBoxes();
    const int before = modelSpaceCount();
    eval(L"(qev_key_unbend ss '(10 0) \"R\" " + tablePath(c.unfold) + L" " + tablePath(c.bends, "bend.tbl") +
         L" \"T\")");
    ASSERT_EQ(dv::messageBoxes().size(), 1u);
    EXPECT_EQ(dv::messageBoxes()[0].text, L"Can't find unfold input file");
    EXPECT_EQ(modelSpaceCount(), before);
  }
  // The unfold reads the same table: the face is drawn, the report is not.
  polyline(L"P", {{0, 10, 0}, {0, 0, 0}, {20, 0, 0}});
  dv::clearMessageBoxes();
  eval(L"(qev_key_unfold p '(-1 -1) 2 " + tablePath("--\nnan nan\n") + L" 1)");
  ASSERT_EQ(dv::messageBoxes().size(), 1u);
  EXPECT_EQ(dv::messageBoxes()[0].text, L"Can't find unfold input file");
  EXPECT_FALSE(fs::exists(install / "UNFOLD3.DAT"));
}

}  // namespace
