#include <gtest/gtest.h>

#include <atomic>

#include "mfc/afxdll.h"
#include "mfc/afxsync.h"
#include "mfc/afxthread.h"
#include "win/winsync.h"

namespace {
struct Shared {
  CCriticalSection section;
  int counter = 0;
  std::atomic<bool> ran{false};
};

UINT countUp(LPVOID param) {
  auto* shared = static_cast<Shared*>(param);
  for (int i = 0; i < 10000; ++i) {
    CSingleLock lock(&shared->section, TRUE);
    ++shared->counter;
  }
  shared->ran = true;
  return 0;
}
}  // namespace

TEST(AfxThread, WorkersRunToTheirEndUnderACriticalSection) {
  dv::clearThreadPriorityLog();
  Shared shared;
  ASSERT_NE(nullptr, AfxBeginThread(countUp, &shared));
  // A self-deleting thread may be gone as soon as it runs: read it first.
  CWinThread* b = AfxBeginThread(countUp, &shared, THREAD_PRIORITY_IDLE, 0, CREATE_SUSPENDED);
  ASSERT_NE(nullptr, b);
  const DWORD idB = b->m_nThreadID;
  b->ResumeThread();
  // Both delete themselves when done; only the count is left to look at.
  ASSERT_TRUE(dv::waitForThreads(10000));
  EXPECT_EQ(0u, dv::runningThreadCount());
  EXPECT_EQ(20000, shared.counter);
  const auto log = dv::threadPriorityLog();
  ASSERT_EQ(2u, log.size());
  EXPECT_EQ(THREAD_PRIORITY_NORMAL, log[0].priority);
  EXPECT_EQ(idB, log[1].threadId);
  EXPECT_EQ(THREAD_PRIORITY_IDLE, log[1].priority);
}

TEST(AfxThread, OwnedThreadCanBeWaitedForAndItsPrioritiesAreRecorded) {
  dv::clearThreadPriorityLog();
  Shared shared;
  CWinThread* t = AfxBeginThread(countUp, &shared, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  t->m_bAutoDelete = FALSE;
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(t->m_hThread, 10));
  EXPECT_FALSE(shared.ran);
  EXPECT_TRUE(t->SetThreadPriority(THREAD_PRIORITY_IDLE));
  EXPECT_FALSE(t->SetThreadPriority(7));
  EXPECT_EQ(THREAD_PRIORITY_IDLE, t->GetThreadPriority());
  EXPECT_EQ(1u, t->ResumeThread());
  EXPECT_EQ(0u, t->ResumeThread());
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t->m_hThread, INFINITE));
  EXPECT_TRUE(shared.ran);
  const HANDLE h = t->m_hThread;
  delete t;
  EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(h, 0));
  EXPECT_EQ(2u, dv::threadPriorityLog().size());

  // A thread deleted before it was ever resumed never runs its procedure.
  Shared unused;
  CWinThread* never = AfxBeginThread(countUp, &unused, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  delete never;
  EXPECT_FALSE(unused.ran);
  EXPECT_TRUE(dv::waitForThreads(10000));
}

TEST(AfxSync, SectionIsRecursiveAndOnlyItsHolderUnlocksIt) {
  CCriticalSection section;
  ASSERT_TRUE(section.Lock());
  ASSERT_TRUE(section.Lock(0));
  std::atomic<int> fromOther{-1};
  std::thread other([&] {
    fromOther = section.Unlock() ? 1 : 0;
    fromOther = fromOther * 10 + (section.Lock(10) ? 1 : 0);
  });
  other.join();
  EXPECT_EQ(0, fromOther.load());  // could neither unlock nor take it
  EXPECT_TRUE(section.Unlock());
  EXPECT_TRUE(section.Unlock());
  EXPECT_FALSE(section.Unlock());

  CSingleLock lock(&section);
  EXPECT_FALSE(lock.IsLocked());
  EXPECT_TRUE(lock.Lock());
  EXPECT_TRUE(lock.Lock());
  EXPECT_TRUE(lock.IsLocked());
  EXPECT_TRUE(lock.Unlock());
  EXPECT_TRUE(lock.Unlock());
  EXPECT_FALSE(section.Unlock());  // the single lock unlocked it once only
}

TEST(AfxDll, LibraryObjectsGoWithTheirExtensionModule) {
  static AFX_EXTENSION_MODULE moduleA, moduleB;
  const std::size_t before = dv::dynLinkLibraryCount();
  EXPECT_TRUE(AfxInitExtensionModule(moduleA, reinterpret_cast<HMODULE>(0x10)));
  EXPECT_TRUE(AfxInitExtensionModule(moduleB, reinterpret_cast<HMODULE>(0x20)));
  new CDynLinkLibrary(moduleA);
  new CDynLinkLibrary(moduleA);
  new CDynLinkLibrary(moduleB);
  InitAcUiDLL();
  { CAcModuleResourceOverride useModuleResources; }
  EXPECT_EQ(before + 3, dv::dynLinkLibraryCount());
  AfxTermExtensionModule(moduleA);
  EXPECT_FALSE(moduleA.bInitialized);
  EXPECT_EQ(before + 1, dv::dynLinkLibraryCount());
  AfxTermExtensionModule(moduleB);
  EXPECT_EQ(before, dv::dynLinkLibraryCount());
}
