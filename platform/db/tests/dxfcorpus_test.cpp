// Drawings other programs wrote (tests/data/dxf-corpus, each file's source,
// licence and writer in its MANIFEST.tsv) open, and a save brings them back
// whole: tools/dxfcompare.py reads each original and its save with ezdxf
// and compares entity counts, layers, blocks with their entities, each
// entity's properties, texts (MTEXT formatting codes included) and
// geometry, the header variables and the objects by type, then checks the
// save as tools/dxfcheck.py does.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "base/strutil.h"
#include "db/dxffile.h"
#include "dxftest.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(DORVANE_SOURCE_DIR) / "tests" / "data" / "dxf-corpus";

std::string shellQuoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::vector<fs::path> corpusFiles() {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(kCorpus))
    if (e.path().extension() == ".dxf") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(DxfCorpus, EveryFileHasItsSourceAndLicence) {
  std::ifstream in(kCorpus / "MANIFEST.tsv");
  ASSERT_TRUE(in) << "no MANIFEST.tsv";
  std::string line;
  std::getline(in, line);  // the heading
  std::set<std::string> listed, writers;
  while (std::getline(in, line)) {
    std::vector<std::string> cols;
    std::size_t at = 0;
    for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1) cols.push_back(line.substr(at, tab - at));
    cols.push_back(line.substr(at));
    ASSERT_EQ(cols.size(), 7u) << line;
    for (const std::string& c : cols) EXPECT_FALSE(c.empty()) << line;
    listed.insert(cols[0]);
    // The program, without its version or library ("LibreCAD (its library
    // dxfrw 0.6.3)", "a commercial CAD program A, AC1027 ..."); files that
    // name no writer do not count.
    if (cols[6].rfind("not recorded", 0) != 0) writers.insert(cols[6].substr(0, cols[6].find_first_of(",(")));
  }
  std::set<std::string> present;
  for (const fs::path& p : corpusFiles()) present.insert(p.filename().string());
  EXPECT_EQ(listed, present);
  EXPECT_GE(present.size(), 60u);
  EXPECT_GE(writers.size(), 8u);
}

TEST(DxfCorpus, OpensAndComesBackWhole) {
  const fs::path out = dvtest::dxfOutputDir("corpus");
  std::string pairs;
  int opened = 0;
  for (const fs::path& p : corpusFiles()) {
    SCOPED_TRACE(p.filename().string());
    std::unique_ptr<AcDbDatabase> db;
    std::wstring msg;
    if (dv::readDxfFile(p, db, &msg) != Acad::eOk) {
      ADD_FAILURE() << "does not open: " << dv::toUtf8(msg);
      continue;
    }
    // Saved as the host saves: dimensions without a block get one.
    const fs::path saved = out / p.filename();
    ASSERT_TRUE(dv::writeDrawingFile(db.get(), saved, msg)) << dv::toUtf8(msg);
    ++opened;
    pairs += " " + shellQuoted(p.string()) + " " + shellQuoted(saved.string());
  }
  ASSERT_GT(opened, 0);
  // One run of the comparison for every file: ezdxf starts once.
  const std::string cmd = "/usr/bin/python3 " + shellQuoted(std::string(DORVANE_SOURCE_DIR) + "/tools/dxfcompare.py") +
                          pairs + " 2>&1";
  FILE* pipe = ::popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string report;
  std::array<char, 4096> buf{};
  for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0;) report.append(buf.data(), n);
  const int status = ::pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report;
}

// A file that is no DXF drawing (refused/: a DWG drawing's first bytes, a
// PDF file) is refused in one line that says what it is.
TEST(DxfCorpus, AFileThatIsNoDxfIsSaidSoInOneLine) {
  struct Case {
    const char* file;
    const char* message;
  };
  for (const Case& c : {Case{"drawing.dwg", "a DWG drawing: save it as DXF to open it here"},
                        Case{"drawing.pdf", "not a DXF file"}}) {
    SCOPED_TRACE(c.file);
    const fs::path p = kCorpus / "refused" / c.file;
    std::unique_ptr<AcDbDatabase> db;
    std::wstring msg;
    EXPECT_NE(dv::readDxfFile(p, db, &msg), Acad::eOk);
    EXPECT_EQ(db, nullptr);
    EXPECT_EQ(dv::toUtf8(msg), p.string() + ", " + c.message);
  }
}

}  // namespace
