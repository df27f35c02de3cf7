#include "lisp/stack.h"

#include <pthread.h>

#include <algorithm>
#include <limits>

namespace dv::lisp {

namespace {

// The evaluation's reserve: this share of the stack left when it starts,
// at most this much. A fixed 1 MB left nothing to evaluate with on a stack
// of 1 MB or less.
constexpr std::size_t kStackReserveShare = 4;
constexpr std::size_t kMaxStackReserve = std::size_t{1} << 20;

// The room a routine recursing on nested data keeps for ending with an
// error: this share of the thread's stack, at most this much.
constexpr std::size_t kNestingRoomShare = 16;
constexpr std::size_t kMaxNestingRoom = std::size_t{256} << 10;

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
      s.nestingRoom = std::clamp(size / kNestingRoomShare, kErrorStack, kMaxNestingRoom);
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

std::uintptr_t evalStackFloor() {
  const ThreadStack& stack = threadStack();
  if (stack.low == 0) return 0;
  return stack.low + std::clamp(stackLeft() / kStackReserveShare, kErrorStack, kMaxStackReserve);
}

bool mayEnterList(int depth) { return depth < kMaxNesting && stackLeft() > threadStack().nestingRoom; }

}  // namespace dv::lisp
