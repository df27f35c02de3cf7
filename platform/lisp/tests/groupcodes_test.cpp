// Every group code and RT type through a result buffer and a LISP value:
// acutBuildList reads the value its kind asks for, rbCopy copies it,
// acutRelRb frees it (the sanitizer's leak check sees a string or chunk it
// misses), and LISP gives back the same buffer; every code an entity keeps
// without understanding it comes back from entmod and from a drawing file.
// Then the codes that real drawings carry on records no class here knows
// (310 proxy graphics, 450-470 gradients), as (entget) shows them.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ads/ads.h"
#include "base/strutil.h"
#include "db/acdb.h"
#include "db/dxffile.h"
#include "lisp/error.h"
#include "lisp/rbconv.h"
#include "lisp/tests/lisp_test_util.h"

namespace {

const double kPoint[3] = {1.5, -2.25, 3.0};
const ads_name kName = {4, 0x2F};
const char kBytes[] = {0, 'A', static_cast<char>(0xFF), 0x10};
// Beyond 32 bits, so that LISP carries it as a real.
const std::int64_t kBig = (std::int64_t{1} << 40) + 7;

// The sample value of a kind under a restype, made without acutBuildList.
resbuf* sample(int restype) {
  switch (dv::rbKind(restype)) {
    case dv::RbKind::kReal: return dv::rbNewReal(restype, 1.25);
    case dv::RbKind::kPoint:
      return dv::rbNewPoint(restype, kPoint[0], kPoint[1], restype == RTPOINT ? 0.0 : kPoint[2]);
    case dv::RbKind::kShort: return dv::rbNewShort(restype, -32768);
    case dv::RbKind::kLong: return dv::rbNewLong(restype, 70000);
    case dv::RbKind::kInt64: return dv::rbNewInt64(restype, kBig);
    case dv::RbKind::kString: return dv::rbNewString(restype, L"text " + std::to_wstring(restype));
    case dv::RbKind::kName: return dv::rbNewName(restype, kName);
    case dv::RbKind::kBinary: {
      resbuf* rb = acutNewRb(restype);
      rb->resval.rbinary.clen = sizeof kBytes;
      rb->resval.rbinary.buf = static_cast<char*>(std::malloc(sizeof kBytes));
      std::memcpy(rb->resval.rbinary.buf, kBytes, sizeof kBytes);
      return rb;
    }
    case dv::RbKind::kNone: return acutNewRb(restype);
  }
  return nullptr;
}

// The same value through acutBuildList, passed as its kind asks.
resbuf* built(int restype) {
  switch (dv::rbKind(restype)) {
    case dv::RbKind::kReal: return acutBuildList(restype, 1.25, 0);
    case dv::RbKind::kPoint: return acutBuildList(restype, kPoint, 0);
    case dv::RbKind::kShort: return acutBuildList(restype, -32768, 0);
    case dv::RbKind::kLong: return acutBuildList(restype, 70000, 0);
    case dv::RbKind::kInt64: return acutBuildList(restype, static_cast<long long>(kBig), 0);
    case dv::RbKind::kString: return acutBuildList(restype, (L"text " + std::to_wstring(restype)).c_str(), 0);
    case dv::RbKind::kName: return acutBuildList(restype, kName, 0);
    case dv::RbKind::kBinary: {
      char bytes[sizeof kBytes];
      std::memcpy(bytes, kBytes, sizeof kBytes);
      const ads_binary chunk{static_cast<short>(sizeof kBytes), bytes};
      return acutBuildList(restype, &chunk, 0);
    }
    case dv::RbKind::kNone: return acutBuildList(restype, 0);
  }
  return nullptr;
}

std::string show(const resbuf* rb) { return dv::toUtf8(dv::rbToString(rb)); }

// resbuf -> LISP -> resbuf for a group: (code . value) and back as an
// entmake list item.
dv::RbPtr throughLispAsGroup(const resbuf* rb) {
  using namespace dv::lisp;
  return dv::RbPtr(alistToRb(rbToList(rb)));
}

}  // namespace

TEST(GroupCodes, EveryCodeRoundTripsThroughResultBuffersAndLisp) {
  lisptest::FreshDocument doc;
  int codes = 0;
  for (int code = -5; code <= 4999; ++code) {
    if (dv::rbKind(code) == dv::RbKind::kNone) {
      // A group that carries nothing has no value to read.
      if (code >= 0) {
        EXPECT_EQ(acutBuildList(code, 0), nullptr) << code;
      }
      continue;
    }
    SCOPED_TRACE("group " + std::to_string(code));
    ++codes;
    // A 0 ends acutBuildList's arguments: a list gives group 0 as RTDXF0
    // (below).
    dv::RbPtr want(sample(code)), got(code == 0 ? sample(code) : built(code));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->rbnext, nullptr);
    EXPECT_TRUE(dv::rbItemEquals(want.get(), got.get())) << show(got.get());
    dv::RbPtr copy(dv::rbCopy(got.get()));
    EXPECT_TRUE(dv::rbItemEquals(want.get(), copy.get())) << show(copy.get());
    if (dv::rbKind(code) == dv::RbKind::kString) {
      EXPECT_NE(copy->resval.rstring, got->resval.rstring);
    }
    if (dv::rbKind(code) == dv::RbKind::kBinary) {
      EXPECT_NE(copy->resval.rbinary.buf, got->resval.rbinary.buf);
    }
    dv::RbPtr back;
    try {
      back = throughLispAsGroup(got.get());
    } catch (const dv::lisp::LispError& e) {
      ADD_FAILURE() << dv::toUtf8(e.message());
      continue;
    }
    EXPECT_TRUE(dv::rbItemEquals(want.get(), back.get()))
        << dv::toUtf8(dv::lisp::toText(dv::lisp::rbToList(got.get()), true)) << " came back as " << show(back.get());
  }
  EXPECT_GT(codes, 300);

  // RT types: resbuf -> LISP value -> argument buffer, with the type LISP
  // gives back.
  struct RtCase {
    int type;
    int back;
  };
  const RtCase rtCases[] = {{RTREAL, RTREAL},   {RTANG, RTREAL},     {RTORINT, RTREAL},   {RTPOINT, RTPOINT},
                            {RT3DPOINT, RT3DPOINT}, {RTSHORT, RTSHORT}, {RTLONG, RTLONG},    {RTSTR, RTSTR},
                            {RTENAME, RTENAME}, {RTPICKS, RTPICKS}, {RTNIL, RTNIL},      {RTT, RTT}};
  for (const RtCase& c : rtCases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    dv::RbPtr got(built(c.type));
    ASSERT_TRUE(got);
    dv::RbPtr copy(dv::rbCopy(got.get()));
    EXPECT_TRUE(dv::rbItemEquals(got.get(), copy.get())) << show(copy.get());
    dv::RbPtr back(dv::lisp::valueToRb(dv::lisp::rbToValue(got.get())));
    got->restype = static_cast<short>(c.back);
    EXPECT_TRUE(dv::rbItemEquals(got.get(), back.get())) << show(back.get());
  }
  // A 64-bit value: an integer in LISP while it fits 32 bits, a real beyond.
  dv::RbPtr small(acutBuildList(RTINT64, 70000LL, 0)), big(dv::rbNewInt64(RTINT64, kBig));
  EXPECT_EQ(dv::lisp::toText(dv::lisp::rbToValue(small.get()), true), L"70000");
  EXPECT_EQ(dv::lisp::realOf(dv::lisp::rbToValue(big.get())), static_cast<double>(kBig));
  // The group 0 of a list (RTDXF0) comes back as group 0.
  dv::RbPtr type(acutBuildList(RTDXF0, L"LINE", 0));
  dv::RbPtr typeBack(throughLispAsGroup(type.get()));
  EXPECT_EQ(typeBack->restype, 0);
  EXPECT_STREQ(typeBack->resval.rstring, L"LINE");
}

TEST(GroupCodes, LispRefusesWhatABinaryOr64BitGroupCannotHold) {
  lisptest::FreshDocument doc;
  for (const wchar_t* item :
       {L"'((310 . \"ABC\"))", L"'((310 . \"XY\"))", L"'((1004 . 12))", L"'((160 . 1.5))", L"'((160 . \"1\"))"}) {
    SCOPED_TRACE(dv::toUtf8(item));
    try {
      dv::RbPtr rb(dv::lisp::alistToRb(dv::lisp::evalOne(item)));
      ADD_FAILURE() << "taken: " << show(rb.get());
    } catch (const dv::lisp::LispError& e) {
      EXPECT_EQ(e.message().rfind(L"bad DXF group: ", 0), 0u) << dv::toUtf8(e.message());
    }
  }
  dv::RbPtr lower(dv::lisp::alistToRb(dv::lisp::evalOne(L"'((310 . \"00ff\"))")));
  EXPECT_EQ(lower->resval.rbinary.clen, 2);
  EXPECT_EQ(static_cast<unsigned char>(lower->resval.rbinary.buf[1]), 0xFF);
}

namespace {

// A drawing of two records no class here knows, with the groups real
// drawings carry on such records: a preview chunk, and a gradient fill.
const char kUnknownRecords[] =
    "0\nSECTION\n2\nENTITIES\n"
    "0\nPREVIEWTHING\n5\n2E\n100\nAcDbEntity\n8\n0\n100\nAcDbPreviewThing\n"
    "310\n00FF10\n"
    "0\nGRADIENTTHING\n5\n2F\n100\nAcDbEntity\n8\n0\n100\nAcDbGradientThing\n"
    "450\n1\n"
    "460\n0.5\n"
    "470\nLINEAR\n"
    "421\n16711680\n"
    "160\n1099511627783\n"
    "0\nENDSEC\n0\nEOF\n";

class UnknownRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    std::wstring message;
    ASSERT_EQ(dv::readDxf(kUnknownRecords, db, &message), Acad::eOk) << dv::toUtf8(message);
    acdbHostApplicationServices()->setWorkingDatabase(db.get());
  }
  void TearDown() override { acdbHostApplicationServices()->setWorkingDatabase(nullptr); }

  lisptest::FreshDocument doc;
  std::unique_ptr<AcDbDatabase> db;
};

}  // namespace

TEST_F(UnknownRecords, EntgetShowsEveryGroupAsItsKind) {
  // A binary chunk is its bytes as hexadecimal digits, not a name.
  EXPECT_EQ(lisptest::run(L"(cdr (assoc 310 (entget (entnext))))"), L"\"00FF10\"");
  const std::wstring list = lisptest::run(L"(entget (entnext (entnext)))");
  ASSERT_EQ(list.find(L"error"), std::wstring::npos) << dv::toUtf8(list);
  for (const wchar_t* item : {L"(450 . 1)", L"(460 . 0.5)", L"(470 . \"LINEAR\")", L"(421 . 16711680)"}) {
    EXPECT_NE(list.find(item), std::wstring::npos) << dv::toUtf8(item) << " in " << dv::toUtf8(list);
  }
  EXPECT_EQ(lisptest::run(L"(= (cdr (assoc 160 (entget (entnext (entnext))))) 1099511627783.0)"), L"T");
}

TEST_F(UnknownRecords, TheirGroupsAreFilteredAndTheirChunksFreed) {
  ads_name en;
  ASSERT_EQ(acdbEntNext(nullptr, en), RTNORM);
  dv::RbPtr list(acdbEntGet(en));
  ASSERT_TRUE(list);
  const resbuf* chunk = nullptr;
  for (const resbuf* p = list.get(); p; p = p->rbnext)
    if (p->restype == 310) chunk = p;
  ASSERT_NE(chunk, nullptr);
  dv::RbPtr copy(dv::rbCopyOne(chunk));
  ASSERT_EQ(copy->resval.rbinary.clen, 3);
  EXPECT_EQ(static_cast<unsigned char>(copy->resval.rbinary.buf[1]), 0xFF);

  for (const auto& [pattern, found] : {std::pair{L"LIN*", 1}, std::pair{L"RAD*", 0}}) {
    dv::RbPtr filter(acutBuildList(470, pattern, 0));
    ASSERT_TRUE(filter);
    ads_name ss;
    const int rc = acedSSGet(L"X", nullptr, nullptr, filter.get(), ss);
    EXPECT_EQ(rc, found ? RTNORM : RTERROR) << dv::toUtf8(pattern);
    if (rc == RTNORM) acedSSFree(ss);
  }
}

namespace {

// The codes a line's own classes, the object head or lists and files give a
// meaning of their own: everything else a line keeps as it came.
bool hasMeaningOnALine(int code) {
  for (int c : {0, 5, 100, 101, 102, 105, 330, 360, 999, 8, 6, 62, 370, 48, 60, 67, 10, 11, 39, 210})
    if (c == code) return true;
  return false;
}

// The codes extended data may carry.
bool isXDataCode(int code) {
  for (int c : {1000, 1002, 1003, 1004, 1005, 1010, 1011, 1012, 1013, 1040, 1041, 1042, 1070, 1071})
    if (c == code) return true;
  return false;
}

// Whether b holds a's value, names by the handle they name (a file gives
// the same object a new database and so a new name).
bool sameValue(const resbuf* a, const resbuf* b) {
  if (dv::rbKind(a->restype) != dv::RbKind::kName) return dv::rbItemEquals(a, b);
  return b->restype == a->restype && a->resval.rlname[1] == b->resval.rlname[1];
}

}  // namespace

TEST(GroupCodes, EveryCodeAnEntityKeepsComesBackFromEntmodAndAFile) {
  lisptest::FreshDocument doc;
  auto db = std::make_unique<AcDbDatabase>(true);
  acdbHostApplicationServices()->setWorkingDatabase(db.get());
  ASSERT_EQ(acdbRegApp(L"DV_CODES"), RTNORM);
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 5, 0));
  AcDbObjectId id;
  ASSERT_EQ(ms->appendAcDbEntity(id, line), Acad::eOk);
  line->close();
  ms->close();
  ads_name en;
  ASSERT_EQ(acdbGetAdsName(en, id), Acad::eOk);

  // One item of every code, each through LISP and back, then one entmod:
  // group codes below 1000 on the line, the xdata codes under DV_CODES.
  dv::RbChain list, wanted;
  list.add(dv::rbNewName(-1, en));
  std::vector<int> codes;
  for (int code = 1; code <= 1071; ++code) {
    if (dv::rbKind(code) == dv::RbKind::kNone || hasMeaningOnALine(code) || code == 1001) continue;
    if (code == 1000) list.add(dv::rbNewName(-3, en)), list.add(dv::rbNewString(1001, L"DV_CODES"));
    dv::RbPtr value(dv::rbKind(code) == dv::RbKind::kName ? dv::rbNewName(code, en) : sample(code));
    if (code >= 1000 && !isXDataCode(code)) continue;
    if (code == 1002) value.reset(dv::rbNewString(1002, L"{"));
    // 18 has no Z in a file: its Z would be group 38.
    if (code == 18) value->resval.rpoint[2] = 0.0;
    if (code == 1003) value.reset(dv::rbNewString(1003, L"0"));  // a layer's name
    if (code == 1005) value.reset(dv::rbNewString(1005, line->handle().text()));
    codes.push_back(code);
    wanted.add(dv::rbCopyOne(value.get()));
    list.add(throughLispAsGroup(value.get()).release());
    if (code == 1002) list.add(dv::rbNewString(1002, L"}"));
  }
  // The -3 marker item carries nothing.
  for (resbuf* p = const_cast<resbuf*>(list.head()); p; p = p->rbnext)
    if (p->restype == -3) p->resval.rlname[0] = p->resval.rlname[1] = 0;
  ASSERT_EQ(acdbEntMod(list.head()), RTNORM) << show(list.head());

  auto check = [&](const ads_name ent, const char* road) {
    dv::RbPtr apps(acutBuildList(RTSTR, L"DV_CODES", 0));
    dv::RbPtr got(acdbEntGetX(ent, apps.get()));
    ASSERT_TRUE(got) << road;
    std::size_t i = 0;
    for (const resbuf* want = wanted.head(); want; want = want->rbnext, ++i) {
      const resbuf* found = nullptr;
      for (const resbuf* p = got.get(); p; p = p->rbnext)
        if (p->restype == want->restype && (!found || want->restype == 1002)) {
          if (!found) found = p;
        }
      if (!found) {
        ADD_FAILURE() << road << ": group " << codes[i] << " is missing from " << show(got.get());
        continue;
      }
      dv::RbPtr one(dv::rbCopyOne(found)), expected(dv::rbCopyOne(want));
      EXPECT_TRUE(sameValue(want, found)) << road << ": group " << codes[i] << " " << show(expected.get())
                                          << " came back as " << show(one.get());
    }
  };
  check(en, "entmod");

  std::string text;
  std::wstring msg;
  ASSERT_EQ(dv::writeDxf(db.get(), text, &msg), Acad::eOk) << dv::toUtf8(msg);
  std::unique_ptr<AcDbDatabase> reread;
  ASSERT_EQ(dv::readDxf(text, reread, &msg), Acad::eOk) << dv::toUtf8(msg);
  acdbHostApplicationServices()->setWorkingDatabase(reread.get());
  ads_name again;
  ASSERT_EQ(acdbEntNext(nullptr, again), RTNORM);
  check(again, "a file");
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  EXPECT_GT(codes.size(), 300u);
}
