#include "win/winsync.h"

#include <map>
#include <mutex>

namespace {

struct Table {
  std::mutex mutex;
  std::map<ULONG_PTR, std::shared_ptr<dv::Waitable>> objects;
  ULONG_PTR next = 0x1000;
};

Table& table() {
  static Table t;
  return t;
}

}  // namespace

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  std::shared_ptr<dv::Waitable> object;
  {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.objects.find(reinterpret_cast<ULONG_PTR>(handle));
    if (it != t.objects.end()) object = it->second;
  }
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return object->waitFor(milliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

namespace dv {

HANDLE registerWaitable(std::shared_ptr<Waitable> object) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  const ULONG_PTR h = t.next;
  t.next += 4;
  t.objects[h] = std::move(object);
  return reinterpret_cast<HANDLE>(h);
}

void unregisterWaitable(HANDLE handle) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.objects.erase(reinterpret_cast<ULONG_PTR>(handle));
}

}  // namespace dv
