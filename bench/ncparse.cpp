// The back-plot benchmark's parse timer: reading, tokenising and building
// the commands of a wire-cut program (the module's own reader and splitter,
// compiled in) against a plain tokenizer of the same text (read the file,
// cut lines at line feeds and words at the change from one letter to the
// next). Prints "PARSE PLAIN" in seconds, the best of three each; freeing
// what each built is left out of both times. With "parse" or "plain" only
// that one is timed (the other printed as 0): each in a process of its
// own, neither runs on a heap the other left behind.
//
// ncparse PROGRAM.nc [parse|plain]

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ncsim/nccommand.h"
#include "ncsim/nctext.h"

namespace {

using Clock = std::chrono::steady_clock;

// f(t0) builds, answers the seconds since t0 taken before it frees.
template <typename F>
double best(F f) {
  double b = -1.0;
  for (int i = 0; i < 3; ++i) {
    const double s = f(Clock::now());
    if (b < 0.0 || s < b) b = s;
  }
  return b;
}

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

int main(int argc, char** argv) {
  const std::string only = argc == 3 ? argv[2] : "";
  if ((argc != 2 && argc != 3) || (argc == 3 && only != "parse" && only != "plain")) {
    std::fprintf(stderr, "usage: ncparse PROGRAM.nc [parse|plain]\n");
    return 2;
  }
  std::size_t commands = 0, words = 0;
  double parse = 0.0, plain = 0.0;
  if (only != "plain") parse = best([&](Clock::time_point t0) {
    CCNCProgram program;
    ReadTextFile(program.m_strText, CString(std::wstring(argv[1], argv[1] + std::char_traits<char>::length(argv[1]))));
    CCNCCommands lines;
    SplitWireProgram(std::move(program), lines);  // as qev_wcnc hands it over
    const double s = since(t0);
    commands = 0;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) commands += static_cast<std::size_t>(lines[i].GetSize());
    return s;
  });
  if (only != "parse") plain = best([&](Clock::time_point t0) {
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> line;
    std::string word;
    for (char c : text) {
      if (c == '\n') {
        if (!word.empty()) line.push_back(word);
        lines.push_back(std::move(line));
        line.clear();
        word.clear();
      } else if (c == ' ') {
        if (!word.empty()) line.push_back(word);
        word.clear();
      } else {
        if (isLetter(c) && !word.empty()) {
          line.push_back(word);
          word.clear();
        }
        word.push_back(c);
      }
    }
    const double s = since(t0);
    words = 0;
    for (const auto& l : lines) words += l.size();
    return s;
  });
  if (only != "plain") std::fprintf(stderr, "ncparse: %zu commands\n", commands);
  if (only != "parse") std::fprintf(stderr, "ncparse: %zu plain words\n", words);
  std::printf("%.6f %.6f\n", parse, plain);
  return 0;
}
