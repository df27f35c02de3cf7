#pragma once
// The CPU time of the benchmark programs' process so far, in seconds: the
// figure that the machine's other load disturbs least, printed beside the
// wall time.

#include <ctime>

inline double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
