#pragma once
// The user's break: what the host's Esc is to a running command or LISP
// evaluation. The dorvane program requests it on Ctrl-C (SIGINT) and
// SIGTERM; nothing else of the platform sets it, and no window-message
// filter sees it, so a script that locked the Esc key can still be stopped.
//
// A break stays pending until the top level of an evaluation takes it: the
// LISP evaluator polls it at every call and every turn of a loop and fails
// with "Function cancelled" while it is pending (so every level unwinds),
// acedUsrBrk answers true for it, and a file being replaced is abandoned
// (win/safefile.h). evalText and evalFile take it when they stop.
//
// A poll budget ends runaway loops where no person can press a key (the
// fuzz targets): with a budget of N, the N-th poll requests a break.

#include <cstdint>

namespace dv {

// Requests a break. Safe in a signal handler.
void requestBreak() noexcept;
// Whether a break is pending (it stays pending).
bool breakRequested() noexcept;
// Clears a pending break; answers whether there was one.
bool takeBreak() noexcept;

// A poll of a long-running loop: counts against the budget, then answers
// whether a break is pending.
bool pollBreak() noexcept;
// Polls before the budget requests a break; 0 (the default) for none.
void setBreakBudget(std::uint64_t polls) noexcept;

}  // namespace dv
