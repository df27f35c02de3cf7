#pragma once
// The user's break landed on every poll of a call in turn, for the tests of
// calls that poll it (base/userbreak.h). Header-only; any test binary may
// include it, whatever it tests (it needs only the break and its budget).

#include <gtest/gtest.h>

#include <cstdint>

#include "base/userbreak.h"

namespace dvtest {

// For k = 1, 2, ... runs `call` with the break requested at its k-th poll,
// until a run completes without meeting the break. call() makes the call
// once and answers whether it reported the break (a LISP evaluation's
// "Function cancelled"); a break the call leaves pending counts as reported
// too, and is taken. A cancelled call must leave things as they were, so
// every run starts from the same state. After each cancelled run
// cancelled() checks what the call left (under a trace naming the poll).
//
// Answers the number of runs the break cancelled: the polls of a whole
// call. The stepping ends with the run that completed, whose result the
// caller then checks; a test expects the count above the polls it knows
// the call makes, so that a loop that stops polling fails. More than `most`
// cancelled runs is a failure (a call that never completes).
template <typename Call, typename Cancelled>
std::uint64_t breakAtEveryPoll(Call&& call, Cancelled&& cancelled, std::uint64_t most = 100'000) {
  for (std::uint64_t k = 1; k <= most; ++k) {
    bool reported = false;
    {
      struct NoBudgetAfter {
        ~NoBudgetAfter() { dv::setBreakBudget(0); }
      } noBudgetAfter;
      dv::setBreakBudget(k);
      reported = call();
    }
    const bool pending = dv::takeBreak();
    if (!reported && !pending) return k - 1;
    SCOPED_TRACE(testing::Message() << "break at poll " << k);
    cancelled();
  }
  ADD_FAILURE() << "the call still met the break after " << most << " polls";
  return most;
}

}  // namespace dvtest
