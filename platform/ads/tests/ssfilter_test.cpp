// A selection filter tested on an entity's own fields (its type, its layer)
// answers what it answers on the entity's whole list, for every class, for
// drawings other programs wrote (kept groups, proxies) and for filters that
// mix groups read from the fields with groups only the whole list gives.

#include <filesystem>
#include <string>

#include "ads/ssfilter.h"
#include "db/dxffile.h"

#include "ent_fixture.h"

using enttest::EntTest;

namespace {

struct Counted {
  int matched = 0;
  int entities = 0;
};

// Each entity of db against the filter both ways; the counts of entities
// and of those that passed.
Counted expectSameAnswerBothWays(AcDbDatabase* db, const dv::SelectionFilter& filter, const std::string& what) {
  Counted c;
  dv::SelectionFilter::Scratch scratch;
  for (Adesk::UInt64 h : db->handles()) {
    const AcDbObjectId id = AcDbObjectId::fromParts(db->serialNumber(), h);
    const auto* ent = AcDbEntity::cast(dv::peekObject(id));
    if (!ent || ent->isErased()) continue;
    ++c.entities;
    const bool whole = filter.matches(dv::entityListItems(id, false, {}, true));
    EXPECT_EQ(filter.matches(ent, id, scratch), whole) << what << " " << id.handle().text();
    c.matched += whole ? 1 : 0;
  }
  return c;
}

// Filters on the type and the layer (names, wildcards, operators, logic)
// and on groups only the whole list gives, alone and mixed with them.
struct FilterCase {
  const char* what;
  resbuf* (*make)();
};
const FilterCase kFilters[] = {
    {"LINE", [] { return acutBuildList(RTDXF0, L"LINE", 0); }},
    {"*LINE,ARC", [] { return acutBuildList(RTDXF0, L"*LINE,ARC", 0); }},
    {"~LINE", [] { return acutBuildList(RTDXF0, L"~LINE", 0); }},
    {"layer 0", [] { return acutBuildList(8, L"0", 0); }},
    {"layer holes", [] { return acutBuildList(8, L"holes", 0); }},
    {"not H*", [] { return acutBuildList(-4, L"<NOT", 8, L"H*", -4, L"NOT>", 0); }},
    {"!= CIRCLE", [] { return acutBuildList(-4, L"!=", RTDXF0, L"CIRCLE", 0); }},
    {"LINE on HOLES", [] { return acutBuildList(RTDXF0, L"LINE", 8, L"HOLES", 0); }},
    {"CIRCLE or red", [] { return acutBuildList(-4, L"<OR", RTDXF0, L"CIRCLE", 62, 1, -4, L"OR>", 0); }},
    {"layer 0 and 40 > 1", [] { return acutBuildList(8, L"0", -4, L">", 40, 1.0, 0); }},
    {"colour 256", [] { return acutBuildList(62, 256, 0); }},
    {"paper space", [] { return acutBuildList(67, 1, 0); }},
    {"BYLAYER", [] { return acutBuildList(6, L"BYLAYER", 0); }},
};

void expectEveryFilterTheSame(AcDbDatabase* db) {
  for (const FilterCase& f : kFilters) {
    dv::RbPtr list(f.make());
    dv::SelectionFilter filter;
    std::wstring why;
    ASSERT_TRUE(filter.parse(list.get(), &why)) << f.what << " " << dv::toUtf8(why);
    expectSameAnswerBothWays(db, filter, f.what);
  }
}

}  // namespace

TEST_F(EntTest, FiltersOnTheFieldsAnswerAsOnTheWholeList) {
  addSampleBlock();
  for (const enttest::Sample& s : enttest::entitySamples()) append(s.make(db.get()));
  const AcDbObjectId holes = addLayer(L"HOLES");
  for (AcDbEntity* e : {static_cast<AcDbEntity*>(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0))),
                        static_cast<AcDbEntity*>(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), 2.0))}) {
    ASSERT_EQ(e->setLayer(holes), Acad::eOk);
    append(e);
  }
  appendTo(db->paperSpaceId(), new AcDbArc(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, -1), 1.0, 0.5, 4.0));
  expectEveryFilterTheSame(db.get());

  // The counts show the filters were tried on entities that pass and on
  // entities that do not.
  dv::RbPtr byLayer(acutBuildList(8, L"HOLES", 0));
  dv::SelectionFilter filter;
  ASSERT_TRUE(filter.parse(byLayer.get()));
  const Counted c = expectSameAnswerBothWays(db.get(), filter, "HOLES");
  EXPECT_EQ(c.matched, 2);
  EXPECT_GT(c.entities, 10);
}

TEST_F(EntTest, FiltersOnTheFieldsAnswerAsOnTheWholeListInDrawingsOfOtherPrograms) {
  namespace fs = std::filesystem;
  const fs::path corpus = fs::path(DORVANE_SOURCE_DIR) / "tests" / "data" / "dxf-corpus";
  for (const char* file : {"dxfjs-testmodelpaperspace.dxf", "dxfjs-entities.dxf", "dxf-parser-blocks2.dxf",
                           "dxf-parser-extendeddata.dxf"}) {
    SCOPED_TRACE(file);
    std::unique_ptr<AcDbDatabase> read;
    std::wstring message;
    ASSERT_EQ(dv::readDxfFile(corpus / file, read, &message), Acad::eOk) << dv::toUtf8(message);
    expectEveryFilterTheSame(read.get());
  }
}
