// qev_adir through LISP: WIRDIR written on wire paths with the computed or
// given direction and the diameter of round contours, the paths passed
// over, old 2D polylines converted under their handle, bad arguments.

#include "autohost.h"
#include "db/db2dpl.h"

namespace {

using wktest::V;

// A counter-clockwise square path (lead-in from (20, 3)).
const std::vector<V> kSquarePath = {{20, 3}, {20, 0}, {40, 0}, {40, 20}, {0, 20}, {0, 0}, {20, 0}};

// The bulge of an arc of radius r over a chord c.
double bulgeFor(double r, double c) {
  const double k = 2.0 * r / c;  // (1 + b^2) / (2 b)
  return k - std::sqrt(k * k - 1.0);
}

// A path round the circle of radius 5 about the origin whose second half
// has radius r2 (the same circle when r2 is 5).
std::vector<V> roundPath(double r2) { return {{0, 0}, {5, 0, 1.0}, {-5, 0, bulgeFor(r2, 10.0)}, {5, 0}}; }

class AdirTest : public wktest::AutoHostTest {};

TEST_F(AdirTest, DirectionAndDiameter) {
  struct Case {
    const char* name;
    std::vector<V> path;
    const wchar_t* dirArg;
    const wchar_t* dir;
    const wchar_t* diameter;
  };
  const Case cases[] = {
      {"round", roundPath(5), L"A", L"1", L"10.0"},
      {"radii within the tolerance", roundPath(5.009), L"a", L"1", L"10.0"},
      {"radii beyond it", roundPath(5.011), L"A", L"1", L"0.0"},
      {"a straight segment", kSquarePath, L"A", L"1", L"0.0"},
      {"clockwise", {{20, 3}, {20, 0}, {0, 0}, {0, 20}, {40, 20}, {40, 0}, {20, 0}}, L"A", L"0", L"0.0"},
      {"given code, nothing computed", kSquarePath, L"1", L"1", L"0.0"},
      {"given code as it is", kSquarePath, L"x", L"X", L"0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AcDbObjectId path = draw(c.path, false);
    makeSet(L"ss", {path});
    eval(std::wstring(L"(setq r (qev_adir ss \"") + c.dirArg + L"\" \"Y\"))");
    EXPECT_EQ(setIds(L"r"), std::vector<AcDbObjectId>{path});
    EXPECT_EQ(xdata(path, L"WIRDIR"), wirdir(c.dir, c.diameter));
    EXPECT_EQ(eval(L"(sslength ss)"), L"1");  // the caller's set lives on
  }
}

TEST_F(AdirTest, PathsPassedOverAndOld2dPolylines) {
  const AcDbObjectId marked = draw(kSquarePath, false);
  const AcDbObjectId unmarked = draw(kSquarePath, false);
  const AcDbObjectId closed = draw({{0, 0}, {10, 0}, {10, 10}}, true);
  const AcDbObjectId shortOne = draw({{0, 0}, {10, 0}}, false);
  makeSet(L"ss", {marked});
  eval(L"(qev_adir ss \"0\" \"Y\")");
  // "N": only the unmarked path; the marked one keeps its "0".
  makeSet(L"ss", {marked, unmarked, closed, shortOne});
  eval(L"(setq r (qev_adir ss \"A\" \"N\"))");
  EXPECT_EQ(setIds(L"r"), std::vector<AcDbObjectId>{unmarked});
  EXPECT_EQ(xdata(marked, L"WIRDIR"), wirdir(L"0", L"0.0"));
  EXPECT_EQ(xdata(closed, L"WIRDIR"), L"nil");
  EXPECT_EQ(xdata(shortOne, L"WIRDIR"), L"nil");

  // Old 2D polylines become lightweight ones under their handle, also a
  // closed one that is then passed over.
  auto old2d = [](const std::vector<V>& verts, bool isClosed) {
    AcGePoint3dArray pts;
    AcGeDoubleArray bulges;
    for (const V& v : verts) {
      pts.append(AcGePoint3d(v.x, v.y, 0));
      bulges.append(v.bulge);
    }
    return append(new AcDb2dPolyline(AcDb::k2dSimplePoly, pts, 0.0, isClosed, 0.0, 0.0, &bulges));
  };
  const AcDbObjectId oldPath = old2d(kSquarePath, false);
  const AcDbObjectId oldClosed = old2d({{0, 0}, {10, 0}, {10, 10}}, true);
  const std::wstring pathHandle = oldPath.handle().text();
  bind(L"E1", oldPath);
  eval(L"(setq r (qev_adir e1 \"A\" \"Y\"))");
  EXPECT_EQ(eval(L"(cdr (assoc 0 (entget e1)))"), L"\"LWPOLYLINE\"");
  EXPECT_EQ(eval(L"(cdr (assoc 5 (entget (ssname r 0))))"), L"\"" + pathHandle + L"\"");
  EXPECT_EQ(xdata(oldPath, L"WIRDIR"), wirdir(L"1", L"0.0"));
  EXPECT_EQ(wptest::verticesOf(oldPath).size(), kSquarePath.size());
  bind(L"E2", oldClosed);
  eval(L"(setq r (qev_adir e2 \"A\" \"Y\"))");
  EXPECT_EQ(eval(L"(sslength r)"), L"0");
  EXPECT_EQ(eval(L"(cdr (assoc 0 (entget e2)))"), L"\"LWPOLYLINE\"");
}

TEST_F(AdirTest, BadArgumentsSayParamErrorAndChangeNothing) {
  const AcDbObjectId path = draw(kSquarePath, false);
  makeSet(L"ss", {path});
  const std::wstring before = drawingText();
  for (const wchar_t* call : {L"(qev_adir ss \"A\")", L"(qev_adir ss 1 \"Y\")", L"(qev_adir \"ss\" \"A\" \"Y\")",
                              L"(qev_adir)"}) {
    SCOPED_TRACE(dv::toUtf8(call));
    dv::transcriptClear();
    EXPECT_EQ(eval(std::wstring(L"(sslength ") + call + L")"), L"0");
    EXPECT_EQ(countOf(transcript(), L"\nParam(ads_name) error!"), 1u);
  }
  EXPECT_EQ(drawingText(), before);
  EXPECT_EQ(eval(L"(sslength ss)"), L"1");
}

}  // namespace
