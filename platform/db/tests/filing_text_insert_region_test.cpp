// Texts, paragraph texts, block references and regions filed through their
// field tables: the form a file carries, what a file or a list may leave out
// or move, values refused without a change, and groups the classes do not
// understand brought back through a drawing file.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/dbgeomregion.h"
#include "db/dxffile.h"
#include "dbtest.h"

using dv::DxfItem;
using dv::DxfItems;
using dvtest::DbTest;

namespace {

// Reduces written items to their group codes in order, so a case can compare the shape of the
// output without comparing values.
std::vector<int> codesOf(const DxfItems& items) {
  std::vector<int> codes;
  for (const DxfItem& it : items) codes.push_back(it.code);
  return codes;
}

// Writes obj's fields through a new filer of the given type, bound to obj's own database; a failed
// write is recorded as a test failure, but whatever items the filer holds are still returned.
DxfItems itemsOf(const AcDbObject* obj, AcDb::FilerType type) {
  AcDbDxfFiler f(type, obj->database());
  EXPECT_EQ(obj->dxfOutFields(&f), Acad::eOk);
  return f.items();
}

// The items of code in order.
DxfItems all(const DxfItems& items, int code) {
  // Keeps the file's order, so the result can be counted (the 100 markers) or read as a sequence
  // (the 3 chunks).
  DxfItems out;
  for (const DxfItem& it : items)
    if (it.code == code) out.push_back(it);
  return out;
}

// The first item of code, or an empty item.
DxfItem first(const DxfItems& items, int code) {
  // When the code is absent, a default item comes back, so a check on its fields fails against the
  // expected value instead of reading past an empty list.
  const DxfItems found = all(items, code);
  return found.empty() ? DxfItem() : found.front();
}

DxfItem str(int code, const wchar_t* s) { return DxfItem::ofString(code, s); }
DxfItem pt(int code, double x, double y, double z) { return DxfItem::ofPoint(code, AcGePoint3d(x, y, z)); }
DxfItem real(int code, double v) { return DxfItem::ofReal(code, v); }
DxfItem num(int code, int v) { return DxfItem::ofInt(code, v); }

// An entity's groups: its entity section on layer 0, then the rest.
DxfItems entity(std::initializer_list<DxfItem> rest) {
  // Every hand-built list starts with the entity marker and layer 0, ahead of the class's own
  // section.
  DxfItems items{str(100, L"AcDbEntity"), str(8, L"0")};
  items.insert(items.end(), rest);
  return items;
}

// Builds a closed 4 by 2 polyline and turns it into exactly one region; the polyline is destroyed
// when this returns, and only the region goes to the caller.
std::unique_ptr<AcDbRegion> rectangleRegion() {
  std::unique_ptr<AcDbPolyline> pl(dvtest::newPolyline({{0, 0}, {4, 0}, {4, 2}, {0, 2}}, true));
  AcDbVoidPtrArray curves, regions;
  curves.append(pl.get());
  EXPECT_EQ(AcDbRegion::createFromCurves(curves, regions), Acad::eOk);
  EXPECT_EQ(regions.length(), 1);
  // The region array holds untyped pointers, so the single result is cast; if no region was made
  // the caller gets null after the failures recorded above.
  return std::unique_ptr<AcDbRegion>(regions.isEmpty() ? nullptr : static_cast<AcDbRegion*>(regions[0]));
}

}  // namespace

// Each case builds an entity outside any database, writes it with the file filer and compares
// every code after the leading owner handle with the expected list.
TEST_F(DbTest, TextsAndInsertsKeepTheFormFilesCarry) {
  const AcDbObjectId standard = dv::findSymbol(db.get(), AcDb::kTextStyleTable, L"Standard");
  const AcDbObjectId block = addBlock(L"B");
  struct Case {
    const char* what;
    std::function<AcDbEntity*()> make;
    std::vector<int> codes;  // after the object's owner (330)
  };
  // Worked shapes: plain text still writes both AcDbText markers but no 11, 72 or 73. Text of 600
  // characters gives 3, 3 and 1 (250 + 250 + 100), and its rotation appears only as the direction
  // 11. Exactly 250 characters gives a single 1 and no 3. The mirrored reference writes 41 and 43
  // but no 42, because its Y scale is 1.
  const Case cases[] = {
      {"left and baseline text: no alignment point, both markers",
       [&] { return new AcDbText(AcGePoint3d(1, 2, 0), L"T", standard, 2.5); },
       {100, 8, 100, 10, 40, 1, 7, 100}},
      {"justified text under a flipped normal",
       [&] {
         // Every setting here adds a code: the angle gives 50, right gives 72, top gives 73 (after
         // the second marker), the point gives 11, the width gives 41, the mirror gives 71 and the
         // normal gives 210.
         auto* t = new AcDbText(AcGePoint3d(1, 2, 3), L"T", standard, 2.5, kGePi / 2);
         t->setHorizontalMode(AcDb::kTextRight);
         t->setVerticalMode(AcDb::kTextTop);
         t->setAlignmentPoint(AcGePoint3d(4, 5, 3));
         t->setNormal(AcGeVector3d(0, 0, -1));
         t->setWidthFactor(0.5);
         t->mirrorInX(true);
         return t;
       },
       {100, 8, 100, 10, 40, 1, 50, 41, 7, 71, 72, 11, 210, 100, 73}},
      {"paragraph text of 600 characters, turned",
       [&] {
         auto* m = new AcDbMText();
         m->setContents(std::wstring(600, L'x').c_str());
         m->setRotation(0.5);
         m->setLineSpacingFactor(1.5);
         return m;
       },
       {100, 8, 100, 10, 40, 41, 71, 72, 3, 3, 1, 7, 11, 44}},
      {"paragraph text of exactly one chunk", [&] {
         auto* m = new AcDbMText();
         m->setContents(std::wstring(250, L'x').c_str());
         return m;
       },
       {100, 8, 100, 10, 40, 41, 71, 72, 1, 7}},
      {"block reference mirrored and turned under a flipped normal",
       [&] {
         // The block name 2 comes before the insertion point 10, and the angle pi is written as
         // 50.
         auto* r = new AcDbBlockReference(AcGePoint3d(1, 2, 3), block);
         r->setScaleFactors(AcGeScale3d(-2, 1, 3));
         r->setRotation(kGePi);
         r->setNormal(AcGeVector3d(0, 0, -1));
         return r;
       },
       {100, 8, 100, 2, 10, 41, 43, 50, 210}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<AcDbEntity> ent(c.make());
    std::vector<int> codes = codesOf(itemsOf(ent.get(), AcDb::kFileFiler));
    ASSERT_FALSE(codes.empty());
    // The owner handle always leads, so the expected lists start after it.
    EXPECT_EQ(codes.front(), 330);
    EXPECT_EQ(std::vector<int>(codes.begin() + 1, codes.end()), c.codes);
  }

  // The values: object coordinates, degrees, chunks of 250 characters.
  AcDbText t(AcGePoint3d(1, 2, 3), L"T", standard, 2.5, kGePi / 2);
  // Under the normal (0,0,-1) the file holds object coordinates, so the test expects x and z
  // negated: (1,2,3) becomes (-1,2,-3) and (4,5,3) becomes (-4,5,-3). The angle pi/2 is written as
  // 90 degrees, and the style is written by name.
  t.setHorizontalMode(AcDb::kTextCenter);
  t.setAlignmentPoint(AcGePoint3d(4, 5, 3));
  t.setNormal(AcGeVector3d(0, 0, -1));
  const DxfItems ti = itemsOf(&t, AcDb::kFileFiler);
  EXPECT_EQ(first(ti, 10).point, AcGePoint3d(-1, 2, -3));
  EXPECT_EQ(first(ti, 11).point, AcGePoint3d(-4, 5, -3));
  EXPECT_DOUBLE_EQ(first(ti, 50).real, 90.0);
  EXPECT_EQ(first(ti, 7).text, L"Standard");
  // The three markers are the entity's one and AcDbText twice.
  EXPECT_EQ(all(ti, 100).size(), 3u);

  AcDbMText m;
  // With 501 characters, the first two full chunks of 250 go to code 3 and the single "c" left
  // over goes to code 1.
  m.setContents((std::wstring(250, L'a') + std::wstring(250, L'b') + L"c").c_str());
  // A quarter turn is written as a direction along world Y, and no 50 appears at all.
  m.setRotation(kGePi / 2);
  const DxfItems mi = itemsOf(&m, AcDb::kFileFiler);
  const DxfItems chunks = all(mi, 3);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].text, std::wstring(250, L'a'));
  EXPECT_EQ(chunks[1].text, std::wstring(250, L'b'));
  EXPECT_EQ(first(mi, 1).text, L"c");
  EXPECT_TRUE(first(mi, 11).point.asVector().isEqualTo(AcGeVector3d::kYAxis));
  EXPECT_TRUE(all(mi, 50).empty());
}

// Each case reads a hand-built list with the file or bag filer into a fresh text and checks what
// was taken, defaulted or moved.
TEST_F(DbTest, TextTakesWhatFilesAndListsLeaveOutOrMove) {
  using F = AcDb::FilerType;
  struct Case {
    const char* what;
    DxfItems items;
    F type;
    std::function<void(const AcDbText&)> check;
  };
  const Case cases[] = {
      {"no alignment point: the position, in object coordinates; degrees",
       entity({str(100, L"AcDbText"), pt(10, 1, 2, 0), real(40, 2.5), str(1, L"x"), real(50, 90.0), num(72, 1),
               pt(210, 0, 0, -1), str(100, L"AcDbText")}),
       AcDb::kFileFiler,
       [](const AcDbText& t) {
         // Code 10 (1,2,0) under the normal (0,0,-1) reads back as (-1,2,0), and the file's 90
         // degrees becomes pi/2. Without an 11 the alignment point falls back to the position, and
         // with no 73 anywhere the mode becomes baseline rather than the preset bottom.
         EXPECT_EQ(t.position(), AcGePoint3d(-1, 2, 0));
         EXPECT_EQ(t.alignmentPoint(), t.position());
         EXPECT_DOUBLE_EQ(t.rotation(), kGePi / 2);
         EXPECT_EQ(t.horizontalMode(), AcDb::kTextCenter);
         EXPECT_EQ(t.verticalMode(), AcDb::kTextBase);
       }},
      {"a file without the second marker: 73 in the first section",
       entity({str(100, L"AcDbText"), pt(10, 1, 2, 0), real(40, 2.5), str(1, L"x"), num(72, 2), pt(11, 5, 2, 0),
               num(73, 3)}),
       AcDb::kFileFiler,
       [](const AcDbText& t) {
         // An older layout with one section still supplies 73: the value 3 is taken as top.
         EXPECT_EQ(t.verticalMode(), AcDb::kTextTop);
         EXPECT_EQ(t.alignmentPoint(), AcGePoint3d(5, 2, 0));
       }},
      {"73 in both sections: the second",
       entity({str(100, L"AcDbText"), pt(10, 1, 2, 0), str(1, L"x"), num(73, 3), str(100, L"AcDbText"), num(73, 1)}),
       AcDb::kFileFiler, [](const AcDbText& t) { EXPECT_EQ(t.verticalMode(), AcDb::kTextBottom); }},
      {"a second section without 73 keeps the first one's",
       entity({str(100, L"AcDbText"), pt(10, 1, 2, 0), str(1, L"x"), num(73, 2), str(100, L"AcDbText")}),
       AcDb::kFileFiler, [](const AcDbText& t) { EXPECT_EQ(t.verticalMode(), AcDb::kTextVertMid); }},
      {"groups a list adds at its end, in the second section",
       entity({str(100, L"AcDbText"), pt(10, 1, 2, 0), real(40, 2.5), str(1, L"x"), str(100, L"AcDbText"),
               real(41, 0.5), real(50, 1.0)}),
       AcDb::kBagFiler,
       [](const AcDbText& t) {
         EXPECT_EQ(t.widthFactor(), 0.5);
         EXPECT_EQ(t.rotation(), 1.0);
         EXPECT_EQ(t.position(), AcGePoint3d(1, 2, 0));
       }},
      {"a list without markers; radians",
       {pt(10, 1, 2, 0), real(40, 2.5), str(1, L"x"), num(72, 4), pt(11, 3, 3, 0), num(73, 2), real(50, 0.5)},
       AcDb::kBagFiler,
       [](const AcDbText& t) {
         // A bag list needs no markers, and its 50 is read as radians, unlike a file's degrees.
         EXPECT_EQ(t.horizontalMode(), AcDb::kTextMid);
         EXPECT_EQ(t.verticalMode(), AcDb::kTextVertMid);
         EXPECT_EQ(t.alignmentPoint(), AcGePoint3d(3, 3, 0));
         EXPECT_EQ(t.rotation(), 0.5);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AcDbText t;
    // Presetting bottom shows whether the read replaces the vertical mode; in the first case, a
    // list with no 73 still resets it to baseline.
    t.setVerticalMode(AcDb::kTextBottom);  // what the file or list says replaces it
    AcDbDxfFiler f(c.items, c.type, db.get());
    // On failure the filer's own message is printed, naming the group it refused.
    ASSERT_EQ(t.dxfInFields(&f), Acad::eOk) << dv::toUtf8(f.errorMessage());
    c.check(t);
  }
}

TEST_F(DbTest, MTextJoinsItsChunksAndTakesItsRotationFromTheDirection) {
  struct Case {
    const char* what;
    DxfItems items;
    const wchar_t* contents;
    double rotation;
  };
  // Builds a paragraph text with position at the origin and height 2.5, followed by the case's own
  // groups.
  auto mtext = [](std::initializer_list<DxfItem> rest) {
    DxfItems items = entity({str(100, L"AcDbMText"), pt(10, 0, 0, 0), real(40, 2.5)});
    items.insert(items.end(), rest);
    return items;
  };
  // Chunks join in order before the last piece. 50 is radians even in a file. A nonzero direction
  // sets the rotation wherever it stands: (0,1,0) gives pi/2 and (-1,0,0) gives pi. A zero
  // direction is ignored, so 50 stands. Neither group resets the preset 1.0 to 0.
  const Case cases[] = {
      {"chunks, then the last piece", mtext({str(3, L"ab"), str(3, L"cd"), str(1, L"e")}), L"abcde", 0.0},
      {"50 alone, in radians in a file too", mtext({str(1, L"x"), real(50, 0.5)}), L"x", 0.5},
      {"the direction wins over 50", mtext({str(1, L"x"), real(50, 0.5), pt(11, 0, 1, 0)}), L"x", kGePi / 2},
      {"and so it does before it", mtext({str(1, L"x"), pt(11, -1, 0, 0), real(50, 0.5)}), L"x", kGePi},
      {"a zero direction leaves 50", mtext({str(1, L"x"), pt(11, 0, 0, 0), real(50, 0.25)}), L"x", 0.25},
      {"neither: not turned", mtext({str(1, L"x")}), L"x", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AcDbMText m;
    // The preset 1.0 makes the last case show a reset to zero rather than a kept value.
    m.setRotation(1.0);
    AcDbDxfFiler f(c.items, AcDb::kFileFiler, db.get());
    ASSERT_EQ(m.dxfInFields(&f), Acad::eOk) << dv::toUtf8(f.errorMessage());
    EXPECT_STREQ(m.contents(), c.contents);
    EXPECT_DOUBLE_EQ(m.rotation(), c.rotation);
  }

  // A copy keeps the rotation itself, not one recomputed from its direction.
  AcDbMText m;
  // A tilted normal and a negative angle check that the clone copies the angle exactly, with no
  // loss from a trip through a direction.
  m.setRotation(-0.5);
  m.setNormal(AcGeVector3d(1, 2, 3));
  m.setContents(std::wstring(300, L'y').c_str());
  std::unique_ptr<AcDbMText> copy(AcDbMText::cast(m.clone()));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->rotation(), -0.5);
  EXPECT_EQ(std::wstring(copy->contents()), std::wstring(300, L'y'));
}

// A direction read is kept as it came (world Y, not the (6e-17 1 0) of its
// angle), through a copy too (the binary filer carries it); a transform
// turns it and a new normal makes it anew from the angle, in the new plane.
TEST_F(DbTest, AnMTextKeepsTheDirectionItReadUntilItIsTurned) {
  AcDbMText m;
  AcDbDxfFiler f(entity({str(100, L"AcDbMText"), pt(10, 0, 0, 0), real(40, 2.5), str(1, L"x"), pt(11, 0, 1, 0)}),
                 AcDb::kFileFiler, db.get());
  ASSERT_EQ(m.dxfInFields(&f), Acad::eOk) << dv::toUtf8(f.errorMessage());
  EXPECT_TRUE(dvtest::sameVector(m.direction(), AcGeVector3d::kYAxis));
  EXPECT_EQ(m.rotation(), kGePi / 2);
  std::unique_ptr<AcDbMText> copy(AcDbMText::cast(m.clone()));
  ASSERT_TRUE(copy);
  EXPECT_TRUE(dvtest::sameVector(copy->direction(), AcGeVector3d::kYAxis));
  EXPECT_EQ(copy->rotation(), kGePi / 2);
  const DxfItem saved = first(itemsOf(copy.get(), AcDb::kFileFiler), 11);
  EXPECT_TRUE(dvtest::sameVector(saved.point.asVector(), AcGeVector3d::kYAxis));

  // A quarter turn about Z takes world Y to world -X, so the angle becomes pi, within rounding.
  ASSERT_EQ(copy->transformBy(AcGeMatrix3d::rotation(kGePi / 2, AcGeVector3d::kZAxis)), Acad::eOk);
  EXPECT_TRUE(copy->direction().isEqualTo(-AcGeVector3d::kXAxis));
  EXPECT_NEAR(copy->rotation(), kGePi, 1e-12);
  // Facing +Y, the plane's X axis is world -X and its Y axis world Z.
  ASSERT_EQ(m.setNormal(AcGeVector3d::kYAxis), Acad::eOk);
  // The kept direction is dropped: the angle pi/2 is applied in the new plane, whose Y axis is
  // world Z.
  EXPECT_TRUE(m.direction().isEqualTo(AcGeVector3d::kZAxis));
  EXPECT_EQ(m.rotation(), kGePi / 2);
}

TEST_F(DbTest, InsertTakesMirroredScalesAndLeavesAttributesFollowToTheFile) {
  addBlock(L"B");
  AcDbBlockReference r;
  // The name "b" finds block "B", so the lookup does not depend on case. The only scale given is X
  // at -2, so Y stays 1. The -90 degrees is expected back as 1.5 pi, brought into the range 0 to 2
  // pi.
  AcDbDxfFiler f(entity({str(100, L"AcDbBlockReference"), num(66, 1), str(2, L"b"), pt(10, 1, 2, 0), real(41, -2.0),
                         real(50, -90.0)}),
                 AcDb::kFileFiler, db.get());
  ASSERT_EQ(r.dxfIn(&f), Acad::eOk) << dv::toUtf8(f.errorMessage());
  EXPECT_EQ(r.blockTableRecord(), dv::findSymbol(db.get(), AcDb::kBlockTable, L"B"));
  EXPECT_EQ(r.scaleFactors().sx, -2.0);
  EXPECT_EQ(r.scaleFactors().sy, 1.0);
  EXPECT_DOUBLE_EQ(r.rotation(), 1.5 * kGePi);
  EXPECT_TRUE(r.keptGroups().empty());  // 66 is the drawing file's
}

// Each case files an entity into a block, writes it as a bag list, applies a valid change plus one
// fault, and reads it back. It expects the error and message, and a text form identical to the one
// taken before.
TEST_F(DbTest, RefusedValuesLeaveTextsInsertsAndRegionsAsTheyWere) {
  const AcDbObjectId standard = dv::findSymbol(db.get(), AcDb::kTextStyleTable, L"Standard");
  const AcDbObjectId b = addBlock(L"B");
  const AcDbObjectId c = addBlock(L"C");
  using Edit = std::function<void(DxfItems&)>;
  // Sets the first item of the code (or adds it at the end).
  auto set = [](DxfItem item) -> Edit {
    return [item](DxfItems& items) {
      for (DxfItem& it : items)
        if (it.code == item.code) {
          it = item;
          return;
        }
      items.push_back(item);
    };
  };
  // Applies a, then b2, to the same list.
  auto both = [](Edit a, Edit b2) -> Edit {
    return [a, b2](DxfItems& items) {
      a(items);
      b2(items);
    };
  };
  struct Case {
    const char* what;
    std::function<AcDbEntity*()> make;
    AcDbObjectId block;
    Edit edit;  // a valid change with a fault
    Acad::ErrorStatus status;
    const wchar_t* message;
  };
  auto text = [&] {
    auto* t = new AcDbText(AcGePoint3d(1, 2, 0), L"T", standard, 2.5);
    t->setHorizontalMode(AcDb::kTextCenter);
    return t;
  };
  auto mtext = [&] {
    auto* m = new AcDbMText();
    m->setContents(std::wstring(300, L'x').c_str());
    return m;
  };
  // References block C, so it can be filed inside B; the self-reference case then renames its
  // target to "b", that is, B itself.
  auto insert = [&] { return new AcDbBlockReference(AcGePoint3d(1, 1, 0), c); };
  auto region = [&]() -> AcDbEntity* { return rectangleRegion().release(); };
  // A valid move of the position, made along with each fault, shows that the whole read is
  // refused: nothing up to the fault is applied.
  const Edit moved = set(pt(10, 7, 7, 0));
  const Case cases[] = {
      {"text: horizontal mode out of range", text, db->modelSpaceId(), both(moved, set(num(72, 6))),
       Acad::eBadDxfSequence, L"group 72: the value does not fit the code"},
      {"text: vertical mode out of range", text, db->modelSpaceId(), both(moved, set(num(73, -1))),
       Acad::eBadDxfSequence, L"group 73: the value does not fit the code"},
      {"text: unknown style", text, db->modelSpaceId(), both(moved, set(str(7, L"NOPE"))), Acad::eInvalidInput,
       L"text style NOPE does not exist"},
      {"text: width factor 0", text, db->modelSpaceId(), both(moved, set(real(41, 0.0))), Acad::eBadDxfSequence,
       L"group 41: the value does not fit the code"},
      {"mtext: attachment out of range", mtext, db->modelSpaceId(),
       both(both(set(str(1, L"new")), set(pt(11, 0, 1, 0))), set(num(71, 10))), Acad::eBadDxfSequence,
       L"group 71: the value does not fit the code"},
      {"mtext: height not positive", mtext, db->modelSpaceId(), both(set(str(1, L"new")), set(real(40, 0.0))),
       Acad::eBadDxfSequence, L"group 40: the value does not fit the code"},
      {"insert: zero scale", insert, db->modelSpaceId(), both(moved, set(real(42, 0.0))), Acad::eBadDxfSequence,
       L"group 42: the value does not fit the code"},
      {"insert: unknown block", insert, db->modelSpaceId(), both(moved, set(str(2, L"NOPE"))), Acad::eInvalidInput,
       L"block NOPE does not exist"},
      {"insert: the block it is in", insert, b, both(moved, set(str(2, L"b"))), Acad::eSelfReference,
       L"block B inserts itself"},
      {"region: geometry that does not read", region, db->modelSpaceId(),
       [](DxfItems& items) {
         // Every existing geometry line is removed and replaced with lines the reader cannot
         // parse.
         std::erase_if(items, [](const DxfItem& it) { return it.code == 1; });
         items.push_back(str(1, L"region 0 0 1 0 1"));
         items.push_back(str(1, L"loop 3"));
         items.push_back(str(1, L"0 0 0"));
       },
       Acad::eBadDxfSequence, L"REGION geometry is not readable"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Opening the filed entity for write lets the read be attempted on a database-resident object.
    const AcDbObjectId id = appendTo(k.block, k.make());
    AcDbEntity* ent = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(ent, id, AcDb::kForWrite), Acad::eOk);
    // The entity's full text form serves as the before image for comparison after the refused
    // read.
    const std::wstring before = dvtest::dxfText(ent);
    DxfItems items = itemsOf(ent, AcDb::kBagFiler);
    k.edit(items);
    AcDbDxfFiler f(items, AcDb::kBagFiler, db.get());
    EXPECT_EQ(ent->dxfInFields(&f), k.status);
    EXPECT_EQ(f.errorMessage(), k.message);
    EXPECT_EQ(dvtest::dxfText(ent), before);
    // Each case closes its entity before the next one is filed.
    ent->close();
  }
}

// Writes a drawing holding a block, a text, a paragraph text, a reference and a region, then
// splices unknown groups into each record. The drawing is read and written again, and the new text
// must match the edited text byte for byte.
TEST_F(DbTest, GroupsTheClassesDoNotUnderstandComeBackThroughADrawingFile) {
  const AcDbObjectId b = addBlock(L"B");
  appendTo(b, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  // A null style id leaves the text's style unset.
  auto* t = new AcDbText(AcGePoint3d(1, 2, 0), L"T", AcDbObjectId(), 2.5);
  t->setVerticalMode(AcDb::kTextTop);
  t->setAlignmentPoint(AcGePoint3d(1, 2, 0));
  append(t);
  auto* m = new AcDbMText();
  m->setContents(std::wstring(260, L'x').c_str());
  append(m);
  append(new AcDbBlockReference(AcGePoint3d(5, 5, 0), b));
  append(rectangleRegion().release());
  std::string file;
  ASSERT_EQ(dv::writeDxf(db.get(), file), Acad::eOk);

  // Groups put at the end of sections, where a file of this writer keeps
  // what it does not understand.
  auto record = [&](const std::string& type) {
    // The search starts after ENTITIES, and the "  0\n" prefix keeps "TEXT" from matching inside
    // "MTEXT". The end is the next record's start, so inserting there puts groups at the record's
    // end.
    const std::size_t at = file.find("  0\n" + type + "\n", file.find("ENTITIES"));
    EXPECT_NE(at, std::string::npos) << type;
    return std::make_pair(at, file.find("  0\n", at + 1));
  };
  auto insertAt = [&](std::size_t at, const std::string& groups) { file.insert(at, groups); };
  {
    const auto [from, to] = record("REGION");
    // Each group is a code line followed by a value line, with codes right-aligned to three
    // characters as the writer prints them.
    insertAt(to, "290\n1\n");
  }
  {
    const auto [from, to] = record("INSERT");
    insertAt(to, " 70\n2\n 71\n3\n");
  }
  {
    const auto [from, to] = record("MTEXT");
    insertAt(to, " 90\n1\n 63\n5\n");
  }
  {
    const auto [from, to] = record("TEXT");
    // 74 goes at the end, after the second marker. It is inserted first because it lies beyond
    // both markers and so moves neither offset.
    insertAt(to, " 74\n1\n");
    const std::size_t first = file.find("100\nAcDbText\n", from);
    const std::size_t second = file.find("100\nAcDbText\n", first + 1);
    // Both markers must fall within the TEXT record, or the insertions would land in another
    // entity.
    ASSERT_LT(second, to);
    // The later insertion comes first, so the offset of the first marker is still valid
    // afterwards; 3 ends the first AcDbText section and 420 ends the entity section.
    insertAt(second, "  3\nextra\n");
    insertAt(first, "420\n255\n");
  }

  std::unique_ptr<AcDbDatabase> back;
  std::wstring msg;
  ASSERT_EQ(dv::readDxf(file, back, &msg), Acad::eOk) << dv::toUtf8(msg);
  std::string again;
  ASSERT_EQ(dv::writeDxf(back.get(), again), Acad::eOk);
  // An exact match means each unknown group was kept and written back in the section where it was
  // read.
  EXPECT_EQ(again, file);
}
