// Entity lists: every class read, changed, written back and made anew from
// its list; complex entities; what entmod keeps; errors that must change
// nothing; walking, erasing and finding entities; symbol tables.

#include <array>
#include <cmath>

#include "db/dbtablecatalog.h"

#include "ent_fixture.h"

using enttest::EntTest;
using enttest::sameItems;
using enttest::withoutIdentity;

namespace {

using P3 = std::array<double, 3>;

// The list with (62 . colour) after its layer group (where the entity's own
// filing puts it when there is no linetype group).
resbuf* withColour(const resbuf* list, short colour) {
  resbuf* copy = dv::rbCopy(list);
  for (resbuf* p = copy; p; p = p->rbnext) {
    if (p->restype == 62) {
      p->resval.rint = colour;
      return copy;
    }
  }
  for (resbuf* p = copy; p; p = p->rbnext) {
    if (p->restype == 8) {
      resbuf* c = dv::rbNewShort(62, colour);
      c->rbnext = p->rbnext;
      p->rbnext = c;
      break;
    }
  }
  return copy;
}

std::vector<int> codesOf(const resbuf* list) {
  std::vector<int> codes;
  for (const resbuf* p = list; p; p = p->rbnext) codes.push_back(p->restype);
  return codes;
}

const resbuf* group(const resbuf* list, int code) {
  for (const resbuf* p = list; p; p = p->rbnext)
    if (p->restype == code) return p;
  return nullptr;
}

// items with the first item of item's code replaced by item.
dv::DxfItems withItem(dv::DxfItems items, const dv::DxfItem& item) {
  for (dv::DxfItem& it : items)
    if (it.code == item.code) {
      it = item;
      break;
    }
  return items;
}

// The items of a record's tblsearch list.
dv::DxfItems searched(const wchar_t* table, const wchar_t* name) {
  dv::RbPtr list(acdbTblSearch(table, name, 0));
  return dv::dxfItemsFromList(list.get());
}

// The lists of an entity and of the sub-entities entnext steps into after
// it (a POLYLINE's vertices and SEQEND).
std::vector<dv::RbPtr> listsFrom(const ads_name first) {
  std::vector<dv::RbPtr> out;
  out.emplace_back(acdbEntGet(first));
  if (!group(out.back().get(), 66)) return out;
  ads_name cur = {first[0], first[1]}, next = {0, 0};
  while (acdbEntNext(cur, next) == RTNORM) {
    out.emplace_back(acdbEntGet(next));
    ads_name_set(next, cur);
    if (std::wstring(group(out.back().get(), 0)->resval.rstring) == L"SEQEND") break;
  }
  return out;
}

}  // namespace

TEST_F(EntTest, EveryClassReadChangedWrittenBackAndMadeAnew) {
  addSampleBlock();
  for (const enttest::Sample& s : enttest::entitySamples()) {
    SCOPED_TRACE(s.name);
    const AcDbObjectId id = append(s.make(db.get()));
    ads_name e;
    nameOf(id, e);

    dv::RbPtr list(acdbEntGet(e));
    ASSERT_NE(list, nullptr);
    const std::vector<int> head = codesOf(list.get());
    ASSERT_GE(head.size(), 4u);
    EXPECT_EQ((std::vector<int>{-1, 0, 5, 330}), std::vector<int>(head.begin(), head.begin() + 4));
    EXPECT_TRUE(ads_name_equal(list->resval.rlname, e));
    EXPECT_STREQ(group(list.get(), 0)->resval.rstring, dv::fromUtf8(s.name).c_str());

    // Changed and written back: the entity now files the changed list.
    dv::RbPtr changed(withColour(list.get(), 5));
    ASSERT_EQ(RTNORM, acdbEntMod(changed.get()));
    dv::RbPtr after(acdbEntGet(e));
    EXPECT_TRUE(sameItems(withoutIdentity(after.get()), withoutIdentity(changed.get())));

    // Made anew from the same list (and the lists of its parts).
    const std::vector<dv::RbPtr> parts = listsFrom(e);
    for (const dv::RbPtr& part : parts) ASSERT_EQ(RTNORM, acdbEntMake(part.get()));
    const AcDbObjectId made = lastId();
    ASSERT_NE(made, id);
    ads_name m;
    nameOf(made, m);
    const std::vector<dv::RbPtr> madeParts = listsFrom(m);
    ASSERT_EQ(madeParts.size(), parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i)
      EXPECT_TRUE(sameItems(withoutIdentity(madeParts[i].get(), i > 0), withoutIdentity(parts[i].get(), i > 0)));
  }
}

TEST_F(EntTest, ListShapeLeavesDefaultsOutAndKeepsPolylineVertexOrder) {
  addSampleBlock();
  for (const enttest::Sample& s : enttest::entitySamples()) {
    if (std::string(s.name) != "LWPOLYLINE") continue;
    ads_name e;
    nameOf(append(s.make(db.get())), e);
    dv::RbPtr list(acdbEntGet(e));
    // 48 is there (2.0); 6, 62, 370 and 60 are at their defaults.
    const std::vector<int> expected = {-1, 0,  5,  330, 100, 8,  48, 100, 90, 70, 43, 10, 40, 41,
                                       42, 10, 40, 41,  42,  10, 40, 41,  42};
    EXPECT_EQ(codesOf(list.get()), expected) << dv::toUtf8(dv::rbToString(list.get()));
    EXPECT_EQ(group(list.get(), 90)->resval.rlong, 3);
  }
}

TEST_F(EntTest, ExtendedDataFollowsTheMinusThreeItemForTheApplicationsAsked) {
  ASSERT_EQ(RTNORM, acdbRegApp(L"WIRDIR"));
  ASSERT_EQ(RTNORM, acdbRegApp(L"WIROIL"));
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  dv::RbPtr xd(acutBuildList(1001, L"WIRDIR", 1000, L"0", 1001, L"WIROIL", 1040, 2.5, 0));
  ASSERT_EQ(Acad::eOk, line->setXData(xd.get()));
  ads_name e;
  nameOf(append(line), e);

  struct Case {
    std::vector<const wchar_t*> apps;
    std::wstring tail;  // what follows the fields
  };
  const Case cases[] = {
      {{L"*"}, L"(-3) (1001 . \"WIRDIR\") (1000 . \"0\") (1001 . \"WIROIL\") (1040 . 2.5)"},
      {{L"wiroil"}, L"(-3) (1001 . \"WIROIL\") (1040 . 2.5)"},
      {{L"NOPE", L"WIRD?R"}, L"(-3) (1001 . \"WIRDIR\") (1000 . \"0\")"},
      {{L"NOPE"}, L""},
  };
  dv::RbPtr plain(acdbEntGet(e));
  const std::wstring fields = dv::rbToString(plain.get());
  for (const Case& c : cases) {
    dv::RbPtr apps;
    resbuf* tail = nullptr;
    for (const wchar_t* a : c.apps) {
      resbuf* rb = dv::rbNewString(RTSTR, a);
      if (tail) tail->rbnext = rb;
      else apps.reset(rb);
      tail = rb;
    }
    dv::RbPtr list(acdbEntGetX(e, apps.get()));
    EXPECT_EQ(dv::rbToString(list.get()), c.tail.empty() ? fields : fields + L" " + c.tail);
  }
}

TEST_F(EntTest, MakeTakesTheTypeInAnyCaseAndLeftOutGroupsAtTheirDefaults) {
  const AcDbObjectId layer = addLayer(L"MARK");
  P3 c{1, 2, 0};
  dv::RbPtr list(acutBuildList(RTDXF0, L"Arc", 10, c.data(), 40, 1.0, 50, 0.0, 51, 1.0, 0));
  ASSERT_EQ(RTNORM, acdbEntMake(list.get()));
  ads_name e;
  ASSERT_EQ(RTNORM, acdbEntLast(e));
  dv::RbPtr got(acdbEntGet(e));
  EXPECT_STREQ(group(got.get(), 0)->resval.rstring, L"ARC");
  EXPECT_STREQ(group(got.get(), 8)->resval.rstring, L"0");  // the current layer
  EXPECT_EQ(group(got.get(), 62), nullptr);

  // Group 0 works as well as RTDXF0; the layer named in the list is used.
  resbuf* head = dv::rbNewString(0, L"line");
  head->rbnext = acutBuildList(8, L"mark", 10, c.data(), 11, c.data(), 0);
  dv::RbPtr line(head);
  ASSERT_EQ(RTNORM, acdbEntMake(line.get()));
  AcDbEntity* ent = nullptr;
  ASSERT_EQ(Acad::eOk, acdbOpenAcDbEntity(ent, lastId(), AcDb::kForRead));
  EXPECT_EQ(ent->layerId(), layer);
  ent->close();

  // (67 . 1) goes to paper space, where acdbEntLast does not look.
  const AcDbObjectId before = lastId();
  dv::RbPtr paper(acutBuildList(RTDXF0, L"POINT", 67, 1, 10, c.data(), 0));
  ASSERT_EQ(RTNORM, acdbEntMake(paper.get()));
  EXPECT_EQ(lastId(), before);
  const auto* ps = AcDbBlockTableRecord::cast(dv::peekObject(db->paperSpaceId()));
  ASSERT_EQ(ps->entityIds().size(), 1u);
  ads_name p;
  nameOf(ps->entityIds()[0], p);
  EXPECT_EQ(group(dv::RbPtr(acdbEntGet(p)).get(), 67)->resval.rint, 1);
}

TEST_F(EntTest, RefusedListsMakeNothing) {
  P3 a{0, 0, 0}, b{1, 1, 0};
  auto build = [](resbuf* rb) { return dv::RbPtr(rb); };
  struct Case {
    const char* what;
    std::function<dv::RbPtr()> list;
  };
  const Case cases[] = {
      {"no type", [&] { return build(acutBuildList(10, a.data(), 11, b.data(), 0)); }},
      {"unknown type", [&] { return build(acutBuildList(RTDXF0, L"SPLINEY", 10, a.data(), 0)); }},
      {"missing linetype", [&] { return build(acutBuildList(RTDXF0, L"LINE", 6, L"DASHED", 10, a.data(), 0)); }},
      {"missing block", [&] { return build(acutBuildList(RTDXF0, L"INSERT", 2, L"NOPE", 10, a.data(), 0)); }},
      {"unregistered application",
       [&] { return build(acutBuildList(RTDXF0, L"LINE", 10, a.data(), -3, 1001, L"NOAPP", 1000, L"x", 0)); }},
      {"an RT value among the groups", [&] { return build(acutBuildList(RTDXF0, L"LINE", RTSHORT, 1, 0)); }},
      {"radius not positive", [&] { return build(acutBuildList(RTDXF0, L"CIRCLE", 10, a.data(), 40, -1.0, 0)); }},
      {"polyline with no vertex", [&] { return build(acutBuildList(RTDXF0, L"LWPOLYLINE", 90, 0, 70, 0, 0)); }},
      {"vertex with no polyline", [&] { return build(acutBuildList(RTDXF0, L"VERTEX", 10, a.data(), 0)); }},
      {"seqend with no polyline", [&] { return build(acutBuildList(RTDXF0, L"SEQEND", 0)); }},
      {"block begin", [&] { return build(acutBuildList(RTDXF0, L"BLOCK", 2, L"X", 0)); }},
      {"3D polyline", [&] { return build(acutBuildList(RTDXF0, L"POLYLINE", 70, 8, 0)); }},
      {"polyface mesh", [&] { return build(acutBuildList(RTDXF0, L"POLYLINE", 70, 64, 71, 2, 72, 2, 0)); }},
      {"layer named as one in use", [&] { return build(acutBuildList(RTDXF0, L"LAYER", 2, L"0", 70, 0, 0)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = db->approxNumObjects();
    dv::RbPtr list = c.list();
    EXPECT_EQ(RTERROR, acdbEntMake(list.get()));
    EXPECT_EQ(db->approxNumObjects(), before);
    EXPECT_FALSE(dv::entMakePending());
  }
  EXPECT_TRUE(lastId().isNull());
}

// A layer an entity list names and the drawing lacks is made by entmake and
// entmod, with the properties of a new layer; a list refused for another
// reason makes no layer. Linetypes are never made so.
TEST_F(EntTest, EntityListsMakeTheLayersTheyName) {
  P3 a{10, 0, 0};
  const auto liveLayer = [&](const wchar_t* name) {
    return AcDbLayerTableRecord::cast(dv::peekObject(dv::findSymbol(db.get(), AcDb::kLayerTable, name)));
  };
  // Refused lists first: no layer is left behind.
  dv::RbPtr noLinetype(acutBuildList(RTDXF0, L"CIRCLE", 8, L"REFUSED", 6, L"DASHED", 10, a.data(), 40, 5.0, 0));
  EXPECT_EQ(RTERROR, acdbEntMake(noLinetype.get()));
  dv::RbPtr badRadius(acutBuildList(RTDXF0, L"CIRCLE", 8, L"REFUSED", 10, a.data(), 40, -5.0, 0));
  EXPECT_EQ(RTERROR, acdbEntMake(badRadius.get()));
  EXPECT_EQ(liveLayer(L"REFUSED"), nullptr);
  EXPECT_TRUE(lastId().isNull());

  dv::RbPtr circle(acutBuildList(RTDXF0, L"CIRCLE", 8, L"NEWL", 62, 13, 10, a.data(), 40, 5.0, 0));
  ASSERT_EQ(RTNORM, acdbEntMake(circle.get()));
  const AcDbLayerTableRecord* made = liveLayer(L"NEWL");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->colorIndex(), 7);
  EXPECT_EQ(dv::symbolName(made->linetypeObjectId()), L"Continuous");
  EXPECT_FALSE(made->isOff() || made->isFrozen() || made->isLocked());
  ads_name e;
  nameOf(lastId(), e);
  dv::RbPtr got(acdbEntGet(e));
  EXPECT_EQ(std::wstring(group(got.get(), 8)->resval.rstring), L"NEWL");
  EXPECT_EQ(group(got.get(), 62)->resval.rint, 13);
  EXPECT_EQ(group(got.get(), 40)->resval.rreal, 5.0);

  // entmod: a refused change leaves entity and layers as they were.
  const std::wstring before = dv::rbToString(got.get());
  dv::RbPtr refused(acutBuildList(-1, e, 8, L"MOVED", 40, 0.0, 0));
  EXPECT_EQ(RTERROR, acdbEntMod(refused.get()));
  EXPECT_EQ(liveLayer(L"MOVED"), nullptr);
  EXPECT_EQ(dv::rbToString(dv::RbPtr(acdbEntGet(e)).get()), before);
  dv::RbPtr moved(acutBuildList(-1, e, 8, L"MOVED", 0));
  ASSERT_EQ(RTNORM, acdbEntMod(moved.get()));
  ASSERT_NE(liveLayer(L"MOVED"), nullptr);
  EXPECT_EQ(std::wstring(group(dv::RbPtr(acdbEntGet(e)).get(), 8)->resval.rstring), L"MOVED");
  // A name no layer may have is refused as before.
  dv::RbPtr invalid(acutBuildList(-1, e, 8, L"A<B", 0));
  EXPECT_EQ(RTERROR, acdbEntMod(invalid.get()));
}

// Polygon meshes: M x N vertices flagged 64 between the header and SEQEND;
// a count that does not fill the grid, or a vertex without the mesh flag,
// makes nothing. The mesh keeps its flags and sizes in its list.
TEST_F(EntTest, PolygonMeshesAreMadeWhenTheirGridIsFull) {
  dv::RbPtr header(acutBuildList(RTDXF0, L"POLYLINE", 70, 16, 71, 2, 72, 2, 0));
  dv::RbPtr seqend(acutBuildList(RTDXF0, L"SEQEND", 0));
  auto vertex = [](double x, double y, int flags) {
    P3 p{x, y, x + y};
    return dv::RbPtr(acutBuildList(RTDXF0, L"VERTEX", 10, p.data(), 70, flags, 0));
  };
  ASSERT_EQ(RTNORM, acdbEntMake(header.get()));
  for (int i = 0; i < 3; ++i) ASSERT_EQ(RTNORM, acdbEntMake(vertex(i, 0, 64).get()));
  EXPECT_EQ(RTERROR, acdbEntMake(seqend.get()));  // 3 of 4
  ASSERT_EQ(RTNORM, acdbEntMake(header.get()));
  EXPECT_EQ(RTERROR, acdbEntMake(vertex(0, 0, 0).get()));  // no mesh flag
  EXPECT_TRUE(lastId().isNull());

  ASSERT_EQ(RTNORM, acdbEntMake(header.get()));
  for (int i = 0; i < 4; ++i) ASSERT_EQ(RTNORM, acdbEntMake(vertex(i % 2, i / 2, 64).get()));
  ASSERT_EQ(RTNORM, acdbEntMake(seqend.get()));
  ads_name mesh;
  ASSERT_EQ(RTNORM, acdbEntLast(mesh));
  dv::RbPtr list(acdbEntGet(mesh));
  EXPECT_EQ(group(list.get(), 70)->resval.rint, 16);
  EXPECT_EQ(group(list.get(), 71)->resval.rint, 2);
  EXPECT_EQ(group(list.get(), 72)->resval.rint, 2);
  ads_name v;
  ASSERT_EQ(RTNORM, acdbEntNext(mesh, v));
  ASSERT_EQ(RTNORM, acdbEntNext(v, v));
  dv::RbPtr second(acdbEntGet(v));
  EXPECT_EQ(group(second.get(), 70)->resval.rint, 64);
  EXPECT_EQ(group(second.get(), 10)->resval.rpoint[2], 1.0);  // its own Z

  // A copy takes the vertices along; erasing the mesh leaves the copy.
  AcDbObjectId id;
  ASSERT_EQ(acdbGetObjectId(id, mesh), Acad::eOk);
  const auto* original = AcDb2dPolyline::cast(dv::peekObject(id));
  auto* copy = AcDb2dPolyline::cast(original->clone());
  ASSERT_NE(copy, nullptr);
  const AcDbObjectId copyId = append(copy);
  const auto* copied = AcDb2dPolyline::cast(dv::peekObject(copyId));
  EXPECT_EQ(copied->vertexIds().size(), 4u);
  EXPECT_TRUE(copied->isPolygonMesh());
  EXPECT_EQ(RTNORM, acdbEntDel(mesh));
  EXPECT_TRUE(id.isErased());
  EXPECT_TRUE(lastId() == copyId);
}

// A HATCH made from a list that names a predefined pattern is a pattern
// hatch with the pattern's definition; SOLID stays solid.
TEST_F(EntTest, HatchesMadeFromListsGetTheirPattern) {
  P3 o{0, 0, 0}, a{10, 0, 0}, b{0, 10, 0};
  auto hatch = [&](const wchar_t* pattern) {
    return dv::RbPtr(acutBuildList(RTDXF0, L"HATCH", 100, L"AcDbEntity", 100, L"AcDbHatch", 10, o.data(), 2, pattern,
                                   70, 1, 71, 0, 91, 1, 92, 1, 93, 3, 72, 1, 10, o.data(), 11, a.data(), 72, 1, 10,
                                   a.data(), 11, b.data(), 72, 1, 10, b.data(), 11, o.data(), 97, 0, 75, 1, 76, 1, 98,
                                   0, 0));
  };
  ASSERT_EQ(RTNORM, acdbEntMake(hatch(L"ansi31").get()));
  ads_name last;
  ASSERT_EQ(RTNORM, acdbEntLast(last));
  dv::RbPtr made(acdbEntGet(last));
  EXPECT_EQ(group(made.get(), 70)->resval.rint, 0);
  EXPECT_EQ(group(made.get(), 78)->resval.rint, 1);
  EXPECT_NEAR(group(made.get(), 53)->resval.rreal, M_PI / 4, 1e-12);  // radians, as every angle of a list
  EXPECT_NEAR(group(made.get(), 46)->resval.rreal, 3.175 * std::sqrt(0.5), 1e-12);
  EXPECT_EQ(group(made.get(), 76)->rbnext->restype, 52);  // the definition follows the pattern type

  ASSERT_EQ(RTNORM, acdbEntMake(hatch(L"SOLID").get()));
  ASSERT_EQ(RTNORM, acdbEntLast(last));
  dv::RbPtr solid(acdbEntGet(last));
  EXPECT_EQ(group(solid.get(), 70)->resval.rint, 1);
  EXPECT_EQ(group(solid.get(), 78), nullptr);
}

TEST_F(EntTest, ComplexEntityWaitsForItsSeqend) {
  ads_name line;
  nameOf(append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0))), line);
  P3 v0{0, 0, 0}, v1{5, 0, 0};
  dv::RbPtr header(acutBuildList(RTDXF0, L"POLYLINE", 66, 1, 70, 1, 0));
  dv::RbPtr vertex0(acutBuildList(RTDXF0, L"VERTEX", 10, v0.data(), 42, 0.5, 0));
  dv::RbPtr vertex1(acutBuildList(RTDXF0, L"VERTEX", 10, v1.data(), 0));
  dv::RbPtr seqend(acutBuildList(RTDXF0, L"SEQEND", 0));

  ASSERT_EQ(RTNORM, acdbEntMake(header.get()));
  ASSERT_EQ(RTNORM, acdbEntMake(vertex0.get()));
  ASSERT_EQ(RTNORM, acdbEntMake(vertex1.get()));
  ads_name last;
  ASSERT_EQ(RTNORM, acdbEntLast(last));
  EXPECT_TRUE(ads_name_equal(last, line));  // nothing appended yet
  ASSERT_EQ(RTNORM, acdbEntMake(seqend.get()));
  ASSERT_EQ(RTNORM, acdbEntLast(last));
  EXPECT_STREQ(group(dv::RbPtr(acdbEntGet(last)).get(), 0)->resval.rstring, L"POLYLINE");

  // entnext: line, polyline, its two vertices, its SEQEND, then the end.
  std::vector<std::wstring> walk;
  ads_name cur = {0, 0}, prev = {0, 0};
  for (int rc = acdbEntNext(nullptr, cur); rc == RTNORM; rc = acdbEntNext(prev, cur)) {
    dv::RbPtr l(acdbEntGet(cur));
    walk.push_back(group(l.get(), 0)->resval.rstring);
    if (walk.size() == 3) {
      EXPECT_EQ(group(l.get(), 42)->resval.rreal, 0.5);
    }
    ads_name_set(cur, prev);
  }
  EXPECT_EQ(walk, (std::vector<std::wstring>{L"LINE", L"POLYLINE", L"VERTEX", L"VERTEX", L"SEQEND"}));

  // Another entity while a polyline waits drops it and makes nothing.
  const int before = db->approxNumObjects();
  ASSERT_EQ(RTNORM, acdbEntMake(header.get()));
  ASSERT_EQ(RTNORM, acdbEntMake(vertex0.get()));
  dv::RbPtr other(acutBuildList(RTDXF0, L"POINT", 10, v0.data(), 0));
  EXPECT_EQ(RTERROR, acdbEntMake(other.get()));
  EXPECT_EQ(RTERROR, acdbEntMake(seqend.get()));
  EXPECT_EQ(db->approxNumObjects(), before);
  // A null list drops what waits.
  ASSERT_EQ(RTNORM, acdbEntMake(header.get()));
  EXPECT_EQ(RTNORM, acdbEntMake(nullptr));
  EXPECT_FALSE(dv::entMakePending());
}

TEST_F(EntTest, ModifyKeepsWhatTheListLeavesOut) {
  const enttest::Sample lw = enttest::entitySamples()[7];
  ASSERT_STREQ(lw.name, "LWPOLYLINE");
  ads_name e;
  nameOf(append(lw.make(db.get())), e);
  dv::RbPtr before(acdbEntGet(e));

  // Only the colour: the vertices, widths and linetype scale stay.
  dv::RbPtr colour(acutBuildList(-1, e, 62, 1, 0));
  ASSERT_EQ(RTNORM, acdbEntMod(colour.get()));
  dv::RbPtr after(acdbEntGet(e));
  dv::RbPtr expected(withColour(before.get(), 1));
  EXPECT_TRUE(sameItems(withoutIdentity(after.get()), withoutIdentity(expected.get())));

  // New vertices come with their own widths and bulges, the rest stays.
  P3 a{0, 0, 0}, b{3, 4, 0};
  dv::RbPtr verts(acutBuildList(-1, e, 10, a.data(), 10, b.data(), 0));
  ASSERT_EQ(RTNORM, acdbEntMod(verts.get()));
  AcDbPolyline* pl = nullptr;
  ASSERT_EQ(Acad::eOk, acdbOpenObject(pl, idOf(e), AcDb::kForRead));
  EXPECT_EQ(pl->numVerts(), 2u);
  double bulge = 1, sw = 1, ew = 1;
  pl->getBulgeAt(0, bulge);
  pl->getWidthsAt(0, sw, ew);
  EXPECT_EQ(bulge, 0.0);
  EXPECT_EQ(sw, 0.0);
  EXPECT_TRUE(pl->isClosed());
  EXPECT_EQ(pl->colorIndex(), 1);
  EXPECT_EQ(pl->linetypeScale(), 2.0);
  pl->close();
}

TEST_F(EntTest, ModifyTakesTheCommonGroupsTheListGivesAfterTheLastMarker) {
  // (entmod (append ed '((62 . 1)))) on a line whose list has a colour
  // already: the later colour wins, and none is left behind in the line's
  // section.
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  line->setColorIndex(5);
  ads_name e;
  nameOf(append(line), e);
  dv::RbPtr ed(acdbEntGet(e));
  resbuf* last = ed.get();
  while (last->rbnext) last = last->rbnext;
  last->rbnext = acutBuildList(62, 1, 8, L"0", 0);
  ASSERT_EQ(RTNORM, acdbEntMod(ed.get()));
  AcDbEntity* ent = nullptr;
  ASSERT_EQ(Acad::eOk, acdbOpenAcDbEntity(ent, idOf(e), AcDb::kForRead));
  EXPECT_EQ(ent->colorIndex(), 1);
  EXPECT_TRUE(ent->keptGroups().empty());
  ent->close();
}

TEST_F(EntTest, PolylineListsKeepGroupsTheyDoNotUnderstandAndRefuseBadValues) {
  const AcDbObjectId lw = append(enttest::entitySamples()[7].make(db.get()));
  const AcDbObjectId pl = append(dvtest::new2dPolyline({{0, 0}, {4, 0, 0.25}}, false, 1.5));
  const AcDbObjectId vertex = AcDb2dPolyline::cast(dv::peekObject(pl))->vertexIds()[0];
  struct Case {
    const char* what;
    AcDbObjectId id;
    int badCode;  // a group whose value below the class refuses
    double badValue;
  };
  const Case cases[] = {
      {"LWPOLYLINE constant width", lw, 43, -1.0},
      {"POLYLINE default width", pl, 40, -1.0},
      {"VERTEX end width", vertex, 41, -2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ads_name e;
    nameOf(c.id, e);
    // An entity group the platform keeps uninterpreted (284, shadows) and a
    // code of no class of the entity (91), at the end of its list: both stay
    // through a change of colour alone.
    dv::RbPtr list(acdbEntGet(e));
    resbuf* tail = list.get();
    while (tail->rbnext) tail = tail->rbnext;
    tail->rbnext = acutBuildList(284, 1, 91, 7, 0);
    ASSERT_EQ(RTNORM, acdbEntMod(list.get()));
    dv::RbPtr kept(acdbEntGet(e));
    ASSERT_NE(group(kept.get(), 284), nullptr);
    ASSERT_NE(group(kept.get(), 91), nullptr);
    EXPECT_EQ(group(kept.get(), 91)->resval.rlong, 7);
    dv::RbPtr colour(acutBuildList(-1, e, 62, 1, 0));
    ASSERT_EQ(RTNORM, acdbEntMod(colour.get()));
    dv::RbPtr after(acdbEntGet(e));
    dv::RbPtr expected(withColour(kept.get(), 1));
    EXPECT_TRUE(sameItems(withoutIdentity(after.get()), withoutIdentity(expected.get())));

    // A refused value changes nothing, not even the colour given with it.
    const std::wstring before = dv::rbToString(after.get());
    dv::RbPtr bad(acutBuildList(-1, e, 62, 3, c.badCode, c.badValue, 0));
    EXPECT_EQ(RTERROR, acdbEntMod(bad.get()));
    EXPECT_EQ(dv::rbToString(dv::RbPtr(acdbEntGet(e)).get()), before);
  }
}

TEST_F(EntTest, ModifyReplacesAndRemovesExtendedData) {
  ASSERT_EQ(RTNORM, acdbRegApp(L"WIRDIR"));
  ASSERT_EQ(RTNORM, acdbRegApp(L"WIROIL"));
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  dv::RbPtr xd(acutBuildList(1001, L"WIRDIR", 1000, L"0", 1001, L"WIROIL", 1040, 2.5, 0));
  line->setXData(xd.get());
  ads_name e;
  nameOf(append(line), e);
  dv::RbPtr all(acutBuildList(RTSTR, L"*", 0));

  dv::RbPtr replace(acutBuildList(-1, e, -3, 1001, L"WIRDIR", 1000, L"1", 0));
  ASSERT_EQ(RTNORM, acdbEntMod(replace.get()));
  dv::RbPtr got(acdbEntGetX(e, all.get()));
  EXPECT_NE(dv::rbToString(got.get()).find(L"(1001 . \"WIRDIR\") (1000 . \"1\") (1001 . \"WIROIL\") (1040 . 2.5)"),
            std::wstring::npos);

  dv::RbPtr remove(acutBuildList(-1, e, -3, 1001, L"WIROIL", 0));
  ASSERT_EQ(RTNORM, acdbEntMod(remove.get()));
  got.reset(acdbEntGetX(e, all.get()));
  const std::wstring text = dv::rbToString(got.get());
  EXPECT_EQ(text.find(L"WIROIL"), std::wstring::npos) << dv::toUtf8(text);
  EXPECT_NE(text.find(L"WIRDIR"), std::wstring::npos);
}

TEST_F(EntTest, RefusedModificationsLeaveTheEntityAsItWas) {
  ASSERT_EQ(RTNORM, acdbRegApp(L"WIRDIR"));
  ads_name e, gone;
  nameOf(append(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), 2.0)), e);
  nameOf(append(new AcDbPoint(AcGePoint3d(0, 0, 0))), gone);
  ASSERT_EQ(RTNORM, acdbEntDel(gone));
  const std::wstring before = dv::rbToString(dv::RbPtr(acdbEntGet(e)).get());
  P3 c{5, 5, 0};
  struct Case {
    const char* what;
    dv::RbPtr list;
  };
  Case cases[] = {
      // A valid change of colour and centre in the same list as the fault.
      {"bad radius", dv::RbPtr(acutBuildList(-1, e, 62, 1, 10, c.data(), 40, 0.0, 0))},
      {"unregistered application", dv::RbPtr(acutBuildList(-1, e, 62, 1, -3, 1001, L"NOAPP", 1000, L"x", 0))},
      {"another type", dv::RbPtr(acutBuildList(-1, e, RTDXF0, L"ARC", 62, 1, 0))},
      {"no name", dv::RbPtr(acutBuildList(62, 1, 0))},
      {"erased entity", dv::RbPtr(acutBuildList(-1, gone, 62, 1, 0))},
  };
  for (const Case& c2 : cases) {
    SCOPED_TRACE(c2.what);
    EXPECT_EQ(RTERROR, acdbEntMod(c2.list.get()));
    EXPECT_EQ(dv::rbToString(dv::RbPtr(acdbEntGet(e)).get()), before);
  }
  // A locked layer refuses the change as well.
  AcDbLayerTableRecord* layer = nullptr;
  ASSERT_EQ(Acad::eOk, acdbOpenObject(layer, dv::findSymbol(db.get(), AcDb::kLayerTable, L"0"), AcDb::kForWrite));
  layer->setIsLocked(true);
  layer->close();
  dv::RbPtr colour(acutBuildList(-1, e, 62, 1, 0));
  EXPECT_EQ(RTERROR, acdbEntMod(colour.get()));
  EXPECT_EQ(RTERROR, acdbEntDel(e));
}

TEST_F(EntTest, DeleteTogglesAndErasedEntitiesDropOutOfLists) {
  ads_name a, b, c;
  nameOf(append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0))), a);
  nameOf(append(new AcDbLine(AcGePoint3d(0, 1, 0), AcGePoint3d(1, 1, 0))), b);
  nameOf(append(new AcDbLine(AcGePoint3d(0, 2, 0), AcGePoint3d(1, 2, 0))), c);
  dv::RbPtr hb(acdbEntGet(b));
  const std::wstring handleB = group(hb.get(), 5)->resval.rstring;

  ASSERT_EQ(RTNORM, acdbEntDel(b));
  ASSERT_EQ(RTNORM, acdbEntDel(c));
  EXPECT_EQ(acdbEntGet(b), nullptr);
  ads_name got;
  EXPECT_EQ(RTERROR, acdbEntNext(a, got));  // b and c are gone
  ASSERT_EQ(RTNORM, acdbEntLast(got));
  EXPECT_TRUE(ads_name_equal(got, a));
  // The handle still names the erased entity, so that it can come back.
  ASSERT_EQ(RTNORM, acdbHandEnt(handleB.c_str(), got));
  EXPECT_TRUE(ads_name_equal(got, b));
  ASSERT_EQ(RTNORM, acdbEntDel(got));
  dv::RbPtr back(acdbEntGet(b));
  EXPECT_NE(back, nullptr);
  ASSERT_EQ(RTNORM, acdbEntNext(a, got));
  EXPECT_TRUE(ads_name_equal(got, b));

  for (const wchar_t* bad : {L"FFFFF", L"", L"xyz", L"0"}) EXPECT_EQ(RTERROR, acdbHandEnt(bad, got)) << bad;
  ads_name stale = {a[0] + 1000, a[1]};
  EXPECT_EQ(acdbEntGet(stale), nullptr);
  EXPECT_EQ(RTERROR, acdbEntDel(stale));
  EXPECT_EQ(RTERROR, acdbEntUpd(stale));
  EXPECT_EQ(RTNORM, acdbEntUpd(a));
  ASSERT_EQ(dv::entUpdLog().size(), 1u);
}

TEST_F(EntTest, NamesAndIdsConvertBothWays) {
  const AcDbObjectId id = append(new AcDbPoint(AcGePoint3d(1, 1, 0)));
  ads_name n;
  ASSERT_EQ(Acad::eOk, acdbGetAdsName(n, id));
  AcDbObjectId back;
  ASSERT_EQ(Acad::eOk, acdbGetObjectId(back, n));
  EXPECT_EQ(back, id);
  EXPECT_EQ(Acad::eNullObjectId, acdbGetAdsName(n, AcDbObjectId()));
  ads_name nil = {0, 0};
  EXPECT_EQ(Acad::eNullObjectId, acdbGetObjectId(back, nil));
  ads_name stale = {id.databaseSerial() + 1000, static_cast<std::int64_t>(id.handleValue())};
  EXPECT_EQ(Acad::ePermanentlyErased, acdbGetObjectId(back, stale));
}

TEST_F(EntTest, TablesAreListedSearchedAndExtended) {
  addLayer(L"MARK");
  addLayer(L"HOLES");
  // tblnext walks in table order from the rewind; the name is the second item.
  std::vector<std::wstring> names;
  for (dv::RbPtr r(acdbTblNext(L"layer", 1)); r; r.reset(acdbTblNext(L"LAYER", 0))) {
    ASSERT_EQ(r->restype, 0);
    EXPECT_STREQ(r->resval.rstring, L"LAYER");
    ASSERT_EQ(r->rbnext->restype, 2);
    names.push_back(r->rbnext->resval.rstring);
    EXPECT_EQ(group(r.get(), 5), nullptr);
    EXPECT_EQ(group(r.get(), 100), nullptr);
  }
  EXPECT_EQ(names, (std::vector<std::wstring>{L"0", L"MARK", L"HOLES"}));

  dv::RbPtr mark(acdbTblSearch(L"LAYER", L"mark", 1));
  ASSERT_NE(mark, nullptr);
  dv::RbPtr next(acdbTblNext(L"LAYER", 0));
  EXPECT_STREQ(next->rbnext->resval.rstring, L"HOLES");
  EXPECT_EQ(acdbTblSearch(L"LAYER", L"NOPE", 0), nullptr);
  EXPECT_EQ(acdbTblSearch(L"NOTABLE", L"0", 0), nullptr);

  // A dimension style: its variables under their group codes.
  dv::RbPtr dim(acdbTblSearch(L"DIMSTYLE", L"Standard", 0));
  ASSERT_NE(dim, nullptr);
  EXPECT_STREQ(dim->rbnext->resval.rstring, L"Standard");
  EXPECT_NE(group(dim.get(), 40), nullptr);  // DIMSCALE

  // tblobjname gives the record's entity name; entget its full list.
  ads_name rec;
  ASSERT_EQ(RTNORM, acdbTblObjName(L"BLOCK", L"*Model_Space", rec));
  dv::RbPtr full(acdbEntGet(rec));
  EXPECT_STREQ(group(full.get(), 0)->resval.rstring, L"BLOCK_RECORD");
  EXPECT_EQ(RTERROR, acdbTblObjName(L"BLOCK", L"NOPE", rec));
  EXPECT_TRUE(ads_name_nil(rec));

  // regapp adds once; entmake adds records of the other tables.
  EXPECT_EQ(RTNORM, acdbRegApp(L"QEV_PARTANG"));
  EXPECT_EQ(RTERROR, acdbRegApp(L"qev_partang"));
  EXPECT_EQ(RTERROR, acdbRegApp(L"bad<name"));
  dv::RbPtr layer(acutBuildList(RTDXF0, L"LAYER", 2, L"NEW", 70, 0, 62, 3, 6, L"Continuous", 0));
  ASSERT_EQ(RTNORM, acdbEntMake(layer.get()));
  dv::RbPtr made(acdbTblSearch(L"LAYER", L"NEW", 0));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(group(made.get(), 62)->resval.rint, 3);

  // entmod renames a record.
  ads_name newLayer;
  ASSERT_EQ(RTNORM, acdbTblObjName(L"LAYER", L"NEW", newLayer));
  dv::RbPtr rename(acutBuildList(-1, newLayer, 2, L"RENAMED", 0));
  ASSERT_EQ(RTNORM, acdbEntMod(rename.get()));
  EXPECT_NE(dv::RbPtr(acdbTblSearch(L"LAYER", L"RENAMED", 0)), nullptr);
  EXPECT_EQ(dv::RbPtr(acdbTblSearch(L"LAYER", L"NEW", 0)), nullptr);
}

// Each kind of record: its list makes a copy under another name, entmod
// changes one group and keeps the others, tblsearch shows both.
TEST_F(EntTest, EveryRecordKindIsMadeFromItsListChangedAndSearched) {
  using dv::DxfItem;
  struct RecordSample {
    AcDb::SymbolTableKind kind;
    std::function<void(AcDbSymbolTableRecord*, AcDbDatabase*)> fill;  // beyond the name
    DxfItem change;
  };
  const RecordSample samples[] = {
      {AcDb::kLayerTable,
       [](AcDbSymbolTableRecord* r, AcDbDatabase*) {
         auto* layer = AcDbLayerTableRecord::cast(r);
         layer->setColorIndex(5);
         layer->setIsOff(true);
         layer->setIsPlottable(false);
         layer->setLineWeight(AcDb::kLnWt050);
       },
       DxfItem::ofInt(62, 2)},
      {AcDb::kLinetypeTable,
       [](AcDbSymbolTableRecord* r, AcDbDatabase*) {
         auto* lt = AcDbLinetypeTableRecord::cast(r);
         lt->setComments(L"__ __");
         lt->setNumDashes(2);
         lt->setDashLengthAt(0, 0.5);
         lt->setDashLengthAt(1, -0.25);
         lt->setPatternLength(0.75);
       },
       DxfItem::ofString(3, L"changed")},
      {AcDb::kTextStyleTable,
       [](AcDbSymbolTableRecord* r, AcDbDatabase*) {
         auto* style = AcDbTextStyleTableRecord::cast(r);
         style->setTextSize(3.0);
         style->setObliquingAngle(0.2);
         style->setFileName(L"romans.shx");
       },
       DxfItem::ofReal(50, 0.3)},
      {AcDb::kDimStyleTable,
       [](AcDbSymbolTableRecord* r, AcDbDatabase* db) {
         auto* dim = AcDbDimStyleTableRecord::cast(r);
         dim->setDimscale(2.0);
         dim->setDimdec(3);
         dim->setDimtxsty(dv::findSymbol(db, AcDb::kTextStyleTable, L"Standard"));
       },
       DxfItem::ofReal(40, 3.0)},
      {AcDb::kRegAppTable, nullptr, DxfItem::ofInt(70, 64)},
      {AcDb::kViewTable, nullptr, DxfItem::ofInt(70, 64)},
      {AcDb::kUcsTable, nullptr, DxfItem::ofInt(70, 64)},
      {AcDb::kVportTable, nullptr, DxfItem::ofInt(70, 64)},
  };
  for (const RecordSample& sample : samples) {
    const dv::SymbolTableInfo& table = dv::symbolTable(sample.kind);
    SCOPED_TRACE(dv::toUtf8(table.adsName));
    auto* rec = AcDbSymbolTableRecord::cast(table.recordClass()->create());
    ASSERT_EQ(rec->setName(L"SAMPLE"), Acad::eOk);
    if (sample.fill) sample.fill(rec, db.get());
    addRecord(sample.kind, rec);
    ads_name e;
    ASSERT_EQ(RTNORM, acdbTblObjName(table.adsName, L"SAMPLE", e));
    const dv::DxfItems original = searched(table.adsName, L"SAMPLE");

    dv::RbPtr list(acdbEntGet(e));
    dv::RbPtr copy(dv::dxfItemsToList(withItem(dv::dxfItemsFromList(list.get()), DxfItem::ofString(2, L"COPY"))));
    ASSERT_EQ(RTNORM, acdbEntMake(copy.get()));
    EXPECT_TRUE(sameItems(searched(table.adsName, L"COPY"), withItem(original, DxfItem::ofString(2, L"COPY"))));

    ads_name c;
    ASSERT_EQ(RTNORM, acdbTblObjName(table.adsName, L"COPY", c));
    dv::RbPtr change(dv::dxfItemsToList({DxfItem::ofId(-1, idOf(c)), sample.change}));
    ASSERT_EQ(RTNORM, acdbEntMod(change.get()));
    EXPECT_TRUE(sameItems(searched(table.adsName, L"COPY"),
                          withItem(withItem(original, DxfItem::ofString(2, L"COPY")), sample.change)));
  }
}

// Groups of a record the platform does not interpret (a layer's plot
// style) stay with it through entmod and show in its lists; giving the
// group replaces it.
TEST_F(EntTest, ARecordKeepsTheGroupsItDoesNotInterpretThroughItsLists) {
  using dv::DxfItem;
  const AcDbObjectId mark = addLayer(L"MARK");
  auto modify = [&](const DxfItem& item) {
    dv::RbPtr rb(dv::dxfItemsToList({DxfItem::ofId(-1, mark), item}));
    return acdbEntMod(rb.get());
  };
  auto plotStyles = [] {
    std::vector<AcDbObjectId> out;
    for (const DxfItem& it : searched(L"LAYER", L"MARK"))
      if (it.code == 390) out.push_back(it.id);
    return out;
  };
  const AcDbObjectId style = db->namedObjectsDictionaryId(), other = db->groupDictionaryId();
  ASSERT_EQ(RTNORM, modify(DxfItem::ofId(390, style)));
  EXPECT_EQ(plotStyles(), std::vector<AcDbObjectId>{style});
  ASSERT_EQ(RTNORM, modify(DxfItem::ofInt(62, 3)));
  EXPECT_EQ(plotStyles(), std::vector<AcDbObjectId>{style});
  EXPECT_EQ(group(dv::RbPtr(acdbTblSearch(L"LAYER", L"MARK", 0)).get(), 62)->resval.rint, 3);
  ASSERT_EQ(RTNORM, modify(DxfItem::ofId(390, other)));
  EXPECT_EQ(plotStyles(), std::vector<AcDbObjectId>{other});
}

// A list that gives a linetype's dashes brings its whole pattern: the
// count follows, and nothing of the old dashes stays behind.
TEST_F(EntTest, ALinetypeListThatGivesDashesBringsTheWholePattern) {
  using dv::DxfItem;
  auto* dashed = new AcDbLinetypeTableRecord();
  ASSERT_EQ(dashed->setName(L"DASHED"), Acad::eOk);
  dashed->setNumDashes(2);
  dashed->setDashLengthAt(0, 0.5);
  dashed->setDashLengthAt(1, -0.25);
  dashed->setPatternLength(0.75);
  const AcDbObjectId id = addRecord(AcDb::kLinetypeTable, dashed);
  dv::RbPtr change(dv::dxfItemsToList({DxfItem::ofId(-1, id), DxfItem::ofReal(49, 1.0)}));
  ASSERT_EQ(RTNORM, acdbEntMod(change.get()));
  const dv::DxfItems after = searched(L"LTYPE", L"DASHED");
  const dv::DxfItems pattern(std::find_if(after.begin(), after.end(), [](const DxfItem& it) { return it.code == 73; }),
                             after.end());
  EXPECT_TRUE(sameItems(pattern, {DxfItem::ofInt(73, 1), DxfItem::ofReal(40, 0.75), DxfItem::ofReal(49, 1.0),
                                  DxfItem::ofInt(74, 0)}));
}

// A dimension style's list carries every variable of the one description
// (db/dbdimvars.h) under its code, in its order, and entmod sets each.
TEST_F(EntTest, EveryDimensionVariableTravelsThroughTheStyleList) {
  using dv::DxfItem;
  const std::vector<dv::DimVarDef>& defs = dv::dimVarDefs();
  dv::DxfItems list{DxfItem::ofId(-1, db->dimstyle())};
  for (std::size_t i = 0; i < defs.size(); ++i) {
    const dv::DimVarDef& d = defs[i];
    if (d.kind == dv::RbKind::kString) list.push_back(DxfItem::ofString(d.code, L"v" + std::to_wstring(i)));
    else if (d.kind == dv::RbKind::kReal) list.push_back(DxfItem::ofReal(d.code, 1.5 + static_cast<double>(i)));
    else list.push_back(DxfItem::ofInt(d.code, 10 + static_cast<std::int64_t>(i)));
  }
  dv::RbPtr rb(dv::dxfItemsToList(list));
  ASSERT_EQ(RTNORM, acdbEntMod(rb.get()));

  const auto* style = AcDbDimStyleTableRecord::cast(dv::peekObject(db->dimstyle()));
  ASSERT_NE(style, nullptr);
  for (std::size_t i = 0; i < defs.size(); ++i) {
    DxfItem got;
    ASSERT_TRUE(style->dimVars().get(defs[i].name, got));
    EXPECT_TRUE(sameItems({got}, {list[i + 1]})) << dv::toUtf8(defs[i].name);
  }
  std::vector<int> codes;
  for (const DxfItem& it : searched(L"DIMSTYLE", L"Standard")) codes.push_back(it.code);
  std::vector<int> expected{0, 2, 70};
  for (const dv::DimVarDef& d : defs) expected.push_back(d.code);
  if (!style->dimVars().textStyle.isNull()) expected.push_back(340);  // left out when it names no style
  EXPECT_EQ(codes, expected);
}
