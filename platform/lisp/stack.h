#pragma once
// The calling thread's stack, and the two guards that keep deep recursion
// from running off its end. Each guard's rule is decided here; the
// evaluator and the routines that recurse on nested data ask these
// functions and compare nothing of their own.
//
// Evaluation (lisp/interp.cpp) keeps a reserve free below its deepest call
// for built-ins, module functions and error handling: a quarter of the
// stack left when the evaluation starts, at least kErrorStack and at most
// 1 MB, so that a small stack (a thread's own, or a process run under a
// small `ulimit -s`) evaluates as well as a large one. A call that would
// start inside the reserve, or more than kMaxCallDepth calls deep, fails
// with "internal stack limit reached".
//
// The routines that recurse on the nesting of data (printing, comparing,
// reading, converting to and from result buffers) go into at most
// kMaxNesting nested lists: a list inside kMaxNesting lists is the first
// they refuse, so whatever one of them makes the others take. They refuse
// earlier where the stack runs low: no list is entered while less than the
// nesting room is left (1/16 of the thread's stack, at least kErrorStack
// and at most 256 KB), so that they never need more than the reserve,
// however deep the call that runs them, and the error is always thrown
// and reported, down to stacks of 64 KB.

#include <cstddef>
#include <cstdint>

namespace dv::lisp {

// Stack that throwing an error and reporting it takes from the deepest
// point a guard lets a routine reach. The first error of a process also
// binds the unwinder's symbols on the way: up to 6 KB in all, 8 KB under
// the sanitizers, as measured on x86-64 with the AVX-512 state to save;
// this is twice that.
inline constexpr std::size_t kErrorStack = std::size_t{16} << 10;

// Calls deeper than this fail whatever the stack size.
inline constexpr int kMaxCallDepth = 100000;

// Deepest nesting of lists that printing, comparing, reading and
// converting follow (less where the thread's stack runs low).
inline constexpr int kMaxNesting = 1000;

// Bytes of stack below the caller's frame; the largest size_t when the
// thread's stack cannot be looked up.
std::size_t stackLeft();

// The lowest address a call of an evaluation starting now, on this thread,
// may start at: the end of the stack plus the reserve; 0 when the end is
// unknown.
std::uintptr_t evalStackFloor();

// Whether a routine recursing on nested data may go into a list that
// `depth` lists enclose (0 for a value at the top): false from a depth of
// kMaxNesting on, and while less than the nesting room is left.
bool mayEnterList(int depth);

}  // namespace dv::lisp
