// The back-plot benchmark's parse timer: reading, tokenising and building
// the commands of a wire-cut program (the module's own reader and splitter,
// compiled in) against a lean tokenizer of the same text: the file read in
// one request, each word a letter and its number read with from_chars into
// one flat array, the lines as the index of their first word. Prints
// "PARSE LEAN" in seconds of wall time and then the same two in seconds of
// the process's CPU time, the best of three each; freeing what each built
// is left out of every time. With "parse" or "lean" only that one is timed
// (the other printed as 0): each in a process of its own, neither runs on a
// heap the other left behind.
//
// ncparse PROGRAM.nc [parse|lean]

#include <charconv>
#include <chrono>
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ncsim/nccommand.h"
#include "ncsim/nctext.h"

namespace {

using Clock = std::chrono::steady_clock;

double cpuNow() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// When a timed run began, on both clocks.
struct Start {
  Clock::time_point wall = Clock::now();
  double cpu = cpuNow();
};

struct Times {
  double wall = 0.0, cpu = 0.0;
};

Times since(const Start& t0) { return {std::chrono::duration<double>(Clock::now() - t0.wall).count(), cpuNow() - t0.cpu}; }

// f(t0) builds and answers the times since t0 taken before it frees; the
// best of three on each clock.
template <typename F>
Times best(F f) {
  Times b{-1.0, -1.0};
  for (int i = 0; i < 3; ++i) {
    const Times s = f(Start());
    if (b.wall < 0.0 || s.wall < b.wall) b.wall = s.wall;
    if (b.cpu < 0.0 || s.cpu < b.cpu) b.cpu = s.cpu;
  }
  return b;
}

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

struct LeanWord {
  char letter;
  double value;
};

// The whole file in one read, into a buffer not cleared first.
std::unique_ptr<char[]> readAll(const char* path, std::size_t& size) {
  size = 0;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return nullptr;
  std::fseek(f, 0, SEEK_END);
  const long length = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  std::unique_ptr<char[]> bytes(new char[length > 0 ? static_cast<std::size_t>(length) : 1]);
  size = std::fread(bytes.get(), 1, length > 0 ? static_cast<std::size_t>(length) : 0, f);
  std::fclose(f);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string only = argc == 3 ? argv[2] : "";
  if ((argc != 2 && argc != 3) || (argc == 3 && only != "parse" && only != "lean")) {
    std::fprintf(stderr, "usage: ncparse PROGRAM.nc [parse|lean]\n");
    return 2;
  }
  std::size_t commands = 0, words = 0;
  Times parse, lean;
  if (only != "lean") parse = best([&](const Start& t0) {
    CCNCProgram program;
    ReadTextFileUtf8(program.m_strUtf8, CString(std::wstring(argv[1], argv[1] + std::char_traits<char>::length(argv[1]))));
    CCNCCommands lines;
    SplitWireProgram(std::move(program), lines);  // as qev_wcnc hands it over
    const Times s = since(t0);
    commands = 0;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) commands += static_cast<std::size_t>(lines[i].GetSize());
    return s;
  });
  if (only != "parse") lean = best([&](const Start& t0) {
    std::size_t size = 0;
    const std::unique_ptr<char[]> text = readAll(argv[1], size);
    // Sized once from the file: a word and its blank take four bytes at
    // least in any usual program, a line eight.
    std::vector<LeanWord> flat;
    flat.reserve(size / 4);
    std::vector<std::uint32_t> lineStarts;
    lineStarts.reserve(size / 8);
    lineStarts.push_back(0);
    const char* p = text.get();
    const char* end = p + size;
    while (p < end) {
      const char c = *p;
      if (c == '\n') {
        lineStarts.push_back(static_cast<std::uint32_t>(flat.size()));
        ++p;
      } else if (isLetter(c)) {
        LeanWord w{c, 0.0};
        const auto r = std::from_chars(p + 1, end, w.value);
        p = r.ec == std::errc() ? r.ptr : p + 1;
        flat.push_back(w);
      } else {
        ++p;  // blanks, carriage returns
      }
    }
    const Times s = since(t0);
    words = flat.size();
    return s;
  });
  if (only != "lean") std::fprintf(stderr, "ncparse: %zu commands\n", commands);
  if (only != "parse") std::fprintf(stderr, "ncparse: %zu lean words\n", words);
  std::printf("%.6f %.6f %.6f %.6f\n", parse.wall, lean.wall, parse.cpu, lean.cpu);
  return 0;
}
