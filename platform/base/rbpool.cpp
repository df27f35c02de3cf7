#include "base/rbpool.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "base/resbuf.h"

namespace dv {

namespace {

struct PoolNode {
  PoolNode* next;
};
static_assert(sizeof(resbuf) >= sizeof(PoolNode));

// About 1 MB of nodes a slab.
constexpr std::size_t kNodesPerSlab = (std::size_t{1} << 20) / sizeof(resbuf);

// The free nodes threads handed back as they ended, and every slab. Never
// destroyed: nodes may be released while statics are torn down.
struct SharedPool {
  std::mutex lock;
  PoolNode* free = nullptr;
  std::vector<void*> slabs;
};
SharedPool& sharedPool() {
  static auto* pool = new SharedPool;
  return *pool;
}

// A thread's free list. Trivially destructible, so that it stays usable
// while the thread's other thread-local objects and, on the main thread,
// the statics are destroyed; PoolFlusher hands it over when the thread ends.
struct ThreadFreeList {
  PoolNode* head;
};
// The library is loaded with the program, never opened later, so its
// thread-local data can take the initial-exec model: taking and giving a
// node reads the list's place from the thread pointer, without a call that
// looks it up (there are millions of them).
#if defined(__GNUC__)
__attribute__((tls_model("initial-exec")))
#endif
thread_local ThreadFreeList threadFree{nullptr};

struct PoolFlusher {
  bool armed = false;
  ~PoolFlusher() {
    PoolNode* head = threadFree.head;
    if (!head) return;
    threadFree.head = nullptr;
    PoolNode* tail = head;
    while (tail->next) tail = tail->next;
    SharedPool& pool = sharedPool();
    const std::lock_guard<std::mutex> guard(pool.lock);
    tail->next = pool.free;
    pool.free = head;
  }
};
thread_local PoolFlusher poolFlusher;

// Fills the thread's empty free list: with what ended threads left, else
// with a new slab. False when no slab can be had.
bool refillThreadList() {
  poolFlusher.armed = true;  // constructs the flusher in this thread
  SharedPool& pool = sharedPool();
  const std::lock_guard<std::mutex> guard(pool.lock);
  if (pool.free) {
    threadFree.head = pool.free;
    pool.free = nullptr;
    return true;
  }
  void* slab = std::malloc(kNodesPerSlab * sizeof(resbuf));
  if (!slab) return false;
  try {
    pool.slabs.push_back(slab);
  } catch (const std::bad_alloc&) {
    std::free(slab);
    return false;
  }
  auto* bytes = static_cast<char*>(slab);
  PoolNode* head = nullptr;
  for (std::size_t i = kNodesPerSlab; i-- > 0;) head = new (bytes + i * sizeof(resbuf)) PoolNode{head};
  threadFree.head = head;
  return true;
}

}  // namespace

void* rbPoolTake() {
  if (!threadFree.head && !refillThreadList()) return nullptr;
  PoolNode* node = threadFree.head;
  threadFree.head = node->next;
  return node;
}

void rbPoolGive(void* node) {
  auto* n = static_cast<PoolNode*>(node);
  n->next = threadFree.head;
  threadFree.head = n;
}

}  // namespace dv
