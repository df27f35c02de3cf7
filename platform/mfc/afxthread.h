#pragma once
// Worker threads: AfxBeginThread and CWinThread over std::thread.
//
// - AfxBeginThread starts `proc(param)` on a new thread (held back until
//   ResumeThread with CREATE_SUSPENDED) and answers its CWinThread.
// - With m_bAutoDelete (the default) the CWinThread deletes itself when the
//   procedure returns, as in the framework: the caller must not use the
//   pointer after that. With m_bAutoDelete FALSE (set it on a suspended
//   thread) the owner deletes it; deleting waits for the thread to end, and
//   a thread deleted while still suspended ends without running `proc`.
// - m_hThread can be waited for with WaitForSingleObject while the
//   CWinThread exists.
// - Priorities are not given to the operating system; every priority a
//   thread starts with or is set to is recorded (dv::threadPriorityLog) and
//   GetThreadPriority answers the last one.
// - dv::runningThreadCount tells how many procedures have not returned yet;
//   dv::waitForThreads waits until none runs (a module must leave none
//   running when it unloads).

#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

#include "mfc/cobject.h"
#include "win/wintypes.h"

using AFX_THREADPROC = UINT (*)(LPVOID);

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr DWORD CREATE_SUSPENDED = 0x4;

class CWinThread : public CObject {
 public:
  ~CWinThread() override;
  CWinThread(const CWinThread&) = delete;
  CWinThread& operator=(const CWinThread&) = delete;

  // FALSE for a value that is not one of the THREAD_PRIORITY_* values.
  BOOL SetThreadPriority(int priority);
  int GetThreadPriority() const { return priority_; }
  // Lets a suspended thread run; answers 1 if it was suspended, else 0.
  DWORD ResumeThread();
  operator HANDLE() const { return m_hThread; }

  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  BOOL m_bAutoDelete = TRUE;

  struct State;

 private:
  friend CWinThread* AfxBeginThread(AFX_THREADPROC, LPVOID, int, UINT, DWORD, LPSECURITY_ATTRIBUTES);
  CWinThread() = default;
  static void run(CWinThread* self, std::shared_ptr<State> state, AFX_THREADPROC proc, LPVOID param);

  std::shared_ptr<State> state_;
  std::thread thread_;
  int priority_ = THREAD_PRIORITY_NORMAL;
};

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD createFlags = 0, LPSECURITY_ATTRIBUTES security = nullptr);

namespace dv {
struct ThreadPriorityRecord {
  DWORD threadId;
  int priority;
};
std::vector<ThreadPriorityRecord> threadPriorityLog();
void clearThreadPriorityLog();
std::size_t runningThreadCount();
// True when no thread procedure runs any more within `milliseconds`.
bool waitForThreads(DWORD milliseconds = INFINITE);
}  // namespace dv
