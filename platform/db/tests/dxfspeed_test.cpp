// Reading and writing stay linear in the size of the drawing.

#include <chrono>

#include "dxftest.h"

using dvtest::DbTest;

namespace {

class DxfSpeed : public DbTest {
 protected:
  // n entities (lines, polylines, texts) spread over 20 layers, one block.
  void fill(int n) {
    if (layers.empty())
      for (int i = 0; i < 20; ++i) layers.push_back(addLayer(dv::format(L"L%d", i).c_str()));
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    for (int i = 0; i < n; ++i) {
      AcDbEntity* e = nullptr;
      if (i % 3 == 0) {
        e = new AcDbLine(AcGePoint3d(i, 0, 0), AcGePoint3d(i, 1.5, 0));
      } else if (i % 3 == 1) {
        auto* pl = new AcDbPolyline();
        for (unsigned k = 0; k < 8; ++k) pl->addVertexAt(k, AcGePoint2d(i + k * 0.1, k), k % 2 ? 0.25 : 0.0);
        e = pl;
      } else {
        e = new AcDbText(AcGePoint3d(i, 2, 0), L"P-1", AcDbObjectId(), 2.5);
      }
      e->setLayer(layers[static_cast<std::size_t>(i % 20)]);
      ASSERT_EQ(ms->appendAcDbEntity(e), Acad::eOk);
      e->close();
    }
    ms->close();
  }

  // Seconds to write the drawing and read it back.
  double writeAndRead() {
    const auto t0 = std::chrono::steady_clock::now();
    std::string text;
    EXPECT_EQ(dv::writeDxf(db.get(), text), Acad::eOk);
    std::unique_ptr<AcDbDatabase> back;
    std::wstring msg;
    EXPECT_EQ(dv::readDxf(text, back, &msg), Acad::eOk) << dv::toUtf8(msg);
    back.reset();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }

  std::vector<AcDbObjectId> layers;
};

}  // namespace

TEST_F(DxfSpeed, FourTimesTheEntitiesTakeAboutFourTimesAsLong) {
  fill(3000);
  const double small = std::min(writeAndRead(), writeAndRead());
  fill(9000);  // 12000 in all
  const double large = std::min(writeAndRead(), writeAndRead());
  std::printf("3000 entities: %.3f s, 12000 entities: %.3f s\n", small, large);
  // Linear work gives 4; a lookup that grows with the drawing gives 16.
  EXPECT_LT(large / small, 8.0);
}
