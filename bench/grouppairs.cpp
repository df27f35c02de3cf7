// The benchmarks' baseline: a plain program that reads a DXF file as group
// pairs (code and value line) and writes them back, with no drawing
// database. Open and save of the same file by dorvane is measured against it.
//
// grouppairs IN.dxf OUT.dxf
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: grouppairs IN.dxf OUT.dxf\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return 1;
  std::vector<std::pair<int, std::string>> groups;
  std::string code, value;
  while (std::getline(in, code) && std::getline(in, value)) {
    if (!value.empty() && value.back() == '\r') value.pop_back();
    groups.emplace_back(std::stoi(code), value);
  }
  std::ofstream out(argv[2], std::ios::binary);
  for (const auto& [c, v] : groups) {
    char buf[16];
    const int n = std::snprintf(buf, sizeof buf, "%3d\n", c);
    out.write(buf, n);
    out << v << '\n';
  }
  return out ? 0 : 1;
}
