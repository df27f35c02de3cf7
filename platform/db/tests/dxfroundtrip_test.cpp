// Drawing files written and read back: the independent check takes what
// the writer makes, and a file reopens to the same database (objects,
// handles, owners, properties, xdata, tables, header), written again to the
// same bytes.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "db/tests/dxfcheck.h"

#include "dxftest.h"

using dvtest::DbTest;

namespace {

// A module's own entity class, filed under its own subclass marker.
class DxfMark : public AcDbEntity {
 public:
  // The class is registered by rxInit in buildSample and removed with deleteAcRxClass in the proxy
  // test, so the same file is read both with and without it.
  ACRX_DECLARE_MEMBERS(DxfMark);
  // pos and size follow the AcDbEntity fields in both filers; the proxy test expects (3,4,5) and
  // 0.75 to come back after a pass through a proxy.
  AcGePoint3d pos;
  double size = 1.0;

  // Base fields go first, then pos, then size; dwgInFields reads in the same order, so the two
  // methods must change together.
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* f) const override {
    AcDbEntity::dwgOutFields(f);
    f->writePoint3d(pos);
    f->writeDouble(size);
    return f->filerStatus();
  }
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* f) override {
    // A failed base read returns at once rather than reading this class's fields from a misaligned
    // filer.
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(f); es != Acad::eOk) return es;
    f->readPoint3d(&pos);
    f->readDouble(&size);
    return f->filerStatus();
  }
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* f) const override {
    AcDbEntity::dxfOutFields(f);
    // The 100 marker separates this class's groups from AcDbEntity's; dxfInFields demands the same
    // string, so a rename must touch both.
    f->writeItem(100, L"DxfMarkData");
    f->writeItem(10, pos);
    f->writeItem(40, size);
    return f->filerStatus();
  }
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* f) override {
    if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(f); es != Acad::eOk) return es;
    // Base groups not followed by this exact marker make the record fail as a bad sequence.
    if (!f->atSubclassData(L"DxfMarkData")) return Acad::eBadDxfSequence;
    dv::DxfItem p, s;
    // Exactly two items are read, in order, and only their types are checked, not their group
    // codes: a point first, then a real. A missing item or a wrong type fails the read.
    if (f->readItem(p) != Acad::eOk || f->readItem(s) != Acad::eOk || !p.getPoint(pos) || !s.getReal(size))
      return Acad::eBadDxfSequence;
    return Acad::eOk;
  }
};

// The DXF name DXFMARK and the application text "DXF TEST MARKS" are what the format test expects
// in the CLASS record and what the proxy keeps as its original names.
ACRX_DXF_DEFINE_MEMBERS(DxfMark, AcDbEntity, AcDb::kDHL_CURRENT, AcDb::kMReleaseCurrent, AcRx::kEraseAllowed, DXFMARK,
                        "DXF TEST MARKS")

// The text of the record with that handle, from its 0 group up to the next.
std::string recordWithHandle(const std::string& text, const std::string& handle) {
  // The trailing newline stops handle "1A" matching "1A3", and the leading one anchors the match
  // on a group code line.
  const std::size_t at = text.find("\n  5\n" + handle + "\n");
  if (at == std::string::npos) return "";
  // The record starts at the last 0 group before its handle.
  const std::size_t begin = text.rfind("  0\n", at);
  // The +1 keeps the newline ending the record's last value. Example: "  0\nLINE\n  5\n2A\n
  // 8\n0\n  0\nARC..." with handle 2A gives "  0\nLINE\n  5\n2A\n  8\n0\n".
  return text.substr(begin, text.find("\n  0\n", at) + 1 - begin);
}

std::string handleText(const AcDbObjectId& id) { return dv::toUtf8(id.handle().text()); }

class DxfRoundTrip : public DbTest {
 protected:
  // Ownership of the resbuf chain passes to this helper, which releases it after setting it on the
  // object.
  void setXData(AcDbObjectId id, resbuf* list) {
    AcDbObject* obj = nullptr;
    ASSERT_EQ(acdbOpenObject(obj, id, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(obj->setXData(list), Acad::eOk);
    obj->close();
    acutRelRb(list);
  }

  // A drawing with every class, table and owner relation the files carry.
  // tilted adds a circle off the XY plane: its object coordinates make its
  // centre come back within a bit or two, not bit for bit.
  void buildSample(bool tilted = true) {
    // The class must be registered before a DxfMark is appended and written.
    DxfMark::rxInit();
    auto* dashed = new AcDbLinetypeTableRecord();
    dashed->setName(L"DASHED");
    dashed->setComments(L"__ __ __");
    dashed->setNumDashes(2);
    dashed->setDashLengthAt(0, 0.5);
    dashed->setDashLengthAt(1, -0.25);
    // 0.75 is the dash 0.5 plus the length of the -0.25 gap.
    dashed->setPatternLength(0.75);
    const AcDbObjectId dashedId = addRecord(AcDb::kLinetypeTable, dashed);
    auto* contour = new AcDbLayerTableRecord();
    contour->setName(L"Contour");
    contour->setColorIndex(1);
    // The layer points at a record in another table, so that reference must survive as a handle.
    contour->setLinetypeObjectId(dashedId);
    const AcDbObjectId contourId = addRecord(AcDb::kLayerTable, contour);
    auto* hidden = new AcDbLayerTableRecord();
    hidden->setName(L"Hidden");
    hidden->setColorIndex(8);
    hidden->setIsOff(true);
    hidden->setIsLocked(true);
    addRecord(AcDb::kLayerTable, hidden);
    auto* note = new AcDbTextStyleTableRecord();
    note->setName(L"NOTE");
    note->setTextSize(3.0);
    note->setFileName(L"romans.shx");
    const AcDbObjectId noteId = addRecord(AcDb::kTextStyleTable, note);
    auto* ord = new AcDbDimStyleTableRecord();
    ord->setName(L"ORD");
    ord->setDimscale(2.0);
    // The dimension style's text style reference is written under group 105, which the format test
    // looks for.
    ord->setDimtxsty(noteId);
    addRecord(AcDb::kDimStyleTable, ord);
    // The line's xdata below names both applications; the format test expects an APPID record for
    // each.
    ASSERT_EQ(registerApp(L"WIRDIR"), Acad::eOk);
    ASSERT_EQ(registerApp(L"QEV_PARTANG"), Acad::eOk);
    // These header values are read back in the first test and, for the current layer, looked for
    // as $CLAYER in the text.
    db->setClayer(contourId);
    db->setTextsize(3.5);
    db->setCecolorIndex(3);
    db->setDimscale(4.0);

    // Blocks: BOLT, and PAIR inserting BOLT twice.
    auto* bolt = new AcDbBlockTableRecord();
    bolt->setName(L"BOLT");
    bolt->setOrigin(AcGePoint3d(1, 2, 0));
    const AcDbObjectId boltId = addRecord(AcDb::kBlockTable, bolt);
    // The circle is centred on the block's origin (1,2,0).
    appendTo(boltId, new AcDbCircle(AcGePoint3d(1, 2, 0), AcGeVector3d::kZAxis, 1.5));
    appendTo(boltId, new AcDbLine(AcGePoint3d(0, 2, 0), AcGePoint3d(2, 2, 0)));
    auto* pair = new AcDbBlockTableRecord();
    pair->setName(L"PAIR");
    const AcDbObjectId pairId = addRecord(AcDb::kBlockTable, pair);
    // PAIR nests BOLT twice, so block references reach through two levels.
    appendTo(pairId, new AcDbBlockReference(AcGePoint3d(0, 0, 0), boltId));
    appendTo(pairId, new AcDbBlockReference(AcGePoint3d(5, 0, 0), boltId));

    const AcDbObjectId ms = db->modelSpaceId();
    // The coordinates test number text: 1/3 must be written with 17 significant digits, 2.5e-300
    // in exponent form, and all of them must read back bit for bit.
    line = appendTo(ms, new AcDbLine(AcGePoint3d(0.1, 1.0 / 3.0, -2.5e-300), AcGePoint3d(123456789.123456789, 1e21, 0)));
    // WIRDIR carries a braced list; QEV_PARTANG carries 70000 under 1071, beyond what a 1070 value
    // holds, and a 1010 point. The first test reads back only QEV_PARTANG.
    setXData(line, acutBuildList(1001, L"WIRDIR", 1002, L"{", 1000, L"1", 1042, 0.3, 1000, L"0", 1002, L"}", 1001,
                                 L"QEV_PARTANG", 1071, 70000, 1070, 2, 1000, L"2F", 1010,
                                 std::array<double, 3>{1, 2, 3}.data(), 0));
    auto* arc = new AcDbArc(AcGePoint3d(50, 50, 0), 25.0, kGePi / 6, 5 * kGePi / 6);
    arc->setColorIndex(2);
    appendTo(ms, arc);
    // The (1,1,1) normal stores the centre in object coordinates; buildSample(false) avoids it
    // where bytes must match exactly.
    auto* circle = new AcDbCircle(AcGePoint3d(1, 2, 3), tilted ? AcGeVector3d(1, 1, 1) : AcGeVector3d::kZAxis, 2.5);
    circle->setLinetypeScale(2.0);
    circle->setLinetype(L"DASHED");
    appendTo(ms, circle);
    auto* pl = new AcDbPolyline();
    // The first vertex has bulge 0.5, start width 0.5 and end width 1.0; the second vertex has
    // bulge -1.0.
    pl->addVertexAt(0, AcGePoint2d(0, 0), 0.5, 0.5, 1.0);
    pl->addVertexAt(1, AcGePoint2d(10, 0), -1.0);
    pl->addVertexAt(2, AcGePoint2d(10, 10));
    pl->setClosed(true);
    // The elevation goes out as group 38, not as a z on each vertex; the format test checks that
    // the record has no 30 group.
    pl->setElevation(2.0);
    pl->setLineWeight(AcDb::kLnWt000);
    appendTo(ms, pl);
    auto* pt = new AcDbPoint(AcGePoint3d(7, 8, 9));
    pt->setVisibility(AcDb::kInvisible);
    appendTo(ms, pt);
    auto* ray = new AcDbRay();
    ray->setBasePoint(AcGePoint3d(1, 1, 0));
    ray->setUnitDir(AcGeVector3d(0, 1, 0));
    appendTo(ms, ray);
    appendTo(ms, new AcDbFace(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(1, 1, 1), AcGePoint3d(0, 1, 0),
                              true, false, true, false));
    // The string mixes characters that Windows-1252 holds, characters it lacks, an emoji outside
    // the BMP, a literal backslash sequence that must not be read as an escape, and a newline. The
    // format test gives the exact bytes expected for each.
    text = appendTo(ms, new AcDbText(AcGePoint3d(5, 5, 0), L"Maß Ø20 – 中 😀 a\\U+0041\nb", noteId, 2.5, 0.5));
    auto* mt = new AcDbMText();
    mt->setLocation(AcGePoint3d(0, 40, 0));
    // The 600 x's make the contents long enough to be split across several groups.
    mt->setContents((L"Line one\\PLine two é" + std::wstring(600, L'x')).c_str());
    mt->setTextHeight(3.5);
    mt->setWidth(40.0);
    mt->setAttachment(AcDbMText::kMiddleCenter);
    appendTo(ms, mt);
    auto* ref = new AcDbBlockReference(AcGePoint3d(30, 30, 0), pairId);
    ref->setScaleFactors(AcGeScale3d(2, 2, 2));
    ref->setRotation(kGePi / 4);
    appendTo(ms, ref);
    // A heavy 2D polyline, written as POLYLINE with VERTEX and SEQEND records, both of which the
    // format test expects.
    pline2d = appendTo(ms, dvtest::new2dPolyline({{0, 0}, {5, 0, 0.4}, {5, 5}}, true, 1.5));
    auto* mark = new DxfMark();
    mark->pos.set(3, 4, 5);
    mark->size = 0.75;
    appendTo(ms, mark);
    appendTo(db->paperSpaceId(), new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 10, 0)));

    // A group of two entities, an extension dictionary with an entry.
    addGroup(L"G1", L"contour parts", {line, text});
    AcDbObject* obj = nullptr;
    ASSERT_EQ(acdbOpenObject(obj, line, AcDb::kForWrite), Acad::eOk);
    // The line owns an extension dictionary, which owns a nested dictionary, giving an ownership
    // chain three objects deep.
    ASSERT_EQ(obj->createExtensionDictionary(), Acad::eOk);
    const AcDbObjectId xdict = obj->extensionDictionary();
    obj->close();
    AcDbDictionary* xd = nullptr;
    ASSERT_EQ(acdbOpenObject(xd, xdict, AcDb::kForWrite), Acad::eOk);
    auto* inner = new AcDbDictionary();
    AcDbObjectId innerId;
    ASSERT_EQ(xd->setAt(L"DORVANE_DATA", inner, innerId), Acad::eOk);
    // setAt has put inner into the database and given it innerId, so it is closed here, not
    // deleted.
    inner->close();
    xd->close();
  }

  // Writes db, checks the file, reads it back.
  std::unique_ptr<AcDbDatabase> roundTrip(const std::filesystem::path& file) {
    std::wstring msg;
    EXPECT_EQ(dv::writeDxfFile(db.get(), file, &msg), Acad::eOk) << dv::toUtf8(msg);
    // The independent checker reads the file written by the writer before the reader sees it.
    dvtest::checkDxf(file.string());
    std::unique_ptr<AcDbDatabase> back;
    // back is returned even when the read fails; callers assert that it is not null.
    EXPECT_EQ(dv::readDxfFile(file, back, &msg), Acad::eOk) << dv::toUtf8(msg);
    return back;
  }

  // These ids are set by buildSample and looked up later in the read database by handle value.
  AcDbObjectId line, text, pline2d;
};

}  // namespace

TEST_F(DxfRoundTrip, AFileReopensToTheSameDatabase) {
  buildSample();
  const auto dir = dvtest::dxfOutputDir("roundtrip");
  std::unique_ptr<AcDbDatabase> back = roundTrip(dir / "sample.dxf");
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(dvtest::sameDatabase(db.get(), back.get()));
  // An equal handseed means objects added after reading get the same handles as in the source.
  EXPECT_EQ(back->handseed(), db->handseed());

  // What the comparison of items rests on, seen through the API.
  AcDbLine* l = nullptr;
  // The id is built from the read database's serial number and the source handle value, which
  // works only if handles are kept.
  ASSERT_EQ(acdbOpenObject(l, AcDbObjectId::fromParts(back->serialNumber(), line.handleValue()), AcDb::kForRead),
            Acad::eOk);
  EXPECT_EQ(l->startPoint(), AcGePoint3d(0.1, 1.0 / 3.0, -2.5e-300));  // bit for bit
  EXPECT_EQ(l->endPoint(), AcGePoint3d(123456789.123456789, 1e21, 0));
  resbuf* xd = l->xData(L"QEV_PARTANG");
  // Only the QEV_PARTANG list comes back, 70000 intact under 1071.
  EXPECT_EQ(dv::rbToString(xd), L"(1001 . \"QEV_PARTANG\") (1071 . 70000) (1070 . 2) (1000 . \"2F\") (1010 1 2 3)");
  acutRelRb(xd);
  l->close();
  AcDbText* t = nullptr;
  ASSERT_EQ(acdbOpenObject(t, AcDbObjectId::fromParts(back->serialNumber(), text.handleValue()), AcDb::kForRead),
            Acad::eOk);
  ACHAR* str = t->textString();
  // The literal \U+0041 and the newline return unchanged, so escapes made on write are undone
  // without touching text that only looks like an escape.
  EXPECT_STREQ(str, L"Maß Ø20 – 中 😀 a\\U+0041\nb");
  acutDelBuffer(str);
  t->close();
  EXPECT_EQ(dv::toUtf8(dv::dxfNameOf(back->objectAt(pline2d.handleValue()))), "POLYLINE");
  EXPECT_EQ(back->clayer().handle(), db->clayer().handle());
  EXPECT_EQ(back->dimscale(), 4.0);
  EXPECT_EQ(back->cecolorIndex(), 3);
  // Neither writing nor reading logged any misuse of the database API.
  EXPECT_TRUE(dv::dbMisuseLog().empty());
}

TEST_F(DxfRoundTrip, AFileWrittenAgainFromWhatItReadIsTheSameBytes) {
  // The circle is untilted because a tilted centre may drift by a bit and break byte equality.
  buildSample(false);
  std::string first, second;
  ASSERT_EQ(dv::writeDxf(db.get(), first), Acad::eOk);
  std::unique_ptr<AcDbDatabase> back;
  std::wstring msg;
  ASSERT_EQ(dv::readDxf(first, back, &msg), Acad::eOk) << dv::toUtf8(msg);
  ASSERT_EQ(dv::writeDxf(back.get(), second), Acad::eOk);
  // A second write of what was read reproduces the first file exactly.
  EXPECT_EQ(second, first);
}

// Found by fuzzing: a NUL byte in a long MText cut the text at each save.
TEST_F(DxfRoundTrip, ANulCharacterInATextOrABlocksCommentsSurvivesEverySave) {
  auto* mt = new AcDbMText();
  mt->setContents(std::wstring(600, L'x').c_str());
  append(mt);
  auto* block = new AcDbBlockTableRecord();
  block->setName(L"NOTED");
  block->setComments(L"cccc");
  addRecord(AcDb::kBlockTable, block);
  std::string text;
  ASSERT_EQ(dv::writeDxf(db.get(), text), Acad::eOk);
  // The first "xxxx" lies in the MText contents and the first "cccc" in the block's comments; the
  // third byte of each becomes NUL.
  for (const char* run : {"xxxx", "cccc"}) {
    const std::size_t at = text.find(run);
    ASSERT_NE(at, std::string::npos);
    text[at + 2] = '\0';
  }
  std::string saved = text;
  // Two rounds show the NUL survives a save of a save, not only the first read.
  for (int round = 0; round < 2; ++round) {
    std::unique_ptr<AcDbDatabase> back;
    std::wstring msg;
    ASSERT_EQ(dv::readDxf(saved, back, &msg), Acad::eOk) << dv::toUtf8(msg);
    const AcDbMText* read = nullptr;
    for (Adesk::UInt64 h : back->handles())
      if ((read = AcDbMText::cast(back->objectAt(h)))) break;
    ASSERT_TRUE(read);
    std::wstring contents;  // as the file carries it (3 groups, then 1)
    for (const dv::DxfItem& it : dvtest::fileItems(read))
      if (it.code == 3 || it.code == 1) contents += it.text;
    std::wstring expected(600, L'x');
    // Expected is "xx", then NUL, then 597 x's, still 600 characters long.
    expected[2] = L'\0';
    EXPECT_EQ(contents, expected) << "round " << round;
    ASSERT_EQ(dv::writeDxf(back.get(), saved), Acad::eOk);
    // On write, the NUL becomes the escape \U+0000, so no raw NUL byte reaches the saved text.
    EXPECT_NE(saved.find("xx\\U+0000x"), std::string::npos);
    // Group 4 carries the block's comments, escaped the same way.
    EXPECT_NE(saved.find("\n  4\ncc\\U+0000c\n"), std::string::npos);
  }
}

TEST_F(DxfRoundTrip, TheFileIsInItsCodePageWithEscapesAndTheRecordsAFileNeeds) {
  buildSample();
  std::string text;
  ASSERT_EQ(dv::writeDxf(db.get(), text), Acad::eOk);
  // No control character but the line ends; what Windows-1252 holds goes as
  // its byte, the rest (and control characters) as escapes.
  for (char c : text)
    ASSERT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << "byte " << int(static_cast<unsigned char>(c));
  // ß, Ø and the dash go out as single bytes; 中 as \U+4E2D; the emoji as two surrogate escapes;
  // the backslash as \U+005C; the newline as \U+000A.
  EXPECT_NE(text.find("\n  1\nMa\xDF \xD8" "20 \x96 \\U+4E2D \\U+D83D\\U+DE00 a\\U+005CU+0041\\U+000Ab\n"),
            std::string::npos);
  // The header version, code page and units; the default table records and registered
  // applications; the special blocks; the group dictionary; the CLASS record; the DIMSTYLE handle
  // group; heavy polyline records; and the line's exact coordinates.
  for (const char* needle :
       {"$ACADVER\n  1\nAC1015\n", "$DWGCODEPAGE\n  3\nANSI_1252\n", "$INSUNITS\n 70\n1\n", "$CLAYER\n  8\nContour\n",
        "  2\n*Active\n", "  2\nByBlock\n", "  2\nByLayer\n", "  2\nContinuous\n", "  2\nACAD\n", "  2\nWIRDIR\n",
        "  2\nQEV_PARTANG\n", "  2\n*Model_Space\n", "  2\n*Paper_Space\n", "  3\nACAD_GROUP\n",
        "  0\nCLASS\n  1\nDXFMARK\n  2\nDxfMark\n  3\n\"DXF TEST MARKS\"\n", "  0\nDIMSTYLE\n105\n",
        "  0\nVERTEX\n", "  0\nSEQEND\n", " 10\n0.1\n 20\n0.3333333333333333\n 30\n-2.5e-300\n"})
    EXPECT_NE(text.find(needle), std::string::npos) << needle;
  // LWPOLYLINE vertices are 2D; the elevation is 38.
  const std::size_t lw = text.find("  0\nLWPOLYLINE\n");
  ASSERT_NE(lw, std::string::npos);
  // The record runs from LWPOLYLINE up to the next 0 group.
  const std::string rec = text.substr(lw, text.find("  0\n", lw + 1) - lw);
  // Vertex (10,0) is written as 10.0 and 0.0, followed directly by its start width.
  EXPECT_NE(rec.find(" 10\n10.0\n 20\n0.0\n 40\n"), std::string::npos) << rec;
  EXPECT_EQ(rec.find(" 30\n"), std::string::npos) << rec;
}

TEST_F(DxfRoundTrip, AModulesClassReadsAsAProxyWithoutTheModuleAndIsWrittenBackUnchanged) {
  // The circle is untilted because the final comparison needs the exact original bytes.
  buildSample(false);
  const auto dir = dvtest::dxfOutputDir("proxy");
  ASSERT_EQ(dv::writeDxfFile(db.get(), dir / "with-class.dxf"), Acad::eOk);
  const std::string original = dvtest::slurp(dir / "with-class.dxf");
  // The drawing holding DxfMark objects goes before its class, so the read below finds no class
  // for DXFMARK.
  db.reset();
  deleteAcRxClass(DxfMark::desc());

  std::unique_ptr<AcDbDatabase> proxyDb;
  std::wstring msg;
  ASSERT_EQ(dv::readDxfFile(dir / "with-class.dxf", proxyDb, &msg), Acad::eOk) << dv::toUtf8(msg);
  int proxies = 0;
  Adesk::UInt64 proxyHandle = 0;
  for (Adesk::UInt64 h : proxyDb->handles())
    if (const auto* p = AcDbProxyEntity::cast(proxyDb->objectAt(h))) {
      ++proxies;
      proxyHandle = h;
      EXPECT_EQ(p->originalDxfName(), L"DXFMARK");
      EXPECT_EQ(p->originalClassName(), L"DxfMark");
    }
  // The mark is the only object of an unknown class, so exactly one proxy is expected.
  EXPECT_EQ(proxies, 1);
  ASSERT_EQ(dv::writeDxfFile(proxyDb.get(), dir / "as-proxy.dxf"), Acad::eOk);
  dvtest::checkDxf((dir / "as-proxy.dxf").string());
  // The record and its CLASS record come back; only the application name of
  // the class is the generic one, as the module is gone.
  std::string written = dvtest::slurp(dir / "as-proxy.dxf");
  // The CLASS record differs only in its application name and its 280 value; putting those back
  // must give the original bytes.
  const std::string before = "  3\n\"DXF TEST MARKS\"\n 90\n1\n280\n0\n";
  const std::string after = "  3\nObjectDBX Classes\n 90\n1\n280\n1\n";
  ASSERT_NE(written.find(after), std::string::npos);
  written.replace(written.find(after), after.size(), before);
  EXPECT_EQ(written, original);

  // With the module back, the record is the module's object again: the
  // proxy of the open drawing becomes one under the same handle, in its
  // place in model space, and a drawing read now makes one at once.
  DxfMark::rxInit();
  const auto* taken = DxfMark::cast(proxyDb->objectAt(proxyHandle));
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->pos, AcGePoint3d(3, 4, 5));
  EXPECT_EQ(taken->size, 0.75);
  // The converted object keeps the proxy's handle.
  EXPECT_EQ(taken->objectId().handleValue(), proxyHandle);
  const auto* space = AcDbBlockTableRecord::cast(proxyDb->objectAt(proxyDb->modelSpaceId().handleValue()));
  // Model space holds the new object exactly once, so it replaced the proxy rather than being
  // added beside it.
  EXPECT_EQ(std::count(space->entityIds().begin(), space->entityIds().end(), taken->objectId()), 1);
  ASSERT_EQ(dv::writeDxfFile(proxyDb.get(), dir / "taken-over.dxf"), Acad::eOk);
  // After the conversion, the written file matches the original byte for byte, CLASS record
  // included.
  EXPECT_EQ(dvtest::slurp(dir / "taken-over.dxf"), original);
  std::unique_ptr<AcDbDatabase> again;
  // The proxy-written file, read with the class present, yields a DxfMark directly.
  ASSERT_EQ(dv::readDxfFile(dir / "as-proxy.dxf", again, &msg), Acad::eOk) << dv::toUtf8(msg);
  int marks = 0;
  for (Adesk::UInt64 h : again->handles())
    if (const auto* m = DxfMark::cast(again->objectAt(h))) {
      ++marks;
      EXPECT_EQ(m->pos, AcGePoint3d(3, 4, 5));
      EXPECT_EQ(m->size, 0.75);
    }
  EXPECT_EQ(marks, 1);
}

// Groups of a file that the record, dictionary and group classes do not
// interpret come back where they stood when the drawing is saved again: a
// layer's true colour and plot style, the element of a linetype's dash, a
// dictionary's flags and an entry whose object is of a kind the platform
// does not know, a group's unknown code.
TEST_F(DxfRoundTrip, GroupsTheClassesDoNotInterpretSurviveOpenAndSave) {
  const AcDbObjectId mark = addLayer(L"MARK");
  const AcDbObjectId group = addGroup(
      L"G1", L"parts", {append(new AcDbPoint(AcGePoint3d(0, 0, 0))), append(new AcDbPoint(AcGePoint3d(1, 0, 0)))});
  std::string text;
  ASSERT_EQ(dv::writeDxf(db.get(), text), Acad::eOk);

  // Handles from the seed up are not yet used, so the three added records cannot collide with
  // existing ones; a seed of 30 gives handles 30, 31 and 32.
  const Adesk::UInt64 seed = db->handseed().value();
  const std::string styles = dv::toUtf8(AcDbHandle(seed).text()), normal = dv::toUtf8(AcDbHandle(seed + 1).text()),
                    gas = dv::toUtf8(AcDbHandle(seed + 2).text());
  const std::string nod = handleText(db->namedObjectsDictionaryId());
  struct Record {
    std::string handle, text;
  };
  // Entries 0 to 2 are existing records with extra groups appended. Entry 3 is a linetype with a
  // shape element, entry 4 a dictionary with flag groups holding entry 5, and entry 5 an object of
  // a kind the platform lacks.
  const std::vector<Record> records = {
      {handleText(mark), recordWithHandle(text, handleText(mark)) + "420\n16711680\n390\n" + normal + "\n"},
      {nod, recordWithHandle(text, nod) + "  3\nACAD_PLOTSTYLENAME\n350\n" + styles + "\n"},
      {handleText(group), recordWithHandle(text, handleText(group)) + " 90\n7\n"},
      {gas, "  0\nLTYPE\n  5\n" + gas + "\n330\n" + handleText(db->linetypeTableId()) +
                "\n100\nAcDbSymbolTableRecord\n100\nAcDbLinetypeTableRecord\n  2\nGAS\n 70\n0\n  3\nGas line\n"
                " 72\n65\n 73\n2\n 40\n1.0\n 49\n0.75\n 74\n0\n 49\n-0.25\n 74\n2\n 75\n0\n340\n" +
                handleText(dv::findSymbol(db.get(), AcDb::kTextStyleTable, L"Standard")) +
                "\n 46\n0.1\n 50\n0.0\n 44\n-0.1\n 45\n-0.05\n  9\nGAS\n"},
      {styles, "  0\nDICTIONARY\n  5\n" + styles + "\n330\n" + nod +
                   "\n100\nAcDbDictionary\n281\n2\n  3\nNormal\n350\n" + normal + "\n280\n1\n"},
      {normal, "  0\nACDBPLACEHOLDER\n  5\n" + normal + "\n330\n" + styles + "\n"},
  };
  // The layer, the dictionary and the group take their records' place, the
  // linetype ends its table and the new objects end theirs.
  for (std::size_t i = 0; i < 3; ++i) {
    // old is taken from the text as edited so far, since earlier replacements change it.
    const std::string old = recordWithHandle(text, records[i].handle);
    text.replace(text.find(old), old.size(), records[i].text);
  }
  // The new linetype must sit inside the LTYPE table, before its ENDTAB.
  text.insert(text.find("  0\nENDTAB\n", text.find("  2\nLTYPE\n")), records[3].text);
  // The dictionary and its placeholder go last in the OBJECTS section, in that order.
  text.insert(text.find("  0\nENDSEC\n", text.find("  2\nOBJECTS\n")), records[4].text + records[5].text);

  std::unique_ptr<AcDbDatabase> opened;
  std::wstring msg;
  ASSERT_EQ(dv::readDxf(text, opened, &msg), Acad::eOk) << dv::toUtf8(msg);
  std::string saved;
  ASSERT_EQ(dv::writeDxf(opened.get(), saved), Acad::eOk);
  // Each record must come back with the same text, extra groups in their original positions.
  for (const Record& r : records) EXPECT_EQ(recordWithHandle(saved, r.handle), r.text);
}

TEST_F(DxfRoundTrip, ErasedObjectsStayOutAndRecordsStillInUseStayIn) {
  ASSERT_EQ(registerApp(L"KEEPME"), Acad::eOk);
  const AcDbObjectId layer = addLayer(L"Gone");
  auto* l1 = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  l1->setLayer(layer);
  const AcDbObjectId kept = append(l1);
  const AcDbObjectId erased = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 1, 0)));
  setXData(kept, acutBuildList(1001, L"KEEPME", 1000, L"v", 0));
  // The layer and the registered application are erased while the kept line still uses them, one
  // through its layer and one through its xdata.
  for (AcDbObjectId id : {erased, layer, dv::findSymbol(db.get(), AcDb::kRegAppTable, L"KEEPME")}) {
    AcDbObject* obj = nullptr;
    ASSERT_EQ(acdbOpenObject(obj, id, AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(obj->erase(), Acad::eOk);
    obj->close();
  }
  const auto dir = dvtest::dxfOutputDir("erased");
  std::unique_ptr<AcDbDatabase> back = roundTrip(dir / "erased.dxf");
  ASSERT_NE(back, nullptr);
  // The erased line is not written, so its handle finds nothing.
  EXPECT_EQ(back->objectAt(erased.handleValue()), nullptr);
  EXPECT_NE(back->objectAt(kept.handleValue()), nullptr);
  // Records still referenced are written despite being erased.
  EXPECT_FALSE(dv::findSymbol(back.get(), AcDb::kLayerTable, L"Gone").isNull());
  EXPECT_FALSE(dv::findSymbol(back.get(), AcDb::kRegAppTable, L"KEEPME").isNull());
}

TEST_F(DxfRoundTrip, ANumberThatIsNotFiniteFailsTheSaveAndLeavesTheOldFile) {
  const auto dir = dvtest::dxfOutputDir("nan");
  const auto file = dir / "drawing.dxf";
  // The first write leaves a good file that the failed save must not touch.
  ASSERT_EQ(dv::writeDxfFile(db.get(), file), Acad::eOk);
  const std::string before = dvtest::slurp(file);
  // Objects refuse such values where they enter (nonfinite_test.cpp); the
  // header variables as the reader sets them are the one way left in.
  const dv::HeaderVars good = db->headerVars();
  dv::HeaderVars bad = good;
  // Setting textsize to NaN bypasses the object setters and reaches the writer.
  bad.textsize = std::nan("");
  db->setHeaderVars(bad);
  std::wstring msg;
  EXPECT_NE(dv::writeDxfFile(db.get(), file, &msg), Acad::eOk);
  // The message names the cause.
  EXPECT_NE(msg.find(L"not a finite number"), std::wstring::npos) << dv::toUtf8(msg);
  // The old file is unchanged, and no other file, such as a temporary one, is left in the folder.
  EXPECT_EQ(dvtest::slurp(file), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
  // The header is restored so the next write concerns only the missing folder.
  db->setHeaderVars(good);

  // A folder that does not exist: an error naming the file, nothing written.
  EXPECT_EQ(dv::writeDxfFile(db.get(), dir / "no-such-folder" / "x.dxf", &msg), Acad::eFileAccessErr);
  EXPECT_NE(msg.find(L"no-such-folder"), std::wstring::npos);
}

TEST_F(DxfRoundTrip, SavingReplacesTheTargetWhole) {
  const auto dir = dvtest::dxfOutputDir("replace");
  const auto file = dir / "drawing.dxf";
  // Any leftover of this text in the file would make it differ from the in-memory output.
  std::ofstream(file) << "old contents";
  append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)));
  ASSERT_EQ(dv::writeDxfFile(db.get(), file), Acad::eOk);
  std::string text;
  ASSERT_EQ(dv::writeDxf(db.get(), text), Acad::eOk);
  // The file equals an in-memory write byte for byte, and the folder holds only that file.
  EXPECT_EQ(dvtest::slurp(file), text);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}

TEST(DxfMinimal, AFileWithOnlyEntitiesGetsWhatADrawingNeeds) {
  // No header, no tables, no handles, no owners; xdata under an application
  // nothing registered.
  const std::string text =
      "  0\nSECTION\n  2\nENTITIES\n"
      "  0\nLINE\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n1.0\n 20\n2.0\n 30\n0.0\n 11\n3.0\n 21\n4.0\n 31\n0.0\n"
      "1001\nFOO\n1000\nbar\n"
      "  0\nENDSEC\n  0\nEOF\n";
  std::unique_ptr<AcDbDatabase> db;
  std::wstring msg;
  ASSERT_EQ(dv::readDxf(text, db, &msg), Acad::eOk) << dv::toUtf8(msg);
  // The reader must create every default record itself, including an APPID for FOO, the
  // application named only in the xdata.
  for (auto [kind, name] : {std::pair{AcDb::kLayerTable, L"0"}, {AcDb::kLinetypeTable, L"ByBlock"},
                            {AcDb::kLinetypeTable, L"ByLayer"}, {AcDb::kLinetypeTable, L"Continuous"},
                            {AcDb::kTextStyleTable, L"Standard"}, {AcDb::kDimStyleTable, L"Standard"},
                            {AcDb::kRegAppTable, L"ACAD"}, {AcDb::kRegAppTable, L"FOO"},
                            {AcDb::kVportTable, L"*Active"}, {AcDb::kBlockTable, L"*Paper_Space"}})
    EXPECT_FALSE(dv::findSymbol(db.get(), kind, name).isNull()) << dv::toUtf8(name);
  // A group dictionary is created even though the file has no OBJECTS section.
  EXPECT_FALSE(db->groupDictionaryId().isNull());
  // With no $CLAYER in the file, the current layer is layer 0.
  EXPECT_EQ(db->clayer(), dv::findSymbol(db.get(), AcDb::kLayerTable, L"0"));
  const auto* ms = AcDbBlockTableRecord::cast(db->objectAt(db->modelSpaceId().handleValue()));
  // The one entity, which has no owner in the file, is placed in model space.
  ASSERT_EQ(ms->entityIds().size(), 1u);
  const auto* line = AcDbLine::cast(db->objectAt(ms->entityIds()[0].handleValue()));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->endPoint(), AcGePoint3d(3, 4, 0));
  EXPECT_FALSE(line->isWriteEnabled());  // everything read is closed

  const auto file = dvtest::dxfOutputDir("minimal") / "minimal.dxf";
  // The completed drawing writes a file that passes the independent check.
  ASSERT_EQ(dv::writeDxfFile(db.get(), file, &msg), Acad::eOk) << dv::toUtf8(msg);
  dvtest::checkDxf(file.string());
}
