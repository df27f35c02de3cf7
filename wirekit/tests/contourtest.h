#pragma once
// Fixture of the contour tools' tests: Wirekit in a new drawing, and the
// drawing saved, checked and read back through an independent reader
// (savedents.py, ezdxf), so that tests look at the geometry as it was saved.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/strutil.h"
#include "db/tests/dbtest.h"
#include "db/tests/dxfcheck.h"
#include "editor/docman.h"
#include "wirekithost.h"

namespace wktest {

// One model-space entity of the saved drawing.
struct Saved {
  std::string type, handle, layer;
  bool closed = false;
  std::vector<dvtest::V> verts;  // LWPOLYLINE
  std::vector<double> values;    // LINE, ARC, CIRCLE: their numbers in order
  std::vector<std::string> xdata;  // code, value, code, value, ...
};

class ContourTest : public WirekitHostTest {
 protected:
  explicit ContourTest(AtStart atStart = AtStart::kDrawingAndModule) : WirekitHostTest(atStart) {}
  // Saves the current drawing, checks the file and reads its model space
  // back (with the xdata of app, when named).
  std::vector<Saved> saved(const std::string& app = "") {
    const std::filesystem::path file = install / "contour.dxf";
    std::wstring error;
    EXPECT_TRUE(host->saveDrawing(acDocManager->curDocument(), file, error)) << dv::toUtf8(error);
    dvtest::checkDxf(file.string());
    const std::string cmd = std::string("/usr/bin/python3 '") + DORVANE_SOURCE_DIR +
                            "/wirekit/tests/savedents.py' '" + file.string() + "' " + (app.empty() ? "" : app);
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
      std::array<char, 4096> buf{};
      std::size_t n = 0;
      while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
      EXPECT_EQ(::pclose(p), 0) << out;
    }
    std::vector<Saved> ents;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream in(line);
      Saved s;
      in >> s.type >> s.handle;
      if (s.type == "XDATA") {
        std::string item;
        while (in >> item) ents.back().xdata.push_back(item);
        continue;
      }
      in >> s.layer;
      if (s.type == "LWPOLYLINE") {
        int closed = 0, n = 0;
        in >> closed >> n;
        s.closed = closed != 0;
        for (int i = 0; i < n; ++i) {
          dvtest::V v;
          in >> v.x >> v.y >> v.bulge;
          s.verts.push_back(v);
        }
      } else {
        double d;
        while (in >> d) s.values.push_back(d);
      }
      ents.push_back(std::move(s));
    }
    return ents;
  }
  // The saved entities of one type.
  static std::vector<Saved> ofType(const std::vector<Saved>& ents, const std::string& type) {
    std::vector<Saved> out;
    for (const Saved& s : ents)
      if (s.type == type) out.push_back(s);
    return out;
  }
  // Vertices equal within tol (points and bulges).
  static ::testing::AssertionResult sameVerts(const std::vector<dvtest::V>& got, const std::vector<dvtest::V>& want,
                                              double tol = 1e-9) {
    std::ostringstream text;
    for (const dvtest::V& v : got) text << "(" << v.x << "," << v.y << "," << v.bulge << ") ";
    if (got.size() != want.size()) return ::testing::AssertionFailure() << "vertex count " << got.size() << ": " << text.str();
    for (std::size_t i = 0; i < got.size(); ++i)
      if (std::fabs(got[i].x - want[i].x) > tol || std::fabs(got[i].y - want[i].y) > tol ||
          std::fabs(got[i].bulge - want[i].bulge) > tol)
        return ::testing::AssertionFailure() << "vertex " << i << " differs: " << text.str();
    return ::testing::AssertionSuccess();
  }
  // Draws a polyline and binds its name to sym; answers its id.
  AcDbObjectId draw(const wchar_t* sym, const std::vector<dvtest::V>& verts, bool closed = false) {
    const AcDbObjectId id = append(dvtest::newPolyline(verts, closed));
    bind(sym, id);
    return id;
  }
  static std::string handleOf(AcDbObjectId id) { return dv::toUtf8(id.handle().text()); }
  // Each call refused: it prints `message` and nothing else, and leaves the
  // drawing as it was.
  static void expectRefused(const std::wstring& message, std::initializer_list<std::wstring_view> calls) {
    for (const std::wstring_view call : calls) {
      const std::wstring before = drawingText();
      dv::transcriptClear();
      eval(call);
      EXPECT_EQ(transcript(), message) << dv::toUtf8(std::wstring(call));
      EXPECT_EQ(drawingText(), before) << dv::toUtf8(std::wstring(call));
    }
  }
};

}  // namespace wktest
