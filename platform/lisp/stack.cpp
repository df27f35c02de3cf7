#include "lisp/stack.h"

#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace dv::lisp {

namespace {

// Room a routine recursing on nested data keeps for ending with an error:
// at most this much, and a sixteenth of the stack.
constexpr std::size_t kMaxNestingRoom = std::size_t{256} << 10;
constexpr std::size_t kNestingRoomShare = 16;

struct ThreadStack {
  std::uintptr_t low = 0;  // 0: unknown
  std::size_t nestingRoom = 0;
};

const ThreadStack& threadStack() {
  thread_local const ThreadStack stack = [] {
    ThreadStack s;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return s;
    void* addr = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attr, &addr, &size) == 0) {
      s.low = reinterpret_cast<std::uintptr_t>(addr);
      s.nestingRoom = std::min(kMaxNestingRoom, size / kNestingRoomShare);
    }
    pthread_attr_destroy(&attr);
    return s;
  }();
  return stack;
}

}  // namespace

std::size_t stackLeft() {
  const ThreadStack& stack = threadStack();
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (stack.low == 0) return std::numeric_limits<std::size_t>::max();
  return here > stack.low ? here - stack.low : 0;
}

bool nestingStackRoom() { return stackLeft() > threadStack().nestingRoom; }

}  // namespace dv::lisp
