// Entity lists of texts, paragraph texts, block references and regions:
// groups their classes do not understand come back through entget and
// entmod, and a list's whole text replaces the chunks and lines it was
// filed in.

#include <algorithm>
#include <iterator>
#include <memory>

#include "db/dbgeomregion.h"
#include "ent_fixture.h"

using enttest::EntTest;
using enttest::sameItems;
using enttest::withoutIdentity;

namespace {

AcDbRegion* rectangleRegion() {
  std::unique_ptr<AcDbPolyline> pl(dvtest::newPolyline({{0, 0}, {4, 0}, {4, 2}, {0, 2}}, true));
  AcDbVoidPtrArray curves, regions;
  curves.append(pl.get());
  EXPECT_EQ(AcDbRegion::createFromCurves(curves, regions), Acad::eOk);
  return regions.isEmpty() ? nullptr : static_cast<AcDbRegion*>(regions[0]);
}

// Inserts item before position `at` (the end included).
void insertBefore(dv::DxfItems& items, std::size_t at, const dv::DxfItem& item) {
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), item);
}

// Where the n-th (from 0) subclass marker named `marker` stands, or the end.
std::size_t markerAt(const dv::DxfItems& items, const wchar_t* marker, int n = 0) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].code == 100 && items[i].text == marker && n-- == 0) return i;
  return items.size();
}

}  // namespace

TEST_F(EntTest, GroupsTextInsertAndRegionDoNotUnderstandComeBackThroughEntmod) {
  addSampleBlock();
  struct Case {
    const char* what;
    std::function<AcDbEntity*()> make;
    const wchar_t* marker;  // the class's first section
    // Adds groups the class does not understand at the ends of its sections.
    std::function<void(dv::DxfItems&)> add;
  };
  const std::vector<enttest::Sample> samples = enttest::entitySamples();
  auto sample = [&](const char* name) {
    for (const enttest::Sample& s : samples)
      if (std::string(s.name) == name) return std::function<AcDbEntity*()>([this, s] { return s.make(db.get()); });
    return std::function<AcDbEntity*()>();
  };
  const Case cases[] = {
      {"TEXT", sample("TEXT"), L"AcDbText",
       [](dv::DxfItems& items) {
         items.push_back(dv::DxfItem::ofInt(74, 1));
         insertBefore(items, markerAt(items, L"AcDbText", 1), dv::DxfItem::ofString(3, L"extra"));
       }},
      {"MTEXT", sample("MTEXT"), L"AcDbMText",
       [](dv::DxfItems& items) { items.push_back(dv::DxfItem::ofInt(90, 1)); }},
      {"INSERT", sample("INSERT"), L"AcDbBlockReference",
       [](dv::DxfItems& items) { items.push_back(dv::DxfItem::ofInt(70, 2)); }},
      {"REGION", [] { return static_cast<AcDbEntity*>(rectangleRegion()); }, L"AcDbModelerGeometry",
       [](dv::DxfItems& items) { items.push_back(dv::DxfItem::ofInt(290, 1)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.make);
    ads_name e;
    nameOf(append(c.make()), e);
    dv::DxfItems items = dv::dxfItemsFromList(dv::RbPtr(acdbEntGet(e)).get());
    const dv::DxfItems original = items;
    c.add(items);
    // A shadow mode at the end of the entity section.
    insertBefore(items, markerAt(items, c.marker), dv::DxfItem::ofInt(284, 1));
    dv::DxfItems added;
    std::copy_if(items.begin(), items.end(), std::back_inserter(added), [&](const dv::DxfItem& it) {
      return std::find(original.begin(), original.end(), it) == original.end();
    });
    ASSERT_GE(added.size(), 2u);
    dv::RbPtr with(dv::dxfItemsToList(items));
    ASSERT_EQ(RTNORM, acdbEntMod(with.get()));
    dv::RbPtr got(acdbEntGet(e));
    EXPECT_TRUE(sameItems(withoutIdentity(got.get()), withoutIdentity(with.get())));

    // A list of one change keeps them too (a list without markers leaves
    // them at the end of the entity's section and of the object's data).
    dv::RbPtr colour(acutBuildList(-1, e, 62, 5, 0));
    ASSERT_EQ(RTNORM, acdbEntMod(colour.get()));
    const dv::DxfItems after = dv::dxfItemsFromList(dv::RbPtr(acdbEntGet(e)).get());
    for (const dv::DxfItem& it : added) EXPECT_EQ(std::count(after.begin(), after.end(), it), 1) << dv::toUtf8(it.toString());
    EXPECT_EQ(std::count(after.begin(), after.end(), dv::DxfItem::ofInt(62, 5)), 1);
  }
}

TEST_F(EntTest, ModifyWithTheWholeTextReplacesTheChunksAndLinesItWasFiledIn) {
  // An MText of 300 characters goes out in a 3 group and a 1 group.
  auto* m = new AcDbMText();
  m->setContents(std::wstring(300, L'x').c_str());
  ads_name e;
  nameOf(append(m), e);
  dv::RbPtr shortText(acutBuildList(-1, e, 1, L"short", 0));
  ASSERT_EQ(RTNORM, acdbEntMod(shortText.get()));
  AcDbMText* back = nullptr;
  ASSERT_EQ(Acad::eOk, acdbOpenObject(back, idOf(e), AcDb::kForRead));
  EXPECT_STREQ(back->contents(), L"short");
  back->close();

  // Another program's modeler data (1 and 3 lines) replaced by geometry of ours.
  auto* foreign = new AcDbRegion();
  const dv::DxfItems data = {dv::DxfItem::ofString(100, L"AcDbModelerGeometry"), dv::DxfItem::ofInt(70, 1),
                             dv::DxfItem::ofString(1, L"abc"), dv::DxfItem::ofString(3, L"def")};
  AcDbDxfFiler in(data, AcDb::kBagFiler, db.get());
  ASSERT_EQ(foreign->dxfInFields(&in), Acad::eOk) << dv::toUtf8(in.errorMessage());
  ads_name r;
  nameOf(append(foreign), r);
  dv::RbPtr ours(acutBuildList(-1, r, 1, L"region 0 0 1 0 1", 1, L"loop 4", 1, L"0 0 0", 1, L"4 0 0", 1, L"4 2 0", 1,
                               L"0 2 0", 0));
  ASSERT_EQ(RTNORM, acdbEntMod(ours.get()));
  AcDbRegion* region = nullptr;
  ASSERT_EQ(Acad::eOk, acdbOpenObject(region, idOf(r), AcDb::kForRead));
  double area = 0.0;
  EXPECT_EQ(region->getArea(area), Acad::eOk);
  EXPECT_DOUBLE_EQ(area, 8.0);
  region->close();
}
