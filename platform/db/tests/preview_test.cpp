// A drawing's preview picture: the THUMBNAILIMAGE section comes back from a
// save byte for byte (read with ezdxf), and acdbGetPreviewBitmapFromDwg
// answers its bitmap, or nothing, without reading a file it should not.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "db/dbpreview.h"
#include "db/tests/dxfcheck.h"
#include "db/tests/dxftest.h"
#include "win/wingdi.h"

namespace {

namespace fs = std::filesystem;

// Fixture drawing whose THUMBNAILIMAGE section is the reference picture for both tests: the first
// saves it again, and the second cuts its text at that section to build broken variants.
const fs::path kThumbnailFixture = fs::path(DORVANE_SOURCE_DIR) / "platform" / "db" / "tests" / "data" / "thumbnail.dxf";

// ezdxf's reading of the files' THUMBNAILIMAGE sections, one line each:
// "N HEX" or "none".
std::string shownPreviews(const std::vector<fs::path>& files) {
  // Each path is wrapped in single quotes so paths with spaces stay one argument, and stderr is
  // folded into the output so a failing script's message shows beside its status.
  std::string cmd = std::string("/usr/bin/python3 '") + DORVANE_SOURCE_DIR + "/tools/make_thumbnail_fixture.py' show";
  for (const fs::path& f : files) cmd += " '" + f.string() + "'";
  const dvtest::CommandResult r = dvtest::commandOutput(cmd + " 2>&1");
  EXPECT_EQ(r.status, 0) << r.output;
  return dvtest::afterLabels(r.output);
}

// Takes two hex digits at a time; a trailing odd digit is dropped because k + 1 must stay below
// the size, so "0A1" gives one byte, 0x0A.
std::vector<std::uint8_t> bytesOfHex(const std::string& hex) {
  std::vector<std::uint8_t> out;
  for (std::size_t k = 0; k + 1 < hex.size(); k += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(k, 2), nullptr, 16)));
  return out;
}

// Both outputs start non-null so the checks prove the call writes them: the palette must come back
// null, and the result must be true exactly when a bitmap was returned. The caller owns any bitmap
// returned.
HBITMAP previewOf(const fs::path& file) {
  HBITMAP bitmap = reinterpret_cast<HBITMAP>(1);
  HPALETTE palette = reinterpret_cast<HPALETTE>(1);
  const bool got = acdbGetPreviewBitmapFromDwg(dv::fromUtf8(file.string()).c_str(), &bitmap, &palette);
  EXPECT_EQ(palette, nullptr);
  EXPECT_EQ(got, bitmap != nullptr);
  return bitmap;
}

TEST(DrawingPreview, ThePictureComesBackFromASaveAndShowsItsSize) {
  const fs::path dir = dvtest::dxfOutputDir("preview");
  std::unique_ptr<AcDbDatabase> db;
  std::wstring msg;
  ASSERT_EQ(dv::readDxfFile(kThumbnailFixture, db, &msg), Acad::eOk) << dv::toUtf8(msg);
  const fs::path saved = dir / "saved.dxf";
  ASSERT_EQ(dv::writeDxfFile(db.get(), saved, &msg), Acad::eOk) << dv::toUtf8(msg);
  dvtest::checkDxf(saved.string());
  const std::string shown = shownPreviews({kThumbnailFixture, saved});
  const std::size_t nl = shown.find('\n');
  ASSERT_NE(nl, std::string::npos) << shown;
  const std::string original = shown.substr(0, nl);
  // The fixture's line must begin with "80 ", so a changed fixture fails here rather than in the
  // later comparisons.
  ASSERT_EQ(original.rfind("80 ", 0), 0u) << original;
  // Two identical lines mean ezdxf reads the same picture in the fixture and in the saved file.
  EXPECT_EQ(shown, original + "\n" + original + "\n") << "the saved file carries the same picture";
  // After OBJECTS, where it stood.
  const std::string text = dvtest::slurp(saved);
  EXPECT_LT(text.find("OBJECTS\n"), text.find("THUMBNAILIMAGE\n"));

  // The live count before and after shows that one bitmap is made here and that the deletes below
  // free it.
  const std::size_t before = dv::liveBitmapCount();
  HBITMAP bitmap = previewOf(saved);
  ASSERT_NE(bitmap, nullptr);
  BITMAP bm{};
  ASSERT_EQ(GetObject(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 5);
  EXPECT_EQ(bm.bmHeight, 3);
  EXPECT_EQ(bm.bmBitsPixel, 8);
  // substr(3) skips the leading "80 " so only the hex remains; the bitmap's DIB must hold exactly
  // those bytes.
  EXPECT_EQ(dv::bitmapDib(bitmap), bytesOfHex(original.substr(3)));
  EXPECT_EQ(dv::bitmapSource(bitmap), dv::fromUtf8(saved.string()));
  EXPECT_EQ(dv::liveBitmapCount(), before + 1);
  EXPECT_TRUE(DeleteObject(bitmap));
  // The second delete must fail and GetObject must answer 0, so a freed handle stays unusable.
  EXPECT_FALSE(DeleteObject(bitmap)) << "a bitmap is freed once";
  EXPECT_EQ(GetObject(bitmap, sizeof bm, &bm), 0);
  EXPECT_EQ(dv::liveBitmapCount(), before);
}

TEST(DrawingPreview, FilesWithoutAPictureAnswerNone) {
  const fs::path dir = dvtest::dxfOutputDir("no-preview");
  const std::string fixture = dvtest::slurp(kThumbnailFixture);
  const std::size_t at = fixture.find("  0\nSECTION\n  2\nTHUMBNAILIMAGE\n");
  ASSERT_NE(at, std::string::npos);
  const std::string head = fixture.substr(0, at);
  auto withSection = [&](const std::string& body) {
    return head + "  0\nSECTION\n  2\nTHUMBNAILIMAGE\n" + body + "  0\nENDSEC\n  0\nEOF\n";
  };
  struct Case {
    const char* what;
    std::string text;
  };
  // Each case is written to the same file in turn and must yield no bitmap.
  const Case cases[] = {
      {"no THUMBNAILIMAGE section", head + "  0\nEOF\n"},
      {"fewer bytes than its 90 says", withSection(" 90\n100\n310\n2800000005000000\n")},
      {"a 310 that is not hexadecimal", withSection(" 90\n4\n310\n28XX0000\n")},
      {"a picture that is no bitmap (PNG)", withSection(" 90\n8\n310\n89504E470D0A1A0A\n")},
      {"the section after 0 EOF", head + "  0\nEOF\n" + fixture.substr(at)},
      {"not a DXF file", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
  };
  const std::size_t before = dv::liveBitmapCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = dir / "case.dxf";
    // Truncating binary writes replace the previous case whole, and the last case's 16-character
    // string keeps its embedded zero bytes.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
    EXPECT_EQ(previewOf(file), nullptr);
  }
  // A file that is not there, a folder, and a FIFO (never opened for
  // reading: that would wait for a writer).
  EXPECT_EQ(previewOf(dir / "missing.dxf"), nullptr);
  fs::create_directories(dir / "folder.dxf");
  EXPECT_EQ(previewOf(dir / "folder.dxf"), nullptr);
  // The FIFO case runs only where mkfifo succeeds.
  if (::mkfifo((dir / "fifo.dxf").c_str(), 0600) == 0) {
    EXPECT_EQ(previewOf(dir / "fifo.dxf"), nullptr);
  }
  // None of the refused files may leave a bitmap alive.
  EXPECT_EQ(dv::liveBitmapCount(), before);
}

}  // namespace
