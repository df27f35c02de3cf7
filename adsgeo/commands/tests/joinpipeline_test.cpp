// JoinLinesAndArcs against the plain run of its steps on the same drawing:
// every member read by Add, every line and arc flattened and written,
// RemoveOverlapAt for i = 0, 1, ..., the survivors' set read again, and
// joinOne until both collections are empty. Reading each entity once,
// leaving flat entities unwritten, writing a grown element once and the
// indexed searches must leave exactly the drawing the plain run leaves.

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "adsentarr.h"
#include "commands/cleanup.h"
#include "host/tests/testkit/modulehost.h"

namespace {

class JoinPipeline : public dvtest::ModuleHostTest {
 protected:
  JoinPipeline() : ModuleHostTest({}, AtStart::kDrawing) {}

  // Loose lines and arcs on a coarse grid so that ends meet, in random
  // directions, some collinear and overlapping, some repeated, a few ends
  // 0.004 off, some raised, a few arcs seen from below, on two layers with
  // colours; and a few polylines with arc segments.
  static void makeDrawing() {
    std::uint32_t seed = 2026;
    auto next = [&seed](std::uint32_t n) {
      seed = seed * 1664525u + 1013904223u;
      return (seed >> 8) % n;
    };
    auto num = [](double v) { return std::to_wstring(v); };
    eval(L"(entmake '((0 . \"LAYER\") (100 . \"AcDbSymbolTableRecord\") (100 . \"AcDbLayerTableRecord\")"
         L" (2 . \"CUT\") (70 . 0) (62 . 3) (6 . \"CONTINUOUS\")))");
    auto props = [&] {
      std::wstring s;
      if (next(3) == 0) s += L" (8 . \"CUT\")";
      if (next(5) == 0) s += L" (62 . " + std::to_wstring(1 + next(6)) + L")";
      return s;
    };
    auto z = [&] { return next(6) == 0 ? 2.5 : 0.0; };
    auto gridX = [&] { return 2.5 * next(9) + (next(6) == 0 ? 0.004 : 0.0); };
    auto gridY = [&] { return 2.5 * next(9); };
    for (int k = 0; k < 260; ++k) {
      const std::uint32_t kind = next(20);
      if (kind < 11) {
        const double x1 = gridX(), y1 = gridY();
        double x2 = x1, y2 = y1;
        if (next(2)) x2 += 2.5 * (1.0 + next(3)) * (next(2) ? 1 : -1);
        else if (next(2)) y2 += 2.5 * (1.0 + next(2)) * (next(2) ? 1 : -1);
        else x2 = gridX(), y2 = gridY();
        eval(L"(entmake '((0 . \"LINE\")" + props() + L" (10 " + num(x1) + L" " + num(y1) + L" " + num(z()) +
             L") (11 " + num(x2) + L" " + num(y2) + L" " + num(z()) + L")))");
      } else if (kind < 18) {
        const double start = next(8) * 0.785398163397448, sweep = (1 + next(5)) * 0.785398163397448;
        const std::wstring below = next(8) == 0 ? L" (210 0.0 0.0 -1.0)" : L"";
        eval(L"(entmake '((0 . \"ARC\")" + props() + L" (10 " + num(gridX()) + L" " + num(gridY()) + L" " +
             num(z()) + L") (40 . " + num(2.5 * (1 + next(2))) + L") (50 . " + num(start) + L") (51 . " +
             num(start + sweep) + L")" + below + L"))");
      } else {
        std::wstring vertices;
        const int n = 2 + static_cast<int>(next(3));
        for (int v = 0; v < n; ++v)
          vertices += L" (10 " + num(gridX()) + L" " + num(gridY()) + L") (42 . " + (next(3) ? L"0.0" : L"0.4") + L")";
        eval(L"(entmake '((0 . \"LWPOLYLINE\")" + props() +
             L" (100 . \"AcDbEntity\") (100 . \"AcDbPolyline\") (90 . " + std::to_wstring(n) + L") (70 . " +
             std::to_wstring(next(2)) + L")" + vertices + L"))");
      }
    }
  }

  // The steps of JoinLinesAndArcs one by one, without any search structure.
  static void plainJoin(const ads_name set, double tol, ads_name out) {
    CAdsSelectionSets members;
    ASSERT_EQ(members.AddSS(CAdsName(set)), RTNORM);
    CAdsResbufLines lines;
    CAdsResbufArcs arcs;
    CAdsResbufPolylines polylines;
    for (long i = 0; i < members.Length(); ++i) {
      CAdsResbufEntity member;
      member.init(members[i], 0);
      if (member.isLWPolyline()) polylines.Add(member);
      else if (member.isLine()) lines.Add(member);
      else if (member.isArc()) arcs.Add(member);
    }
    polylines.Delete();
    ExplodeKeepingProperties(polylines, lines, arcs);
    for (CAdsResbufArc& a : arcs.m_arr) a.To2D();
    for (CAdsResbufLine& l : lines.m_arr) l.To2D();
    for (int i = 0; i < static_cast<int>(lines.m_arr.GetSize()); ++i) lines.RemoveOverlapAt(i);
    for (int i = 0; i < static_cast<int>(arcs.m_arr.GetSize()); ++i) arcs.RemoveOverlapAt(i);
    CAdsSelectionSets survivors;
    lines.getSS(survivors);
    arcs.getSS(survivors);
    CAdsResbufLines joinLines;
    CAdsResbufArcs joinArcs;
    for (long i = 0; i < survivors.Length(); ++i) {
      CAdsResbufEntity member;
      member.init(survivors[i], 0);
      if (member.isLine()) joinLines.Add(member);
      else if (member.isArc()) joinArcs.Add(member);
    }
    CAdsResbufPolylines joined;
    while (!joinLines.m_arr.IsEmpty() || !joinArcs.m_arr.IsEmpty()) joined.joinOne(joinLines, joinArcs, tol);
    CAdsSelectionSets result(0);
    joined.getSS(result);
    result.m_ssName.Get(out);
  }

  // The drawing with entity names left out (they carry the database's serial
  // number); handles stay.
  static std::wstring drawingWithoutNames() {
    static const std::wregex name(L"<Entity name: [^>]*>");
    return std::regex_replace(drawingText(), name, L"<name>");
  }
};

TEST_F(JoinPipeline, TheDrawingAndTheNewPolylinesAreThoseOfThePlainRun) {
  for (const double tol : {0.001, 0.01}) {
    SCOPED_TRACE(tol);
    std::wstring drawings[2];
    std::vector<std::wstring> made[2];
    for (int run = 0; run < 2; ++run) {
      host->newDrawing();
      makeDrawing();
      ads_name all;
      ASSERT_EQ(acedSSGet(L"X", nullptr, nullptr, nullptr, all), RTNORM);
      ads_name out = {0, 0};
      if (run == 0) {
        ASSERT_EQ(JoinLinesAndArcs(all, tol, out), 1);
      } else {
        plainJoin(all, tol, out);
      }
      CAdsSelectionSets result(1);
      result.Free();
      result.m_ssName.set(out);
      for (long i = 0; i < result.Length(); ++i) {
        CAdsResbufEntity e;
        e.init(result[i], 0);
        made[run].push_back(std::wstring(e.getHandle().GetString()));
      }
      acedSSFree(all);
      drawings[run] = drawingWithoutNames();
    }
    EXPECT_GT(made[0].size(), 10u);
    EXPECT_EQ(made[0], made[1]);
    EXPECT_EQ(drawings[0], drawings[1]);
  }
}

}  // namespace
