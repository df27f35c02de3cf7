#include "mfc/afxthread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "win/winsync.h"

struct CWinThread::State : dv::Waitable {
  std::mutex mutex;
  std::condition_variable cv;
  bool resumed = false;
  bool cancelled = false;  // deleted before it was resumed: the procedure never runs
  bool done = false;

  bool waitFor(DWORD milliseconds) override {
    std::unique_lock<std::mutex> lock(mutex);
    const auto isDone = [this] { return done; };
    if (milliseconds == INFINITE) {
      cv.wait(lock, isDone);
      return true;
    }
    return cv.wait_for(lock, std::chrono::milliseconds(milliseconds), isDone);
  }
};

namespace {

// Threads of the process: how many procedures run, the priority record, and
// the std::threads of self-deleted CWinThreads, joined later.
struct Threads {
  std::mutex mutex;
  std::condition_variable idle;
  std::size_t running = 0;
  DWORD nextId = 1;
  std::vector<dv::ThreadPriorityRecord> log;
  std::vector<std::thread> finished;

  void reap() {
    std::vector<std::thread> done;
    {
      std::lock_guard<std::mutex> lock(mutex);
      done.swap(finished);
    }
    for (auto& t : done) t.join();
  }
  ~Threads() { reap(); }
};

Threads& threads() {
  static Threads t;
  return t;
}

bool validPriority(int p) {
  switch (p) {
    case THREAD_PRIORITY_IDLE:
    case THREAD_PRIORITY_LOWEST:
    case THREAD_PRIORITY_BELOW_NORMAL:
    case THREAD_PRIORITY_NORMAL:
    case THREAD_PRIORITY_ABOVE_NORMAL:
    case THREAD_PRIORITY_HIGHEST:
    case THREAD_PRIORITY_TIME_CRITICAL: return true;
    default: return false;
  }
}

}  // namespace

void CWinThread::run(CWinThread* self, std::shared_ptr<State> state, AFX_THREADPROC proc, LPVOID param) {
  bool cancelled = false;
  {
    std::unique_lock<std::mutex> lock(state->mutex);
    state->cv.wait(lock, [&] { return state->resumed; });
    cancelled = state->cancelled;
  }
  if (!cancelled) proc(param);
  if (!cancelled && self->m_bAutoDelete) {
    // The thread cannot join itself: its std::thread is joined later.
    {
      Threads& t = threads();
      std::lock_guard<std::mutex> lock(t.mutex);
      t.finished.push_back(std::move(self->thread_));
    }
    delete self;
  }
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->done = true;
  }
  state->cv.notify_all();
  Threads& t = threads();
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    --t.running;
  }
  t.idle.notify_all();
}

CWinThread::~CWinThread() {
  if (thread_.joinable()) {
    {
      // A thread still suspended ends without running its procedure.
      std::lock_guard<std::mutex> lock(state_->mutex);
      if (!state_->resumed) state_->cancelled = true;
      state_->resumed = true;
    }
    state_->cv.notify_all();
    thread_.join();
  }
  if (m_hThread) dv::unregisterWaitable(m_hThread);
}

BOOL CWinThread::SetThreadPriority(int priority) {
  if (!validPriority(priority)) return FALSE;
  priority_ = priority;
  Threads& t = threads();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.log.push_back({m_nThreadID, priority});
  return TRUE;
}

DWORD CWinThread::ResumeThread() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  const DWORD was = state_->resumed ? 0 : 1;
  state_->resumed = true;
  state_->cv.notify_all();
  return was;
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority, UINT, DWORD createFlags,
                           LPSECURITY_ATTRIBUTES) {
  if (!proc) return nullptr;
  Threads& t = threads();
  t.reap();
  auto* thread = new CWinThread;
  thread->state_ = std::make_shared<CWinThread::State>();
  thread->m_hThread = dv::registerWaitable(thread->state_);
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    thread->m_nThreadID = t.nextId++;
    ++t.running;
  }
  thread->SetThreadPriority(validPriority(priority) ? priority : THREAD_PRIORITY_NORMAL);
  // The thread waits for `resumed`, so it never deletes the object before
  // thread_ is set here.
  thread->thread_ = std::thread(&CWinThread::run, thread, thread->state_, proc, param);
  if (!(createFlags & CREATE_SUSPENDED)) thread->ResumeThread();
  return thread;
}

namespace dv {

std::vector<ThreadPriorityRecord> threadPriorityLog() {
  Threads& t = threads();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.log;
}

void clearThreadPriorityLog() {
  Threads& t = threads();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.log.clear();
}

std::size_t runningThreadCount() {
  Threads& t = threads();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.running;
}

bool waitForThreads(DWORD milliseconds) {
  Threads& t = threads();
  {
    std::unique_lock<std::mutex> lock(t.mutex);
    const auto none = [&] { return t.running == 0; };
    if (milliseconds == INFINITE) {
      t.idle.wait(lock, none);
    } else if (!t.idle.wait_for(lock, std::chrono::milliseconds(milliseconds), none)) {
      return false;
    }
  }
  t.reap();
  return true;
}

}  // namespace dv
