// Handles at the top of their range: the seed never wraps, no object takes
// another's handle, and a drawing whose handles leave no room for new
// objects is renumbered when it is read.

#include <pthread.h>

#include "base/session.h"
#include "db/tests/dxfcheck.h"

#include "dxftest.h"

using dvtest::DbTest;

namespace {

std::string replacedAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Every live entity of model space, in order.
std::vector<const AcDbEntity*> modelSpace(AcDbDatabase* db) {
  std::vector<const AcDbEntity*> out;
  const auto* ms = AcDbBlockTableRecord::cast(db->objectAt(db->modelSpaceId().handleValue()));
  for (const AcDbObjectId& id : ms->entityIds())
    if (const auto* ent = AcDbEntity::cast(db->objectAt(id.handleValue())); ent && !ent->isErased()) out.push_back(ent);
  return out;
}

}  // namespace

TEST_F(DbTest, TheSeedStopsAtTheTopAndNoObjectTakesAnothersHandle) {
  const std::vector<Adesk::UInt64> before = db->handles();
  const AcDbObject* firstTable = db->objectAt(before.front());

  AcDbObjectId id;
  auto* near = new AcDbDictionary();
  ASSERT_EQ(db->addAcDbObjectWithHandle(id, near, AcDbHandle(dv::kMaxHandle - 1)), Acad::eOk);
  near->close();
  EXPECT_EQ(db->handseed().value(), dv::kMaxHandle);

  // No handle left: refused, nothing wraps to 0 and nothing is replaced.
  auto* refused = new AcDbDictionary();
  EXPECT_EQ(db->addAcDbObject(id, refused), Acad::eOutOfMemory);
  EXPECT_EQ(refused->database(), nullptr);
  delete refused;
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  EXPECT_NE(ms->appendAcDbEntity(id, line), Acad::eOk);
  ms->close();
  delete line;
  EXPECT_EQ(db->objectAt(0), nullptr);
  EXPECT_EQ(db->objectAt(before.front()), firstTable);
  EXPECT_EQ(db->handles().size(), before.size() + 1);

  // The top handle itself may hold an object a file brings; the seed stays.
  auto* top = new AcDbDictionary();
  ASSERT_EQ(db->addAcDbObjectWithHandle(id, top, AcDbHandle(dv::kMaxHandle)), Acad::eOk);
  top->close();
  EXPECT_EQ(db->handseed().value(), dv::kMaxHandle);
  auto* again = new AcDbDictionary();
  EXPECT_EQ(db->addAcDbObjectWithHandle(id, again, AcDbHandle(dv::kMaxHandle)), Acad::eDuplicateKey);
  delete again;
}

// A drawing whose last objects were made with the seed near the top, as
// another program may leave it; each fixture crashed the reader or had new
// objects take handle 0 and then the tables' handles.
TEST_F(DbTest, ADrawingWhoseHandlesLeaveNoRoomIsRenumberedWhenRead) {
  ASSERT_EQ(registerApp(L"APP"), Acad::eOk);
  append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)));
  const AcDbObjectId block = addBlock(L"B");
  appendTo(block, new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0));
  ASSERT_EQ(db->setHandseed(AcDbHandle(dv::kMaxHandle - 3)), Acad::eOk);
  const AcDbObjectId circle = append(new AcDbCircle(AcGePoint3d(5, 5, 0), AcGeVector3d::kZAxis, 2.0));
  const AcDbObjectId insert = append(new AcDbBlockReference(AcGePoint3d(20, 0, 0), block));
  // The last line names the circle in its xdata (1005) and is the last
  // handle the seed can give.
  auto* last = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 10, 0));
  const AcDbObjectId lastId = append(last);
  AcDbObject* obj = nullptr;
  ASSERT_EQ(acdbOpenObject(obj, lastId, AcDb::kForWrite), Acad::eOk);
  const std::wstring circleHandle = circle.handle().text();
  resbuf* xd = acutBuildList(1001, L"APP", 1005, circleHandle.c_str(), 0);
  ASSERT_EQ(obj->setXData(xd), Acad::eOk);
  acutRelRb(xd);
  obj->close();
  ASSERT_EQ(lastId.handle().value(), dv::kMaxHandle - 1);
  std::string nearTop;
  ASSERT_EQ(dv::writeDxf(db.get(), nearTop), Acad::eOk);
  // The very top handle, which no seed can give: only a file brings it.
  const std::string atTop = replacedAll(nearTop, "\nFFFFFFFFFFFFFFFE\n", "\nFFFFFFFFFFFFFFFF\n");
  ASSERT_NE(atTop, nearTop);

  const auto dir = dvtest::dxfOutputDir("handles");
  for (const auto& [what, text, top] : {std::tuple<const char*, std::string, const char*>{"near the top", nearTop, "FFFFFFFFFFFFFFFE"},
                                        {"at the top", atTop, "FFFFFFFFFFFFFFFF"}}) {
    SCOPED_TRACE(what);
    dv::transcriptClear();
    std::unique_ptr<AcDbDatabase> read;
    std::wstring msg;
    ASSERT_EQ(dv::readDxf(text, read, &msg), Acad::eOk) << dv::toUtf8(msg);
    EXPECT_EQ(dv::transcript(), L"\n; the drawing's handles reach " + dv::fromUtf8(top) +
                                    L", leaving no room for new objects: they are renumbered from 1.");
    // Every handle from 1, in the order the file had them; references follow.
    const std::vector<Adesk::UInt64> handles = read->handles();
    EXPECT_EQ(handles.back(), handles.size());
    EXPECT_EQ(read->handseed().value(), handles.size() + 1);
    const std::vector<const AcDbEntity*> ents = modelSpace(read.get());
    ASSERT_EQ(ents.size(), 4u);
    EXPECT_TRUE(AcDbCircle::cast(ents[1]) && ents[1]->handle() < ents[2]->handle() &&
                ents[2]->handle() < ents[3]->handle());
    const auto* ref = AcDbBlockReference::cast(ents[2]);
    ASSERT_TRUE(ref);
    EXPECT_EQ(AcDbBlockTableRecord::cast(read->objectAt(ref->blockTableRecord().handleValue()))->name(), L"B");
    resbuf* named = ents[3]->xData(L"APP");
    ASSERT_TRUE(named && named->rbnext && named->rbnext->restype == 1005);
    EXPECT_EQ(named->rbnext->resval.rstring, ents[1]->handle().text()) << "xdata names the circle's new handle";
    acutRelRb(named);

    // New objects take handles above every other, and show in the drawing.
    acdbHostApplicationServices()->setWorkingDatabase(read.get());
    for (int k = 0; k < 100; ++k) appendTo(read->modelSpaceId(), new AcDbLine(AcGePoint3d(k, 0, 0), AcGePoint3d(k, 1, 0)));
    EXPECT_EQ(modelSpace(read.get()).size(), 104u);
    EXPECT_EQ(read->handles().back(), handles.size() + 100);
    const auto path = dir / (std::string(top) + ".dxf");
    ASSERT_EQ(dv::writeDxfFile(read.get(), path, &msg), Acad::eOk) << dv::toUtf8(msg);
    acdbHostApplicationServices()->setWorkingDatabase(db.get());
    dvtest::checkDxf(path.string());
    dv::transcriptClear();
    std::unique_ptr<AcDbDatabase> again;
    ASSERT_EQ(dv::readDxfFile(path, again, &msg), Acad::eOk) << dv::toUtf8(msg);
    EXPECT_EQ(dv::transcript(), L"") << "no renumbering the second time";
    EXPECT_EQ(modelSpace(again.get()).size(), 104u);
  }
  (void)insert;
}

TEST_F(DbTest, ASeedThatLeavesNoRoomIsNotTaken) {
  append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)));
  std::string text;
  ASSERT_EQ(dv::writeDxf(db.get(), text), Acad::eOk);
  const std::string seed = "$HANDSEED\n  5\n" + dv::toUtf8(db->handseed().text()) + "\n";
  const std::string high = replacedAll(text, seed, "$HANDSEED\n  5\nFFFFFFFFFFFFFFF0\n");
  ASSERT_NE(high, text);
  dv::transcriptClear();
  std::unique_ptr<AcDbDatabase> read;
  ASSERT_EQ(dv::readDxf(high, read, nullptr), Acad::eOk);
  EXPECT_EQ(read->handseed().value(), read->handles().back() + 1) << "new handles follow the largest one";
  EXPECT_EQ(read->handles(), db->handles()) << "nothing is renumbered";
  EXPECT_EQ(dv::transcript(), L"");
}

// A chain of blocks, each inserting the next, read on a small stack: the
// cycle check walked it by recursion, a level of the program's stack per
// block, and a long enough chain ended the program.
TEST_F(DbTest, ALongChainOfBlocksReads) {
  constexpr int kChain = 2000;
  constexpr std::size_t kSmallStack = 64 * 1024;
  // Block k inserts block k + 1, so the walk in table order goes the whole
  // depth at once.
  std::vector<AcDbObjectId> blocks;
  for (int k = 0; k < kChain; ++k) blocks.push_back(addBlock((L"B" + std::to_wstring(k)).c_str()));
  for (int k = 0; k + 1 < kChain; ++k) appendTo(blocks[k], new AcDbBlockReference(AcGePoint3d(0, 0, 0), blocks[k + 1]));
  appendTo(blocks.back(), new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  struct Job {
    std::string text;
    Acad::ErrorStatus status = Acad::eInvalidInput;
    std::wstring msg;
  } job;
  ASSERT_EQ(dv::writeDxf(db.get(), job.text), Acad::eOk);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kSmallStack);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr,
                           [](void* p) -> void* {
                             auto* j = static_cast<Job*>(p);
                             std::unique_ptr<AcDbDatabase> read;
                             j->status = dv::readDxf(j->text, read, &j->msg);
                             return nullptr;
                           },
                           &job),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(job.status, Acad::eOk) << dv::toUtf8(job.msg);
}
