// The join benchmark's baseline: a plain hash join of the same end points.
// Reads "x1 y1 x2 y2" a line, snaps every end to a grid of the join
// tolerance, links the pieces that share a snapped end and walks the
// chains; prints the seconds the join took (wall, then CPU) and the number
// of closed chains.
//
// hashjoin ENDS.txt TOL

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <unordered_map>
#include <vector>

#include "cputime.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::ifstream in(argv[1]);
  const double tol = std::atof(argv[2]);
  std::vector<double> p;
  for (double v; in >> v;) p.push_back(v);
  const std::size_t n = p.size() / 4;
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = cpuSeconds();
  auto key = [tol](double x, double y) {
    const auto ix = static_cast<std::int64_t>(std::llround(x / tol));
    const auto iy = static_cast<std::int64_t>(std::llround(y / tol));
    return static_cast<std::uint64_t>(ix) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(iy);
  };
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> at;
  at.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    at[key(p[4 * i], p[4 * i + 1])].push_back(2 * i);
    at[key(p[4 * i + 2], p[4 * i + 3])].push_back(2 * i + 1);
  }
  std::vector<char> used(n, 0);
  std::size_t closed = 0;
  for (std::size_t s = 0; s < n; ++s) {
    if (used[s]) continue;
    used[s] = 1;
    std::size_t end = 2 * s + 1;  // walk on from the seed's end
    const std::uint64_t home = key(p[4 * s], p[4 * s + 1]);
    while (true) {
      const std::uint64_t k = key(p[2 * end], p[2 * end + 1]);
      if (k == home) {
        ++closed;
        break;
      }
      std::size_t next = SIZE_MAX;
      for (std::size_t e : at[k])
        if (!used[e / 2]) {
          next = e;
          break;
        }
      if (next == SIZE_MAX) break;
      used[next / 2] = 1;
      end = next ^ 1;
    }
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = cpuSeconds() - cpuStart;
  std::printf("%.4f %.4f %zu\n", secs, cpu, closed);
  return 0;
}
