// A class's filing plan: a member's value and an accessor's go through the
// same steps (members of each type found where they lie), and a table
// whose field does not fit its code is refused when its plan is made.

#include <stdexcept>

#include "db/dbfields.h"

#include "dbtest.h"

using dvtest::DbTest;

namespace {
struct PlanTest;
using K = dv::FieldKind;
}  // namespace

// A text's fields twice: as its members, and as accessors that give and set
// the same values as items.
template <>
struct dv::FieldAccess<PlanTest> {
  using T = AcDbText;
  static const T* text(const AcDbObject* o) { return static_cast<const T*>(o); }
  static T* text(AcDbObject* o) { return static_cast<T*>(o); }

  static dv::ClassFields asMembers() {
    return {{{L"PlanTest",
              {
                  dv::field<&T::thickness_>(39, K::kReal).orDefault(0.0),
                  dv::field<&T::position_>(10, K::kOcsPoint).ocsOf<&T::normal_>(),
                  dv::field<&T::alignment_>(11, K::kPoint2d),
                  dv::field<&T::text_>(1, K::kString),
                  dv::field<&T::rotation_>(50, K::kAngle).orDefault(0.0),
                  dv::field<&T::style_>(7, K::kSymbol).symbol(AcDb::kTextStyleTable, L"text style", L"Standard"),
                  dv::field<&T::hmode_>(72, K::kInt).orDefault(AcDb::kTextLeft),
                  dv::field<&AcDbEntity::color_>(62, K::kInt).orDefault(kColorByLayer),
                  dv::field<&T::normal_>(210, K::kNormal).orDefault(AcGeVector3d::kZAxis),
              }}}};
  }

  // A whole-number member through accessors, as an item of a member
  // carries it (kLong).
  template <auto M>
  static dv::FieldDef whole(int code) {
    return dv::field(
        code, K::kInt,
        [](const AcDbObject* o, DxfItem& it) {
          it.kind = RbKind::kLong;
          it.integer = text(o)->*M;
        },
        [](AcDbObject* o, const DxfItem& it) { text(o)->*M = static_cast<std::remove_reference_t<decltype(text(o)->*M)>>(it.integer); });
  }

  static dv::ClassFields asAccessors() {
    return {{{L"PlanTest",
              {
                  dv::field(
                      39, K::kReal, [](const AcDbObject* o, DxfItem& it) { it = DxfItem::ofReal(39, text(o)->thickness_); },
                      [](AcDbObject* o, const DxfItem& it) { text(o)->thickness_ = it.real; })
                      .orDefault(0.0),
                  dv::field(
                      10, K::kOcsPoint,
                      [](const AcDbObject* o, DxfItem& it) { it = DxfItem::ofPoint(10, text(o)->position_); },
                      [](AcDbObject* o, const DxfItem& it) { text(o)->position_ = it.point; })
                      .ocsOf<&T::normal_>(),
                  dv::field(
                      11, K::kPoint2d,
                      [](const AcDbObject* o, DxfItem& it) { it = DxfItem::ofPoint(11, text(o)->alignment_); },
                      [](AcDbObject* o, const DxfItem& it) { text(o)->alignment_ = it.point; }),
                  dv::field(
                      1, K::kString, [](const AcDbObject* o, DxfItem& it) { it = DxfItem::ofString(1, text(o)->text_); },
                      [](AcDbObject* o, const DxfItem& it) { text(o)->text_ = it.text; }),
                  dv::field(
                      50, K::kAngle, [](const AcDbObject* o, DxfItem& it) { it = DxfItem::ofReal(50, text(o)->rotation_); },
                      [](AcDbObject* o, const DxfItem& it) { text(o)->rotation_ = it.real; })
                      .orDefault(0.0),
                  dv::field(
                      7, K::kSymbol, [](const AcDbObject* o, DxfItem& it) { it = DxfItem::ofId(7, text(o)->style_); },
                      [](AcDbObject* o, const DxfItem& it) { text(o)->style_ = it.id; })
                      .symbol(AcDb::kTextStyleTable, L"text style", L"Standard"),
                  whole<&T::hmode_>(72).orDefault(AcDb::kTextLeft),
                  whole<&AcDbEntity::color_>(62).orDefault(kColorByLayer),
                  dv::field(
                      210, K::kNormal,
                      [](const AcDbObject* o, DxfItem& it) {
                        const AcGeVector3d& n = text(o)->normal_;
                        it = DxfItem::ofPoint(210, AcGePoint3d(n.x, n.y, n.z));
                      },
                      [](AcDbObject* o, const DxfItem& it) { text(o)->normal_.set(it.point.x, it.point.y, it.point.z); })
                      .orDefault(AcGeVector3d::kZAxis),
              }}}};
  }

  // A member whose type cannot hold the field's kind.
  static dv::FieldDef textAsReal() { return dv::field<&T::text_>(40, K::kReal); }
};

namespace {
using Access = dv::FieldAccess<PlanTest>;

std::unique_ptr<AcDbText> sampleText(AcDbDatabase* db, bool plain) {
  // Points with Z 0: a 2D point reads back without one.
  auto t = std::make_unique<AcDbText>(AcGePoint3d(1, 2, 0), L"Plan", dv::findSymbol(db, AcDb::kTextStyleTable, L"Standard"),
                                      2.5, plain ? 0.0 : 0.75);
  if (plain) return t;
  t->setNormal(AcGeVector3d(0, 1, 0));  // exact: a normal read is made a unit vector again
  t->setThickness(0.5);
  t->setHorizontalMode(AcDb::kTextCenter);
  t->setAlignmentPoint(AcGePoint3d(4, 5, 0));
  t->setColorIndex(3);
  return t;
}

dv::DxfItems written(const dv::ClassFields& table, const AcDbObject* obj, AcDbDatabase* db, AcDb::FilerType type,
                     bool defaults) {
  AcDbDxfFiler f(type, db);
  f.setIncludesDefaultValues(defaults);
  EXPECT_EQ(table.plan().dxfOut(obj, &f), Acad::eOk);
  return f.items();
}

// Items alike group for group, a point's flatness included.
void expectSameItems(const dv::DxfItems& a, const dv::DxfItems& b) {
  ASSERT_EQ(dv::dxfItemsToString(a), dv::dxfItemsToString(b));
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_TRUE(a[i] == b[i]) << dv::toUtf8(a[i].toString());
    EXPECT_EQ(a[i].flat, b[i].flat) << dv::toUtf8(a[i].toString());
  }
}


}  // namespace

TEST_F(DbTest, MembersAndAccessorsFileAlikeEveryWay) {
  const dv::ClassFields members = Access::asMembers();
  const dv::ClassFields accessors = Access::asAccessors();
  for (bool plain : {true, false}) {
    SCOPED_TRACE(plain ? "at the defaults" : "away from them");
    const std::unique_ptr<AcDbText> text = sampleText(db.get(), plain);
    for (AcDb::FilerType type : {AcDb::kBagFiler, AcDb::kFileFiler})
      for (bool defaults : {false, true}) {
        SCOPED_TRACE(testing::Message() << "filer " << type << (defaults ? ", defaults included" : ""));
        const dv::DxfItems byMember = written(members, text.get(), db.get(), type, defaults);
        expectSameItems(written(accessors, text.get(), db.get(), type, defaults), byMember);
        // Read back both ways, each gives the table's fields back.
        for (const dv::ClassFields* table : {&members, &accessors}) {
          AcDbText back;
          AcDbDxfFiler in(byMember, type, db.get());
          ASSERT_EQ(table->plan().dxfIn(&back, &in), Acad::eOk) << dv::toUtf8(in.errorMessage());
          expectSameItems(written(members, &back, db.get(), AcDb::kBagFiler, true),
                          written(members, text.get(), db.get(), AcDb::kBagFiler, true));
        }
      }
    // The binary filing: the same bytes, read back by either.
    AcDbDwgFiler byMember, byAccessor;
    ASSERT_EQ(members.plan().dwgOut(text.get(), &byMember), Acad::eOk);
    ASSERT_EQ(accessors.plan().dwgOut(text.get(), &byAccessor), Acad::eOk);
    EXPECT_EQ(byMember.bytes(), byAccessor.bytes());
    for (const dv::ClassFields* table : {&members, &accessors}) {
      AcDbText back;
      byMember.rewind();
      ASSERT_EQ(table->plan().dwgIn(&back, &byMember), Acad::eOk);
      expectSameItems(written(members, &back, db.get(), AcDb::kBagFiler, true),
                      written(members, text.get(), db.get(), AcDb::kBagFiler, true));
    }
  }
}

TEST(FilingPlan, RefusesAFieldThatDoesNotFitItsCode) {
  const auto noValue = +[](const AcDbObject*, dv::DxfItem&) {};
  const struct {
    const char* what;
    dv::FieldDef field;
  } cases[] = {
      {"a real under a whole number's code", dv::field(70, K::kReal, noValue, nullptr)},
      {"a whole number under a real's code", dv::field(40, K::kInt, noValue, nullptr)},
      {"a string under a point's code", dv::field(10, K::kString, noValue, nullptr)},
      {"an OCS point without its normal", dv::field(10, K::kOcsPoint, noValue, nullptr)},
      {"a member of another type", Access::textAsReal()},
  };
  for (const auto& c : cases) EXPECT_THROW(dv::ClassFields({{L"Refused", {c.field}}}), std::logic_error) << c.what;
  EXPECT_NO_THROW(dv::ClassFields({{L"Fits", {dv::field(70, K::kInt, noValue, nullptr)}}}));
}
