#include "mfc/afxsync.h"

#include <chrono>

BOOL CCriticalSection::Lock(DWORD timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto self = std::this_thread::get_id();
  if (depth_ > 0 && owner_ == self) {
    ++depth_;
    return TRUE;
  }
  const auto free = [this] { return depth_ == 0; };
  if (timeout == INFINITE) {
    released_.wait(lock, free);
  } else if (!released_.wait_for(lock, std::chrono::milliseconds(timeout), free)) {
    return FALSE;
  }
  owner_ = self;
  depth_ = 1;
  return TRUE;
}

BOOL CCriticalSection::Unlock() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (depth_ == 0 || owner_ != std::this_thread::get_id()) return FALSE;
  if (--depth_ == 0) {
    owner_ = std::thread::id();
    released_.notify_one();
  }
  return TRUE;
}

CSingleLock::CSingleLock(CSyncObject* object, BOOL initialLock) : object_(object) {
  if (initialLock) Lock();
}

CSingleLock::~CSingleLock() { Unlock(); }

BOOL CSingleLock::Lock(DWORD timeout) {
  if (locked_) return TRUE;
  if (!object_ || !object_->Lock(timeout)) return FALSE;
  locked_ = true;
  return TRUE;
}

BOOL CSingleLock::Unlock() {
  if (!locked_) return TRUE;
  locked_ = false;
  return object_->Unlock();
}
