#pragma once
// The calling thread's stack, as the evaluator's guards see it.
//
// Evaluation keeps a reserve free below its deepest call (lisp/interp.cpp:
// "internal stack limit reached"), derived from the stack left when the
// evaluation starts: a quarter of it, at most 1 MB, so that a small stack
// (a thread's own, or a process run under a small `ulimit -s`) evaluates
// as well as a large one. The routines that recurse on the nesting of data
// (printing, comparing, reading, converting to and from result buffers)
// stop at kMaxNesting (lisp/value.h), or earlier where the stack runs low,
// so that they never need more than the reserve, however deep the call
// that runs them.

#include <cstddef>

namespace dv::lisp {

// Bytes of stack below the caller's frame; the largest size_t when the
// thread's stack cannot be looked up.
std::size_t stackLeft();

// Whether a routine recursing on the nesting of data may go one level
// deeper: false once less than the room its own ending takes is left
// (1/16 of the thread's stack, at most 256 KB).
bool nestingStackRoom();

}  // namespace dv::lisp
