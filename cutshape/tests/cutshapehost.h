#pragma once
// Fixture of the tests that meet Cutshape as a user does: the shared test
// kit with Cutshape loaded into a new drawing, and the small drawing helpers
// its tests share.

#include <string>
#include <vector>

#include "ads/ads.h"
#include "base/rblist.h"
#include "db/acdb.h"
#include "host/tests/testkit/modulehost.h"
#include "lisp/extcall.h"

namespace cstest {

// The bulge of a quarter turn, tan(pi / 8).
inline const double kQuarterBulge = 0.41421356237309503;

struct Vert {
  double x, y, bulge = 0.0, startWidth = 0.0, endWidth = 0.0;
};

class CutshapeHostTest : public dvtest::ModuleHostTest {
 protected:
  CutshapeHostTest() : ModuleHostTest("cutshape.so") {}

  static AcDbObjectId polyline(const std::vector<Vert>& verts, bool closed = false) {
    auto* pl = new AcDbPolyline();
    for (unsigned i = 0; i < verts.size(); ++i) {
      pl->addVertexAt(i, AcGePoint2d(verts[i].x, verts[i].y), verts[i].bulge, verts[i].startWidth,
                      verts[i].endWidth);
    }
    pl->setClosed(closed);
    return append(pl);
  }
  static std::vector<Vert> vertsOf(AcDbObjectId id) {
    AcDbPolyline* pl = nullptr;
    EXPECT_EQ(acdbOpenObject(pl, id, AcDb::kForRead), Acad::eOk);
    std::vector<Vert> out;
    if (pl == nullptr) return out;
    for (unsigned i = 0; i < pl->numVerts(); ++i) {
      AcGePoint2d p;
      Vert v{0, 0};
      pl->getPointAt(i, p);
      pl->getBulgeAt(i, v.bulge);
      pl->getWidthsAt(i, v.startWidth, v.endWidth);
      v.x = p.x;
      v.y = p.y;
      out.push_back(v);
    }
    pl->close();
    return out;
  }
  // Sets the application's xdata of the object (the items after the head,
  // as built by acutBuildList; released here).
  static void setXData(AcDbObjectId id, const wchar_t* app, resbuf* items) {
    acdbRegApp(app);
    dv::RbPtr list(acutBuildList(1001, app, 0));
    list.get()->rbnext = items;
    AcDbObject* obj = nullptr;
    ASSERT_EQ(acdbOpenObject(obj, id, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(obj->setXData(list.get()), Acad::eOk);
    obj->close();
  }
  // The application's xdata as text ("" for none).
  static std::wstring xdataText(AcDbObjectId id, const wchar_t* app) {
    AcDbObject* obj = nullptr;
    if (acdbOpenObject(obj, id, AcDb::kForRead) != Acad::eOk) return L"<no object>";
    dv::RbPtr list(obj->xData(app));
    obj->close();
    return list ? dv::rbToString(list.get()) : L"";
  }
  // A new selection set of the ids bound to the LISP symbol.
  static void bindSet(const wchar_t* sym, const std::vector<AcDbObjectId>& ids) {
    ads_name set;
    dv::newSelectionSet(ids, set);
    dv::RbPtr value(dv::rbNewName(RTPICKS, set));
    acedPutSym(sym, value.get());
  }
};

}  // namespace cstest
