#include <cmath>

#include "ads/rbutil.h"
#include "editor_fixture.h"

namespace {

using Recorders = EditorTest;

TEST_F(Recorders, ProgressMeterKeepsLabelRangeAndPositions) {
  EXPECT_EQ(-1, acedSetStatusBarProgressMeterPos(5)) << "no meter shown";
  EXPECT_EQ(0, acedSetStatusBarProgressMeter(L"Waiting...", 0, 100));
  for (int pos : {0, 20, 40, 100}) EXPECT_EQ(0, acedSetStatusBarProgressMeterPos(pos));
  ASSERT_TRUE(dv::activeProgressMeter());
  acedRestoreStatusBar();
  EXPECT_FALSE(dv::activeProgressMeter());
  EXPECT_EQ(-1, acedSetStatusBarProgressMeterPos(1));
  EXPECT_EQ(-1, acedSetStatusBarProgressMeter(L"bad", 10, 0));
  // A meter started over another replaces it unrestored.
  acedSetStatusBarProgressMeter(L"first", 0, 10);
  acedSetStatusBarProgressMeter(L"second", 0, 10);
  acedSetStatusBarProgressMeterPos(3);

  const auto& m = dv::progressMeters();
  ASSERT_EQ(3u, m.size());
  EXPECT_EQ(L"Waiting...", m[0].label);
  EXPECT_EQ(100, m[0].max);
  EXPECT_EQ((std::vector<int>{0, 20, 40, 100}), m[0].positions);
  EXPECT_TRUE(m[0].restored);
  EXPECT_FALSE(m[1].restored);
  EXPECT_TRUE(m[1].positions.empty());
  EXPECT_EQ(std::vector<int>{3}, m[2].positions);
}

TEST_F(Recorders, RedrawsAndDisplayUpdatesAreCounted) {
  ads_name en = {12, 0};
  EXPECT_EQ(RTNORM, acedRedraw(nullptr, 1));
  EXPECT_EQ(RTNORM, acedRedraw(en, 3));
  EXPECT_EQ(RTERROR, acedRedraw(nullptr, 0));
  acedUpdateDisplay();
  ASSERT_EQ(2u, dv::redrawLog().size());
  EXPECT_EQ(0, dv::redrawLog()[0].ent[0]);
  EXPECT_EQ(12, dv::redrawLog()[1].ent[0]);
  EXPECT_EQ(3, dv::redrawLog()[1].mode);
  EXPECT_EQ(1, dv::updateDisplayCount());
  ASSERT_TRUE(acedGetAcadDwgView());
  EXPECT_NE(nullptr, acedGetAcadDwgView()->GetSafeHwnd());
  EXPECT_NE(acedGetAcadFrame()->m_hWnd, acedGetAcadDwgView()->m_hWnd);
}

TEST_F(Recorders, DocumentLocksNestAndAreLogged) {
  AcApDocument* doc = acDocManager->curDocument();
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc, acDocManager->mdiActiveDocument());
  EXPECT_STREQ(L"Drawing1.dwg", doc->fileName());
  EXPECT_EQ(AcAp::kNotLocked, doc->lockMode());
  EXPECT_EQ(Acad::eOk, acDocManager->lockDocument(doc, AcAp::kWrite, nullptr, nullptr, true));
  EXPECT_EQ(Acad::eOk, acDocManager->lockDocument(doc, AcAp::kRead));
  EXPECT_EQ(AcAp::kRead, doc->lockMode());
  EXPECT_EQ(Acad::eOk, acDocManager->unlockDocument(doc));
  EXPECT_EQ(AcAp::kWrite, doc->lockMode());
  EXPECT_EQ(Acad::eOk, acDocManager->unlockDocument(doc));
  EXPECT_EQ(Acad::eNotApplicable, acDocManager->unlockDocument(doc)) << "an unlock with no lock held";
  EXPECT_EQ(Acad::eNoDocument, acDocManager->lockDocument(nullptr));

  const auto& log = dv::lockLog();
  ASSERT_EQ(6u, log.size());
  EXPECT_TRUE(log[0].lock);
  EXPECT_EQ(AcAp::kWrite, log[0].mode);
  EXPECT_FALSE(log[3].lock);
  EXPECT_EQ(AcAp::kWrite, log[3].mode);
  EXPECT_EQ(Acad::eNotApplicable, log[4].status);
}

TEST_F(Recorders, DocumentsOpenBecomeCurrentAndClose) {
  AcApDocument* first = acDocManager->curDocument();
  auto* db = reinterpret_cast<AcDbDatabase*>(0x1234);  // only compared, never used
  AcApDocument* part = dv::openDocument(L"C:\\dies\\part.dxf", db);
  EXPECT_EQ(part, acDocManager->curDocument());
  EXPECT_EQ(2, acDocManager->documentCount());
  EXPECT_STREQ(L"part.dxf", part->docTitle());
  EXPECT_EQ(L"C:\\dies\\", dv::currentDrawingPrefix());
  EXPECT_EQ(part, acDocManager->document(db));
  EXPECT_EQ(Acad::eOk, acDocManager->setCurDocument(first));
  EXPECT_EQ(L"Drawing1.dwg", dv::currentDrawingName());
  EXPECT_TRUE(dv::closeDocument(first));
  EXPECT_EQ(part, acDocManager->curDocument());
  EXPECT_EQ(Acad::eNoDocument, acDocManager->lockDocument(first)) << "a closed document";
  AcApDocument* fresh = dv::newDocument();
  EXPECT_STREQ(L"Drawing2.dwg", fresh->fileName());
}

TEST_F(Recorders, LinkerCallsAndProfileKey) {
  int app = 0;
  EXPECT_TRUE(acrxDynamicLinker->unlockApplication(&app));
  EXPECT_TRUE(acrxDynamicLinker->registerAppMDIAware(&app));
  ASSERT_EQ(2u, dv::linkerLog().size());
  EXPECT_EQ(L"registerAppMDIAware", dv::linkerLog()[1].call);
  EXPECT_EQ(&app, dv::linkerLog()[1].appId);

  ACHAR* key = nullptr;
  acProfileManager->ProfileRegistryKey(key, L"Die");
  EXPECT_STREQ(L"HKEY_CURRENT_USER\\Software\\Dorvane\\Host\\Profiles\\Die", key);
  acutDelBuffer(key);
  std::wstring current;
  acProfileManager->ProfileRegistryKey(current, nullptr);
  EXPECT_EQ(L"HKEY_CURRENT_USER\\Software\\Dorvane\\Host\\Profiles\\<<Unnamed Profile>>", current);
}

TEST_F(Recorders, PixelsMapToDrawingUnits) {
  AcGePoint3d a, b;
  acedCoordFromPixelToWorld(CPoint(0, 0), a);
  acedCoordFromPixelToWorld(CPoint(7, 0), b);
  EXPECT_NEAR(0.7, b.x - a.x, 1e-12);
  EXPECT_TRUE(dv::setPixelSize(0.5));
  EXPECT_FALSE(dv::setPixelSize(0.0));
  ads_point p;
  acedCoordFromPixelToWorld(0, CPoint(2, 4), p);
  EXPECT_EQ(1.0, p[0]);
  EXPECT_EQ(-2.0, p[1]) << "pixel y grows downwards";
  // ZOOM does not change what a pixel is.
  acedCommand(RTSTR, L"ZOOM", RTSTR, L"S", RTREAL, 4.0, RTNONE);
  EXPECT_EQ(0.5, dv::pixelSize());
}

TEST_F(Recorders, UcsConversionsAreIdentityUntilAUcsIsSet) {
  ads_point p = {1, 2, 3}, q;
  ASSERT_TRUE(acdbUcs2Wcs(p, q, false));
  EXPECT_EQ(2.0, q[1]);

  // UCS: turned a quarter about Z and moved to (10, 0, 0).
  AcGeMatrix3d m = AcGeMatrix3d::translation(AcGeVector3d(10, 0, 0)) * AcGeMatrix3d::rotation(kGePi / 2, AcGeVector3d::kZAxis);
  ASSERT_TRUE(dv::setUcsMatrix(m));
  acdbUcs2Wcs(p, q, false);
  EXPECT_NEAR(8.0, q[0], 1e-12);
  EXPECT_NEAR(1.0, q[1], 1e-12);
  acdbUcs2Wcs(p, q, true);
  EXPECT_NEAR(-2.0, q[0], 1e-12) << "a vector is only turned";
  acdbUcs2Wcs(p, p, false);  // in place
  acdbWcs2Ucs(p, p, false);
  EXPECT_NEAR(1.0, p[0], 1e-12);
  EXPECT_NEAR(2.0, p[1], 1e-12);

  dv::RbPtr ucs(acutBuildList(RTSHORT, 1, 0)), wcs(acutBuildList(RTSHORT, 0, 0));
  ads_point r;
  ASSERT_EQ(RTNORM, acedTrans(p, ucs.get(), wcs.get(), 0, r));
  EXPECT_NEAR(8.0, r[0], 1e-12);
  // An entity coordinate system from its extrusion: (0,0,-1) mirrors x.
  ads_point down = {0, 0, -1};
  dv::RbPtr ecs(acutBuildList(RT3DPOINT, down, 0));
  ads_point w = {3, 4, 5};
  ASSERT_EQ(RTNORM, acedTrans(w, wcs.get(), ecs.get(), 0, r));
  EXPECT_NEAR(-3.0, r[0], 1e-12);
  EXPECT_NEAR(4.0, r[1], 1e-12);
  EXPECT_NEAR(-5.0, r[2], 1e-12);
  dv::RbPtr bad(acutBuildList(RTSHORT, 7, 0));
  EXPECT_EQ(RTERROR, acedTrans(w, bad.get(), wcs.get(), 0, r));
  EXPECT_FALSE(dv::setUcsMatrix(AcGeMatrix3d::scaling(0.0)));
}

}  // namespace
