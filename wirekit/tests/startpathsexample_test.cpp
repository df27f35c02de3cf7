// The start-path example: examples/startpaths.dxf (made by
// examples/make_startpaths.py) opened by the host, examples/startpaths.lsp
// run through Wirekit, and the saved drawing checked by the independent
// reader.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "db/tests/dxfcheck.h"
#include "host/tests/testkit/modulehost.h"

namespace {

namespace fs = std::filesystem;

class StartPathsExampleTest : public dvtest::ModuleHostTest {
 protected:
  StartPathsExampleTest() : ModuleHostTest("wirekit.so", AtStart::kHostOnly) {}
};

TEST_F(StartPathsExampleTest, ScriptMakesStartPathsAndFourLinePaths) {
  std::wstring error;
  const fs::path source(DORVANE_SOURCE_DIR);
  ASSERT_NE(host->openDrawing(source / "examples" / "startpaths.dxf", error), nullptr) << dv::toUtf8(error);
  ASSERT_NO_FATAL_FAILURE(loadModule());
  const dv::lisp::EvalOutcome run = dv::lisp::evalFile((source / "examples" / "startpaths.lsp").string());
  ASSERT_TRUE(run.ok) << dv::toUtf8(run.error) << "\n" << dv::toUtf8(dv::transcript());
  const std::wstring& out = dv::transcript();
  EXPECT_NE(out.find(L"\n4 start paths made"), std::wstring::npos) << dv::toUtf8(out);
  // The marked corner (30, 40) of the last contour is no start point.
  EXPECT_NE(out.find(L"((0.0 40.0 0) (30.0 60.0 0) (0.0 60.0 0))"), std::wstring::npos) << dv::toUtf8(out);
  EXPECT_NE(out.find(L"\n4 start paths with start shapes made"), std::wstring::npos) << dv::toUtf8(out);
  // Eight start paths and four four-line paths.
  EXPECT_NE(out.find(L"\n12 paths on WIR"), std::wstring::npos) << dv::toUtf8(out);

  const fs::path saved = install / "startpaths-out.dxf";
  ASSERT_TRUE(host->saveDrawing(acDocManager->curDocument(), saved, error)) << dv::toUtf8(error);
  dvtest::checkDxf(saved.string());
}

}  // namespace
