#pragma once
// Locks between threads: CCriticalSection (recursive: the thread holding it
// may lock it again, and must unlock as often) and CSingleLock, which
// unlocks what it locked when it goes out of scope.
//
// Unlock by a thread that does not hold the section answers FALSE and
// changes nothing. CSingleLock::Lock when it already holds the lock, and
// Unlock when it does not, answer TRUE and change nothing.

#include <condition_variable>
#include <mutex>
#include <thread>

#include "mfc/cobject.h"
#include "win/wintypes.h"

class CSyncObject : public CObject {
 public:
  // FALSE when the lock was not had within `timeout` milliseconds.
  virtual BOOL Lock(DWORD timeout = INFINITE) = 0;
  virtual BOOL Unlock() = 0;
};

class CCriticalSection : public CSyncObject {
 public:
  CCriticalSection() = default;
  BOOL Lock(DWORD timeout = INFINITE) override;
  BOOL Unlock() override;

 private:
  std::mutex mutex_;  // guards owner_ and depth_
  std::condition_variable released_;
  std::thread::id owner_;
  int depth_ = 0;
};

class CSingleLock {
 public:
  explicit CSingleLock(CSyncObject* object, BOOL initialLock = FALSE);
  ~CSingleLock();
  CSingleLock(const CSingleLock&) = delete;
  CSingleLock& operator=(const CSingleLock&) = delete;

  BOOL Lock(DWORD timeout = INFINITE);
  BOOL Unlock();
  BOOL IsLocked() const { return locked_ ? TRUE : FALSE; }

 private:
  CSyncObject* object_;
  bool locked_ = false;
};
