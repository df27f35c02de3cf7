#pragma once
// The node pool behind acutNewRb and acutRelRb. Entity lists come and go
// by the million (a clean-up reads every entity of a selection and drops
// most lists again), and a node is one small fixed size: taking nodes from
// per-thread free lists carved out of large slabs costs a few instructions,
// where malloc and free cost far more and leave millions of small chunks
// for the allocator to merge later.
//
// The pool serves the list functions only when the build is not under
// AddressSanitizer (kRbNodesPooled); a sanitized build gives every node its
// own malloc block, so that a node used after its release, released twice
// or never released is still found. The pool itself is built and tested in
// both.
//
// Nodes freed by one thread may be taken by another: each thread keeps its
// own free list and hands it to a shared one when it ends. Slabs are never
// returned to the system; the pool keeps what its busiest moment needed.

#include <cstddef>

namespace dv {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kRbNodesPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kRbNodesPooled = false;
#else
inline constexpr bool kRbNodesPooled = true;
#endif
#else
inline constexpr bool kRbNodesPooled = true;
#endif

// One node's worth of memory (sizeof(resbuf), aligned for it), not
// cleared; null when no new slab can be had.
void* rbPoolTake();
// Gives back a node that rbPoolTake handed out.
void rbPoolGive(void* node);

}  // namespace dv
