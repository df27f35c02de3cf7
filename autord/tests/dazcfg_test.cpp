// The settings reader met directly: line parsing, flags, numbers, points,
// decimals kept in range, and the file as a whole.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/session.h"
#include "dazcfg.h"

namespace {

// Keys match in any case and the value is stored in capitals ("dim" becomes "DIM"). Spaces around
// the line are ignored. A key without a value, a tab in place of a space, or an unknown key makes
// the call return false.
TEST(DazCfgLine, KeysValuesAndSkippedLines) {
  CAutoDimConfig cfg;
  EXPECT_TRUE(ApplyDazCfgLine(L"dimlayer  dim", cfg));
  EXPECT_STREQ(cfg.m_layout.m_strDimLayer, L"DIM");
  EXPECT_TRUE(ApplyDazCfgLine(L"   TEXTHEIGHT 2.5 ", cfg));
  EXPECT_DOUBLE_EQ(cfg.m_text.m_dTextHeight, 2.5);
  // Setting a value apart from 2.5 shows that each refused line below leaves the setting
  // untouched.
  cfg.m_text.m_dTextHeight = 7.0;
  EXPECT_FALSE(ApplyDazCfgLine(L"TEXTHEIGHT", cfg));
  EXPECT_FALSE(ApplyDazCfgLine(L"TEXTHEIGHT\t3", cfg));
  EXPECT_FALSE(ApplyDazCfgLine(L"ZERO_L 1", cfg));
  EXPECT_DOUBLE_EQ(cfg.m_text.m_dTextHeight, 7.0);
}

TEST(DazCfgLine, FlagsAreOnOnlyForTheIntegerOne) {
  struct Case {
    const wchar_t* value;
    bool on;
  } cases[] = {{L"1", true}, {L"2", false}, {L"YES", false}, {L"1.9", true}, {L"0", false}};
  for (const Case& c : cases) {
    CAutoDimConfig cfg;
    // Each case starts from the opposite state, so the check shows the line set the flag both on
    // and off rather than leaving it as it was.
    cfg.m_bLineAutoDim = !c.on;
    ApplyDazCfgLine(CString(L"LINE_AUTODIM ") + c.value, cfg);
    EXPECT_EQ(cfg.m_bLineAutoDim, c.on) << dv::toUtf8(c.value);
  }
}

TEST(DazCfgLine, NumbersPointsAndColours) {
  struct Case {
    const wchar_t* line;
    double x, y;
  } points[] = {{L"ORI_PT 10 20", 10, 20}, {L"ORI_PT 10,20", 0, 10}, {L"ORI_PT 5", 0, 5}, {L"ORI_PT 1   -2.5", 1, -2.5}};
  for (const Case& c : points) {
    CAutoDimConfig cfg;
    ApplyDazCfgLine(c.line, cfg);
    EXPECT_EQ(cfg.m_layout.m_ptOri, AcGePoint3d(c.x, c.y, 0)) << dv::toUtf8(c.line);
  }
  CAutoDimConfig cfg;
  // Colour 0 is stored as 256; other colours are kept as given.
  ApplyDazCfgLine(L"DIM_LINECOLOR 0", cfg);
  EXPECT_EQ(cfg.m_layout.m_nDimLineColor, 256);
  ApplyDazCfgLine(L"DIM_LINECOLOR 7", cfg);
  EXPECT_EQ(cfg.m_layout.m_nDimLineColor, 7);
  // Text that is not a number reads as 0.0 rather than being refused.
  ApplyDazCfgLine(L"EN_SCALE abc", cfg);
  EXPECT_DOUBLE_EQ(cfg.m_layout.m_dEnScale, 0.0);
}

// A real or a point that is not finite is refused: the line is skipped and
// the setting keeps the value it had (the file's earlier line, or the
// caller's default).
TEST(DazCfgLine, NumbersThatAreNotFiniteAreSkipped) {
  CAutoDimConfig cfg;
  ASSERT_TRUE(ApplyDazCfgLine(L"TEXTHEIGHT 2.5", cfg));
  ASSERT_TRUE(ApplyDazCfgLine(L"ORI_PT 1 2", cfg));
  for (const wchar_t* line : {L"TEXTHEIGHT nan", L"TEXTHEIGHT inf", L"TEXTHEIGHT -1e999", L"ORI_PT nan 3",
                              L"ORI_PT 3 INFINITY", L"ORI_PT inf"}) {
    EXPECT_FALSE(ApplyDazCfgLine(line, cfg)) << dv::toUtf8(line);
    EXPECT_DOUBLE_EQ(cfg.m_text.m_dTextHeight, 2.5) << dv::toUtf8(line);
    EXPECT_EQ(cfg.m_layout.m_ptOri, AcGePoint3d(1, 2, 0)) << dv::toUtf8(line);
  }
  EXPECT_TRUE(ApplyDazCfgLine(L"TEXTHEIGHT 1e-999", cfg));  // too small for a double: 0
  EXPECT_DOUBLE_EQ(cfg.m_text.m_dTextHeight, 0.0);
}

// The decimals become DIMDEC and a printf precision: out-of-range values
// from the file are kept to 0..8.
TEST(DazCfgLine, DecimalsAreClampedWhenRead) {
  struct Case {
    const wchar_t* value;
    int want;
  } cases[] = {{L"3", 3}, {L"-4", 0}, {L"99", 8}, {L"2147483647", 8}};
  for (const Case& c : cases) {
    CAutoDimConfig cfg;
    // Both keys are clamped the same way: 2147483647 ends at 8 with no overflow, and -4 ends at 0.
    ApplyDazCfgLine(CString(L"DIMPREC ") + c.value, cfg);
    ApplyDazCfgLine(CString(L"BLOCK_DEC ") + c.value, cfg);
    EXPECT_EQ(cfg.m_text.m_nDimPrec, c.want);
    EXPECT_EQ(cfg.m_text.m_nBlockDec, c.want);
  }
}

// Each test gets a fresh session and a clean temporary folder, which TearDown removes afterwards.
class DazCfgFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dv::resetSession();
    dir = std::filesystem::path(::testing::TempDir()) / "dazcfg_test";
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // The file is written in binary so that "\r\n" line ends reach the reader unchanged. The
  // returned wide path is what ReadDazCfg takes.
  CString write(const std::string& text) {
    std::ofstream(dir / "daz.cfg", std::ios::binary) << text;
    return CString(dv::fromUtf8((dir / "daz.cfg").string()).c_str());
  }
  std::filesystem::path dir;
};

// Reading sets DRAWSCALE to 1 before any line is applied, so 5.0 is lost when the file does not
// name it. Lines are applied in order, so the later DIMPREC 3 wins.
TEST_F(DazCfgFile, DrawScaleIsOneUnlessTheFileSetsItAndARepeatedKeyWins) {
  CAutoDimConfig cfg;
  cfg.m_text.m_dDrawScale = 5.0;
  EXPECT_TRUE(ReadDazCfg(write("DIMPREC 1\r\n"), cfg));
  EXPECT_DOUBLE_EQ(cfg.m_text.m_dDrawScale, 1.0);
  EXPECT_TRUE(ReadDazCfg(write("DRAWSCALE 2\r\nDIMPREC 1\r\nDIMPREC 3\r\n"), cfg));
  EXPECT_DOUBLE_EQ(cfg.m_text.m_dDrawScale, 2.0);
  EXPECT_EQ(cfg.m_text.m_nDimPrec, 3);
}

// The draw scale is reset even when the file cannot be opened, while the other settings keep the
// caller's values.
TEST_F(DazCfgFile, AMissingFileAnswersFalseAfterSettingDrawScale) {
  CAutoDimConfig cfg;
  cfg.m_text.m_dDrawScale = 5.0;
  cfg.m_text.m_nDimPrec = 6;
  EXPECT_FALSE(ReadDazCfg(CString(dv::fromUtf8((dir / "none.cfg").string()).c_str()), cfg));
  EXPECT_DOUBLE_EQ(cfg.m_text.m_dDrawScale, 1.0);
  EXPECT_EQ(cfg.m_text.m_nDimPrec, 6);
}

}  // namespace
