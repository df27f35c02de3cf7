// Old-style polylines: reading header, vertices and SEQEND, the conversion
// to a lightweight polyline, and polygon meshes made from point grids and
// saved to a DXF file that an independent reader checks.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "adsoldpline.h"
#include "adspline.h"
#include "db/dxffile.h"
#include "db/tests/dxfcheck.h"
#include "host/tests/testkit/modulehost.h"

namespace {

class OldPolylines : public dvtest::ModuleHostTest {
 protected:
  OldPolylines() : ModuleHostTest({}, AtStart::kDrawing) {}

  // A POLYLINE with the header flags and extra header items, and vertices
  // (x, y, bulge, start width, end width); bulge NAN leaves 42 out.
  static CAdsEntity makeOld(int flags, bool withScale, const std::vector<std::array<double, 5>>& vs) {
    resbuf* header = withScale ? acutBuildList(RTDXF0, L"POLYLINE", 8, L"PARTS", 62, 3, 48, 2.5, 70, flags, 0)
                               : acutBuildList(RTDXF0, L"POLYLINE", 8, L"PARTS", 62, 3, 70, flags, 0);
    EXPECT_EQ(acdbEntMake(header), RTNORM);
    acutRelRb(header);
    for (const auto& v : vs) {
      const double p[3] = {v[0], v[1], 0.0};
      resbuf* vertex = std::isnan(v[2]) ? acutBuildList(RTDXF0, L"VERTEX", 10, p, 40, v[3], 41, v[4], 0)
                                         : acutBuildList(RTDXF0, L"VERTEX", 10, p, 40, v[3], 41, v[4], 42, v[2], 0);
      EXPECT_EQ(acdbEntMake(vertex), RTNORM);
      acutRelRb(vertex);
    }
    resbuf* end = acutBuildList(RTDXF0, L"SEQEND", 0);
    const int made = acdbEntMake(end);
    acutRelRb(end);
    CAdsEntity e;
    if (made == RTNORM) e.Last();
    return e;
  }
  void SetUp() override {
    ModuleHostTest::SetUp();
    resbuf* layer = acutBuildList(RTDXF0, L"LAYER", 2, L"PARTS", 70, 0, 0);
    acdbEntMake(layer);
    acutRelRb(layer);
  }
  static std::string run(const std::string& cmd) {
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf{};
    std::size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    ::pclose(p);
    return out;
  }
};

TEST_F(OldPolylines, ReadsVerticesBulgesAndTheEnd) {
  const CAdsEntity e = makeOld(1, false, {{0, 0, 0.5, 0, 0}, {10, 0, NAN, 0, 0}, {10, 10, 0, 0, 0}});
  CAdsResbufOldPolyline pl;
  ASSERT_EQ(pl.init(e, 0), 1);
  EXPECT_EQ(pl.getPointCount(), 3);
  EXPECT_EQ(pl.getStartPoint(), CGePiont(0, 0, 0));
  EXPECT_EQ(pl.getEndPoint(), CGePiont(10, 10, 0));
  double b = -1;
  EXPECT_EQ(pl.getBulgeAt(0, b), 1);
  EXPECT_EQ(b, 0.5);
  EXPECT_EQ(pl.getBulgeAt(1, b), 1);
  EXPECT_EQ(b, 0.0);
  EXPECT_EQ(pl.getBulgeAt(3, b), 0);
  EXPECT_TRUE(pl.m_seqEnd.isSeqEnd());
  CAdsResbufOldPolyline none;
  EXPECT_EQ(none.init(CAdsEntity(), 0), 0);
}

TEST_F(OldPolylines, ConversionKeepsVerticesWidthsFlagAndProperties) {
  struct Case {
    int flags;
    bool withScale;
    int closed;
    double scale;
  } cases[] = {{1, true, 1, 2.5}, {129, false, 1, 1.0}, {0, false, 0, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    const CAdsEntity e = makeOld(c.flags, c.withScale, {{0, 0, 0.25, 1, 2}, {10, 0, 0, 0, 0}, {10, 10, -0.5, 3, 3}});
    CAdsResbufOldPolyline src;
    ASSERT_EQ(src.init(e, 1), 1);
    EXPECT_EQ(src.getFlags(), c.flags);  // every bit kept (129 stays 129)
    CAdsResbufPolyline lw;
    CAdsEntity made;
    ASSERT_EQ(lw.Create(src, made), RTNORM);
    CAdsResbufPolyline back;
    back.init(lw.getEntName(), 1);
    ASSERT_EQ(back.getPointCount(), 3);
    CGePiont p;
    back.getPointAt(2, p);
    EXPECT_EQ(p, CGePiont(10, 10, 0));
    double b = 0;
    back.getBulgeAt(0, b);
    EXPECT_EQ(b, 0.25);
    back.getBulgeAt(2, b);
    EXPECT_EQ(b, -0.5);
    EXPECT_EQ(back.isClose(), c.closed);
    EXPECT_EQ(back.GetLayer(), CString(L"PARTS"));
    EXPECT_EQ(back.GetColorIndex(), 3);
    // The drawing's scale: 48 is in the list only when it is not 1.0.
    const bool has48 = dv::rbToString(back.getList()).find(L"(48 . ") != std::wstring::npos;
    EXPECT_EQ(has48 ? back.GetLineTypeScale() : 1.0, c.scale);
    EXPECT_EQ(back.findSegmentWitdh(), 1);
    EXPECT_NE(dv::rbToString(back.getList()).find(L"(40 . 1) (41 . 2) (42 . 0.25)"), std::string::npos)
        << dv::rbToString(back.getList());
  }
  // Refused: one vertex, a 3D polyline, a mesh; nothing is made.
  const CAdsEntity one = makeOld(0, false, {{0, 0, 0, 0, 0}});
  CAdsResbufOldPolyline src;
  src.init(one, 0);
  const std::wstring before = drawingText();
  CAdsResbufPolyline lw;
  CAdsEntity made;
  EXPECT_EQ(lw.Create(src, made), RTERROR);
  EXPECT_EQ(drawingText(), before);
}

TEST_F(OldPolylines, MeshesFromPointGrids) {
  CArray<CGePiont, const CGePiont&> pts;
  for (int i = 0; i < 10; ++i) pts.Add(CGePiont(i % 3, i / 3, i * 0.5));
  CAdsResbufPolyFaceMesh mesh;
  CAdsEntity e;
  ASSERT_EQ(mesh.Create(pts, 3, e), RTNORM);
  ASSERT_FALSE(e.IsNull());
  EXPECT_EQ(mesh.getPointCount(), 9);  // the tenth point is not used
  EXPECT_EQ(mesh.getEndPoint(), CGePiont(2, 2, 4));
  EXPECT_EQ(mesh.SetLayer(L"PARTS"), 1);
  EXPECT_EQ(mesh.Modify(), 1);

  CAdsResbufPolyline flat;
  CAdsEntity none0;
  EXPECT_EQ(flat.Create(mesh, none0), RTERROR);  // a mesh is no outline

  // Walking on from the header passes through its 9 vertices and SEQEND.
  CAdsEntity at = e;
  int parts = 0;
  for (CAdsEntity next; next.Next(at) == RTNORM; at = next) ++parts;
  EXPECT_EQ(parts, 10);

  CArray<CGePiont, const CGePiont&> few;
  few.Add(CGePiont(0, 0, 0));
  CAdsResbufPolyFaceMesh none;
  CAdsEntity ne;
  EXPECT_EQ(none.Create(few, 3, ne), RTERROR);  // no vertex can be made: the SEQEND is refused
  EXPECT_EQ(none.Create(few, 0, ne), RTERROR);
  CArray<CGePiont, const CGePiont&> empty;
  EXPECT_EQ(none.Create(empty, 1, ne), RTERROR);

  // Saved: an independent reader finds a 3 x 3 mesh with its vertices in order.
  const std::filesystem::path file = install / "mesh.dxf";
  std::wstring msg;
  ASSERT_EQ(dv::writeDxfFile(acdbCurDwg(), file, &msg), Acad::eOk) << dv::toUtf8(msg);
  dvtest::checkDxf(file.string());
  const std::string out = run(
      "/usr/bin/python3 -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); "
      "p=[e for e in d.modelspace() if e.dxftype()=='POLYLINE'][0]; "
      "print(p.get_mode(), p.dxf.m_count, p.dxf.n_count, p.dxf.layer, "
      "' '.join('%g,%g,%g' % tuple(v.dxf.location) for v in p.vertices))\" '" +
      file.string() + "'");
  EXPECT_EQ(out, "AcDbPolygonMesh 3 3 PARTS 0,0,0 1,0,0.5 2,0,1 0,1,1.5 1,1,2 2,1,2.5 0,2,3 1,2,3.5 2,2,4\n");

  // Read back, the mesh keeps its flags and sizes.
  std::unique_ptr<AcDbDatabase> back;
  ASSERT_EQ(dv::readDxfFile(file, back, &msg), Acad::eOk) << dv::toUtf8(msg);
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, back->modelSpaceId(), AcDb::kForRead), Acad::eOk);
  int meshes = 0;
  for (const AcDbObjectId& id : ms->entityIds()) {
    AcDb2dPolyline* pl = nullptr;
    if (acdbOpenObject(pl, id, AcDb::kForRead) != Acad::eOk) continue;
    if (pl->isPolygonMesh() && pl->meshM() == 3 && pl->meshN() == 3 && pl->vertexIds().size() == 9) ++meshes;
    pl->close();
  }
  ms->close();
  EXPECT_EQ(meshes, 1);
}

}  // namespace
