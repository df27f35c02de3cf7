// Proxy graphics: an entity of a module's class is saved with what it
// draws, as ezdxf's proxy-graphics reader sees it; PROXYGRAPHICS 0 saves
// none; proxies keep the graphics they came with, and a module's entity
// read back draws itself afresh.

#include <cmath>

#include "db/dbproxy.h"
#include "db/dbproxygraphics.h"
#include "db/giworlddraw.h"
#include "db/tests/dxfcheck.h"
#include "db/tests/dxftest.h"

using dvtest::DbTest;

namespace {

namespace fs = std::filesystem;

// A module's entity that draws one of each primitive about its point.
class PgMark : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(PgMark);
  AcGePoint3d at;

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* f) const override {
    AcDbEntity::dwgOutFields(f);
    f->writePoint3d(at);
    return f->filerStatus();
  }
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* f) override {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(f); es != Acad::eOk) return es;
    f->readPoint3d(&at);
    return f->filerStatus();
  }
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* f) const override {
    AcDbEntity::dxfOutFields(f);
    f->writeItem(100, L"PgMarkData");
    f->writeItem(10, at);
    return f->filerStatus();
  }
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* f) override {
    if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(f); es != Acad::eOk) return es;
    if (!f->atSubclassData(L"PgMarkData")) return Acad::eBadDxfSequence;
    dv::DxfItem p;
    if (f->readItem(p) != Acad::eOk || !p.getPoint(at)) return Acad::eBadDxfSequence;
    return Acad::eOk;
  }

 protected:
  bool subWorldDraw(AcGiWorldDraw* wd) override {
    auto pt = [&](double x, double y) { return AcGePoint3d(at.x + x, at.y + y, 0); };
    AcGiWorldGeometry& g = wd->geometry();
    wd->subEntityTraits().setColor(2);
    const AcGePoint3d head[3] = {pt(0, 0), pt(1, 1), pt(2, 0)};
    g.polyline(3, head);
    wd->subEntityTraits().setLineWeight(AcDb::kLnWt050);
    g.circle(pt(5, 5), 1.0, AcGeVector3d::kZAxis);
    // A quarter turned clockwise from +X: the arc from 270 to 360 degrees.
    g.circularArc(pt(0, 0), 2.0, AcGeVector3d::kZAxis, AcGeVector3d(1, 0, 0), -M_PI / 2);
    wd->subEntityTraits().setColor(3);
    wd->subEntityTraits().setFillType(kAcGiFillAlways);
    const AcGePoint3d tri[3] = {pt(0, 0), pt(1, 0), pt(1, 1)};
    g.polygon(3, tri);
    g.text(pt(1, 2), AcGeVector3d::kZAxis, AcGeVector3d(1, 0, 0), 2.5, 1.0, 0.0, L"\u00d8 5");
    return true;
  }
};

ACRX_DXF_DEFINE_MEMBERS(PgMark, AcDbEntity, AcDb::kDHL_CURRENT, AcDb::kMReleaseCurrent, AcRx::kEraseAllowed, PGMARK,
                        "PROXY GRAPHICS TEST")

// What ezdxf's proxy-graphics reader makes of each entity of that record
// type in the file (tools/proxygraphics.py), one line each.
std::string shown(const fs::path& file, const std::string& type) {
  const dvtest::CommandResult r = dvtest::commandOutput(std::string("/usr/bin/python3 '") + DORVANE_SOURCE_DIR +
                                                        "/tools/proxygraphics.py' '" + file.string() + "' " + type +
                                                        " 2>&1");
  EXPECT_EQ(r.status, 0) << r.output;
  return r.output;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

bool hasGraphicsGroups(const dv::DxfItems& items) {
  return std::any_of(items.begin(), items.end(), [](const dv::DxfItem& it) { return it.code == 310; });
}

class ProxyGraphics : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    PgMark::rxInit();
    dir = dvtest::dxfOutputDir("proxy-graphics");
  }
  AcDbObjectId addMark(double x, double y) {
    auto* m = new PgMark();
    m->at = AcGePoint3d(x, y, 0);
    return append(m);
  }
  void save(AcDbDatabase* d, const fs::path& file) {
    std::wstring msg;
    ASSERT_EQ(dv::writeDxfFile(d, file, &msg), Acad::eOk) << dv::toUtf8(msg);
    dvtest::checkDxf(file.string());
  }
  std::unique_ptr<AcDbDatabase> read(const fs::path& file) {
    std::unique_ptr<AcDbDatabase> d;
    std::wstring msg;
    EXPECT_EQ(dv::readDxfFile(file, d, &msg), Acad::eOk) << dv::toUtf8(msg);
    return d;
  }
  fs::path dir;
};

const std::string kDrawn =
    "POLYLINE c=2 (10,20) (11,21) (12,20); CIRCLE c=2 lw=50 (15,25) r=1; ARC c=2 lw=50 (10,20) r=2 270..0; "
    "HATCH c=3 lw=50 (10,20) (11,20) (11,21); TEXT c=3 lw=50 (11,22) h=2.5 \"\u00d8 5\"";

TEST_F(ProxyGraphics, AModuleEntityIsSavedWithWhatItDrawsUnlessTheDrawingSaysNot) {
  const AcDbObjectId id = addMark(10, 20);
  EXPECT_EQ(db->headerVars().proxygraphics, 1) << "on in a new drawing";
  save(db.get(), dir / "on.dxf");
  const std::string handle = dv::toUtf8(id.handle().text());
  EXPECT_EQ(shown(dir / "on.dxf", "PGMARK"), "PGMARK " + handle + ": " + kDrawn + "\n");
  // The groups stand in the entity's section, before the class's own.
  const std::string text = dvtest::slurp(dir / "on.dxf");
  const std::size_t record = text.find("\nPGMARK\n  5\n" + handle + "\n");
  ASSERT_NE(record, std::string::npos);
  EXPECT_LT(text.find("\nAcDbEntity\n", record), text.find("\n 92\n", record));
  EXPECT_LT(text.find("\n310\n", record), text.find("\nPgMarkData\n", record));

  dv::HeaderVars vars = db->headerVars();
  vars.proxygraphics = 0;
  db->setHeaderVars(vars);
  save(db.get(), dir / "off.dxf");
  EXPECT_EQ(shown(dir / "off.dxf", "PGMARK"), "PGMARK " + handle + ": none\n");
  EXPECT_EQ(read(dir / "off.dxf")->headerVars().proxygraphics, 0) << "the setting is kept with the drawing";
}

TEST_F(ProxyGraphics, ProxiesKeepTheirGraphicsAndAModuleEntityDrawsAfresh) {
  const AcDbObjectId id = addMark(10, 20);
  save(db.get(), dir / "marks.dxf");
  const std::string saved = dvtest::slurp(dir / "marks.dxf");

  // A file of a class nobody registered: proxies, written back with the
  // graphics they came with, even with PROXYGRAPHICS 0.
  std::ofstream(dir / "foreign.dxf", std::ios::binary) << replaceAll(saved, "PGMARK", "PGFOREIGN");
  std::unique_ptr<AcDbDatabase> foreign = read(dir / "foreign.dxf");
  ASSERT_TRUE(foreign);
  dv::HeaderVars vars = foreign->headerVars();
  vars.proxygraphics = 0;
  foreign->setHeaderVars(vars);
  save(foreign.get(), dir / "foreign-saved.dxf");
  EXPECT_EQ(shown(dir / "foreign-saved.dxf", "PGFOREIGN"), replaceAll(shown(dir / "marks.dxf", "PGMARK"), "PGMARK", "PGFOREIGN"));

  // The class's own entity read back keeps no graphics of the file's: it
  // is drawn again where it is when saved.
  std::unique_ptr<AcDbDatabase> back = read(dir / "marks.dxf");
  ASSERT_TRUE(back);
  PgMark* mark = nullptr;
  AcDbObjectId backId;
  ASSERT_EQ(back->getAcDbObjectId(backId, false, id.handle()), Acad::eOk);
  ASSERT_EQ(acdbOpenObject(mark, backId, AcDb::kForWrite), Acad::eOk);
  EXPECT_FALSE(hasGraphicsGroups(dvtest::fileItems(mark)));
  mark->at = AcGePoint3d(0, 0, 0);
  mark->close();
  save(back.get(), dir / "moved.dxf");
  const std::string moved = shown(dir / "moved.dxf", "PGMARK");
  EXPECT_EQ(moved.find("POLYLINE", moved.find("POLYLINE") + 1), std::string::npos) << moved;
  EXPECT_NE(moved.find(": POLYLINE c=2 (0,0) (1,1) (2,0); "), std::string::npos) << moved;

  // A module's entity turned into a proxy (its module gone) keeps what it
  // drew then.
  AcDbEntity* ent = nullptr;
  ASSERT_EQ(acdbOpenObject(ent, id, AcDb::kForRead), Acad::eOk);
  std::unique_ptr<AcDbObject> proxy(dv::makeProxyOf(ent));
  ent->close();
  ASSERT_NE(AcDbProxyEntity::cast(proxy.get()), nullptr);
  EXPECT_TRUE(hasGraphicsGroups(dvtest::fileItems(proxy.get())));
}

TEST(ProxyGraphicsFormat, RecordsAreSizedAndAlignedAndADrawingOfNothingHasNone) {
  EXPECT_TRUE(dv::encodeProxyGraphics({}).empty());
  dv::WorldDrawRecording rec;
  dv::GiPrimitive text;
  text.kind = dv::GiPrimitive::Kind::kText;
  text.text = L"ab";  // 3 bytes with its end, padded to 4
  dv::GiPrimitive line;
  line.points = {AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)};
  rec.primitives = {text, line};
  const std::vector<std::uint8_t> bytes = dv::encodeProxyGraphics(rec);
  auto u32 = [&](std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
  };
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(u32(0), bytes.size());
  EXPECT_EQ(u32(4), 2u);
  // text: 8 + 3 points (72) + 3 reals (24) + "ab\0" padded (4)
  EXPECT_EQ(u32(8), 108u);
  EXPECT_EQ(u32(12), 10u);
  // polyline: 8 + count + 2 points
  EXPECT_EQ(u32(8 + 108), 60u);
  EXPECT_EQ(u32(8 + 108 + 4), 6u);
  EXPECT_EQ(bytes.size(), 8u + 108 + 60);
}

}  // namespace
