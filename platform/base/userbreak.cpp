#include "base/userbreak.h"

#include <atomic>

namespace dv {

namespace {
// Lock-free, so that a signal handler may set it.
std::atomic<bool> g_break{false};
static_assert(std::atomic<bool>::is_always_lock_free);
// Polls left before the budget requests a break; 0 when there is no budget.
std::atomic<std::uint64_t> g_budgetLeft{0};
}  // namespace

void requestBreak() noexcept { g_break.store(true, std::memory_order_relaxed); }

bool breakRequested() noexcept { return g_break.load(std::memory_order_relaxed); }

bool takeBreak() noexcept { return g_break.exchange(false, std::memory_order_relaxed); }

bool pollBreak() noexcept {
  if (const std::uint64_t left = g_budgetLeft.load(std::memory_order_relaxed); left != 0) {
    g_budgetLeft.store(left - 1, std::memory_order_relaxed);
    if (left == 1) requestBreak();
  }
  return breakRequested();
}

void setBreakBudget(std::uint64_t polls) noexcept { g_budgetLeft.store(polls, std::memory_order_relaxed); }

}  // namespace dv
