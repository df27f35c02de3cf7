// Polylines in files and copies: a copy of a 2D polyline carries its
// vertices, and the groups the polyline classes do not understand come back
// from a drawing file where they stood.

#include "dxftest.h"

using dvtest::DbTest;

namespace {

// What an object files, without the groups that name it (handle, owner).
dv::DxfItems ownItems(const AcDbObject* obj) {
  dv::DxfItems out;
  for (const dv::DxfItem& it : dvtest::fileItems(obj))
    if (it.code != 5 && it.code != 330) out.push_back(it);
  return out;
}

// One record of a drawing file: from its "  0\nNAME\n" after `from` to the
// next record.
std::string recordOf(const std::string& text, const std::string& name, std::size_t from = 0) {
  const std::size_t at = text.find("  0\n" + name + "\n", from);
  if (at == std::string::npos) return {};
  return text.substr(at, text.find("  0\n", at + 1) - at);
}

}  // namespace

TEST_F(DbTest, ACopyOfA2dPolylineCarriesItsVertices) {
  for (AcDb::Poly2dType type :
       {AcDb::k2dSimplePoly, AcDb::k2dFitCurvePoly, AcDb::k2dQuadSplinePoly, AcDb::k2dCubicSplinePoly}) {
    SCOPED_TRACE(type);
    AcDb2dPolyline* pl = dvtest::new2dPolyline({{0, 0}, {4, 0, 0.5}, {4, 3}}, true, 1.5);
    pl->setPolyType(type);
    pl->setThickness(0.5);
    pl->setDefaultStartWidth(0.1);
    pl->setDefaultEndWidth(0.2);
    pl->setNormal(AcGeVector3d(1, 0, 1));
    auto* v = new AcDb2dVertex(AcGePoint3d(1, 5, 1.5), -0.25, 0.1, 0.3);
    v->setTangent(0.75);
    ASSERT_EQ(pl->appendVertex(v), Acad::eOk);
    const AcDbObjectId id = append(pl);

    const auto* original = AcDb2dPolyline::cast(dv::peekObject(id));
    auto* copy = AcDb2dPolyline::cast(original->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->polyType(), type);
    const AcDbObjectId copyId = append(copy);
    const auto* copied = AcDb2dPolyline::cast(dv::peekObject(copyId));
    EXPECT_TRUE(dvtest::sameItems(ownItems(copied), ownItems(original)));
    ASSERT_EQ(copied->vertexIds().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
      EXPECT_TRUE(dvtest::sameItems(ownItems(dv::peekObject(copied->vertexIds()[i])),
                                    ownItems(dv::peekObject(original->vertexIds()[i]))));
  }
}

TEST(PolylineFiling, GroupsTheClassesDoNotUnderstandComeBackFromAFile) {
  // A true colour on the polyline; a width before the first vertex and
  // vertex identifiers (91) in its section; a vertex identifier on a 2D
  // polyline's vertex (its mesh sizes 71, 72 are the class's own: 0, so
  // left out when written).
  const std::string in =
      "  0\nSECTION\n  2\nENTITIES\n"
      "  0\nLWPOLYLINE\n100\nAcDbEntity\n  8\n0\n420\n255\n100\nAcDbPolyline\n 90\n2\n 70\n1\n 43\n0.0\n"
      " 40\n9.0\n"
      " 10\n0.0\n 20\n0.0\n 40\n0.0\n 41\n0.0\n 42\n0.5\n 91\n7\n"
      " 10\n4.0\n 20\n0.0\n 40\n0.5\n 41\n0.5\n 42\n0.0\n 91\n8\n"
      "  0\nPOLYLINE\n100\nAcDbEntity\n  8\n0\n100\nAcDb2dPolyline\n 66\n1\n 10\n0.0\n 20\n0.0\n 30\n2.0\n"
      " 70\n4\n 71\n0\n 72\n0\n 75\n5\n"
      "  0\nVERTEX\n100\nAcDbEntity\n  8\n0\n100\nAcDbVertex\n100\nAcDb2dVertex\n 10\n1.0\n 20\n2.0\n 30\n2.0\n"
      " 42\n0.0\n 70\n0\n 91\n3\n"
      "  0\nVERTEX\n100\nAcDbEntity\n  8\n0\n100\nAcDbVertex\n100\nAcDb2dVertex\n 10\n3.0\n 20\n2.0\n 30\n2.0\n"
      " 42\n0.0\n 70\n0\n"
      "  0\nSEQEND\n100\nAcDbEntity\n  8\n0\n"
      "  0\nENDSEC\n  0\nEOF\n";
  std::unique_ptr<AcDbDatabase> db;
  std::wstring msg;
  ASSERT_EQ(dv::readDxf(in, db, &msg), Acad::eOk) << dv::toUtf8(msg);
  std::string first;
  ASSERT_EQ(dv::writeDxf(db.get(), first, &msg), Acad::eOk) << dv::toUtf8(msg);

  // Each at the end of the section it came from, in its order.
  const std::string lw = recordOf(first, "LWPOLYLINE");
  EXPECT_NE(lw.find("  8\n0\n420\n255\n100\nAcDbPolyline\n"), std::string::npos) << lw;
  EXPECT_NE(lw.find(" 42\n0.0\n 40\n9.0\n 91\n7\n 91\n8\n"), std::string::npos) << lw;
  EXPECT_NE(recordOf(first, "POLYLINE").find(" 70\n4\n 75\n5\n"), std::string::npos) << first;
  EXPECT_EQ(recordOf(first, "POLYLINE").find(" 71\n"), std::string::npos) << first;
  EXPECT_NE(recordOf(first, "VERTEX").find(" 70\n0\n 91\n3\n"), std::string::npos) << first;

  // Read again, the kept width stays kept (it is no vertex's width) and the
  // file comes out the same.
  std::unique_ptr<AcDbDatabase> again;
  ASSERT_EQ(dv::readDxf(first, again, &msg), Acad::eOk) << dv::toUtf8(msg);
  std::string second;
  ASSERT_EQ(dv::writeDxf(again.get(), second, &msg), Acad::eOk);
  EXPECT_EQ(second, first);
  for (Adesk::UInt64 h : again->handles()) {
    if (const auto* pl = AcDbPolyline::cast(again->objectAt(h))) {
      double s = 0.0, e = 0.0;
      ASSERT_EQ(pl->getWidthsAt(1, s, e), Acad::eOk);
      EXPECT_EQ(s, 0.5);
      EXPECT_TRUE(pl->isClosed());
    }
    if (const auto* pl = AcDb2dPolyline::cast(again->objectAt(h))) {
      EXPECT_EQ(pl->polyType(), AcDb::k2dQuadSplinePoly);
      EXPECT_EQ(pl->elevation(), 2.0);
    }
  }
}
