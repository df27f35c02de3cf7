// Cutting-direction markers (qev_dashdir, the CDashDirObject entity): what
// they are made of and how they draw, the toggle, what the user may do to
// them, and their life in files, clones, transactions and as proxies.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cutshapehost.h"
#include "db/dbproxy.h"
#include "db/dbproxygraphics.h"
#include "db/dxffile.h"
#include "db/giworlddraw.h"
#include "db/tests/dbtest.h"
#include "db/tests/dxfcheck.h"
#include "editor/command.h"
#include "editor/docman.h"

namespace {

namespace fs = std::filesystem;
using cstest::Vert;

// A marker as its filing shows it.
struct Marker {
  AcDbObjectId id;
  AcGePoint3d position;
  double angle = 0, openAngle = 0, size = 0;
  int color = 0, type = 0;
};

class DashDirTest : public cstest::CutshapeHostTest {
 protected:
  // The live markers of model space, in order.
  static std::vector<Marker> markers() {
    std::vector<Marker> out;
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(acdbOpenObject(ms, acdbCurDwg()->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    const std::vector<AcDbObjectId> ids = ms->entityIds();
    ms->close();
    for (const AcDbObjectId& id : ids) {
      AcDbObject* obj = nullptr;
      if (id.isErased() || acdbOpenObject(obj, id, AcDb::kForRead) != Acad::eOk) continue;
      if (dv::dxfNameOf(obj) == L"DASHDIROBJECT") out.push_back(fields(obj));
      obj->close();
    }
    return out;
  }
  static Marker fields(const AcDbObject* obj) {
    Marker m;
    m.id = obj->objectId();
    AcDbDxfFiler f(AcDb::kFileFiler, obj->database());
    dv::writeObjectFields(obj, &f);
    const dv::DxfItems& items = f.items();
    auto at = std::find(items.begin(), items.end(), dv::DxfItem::ofString(100, L"MYCMDDASHDIROBJECT"));
    EXPECT_GE(items.end() - at, 7);
    if (items.end() - at < 7) return m;
    m.position = at[1].point;
    m.angle = at[2].real;
    m.openAngle = at[3].real;
    m.size = at[4].real;
    m.color = static_cast<int>(at[5].integer);
    m.type = static_cast<int>(at[6].integer);
    return m;
  }
  // The handles a polyline's DASHDIROBJECT xdata lists.
  static std::vector<AcDbObjectId> listed(AcDbObjectId pl) {
    std::vector<AcDbObjectId> out;
    AcDbObject* obj = nullptr;
    if (acdbOpenObject(obj, pl, AcDb::kForRead) != Acad::eOk) return out;
    dv::RbPtr list(obj->xData(L"DASHDIROBJECT"));
    obj->close();
    for (const resbuf* rb = list ? list->rbnext : nullptr; rb; rb = rb->rbnext) {
      EXPECT_EQ(rb->restype, 1000);
      AcDbObjectId id;
      acdbCurDwg()->getAcDbObjectId(id, false, AcDbHandle(rb->resval.rstring));
      out.push_back(id);
    }
    return out;
  }
  static std::vector<AcDbObjectId> idsOf(const std::vector<Marker>& ms) {
    std::vector<AcDbObjectId> out;
    for (const Marker& m : ms) out.push_back(m.id);
    return out;
  }
  static dv::WorldDrawRecording drawn(AcDbObjectId id) {
    AcDbEntity* ent = nullptr;
    EXPECT_EQ(acdbOpenObject(ent, id, AcDb::kForRead), Acad::eOk);
    dv::WorldDrawRecording rec = dv::recordWorldDraw(ent);
    ent->close();
    return rec;
  }
  static void expectNear(const AcGePoint3d& a, const AcGePoint3d& b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
  }
};

TEST_F(DashDirTest, AClosedPolylineGetsAStartMarkerAndAnArrowheadPerSegment) {
  // A square, its last side an arc bulging outwards (counter-clockwise).
  const AcDbObjectId pl = polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10, 1.0}}, true);
  bind(L"E", pl);
  EXPECT_EQ(eval(L"(qev_dashdir e 4 1 3)"), L"nil");
  EXPECT_EQ(dv::lisp::lastExternalResultType(), RTVOID);
  const std::vector<Marker> ms = markers();
  ASSERT_EQ(ms.size(), 5u);
  EXPECT_EQ(listed(pl), idsOf(ms));  // the start marker first, then the segments in order

  EXPECT_EQ(ms[0].type, 0);
  EXPECT_EQ(ms[0].color, 3);
  EXPECT_EQ(ms[0].angle, 0.0);
  expectNear(ms[0].position, AcGePoint3d(0, 0, 0));
  const AcGePoint3d ends[] = {{10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
  // Lines point along themselves; the half circle from (0, 10) to (0, 0)
  // about (0, 5), counter-clockwise, ends heading east.
  const double angles[] = {0.0, M_PI / 2, M_PI, 0.0};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ms[i + 1].type, 1);
    EXPECT_EQ(ms[i + 1].color, 1);
    EXPECT_EQ(ms[i + 1].size, 4.0);
    EXPECT_NEAR(ms[i + 1].openAngle, M_PI / 3, 1e-15);
    expectNear(ms[i + 1].position, ends[i]);
    EXPECT_NEAR(std::remainder(ms[i + 1].angle - angles[i], 2 * M_PI), 0.0, 1e-9);
  }

  // An arrowhead draws one open polyline of three points in its colour: the
  // apex at the position, the legs' ends 4 apart behind it.
  const dv::WorldDrawRecording arrow = drawn(ms[2].id);
  EXPECT_TRUE(arrow.result);
  ASSERT_EQ(arrow.primitives.size(), 1u);
  const dv::GiPrimitive& head = arrow.primitives[0];
  EXPECT_EQ(head.kind, dv::GiPrimitive::Kind::kPolyline);
  EXPECT_EQ(head.color, 1);
  ASSERT_EQ(head.points.size(), 3u);
  expectNear(head.points[1], AcGePoint3d(10, 10, 0));
  EXPECT_NEAR(head.points[0].distanceTo(head.points[2]), 4.0, 1e-9);
  EXPECT_NEAR(head.points[0].y, 10 - 4 * std::sqrt(3.0) / 2, 1e-9);  // behind the apex (it points north)
  EXPECT_NEAR(head.points[0].distanceTo(head.points[1]), 4.0, 1e-9);
  // The start marker: two circles of radius 2 and 1, in the start colour.
  const dv::WorldDrawRecording start = drawn(ms[0].id);
  ASSERT_EQ(start.primitives.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(start.primitives[i].kind, dv::GiPrimitive::Kind::kCircle);
    EXPECT_EQ(start.primitives[i].color, 3);
    expectNear(start.primitives[i].centre, AcGePoint3d(0, 0, 0));
    EXPECT_EQ(start.primitives[i].normal, AcGeVector3d::kZAxis);
  }
  EXPECT_EQ(start.primitives[0].radius, 2.0);
  EXPECT_EQ(start.primitives[1].radius, 1.0);

  // The second call takes markers and xdata off, and makes none.
  EXPECT_EQ(eval(L"(qev_dashdir e 4 1 3)"), L"nil");
  EXPECT_TRUE(markers().empty());
  EXPECT_EQ(xdataText(pl, L"DASHDIROBJECT"), L"");
}

// A plot draws the markers through their own drawing: the red arrowhead's
// legs and the green start circles are on the PNG page.
TEST_F(DashDirTest, PlotsShowTheMarkersInTheirColours) {
  const AcDbObjectId pl = polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
  bind(L"E", pl);
  eval(L"(qev_dashdir e 4 1 3)");
  ASSERT_EQ(markers().size(), 5u);
  dv::setDocumentPath(doc, dv::fromUtf8((install / "square.dxf").string()));
  // A4, the window (-10, -10) to (20, 20) at 5 mm per unit from (10, 20) mm.
  AcDbLayout* layout = dvtest::openModelLayout(acdbCurDwg());
  ASSERT_NE(layout, nullptr);
  AcDbPlotSettingsValidator* v = acdbPlotSettingsValidator();
  EXPECT_EQ(v->setPlotCfgName(layout, L"Dorvane PNG", L"ISO_A4_(210.00_x_297.00_MM)"), Acad::eOk);
  EXPECT_EQ(v->setPlotWindowArea(layout, -10, -10, 20, 20), Acad::eOk);
  EXPECT_EQ(v->setCustomPrintScale(layout, 5, 1), Acad::eOk);
  EXPECT_EQ(v->setPlotOrigin(layout, 10, 20), Acad::eOk);
  layout->close();
  ASSERT_EQ(acedCommand(RTSTR, L"PLOT", RTSTR, L"Y", RTSTR, L"", RTSTR, L"", RTSTR, L"", RTSTR, L"", RTSTR, L"", RTSTR,
                        L"", RTSTR, L"", RTSTR, L"", RTSTR, L"", RTSTR, L"", RTSTR, L"", RTSTR, L"Y", RTSTR, L"", RTSTR,
                        L"Y", RTSTR, L"N", RTSTR, L"N", RTSTR, L"Y", RTSTR, L"Y", RTNONE),
            RTNORM);
  // The pixels (200 dpi) at drawing points, read back by an independent
  // reader.
  const auto pixel = [](double x, double y) {
    const double unit = 200.0 / 25.4;
    return std::to_string(static_cast<int>((297 - (20 + (y + 10) * 5)) * unit)) + "][" +
           std::to_string(static_cast<int>((10 + (x + 10) * 5) * unit));
  };
  const std::string script = "import matplotlib.image as m\na = m.imread('" + (install / "square-Model.png").string() +
                             "')\nfor p in (a[" + pixel(8.268, 1.0) + "], a[" + pixel(M_SQRT2, M_SQRT2) + "], a[" +
                             pixel(5.0, 5.0) + "]): print(round(p[0]), round(p[1]), round(p[2]))\n";
  std::ofstream(install / "pixels.py") << script;
  const dvtest::CommandResult read = dvtest::commandOutput("/usr/bin/python3 '" + (install / "pixels.py").string() + "' 2>&1");
  // The middle of the east arrowhead's upper leg (red), the start marker's
  // outer circle (green), the square's empty middle (white).
  EXPECT_EQ(read.output, "1 0 0\n0 1 0\n1 1 1\n");
}

TEST_F(DashDirTest, OpenPolylinesSkipZeroLengthSegmentsAndOtherEntitiesGetNothing) {
  const AcDbObjectId pl = polyline({{0, 0}, {5, 0}, {5, 0}, {5, 5}});
  const AcDbObjectId line = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)));
  bindSet(L"SS", {pl, line});
  eval(L"(qev_dashdir ss 2 5.9)");  // a real colour truncates; the start marker takes it too
  const std::vector<Marker> ms = markers();
  ASSERT_EQ(ms.size(), 3u);  // the start marker and two arrowheads
  for (const Marker& m : ms) EXPECT_EQ(m.color, 5);
  expectNear(ms[1].position, AcGePoint3d(5, 0, 0));
  expectNear(ms[2].position, AcGePoint3d(5, 5, 0));
  EXPECT_EQ(xdataText(line, L"DASHDIROBJECT"), L"");
  // Colours keep their low 16 bits.
  const AcDbObjectId other = polyline({{20, 0}, {30, 0}});
  bind(L"O", other);
  eval(L"(qev_dashdir o 1 65537 \"x\")");
  for (const AcDbObjectId& id : listed(other)) {
    AcDbObject* obj = nullptr;
    ASSERT_EQ(acdbOpenObject(obj, id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(fields(obj).color, 1);
    obj->close();
  }
}

TEST_F(DashDirTest, AnEmptySetErasesTheMarkersOfLayerZeroOnly) {
  AcDbLayerTable* layers = nullptr;
  ASSERT_EQ(acdbCurDwg()->getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
  auto* rec = new AcDbLayerTableRecord();
  rec->setName(L"WIR");
  ASSERT_EQ(layers->add(rec), Acad::eOk);
  rec->close();
  layers->close();

  const AcDbObjectId a = polyline({{0, 0}, {5, 0}});
  bind(L"A", a);
  eval(L"(qev_dashdir a 1 1)");  // on layer 0, the current one
  eval(L"(setvar \"CLAYER\" \"WIR\")");
  const AcDbObjectId b = polyline({{0, 5}, {5, 5}});
  bind(L"B", b);
  eval(L"(qev_dashdir b 1 1)");
  ASSERT_EQ(markers().size(), 4u);
  EXPECT_EQ(eval(L"(qev_dashdir (ssadd) 1 1)"), L"nil");
  EXPECT_EQ(idsOf(markers()), listed(b));
  EXPECT_EQ(dv::selectionSetCount(), 1u);  // LISP's empty set alone

  // The name of an erased entity is no empty set: the markers stay.
  const AcDbObjectId point = append(new AcDbPoint(AcGePoint3d(1, 1, 0)));
  bind(L"GONE", point);
  eval(L"(entdel gone)");
  eval(L"(qev_dashdir b 1 1)");  // off
  eval(L"(qev_dashdir a 1 1)");  // on again, on layer WIR now
  const std::vector<Marker> kept = markers();
  ASSERT_EQ(kept.size(), 2u);
  eval(L"(setvar \"CLAYER\" \"0\")");
  eval(L"(qev_dashdir b 1 1)");  // on layer 0
  ASSERT_EQ(markers().size(), 4u);
  EXPECT_EQ(eval(L"(qev_dashdir gone 1 1)"), L"nil");
  EXPECT_EQ(markers().size(), 4u);
}

TEST_F(DashDirTest, APolylineThatCannotListItsMarkersKeepsNone) {
  AcDbLayerTable* layers = nullptr;
  ASSERT_EQ(acdbCurDwg()->getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
  auto* rec = new AcDbLayerTableRecord();
  rec->setName(L"LOCKED");
  rec->setIsLocked(true);
  ASSERT_EQ(layers->add(rec), Acad::eOk);
  rec->close();
  layers->close();
  auto* pl = new AcDbPolyline();
  pl->addVertexAt(0, AcGePoint2d(0, 0));
  pl->addVertexAt(1, AcGePoint2d(5, 0));
  pl->setLayer(L"LOCKED");
  const AcDbObjectId id = append(pl);
  bind(L"E", id);
  EXPECT_EQ(eval(L"(qev_dashdir e 1 1)"), L"nil");
  EXPECT_TRUE(markers().empty());
  EXPECT_EQ(xdataText(id, L"DASHDIROBJECT"), L"");
}

TEST_F(DashDirTest, BadArgumentsPrintTheirMessageAndChangeNothing) {
  const AcDbObjectId pl = polyline({{0, 0}, {5, 0}});
  bind(L"E", pl);
  const std::wstring before = drawingText();
  struct Case {
    const wchar_t* call;
    const wchar_t* message;
  };
  for (const Case& c : {Case{L"(qev_dashdir)", L"\nParam(ads_name) error!"},
                        Case{L"(qev_dashdir 1 2 3)", L"\nParam(ads_name) error!"},
                        Case{L"(qev_dashdir e)", L"\n Parameters error!"},
                        Case{L"(qev_dashdir e \"2\" 1)", L"\n Parameters error!"},
                        Case{L"(qev_dashdir e 2)", L"\n Parameters error!"},
                        Case{L"(qev_dashdir e 2 nil)", L"\n Parameters error!"}}) {
    dv::transcriptClear();
    EXPECT_EQ(eval(c.call), L"nil");
    EXPECT_NE(transcript().find(c.message), std::wstring::npos) << dv::toUtf8(c.call);
  }
  EXPECT_EQ(drawingText(), before);
  EXPECT_EQ(dv::selectionSetCount(), 0u);
}

TEST_F(DashDirTest, MarkersRefuseErasureMovesGripsSnapsAndListing) {
  const AcDbObjectId pl = polyline({{0, 0}, {5, 0}});
  bind(L"E", pl);
  eval(L"(qev_dashdir e 1 1)");
  const std::vector<Marker> ms = markers();
  ASSERT_EQ(ms.size(), 2u);
  bind(L"M", ms[1].id);
  eval(L"(command \"ERASE\" m \"\")");
  eval(L"(entdel m)");
  EXPECT_FALSE(ms[1].id.isErased());

  AcDbEntity* ent = nullptr;
  ASSERT_EQ(acdbOpenObject(ent, ms[1].id, AcDb::kForWrite), Acad::eOk);
  EXPECT_EQ(ent->erase(), Acad::eNotApplicable);
  AcGeMatrix3d move;
  move.setToTranslation(AcGeVector3d(3, 4, 0));
  EXPECT_EQ(ent->transformBy(move), Acad::eOk);
  AcGePoint3dArray points;
  AcDbIntArray modes, geomIds;
  EXPECT_EQ(ent->getGripPoints(points, modes, geomIds), Acad::eNotApplicable);
  EXPECT_EQ(ent->moveGripPointsAt(AcDbIntArray(), AcGeVector3d(1, 0, 0)), Acad::eNotApplicable);
  EXPECT_EQ(ent->getOsnapPoints(AcDb::kOsModeEnd, 0, AcGePoint3d(5, 0, 0), AcGePoint3d(5, 0, 0), AcGeMatrix3d(),
                                points, geomIds),
            Acad::eOk);
  EXPECT_EQ(points.length(), 0);
  EXPECT_TRUE(ent->isPlanar());
  dv::transcriptClear();
  ent->list();
  EXPECT_EQ(transcript(), L"\n can't list");
  ent->close();
  expectNear(markers()[1].position, AcGePoint3d(5, 0, 0));
  // The toggle still finds and erases them.
  eval(L"(qev_dashdir e 1 1)");
  EXPECT_TRUE(markers().empty());
}

TEST_F(DashDirTest, ClonesAndAbortedTransactionsKeepEveryField) {
  const AcDbObjectId pl = polyline({{0, 0}, {5, 0, 0.5}, {5, 5}});
  bind(L"E", pl);
  eval(L"(qev_dashdir e 3 4 6)");
  const std::vector<Marker> ms = markers();
  ASSERT_EQ(ms.size(), 3u);
  auto fileText = [](const AcDbObject* obj) {
    AcDbDxfFiler f(AcDb::kFileFiler, acdbCurDwg());
    obj->dxfOutFields(&f);
    dv::DxfItems items = f.takeItems();
    items.erase(items.begin(), std::find(items.begin(), items.end(), dv::DxfItem::ofString(100, L"AcDbEntity")));
    return dv::dxfItemsToString(items);
  };
  AcDbObject* obj = nullptr;
  ASSERT_EQ(acdbOpenObject(obj, ms[2].id, AcDb::kForRead), Acad::eOk);
  AcDbObject* copy = AcDbObject::cast(obj->clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->isA(), obj->isA());
  EXPECT_EQ(fileText(copy), fileText(obj));
  obj->close();
  delete copy;

  // Markers erased inside a transaction come back, as they were, when it is
  // aborted.
  const std::wstring before = drawingText();
  acdbTransactionManager->startTransaction();
  eval(L"(qev_dashdir e 3 4 6)");
  EXPECT_TRUE(markers().empty());
  acdbTransactionManager->abortTransaction();
  EXPECT_EQ(drawingText(), before);
  EXPECT_EQ(markers().size(), 3u);
}

class DashDirFileTest : public DashDirTest {
 protected:
  fs::path file(const std::string& name) const { return install / name; }
  std::string read(const fs::path& p) const {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void writeText(const fs::path& p, const std::string& bytes) const { std::ofstream(p, std::ios::binary) << bytes; }
  // Markers on a closed polyline with an arc, saved to markers.dxf.
  AcDbObjectId saveMarkers() {
    const AcDbObjectId pl = polyline({{0, 0}, {10, 0, -0.4}, {10, 10}, {0, 10}}, true);
    bind(L"E", pl);
    eval(L"(qev_dashdir e 2.5 1 40000)");
    std::wstring error;
    EXPECT_TRUE(host->saveDrawing(doc, file("markers.dxf"), error)) << dv::toUtf8(error);
    return pl;
  }
  // What each marker files, but the graphics a proxy of it keeps (see
  // DashDirRun below).
  static std::vector<std::wstring> markerTexts() {
    std::vector<std::wstring> out;
    for (const Marker& m : markers()) {
      AcDbObject* obj = nullptr;
      EXPECT_EQ(acdbOpenObject(obj, m.id, AcDb::kForRead), Acad::eOk);
      AcDbDxfFiler f(AcDb::kFileFiler, obj->database());
      dv::writeObjectFields(obj, &f);
      dv::DxfItems items = f.takeItems();
      dv::dropProxyGraphics(items);
      out.push_back(dv::dxfItemsToString(items));
      obj->close();
    }
    return out;
  }
};

TEST_F(DashDirFileTest, SavedAndOpenedMarkersAreTheSameAndToggleOffAgain) {
  saveMarkers();
  const std::vector<std::wstring> before = markerTexts();
  ASSERT_EQ(before.size(), 5u);
  dvtest::checkDxf(file("markers.dxf").string());
  // ezdxf reads every marker as an entity of its record type, with the
  // class record naming the module's class.
  const std::string script =
      "import ezdxf,sys\n"
      "d=ezdxf.readfile(sys.argv[1])\n"
      "print(len(d.modelspace().query('DASHDIROBJECT')), d.classes.get('DASHDIROBJECT').dxf.cpp_class_name)\n";
  writeText(file("read.py"), script);
  FILE* p = ::popen(("/usr/bin/python3 '" + file("read.py").string() + "' '" + file("markers.dxf").string() + "'").c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[256] = {0};
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, p);
  ::pclose(p);
  EXPECT_EQ(std::string(buf, n), "5 CDashDirObject\n");

  std::wstring error;
  AcApDocument* opened = host->openDrawing(file("markers.dxf"), error);
  ASSERT_NE(opened, nullptr) << dv::toUtf8(error);
  EXPECT_EQ(markerTexts(), before);
  for (const Marker& m : markers()) {
    AcDbObject* obj = nullptr;
    ASSERT_EQ(acdbOpenObject(obj, m.id, AcDb::kForRead), Acad::eOk);
    EXPECT_STREQ(obj->isA()->name(), L"CDashDirObject");
    obj->close();
  }
  // A colour above 32767 is filed as its 16 bits and comes back whole.
  EXPECT_EQ(markers()[0].color, 40000 - 65536);
  ASSERT_EQ(drawn(markers()[0].id).primitives.size(), 2u);
  EXPECT_EQ(drawn(markers()[0].id).primitives[0].color, 40000);
  EXPECT_EQ(eval(L"(qev_dashdir (ssget \"X\" '((0 . \"LWPOLYLINE\"))) 2.5 1)"), L"nil");
  EXPECT_TRUE(markers().empty());
}

TEST_F(DashDirFileTest, WithoutTheModuleMarkersAreProxiesThatSaveAsTheyCame) {
  saveMarkers();
  const std::vector<std::wstring> before = markerTexts();
  host->unloadModule(L"cutshape");
  ASSERT_EQ(markers().size(), 5u);
  for (const Marker& m : markers()) {
    AcDbObject* obj = nullptr;
    ASSERT_EQ(acdbOpenObject(obj, m.id, AcDb::kForRead), Acad::eOk);
    EXPECT_NE(AcDbProxyEntity::cast(obj), nullptr);
    obj->close();
  }
  EXPECT_EQ(markerTexts(), before);
  std::wstring error;
  ASSERT_TRUE(host->saveDrawing(doc, file("proxies.dxf"), error)) << dv::toUtf8(error);
  dvtest::checkDxf(file("proxies.dxf").string());
  // Opened without the module: proxies again, written back unchanged.
  AcApDocument* plain = host->openDrawing(file("proxies.dxf"), error);
  ASSERT_NE(plain, nullptr) << dv::toUtf8(error);
  EXPECT_EQ(markerTexts(), before);
  ASSERT_TRUE(host->saveDrawing(plain, file("again.dxf"), error));
  EXPECT_EQ(read(file("again.dxf")), read(file("proxies.dxf")));

  // With the module loaded again the file holds markers.
  loadModule();
  AcApDocument* back = host->openDrawing(file("proxies.dxf"), error);
  ASSERT_NE(back, nullptr) << dv::toUtf8(error);
  EXPECT_EQ(markerTexts(), before);
  for (const Marker& m : markers()) {
    AcDbObject* obj = nullptr;
    ASSERT_EQ(acdbOpenObject(obj, m.id, AcDb::kForRead), Acad::eOk);
    EXPECT_STREQ(obj->isA()->name(), L"CDashDirObject");
    obj->close();
  }
}

TEST_F(DashDirFileTest, AWrongSubclassMarkerOrTooFewItemsIsRefused) {
  saveMarkers();
  const std::string good = read(file("markers.dxf"));
  auto replaceFirst = [](std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  // The first marker's record: its subclass marker, then six items.
  const std::size_t marker = good.find("MYCMDDASHDIROBJECT\n");
  ASSERT_NE(marker, std::string::npos);
  const std::size_t size = good.find("\n 40\n", good.find("\n 40\n", good.find("\n 40\n", marker) + 1) + 1);
  const std::size_t firstColor = good.find("\n 70\n", size);
  const std::size_t afterType = good.find("\n  0\n", firstColor);
  ASSERT_NE(afterType, std::string::npos);
  std::string tooFew = good;
  tooFew.erase(firstColor, afterType - firstColor);  // both 70 items gone
  const std::string cases[] = {replaceFirst(good, "MYCMDDASHDIROBJECT\n", "OTHERMARKER\n"), tooFew};
  for (const std::string& bad : cases) {
    writeText(file("bad.dxf"), bad);
    std::unique_ptr<AcDbDatabase> db;
    std::wstring message;
    EXPECT_EQ(dv::readDxfFile(file("bad.dxf"), db, &message), Acad::eBadDxfSequence) << dv::toUtf8(message);
    EXPECT_EQ(db, nullptr);
  }
}

// dorvane reads the drawing before it loads the modules, so the markers of
// a drawing it opens are proxies until Cutshape registers its class, which
// takes them over: the next call toggles them off, and an empty set erases
// those on layer 0.
TEST(DashDirProgram, MarkersOfAReopenedDrawingAreTheModulesAgain) {
  const fs::path dir = fs::path(::testing::TempDir()) / ("dashdir_program_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string polylines = "(ssget \"X\" (quote ((0 . \"LWPOLYLINE\"))))";
  const std::string left = "-e '(list (ssget \"X\" (quote ((0 . \"DASHDIROBJECT\")))) (assoc -3 (entget (ssname " +
                           polylines + " 0) (quote (\"DASHDIROBJECT\")))))'";
  const dvtest::CommandResult made = dvtest::runDorvane(
      dir.string(),
      "-e '(entmake (quote ((0 . \"LWPOLYLINE\") (90 . 3) (70 . 1) (10 0.0 0.0) (10 10.0 0.0) (10 10.0 5.0))))' "
      "-e '(qev_dashdir (entlast) 2.0 1)' -e '(sslength (ssget \"X\" (quote ((0 . \"DASHDIROBJECT\")))))' "
      "-o a.dxf");
  ASSERT_EQ(made.status, 0) << made.output;
  ASSERT_NE(made.output.find("\n4\n"), std::string::npos) << made.output;

  const dvtest::CommandResult off =
      dvtest::runDorvane(dir.string(), "a.dxf -e '(qev_dashdir " + polylines + " 2.0 1)' " + left + " -o b.dxf");
  EXPECT_EQ(off.status, 0) << off.output;
  EXPECT_NE(off.output.find("\n(nil nil)\n"), std::string::npos) << off.output;
  const dvtest::CommandResult read = dvtest::commandOutput(
      "/usr/bin/python3 -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); m=d.modelspace(); "
      "print(len(m.query('DASHDIROBJECT')), m.query('LWPOLYLINE')[0].has_xdata('DASHDIROBJECT'))\" '" +
      (dir / "b.dxf").string() + "' 2>&1");
  EXPECT_EQ(read.output, "0 False\n");

  const dvtest::CommandResult erased =
      dvtest::runDorvane(dir.string(), "a.dxf -e '(qev_dashdir (ssadd) 2.0 1)' " + left);
  EXPECT_EQ(erased.status, 0) << erased.output;
  // The markers are gone; the polyline keeps its list of them.
  EXPECT_NE(erased.output.find("\n(nil (-3 (\"DASHDIROBJECT\""), std::string::npos) << erased.output;
}

// Other programs see the markers: the saved file carries what each draws as
// proxy graphics, which ezdxf's reader turns into the circles of the start
// marker and the arrowheads' polylines; with PROXYGRAPHICS 0 none.
TEST(DashDirRun, SavedMarkersCarryTheirGraphicsUnlessProxyGraphicsIsOff) {
  const fs::path dir = fs::path(::testing::TempDir()) / ("dashdir_run_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string square =
      "(entmake '((0 . \"LWPOLYLINE\") (100 . \"AcDbEntity\") (100 . \"AcDbPolyline\") (90 . 4) (70 . 1)"
      " (10 0.0 0.0) (10 10.0 0.0) (10 10.0 10.0) (10 0.0 10.0)))"
      "(qev_dashdir (entlast) 4 1 3)";
  auto shown = [&](const std::string& setup, const char* out) {
    std::ofstream(dir / "job.lsp") << setup << square;
    const dvtest::CommandResult run = dvtest::runDorvane(dir.string(), std::string("-f job.lsp -o ") + out);
    EXPECT_EQ(run.status, 0) << run.output;
    dvtest::checkDxf((dir / out).string());
    const dvtest::CommandResult r = dvtest::commandOutput("/usr/bin/python3 '" DORVANE_SOURCE_DIR
                                                          "/tools/proxygraphics.py' '" +
                                                          (dir / out).string() + "' DASHDIROBJECT 2>&1");
    EXPECT_EQ(r.status, 0) << r.output;
    return dvtest::afterLabels(r.output);  // without the handles
  };
  // Legs of 4 opening 30 degrees to each side of the way back.
  EXPECT_EQ(shown("", "on.dxf"),
            "CIRCLE c=3 (0,0) r=2; CIRCLE c=3 (0,0) r=1\n"
            "POLYLINE c=1 (6.5359,2) (10,0) (6.5359,-2)\n"
            "POLYLINE c=1 (8,6.5359) (10,10) (12,6.5359)\n"
            "POLYLINE c=1 (3.4641,8) (0,10) (3.4641,12)\n"
            "POLYLINE c=1 (2,3.4641) (0,0) (-2,3.4641)\n");
  EXPECT_EQ(shown("(setvar \"PROXYGRAPHICS\" 0)", "off.dxf"), "none\nnone\nnone\nnone\nnone\n");
  fs::remove_all(dir);
}

}  // namespace
