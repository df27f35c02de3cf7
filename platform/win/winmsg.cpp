#include "win/winmsg.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

struct Filters {
  std::mutex mutex;
  std::vector<AcedFilterWinMsgFn> list;
};

Filters& filters() {
  static Filters f;
  return f;
}

}  // namespace

bool acedRegisterFilterWinMsg(const AcedFilterWinMsgFn filter) {
  if (!filter) return false;
  Filters& f = filters();
  std::lock_guard<std::mutex> lock(f.mutex);
  if (std::find(f.list.begin(), f.list.end(), filter) != f.list.end()) return false;
  f.list.push_back(filter);
  return true;
}

bool acedRemoveFilterWinMsg(const AcedFilterWinMsgFn filter) {
  Filters& f = filters();
  std::lock_guard<std::mutex> lock(f.mutex);
  auto it = std::find(f.list.begin(), f.list.end(), filter);
  if (it == f.list.end()) return false;
  f.list.erase(it);
  return true;
}

namespace dv {

bool dispatchWinMsg(MSG& msg) {
  std::vector<AcedFilterWinMsgFn> snapshot;
  {
    Filters& f = filters();
    std::lock_guard<std::mutex> lock(f.mutex);
    snapshot = f.list;
  }
  for (AcedFilterWinMsgFn filter : snapshot) {
    if (filter(&msg)) return true;
  }
  return false;
}

MSG makeKeyMsg(UINT message, WPARAM key) {
  MSG msg{};
  msg.message = message;
  msg.wParam = key;
  // Repeat count 1; a key-up also carries the previous-state and
  // transition bits.
  msg.lParam = message == WM_KEYUP ? static_cast<LPARAM>(0xC0000001u) : 1;
  return msg;
}

std::size_t winMsgFilterCount() {
  Filters& f = filters();
  std::lock_guard<std::mutex> lock(f.mutex);
  return f.list.size();
}

void clearWinMsgFilters() {
  Filters& f = filters();
  std::lock_guard<std::mutex> lock(f.mutex);
  f.list.clear();
}

}  // namespace dv
