#include "mfc/afxsync.h"

#include <chrono>

BOOL CCriticalSection::Lock(DWORD timeout) {
  if (timeout == INFINITE) {
    mutex_.lock();
  } else if (!mutex_.try_lock_for(std::chrono::milliseconds(timeout))) {
    return FALSE;
  }
  owner_ = std::this_thread::get_id();
  ++depth_;
  return TRUE;
}

BOOL CCriticalSection::Unlock() {
  if (owner_.load() != std::this_thread::get_id()) return FALSE;
  if (--depth_ == 0) owner_ = std::thread::id();
  mutex_.unlock();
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
