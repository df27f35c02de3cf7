// Autord through the host: its seven functions in every drawing, and
// qev_test.

#include <gtest/gtest.h>

#include "autordhost.h"
#include "editor/editor.h"

namespace {

// Loads autord into a new drawing through the shared host fixture and adds nothing of its own.
class AutordTest : public adtest::AutordHostTest {};

// The seven LISP names checked; evaluating a bare name answers its function object, printed as
// #<EXRXSUBR NAME> in upper case, or nil once it is undefined.
const wchar_t* const kNames[] = {L"qev_key_xyadim", L"qev_fixdim", L"qev_test", L"qev_dimbaspoint",
                                 L"qev_mxyadim", L"qev_nndim", L"qev_mnndim"};

TEST_F(AutordTest, DefinesItsSevenFunctionsInEveryDrawingAndUndefinesThemAtUnload) {
  for (const wchar_t* name : kNames) EXPECT_EQ(eval(name), L"#<EXRXSUBR " + dv::toUpper(name) + L">");
  // A second drawing must get the same definitions, not only the drawing open when the module
  // loaded.
  host->newDrawing();
  for (const wchar_t* name : kNames) EXPECT_EQ(eval(name), L"#<EXRXSUBR " + dv::toUpper(name) + L">");
  ASSERT_TRUE(host->unloadModule(L"autord"));
  // No line tagged with the module's name may reach the transcript while it unloads.
  EXPECT_EQ(transcript().find(L"; module autord:"), std::wstring::npos) << dv::toUtf8(transcript());
  for (const wchar_t* name : kNames) EXPECT_EQ(eval(name), L"nil") << dv::toUtf8(name);
}

}  // namespace

namespace {

class EntityTestTest : public adtest::AutordHostTest {
 protected:
  // A line at x = 5 with MYAPP xdata.
  AcDbObjectId lineWithXData() {
    // Registering the application first lets setXData take the 1001 group that names it.
    EXPECT_EQ(acdbRegApp(L"MYAPP"), RTNORM);
    auto* line = new AcDbLine(AcGePoint3d(5, -5, 0), AcGePoint3d(5, 5, 0));
    // Group 1001 names the application and 1000 holds one string; the line crosses (5, 0), where
    // the tests pick.
    dv::RbPtr x(dv::dxfItemsToList({dv::DxfItem::ofString(1001, L"MYAPP"), dv::DxfItem::ofString(1000, L"v")}));
    line->setXData(x.get());
    return append(line);
  }
  static void addEntry(AcDbObjectId id, const wchar_t* name) {
    AcDbObject* obj = nullptr;
    ASSERT_EQ(acdbOpenObject(obj, id, AcDb::kForWrite), Acad::eOk);
    // The extension dictionary is made even when name is null, so a caller can test an empty
    // dictionary.
    obj->createExtensionDictionary();
    const AcDbObjectId dictId = obj->extensionDictionary();
    obj->close();
    if (name == nullptr) return;
    AcDbDictionary* dict = nullptr;
    ASSERT_EQ(acdbOpenObject(dict, dictId, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId entry;
    auto* sub = new AcDbDictionary();
    // setAt hands sub to the dictionary, so it is closed below, not deleted.
    ASSERT_EQ(dict->setAt(name, sub, entry), Acad::eOk);
    sub->close();
    dict->close();
  }
};

TEST_F(EntityTestTest, ListsTheApplicationsAndTheFirstRecordOfThePickedEntity) {
  addEntry(lineWithXData(), L"REC");
  // The answer queued for the entity prompt: a point on the line at x = 5.
  dv::pushAnswer(L"5,0");
  dv::transcriptClear();
  EXPECT_EQ(eval(L"(qev_test)"), L"nil");
  const std::wstring& t = transcript();
  // Every registered application is listed; only ACAD, which has no xdata on the line, carries the
  // not-the-app message.
  EXPECT_NE(t.find(L"\nACAD    the obj not the app"), std::wstring::npos) << dv::toUtf8(t);
  EXPECT_NE(t.find(L"\nMYAPP"), std::wstring::npos);
  EXPECT_EQ(t.find(L"\nMYAPP    the obj not the app"), std::wstring::npos);
  // The first entry, REC, is a dictionary rather than an xrecord, so its class name is printed.
  EXPECT_NE(t.find(L"    \nxrecord name is :REC\nthe obj not xrecord AcDbDictionary"), std::wstring::npos);
}

TEST_F(EntityTestTest, NoDictionaryAnEmptyOneAndAMiss) {
  const AcDbObjectId id = lineWithXData();
  dv::pushAnswer(L"5,0");
  dv::transcriptClear();
  EXPECT_EQ(eval(L"(qev_test)"), L"nil");
  EXPECT_NE(transcript().find(L"    \nthe obj not xrecord"), std::wstring::npos);

  addEntry(id, nullptr);  // an empty dictionary: a void result
  dv::pushAnswer(L"5,0");
  dv::transcriptClear();
  eval(L"(qev_test)");
  EXPECT_EQ(transcript().find(L"xrecord"), std::wstring::npos);

  const std::wstring before = drawingText();
  // A pick that hits nothing, then an empty answer to end the prompt; the drawing must stay
  // unchanged.
  dv::pushAnswer(L"100,100");
  dv::pushAnswer(L"");
  EXPECT_EQ(eval(L"(qev_test)"), L"nil");
  EXPECT_EQ(drawingText(), before);
}

}  // namespace
