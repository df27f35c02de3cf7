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
// fuzz targets): with a budget of N, the N-th poll requests a break. Tests
// use it to land the break on each poll of a call in turn.
//
// A loop whose turns are costly (a file's line, a row of a quadratic sort,
// an entity) calls pollBreak() at every turn. A loop whose turns are cheap
// (a sample, a listed vertex, a vertex test) polls through a BreakPoller,
// which counts the work and polls once every so much of it: one poller for
// the loop, made where the loop starts, asked at each unit of work.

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

// A poll once every `every` units of work:
//
//   dv::BreakPoller poller;                 // before the loop
//   for (...) {
//     if (poller.poll()) return;            // one unit; a break is pending
//     ...
//   }
//
// poll(work) adds the work done since the last call; when the work since
// the last poll reaches `every`, it polls (pollBreak, so the poll counts
// against the budget) and starts counting again from 0, whatever the
// excess. It answers true only at a poll that finds a break pending, so the
// polls land at the same units of work on every run, and a break with the
// budget at poll k always stops the loop at the same place. A poller with
// every = 1 polls at each call, as pollBreak() does.
class BreakPoller {
 public:
  // The work between two polls unless a loop says otherwise: small enough
  // that a loop of cheap turns answers a break at once, large enough that
  // the poll costs nothing beside the work.
  static constexpr std::uint64_t kDefaultEvery = 64;

  explicit BreakPoller(std::uint64_t every = kDefaultEvery) noexcept : every_(every == 0 ? 1 : every) {}

  // Counts `work` units done; true when this call polled and a break is
  // pending.
  bool poll(std::uint64_t work = 1) noexcept {
    if (work < every_ - done_) [[likely]] {  // done_ < every_ always: no overflow
      done_ += work;
      return false;
    }
    done_ = 0;
    return pollBreak();
  }

 private:
  std::uint64_t every_;
  std::uint64_t done_ = 0;
};

}  // namespace dv
