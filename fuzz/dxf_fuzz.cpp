// The drawing-file reader under fuzzing: any bytes are read; a drawing that
// reads must save (as the host saves it, dimensions' blocks made first),
// the saved text must read back, and saving that again
// must give the same text, numbers aside, which may move in their last
// digits (points in an object coordinate system go through the world
// system and back). Anything else (a crash, a sanitizer report, a drawing
// that cannot be saved or reopened, or changes) is a finding.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "base/session.h"
#include "base/strutil.h"
#include "db/dbdatabase.h"
#include "db/dbdim.h"
#include "db/dxffile.h"

namespace {

[[noreturn]] void finding(const char* what, const std::wstring& message) {
  std::fprintf(stderr, "dxf_fuzz: %s: %s\n", what, dv::toUtf8(message).c_str());
  std::abort();
}

// The same lines, but for numbers within a relative 1e-9 of each other.
bool sameText(std::string_view a, std::string_view b) {
  while (!a.empty() || !b.empty()) {
    const std::size_t ea = a.find('\n'), eb = b.find('\n');
    const std::string la(a.substr(0, ea)), lb(b.substr(0, eb));
    if (la != lb) {
      char *enda = nullptr, *endb = nullptr;
      const double x = std::strtod(la.c_str(), &enda), y = std::strtod(lb.c_str(), &endb);
      if (la.empty() || lb.empty() || *enda || *endb || !(std::fabs(x - y) <= 1e-9 * std::fmax(1.0, std::fabs(x))))
        return false;
    }
    a = ea == std::string_view::npos ? std::string_view() : a.substr(ea + 1);
    b = eb == std::string_view::npos ? std::string_view() : b.substr(eb + 1);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dv::resetSession();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<AcDbDatabase> db;
  std::wstring message;
  if (dv::readDxf(bytes, db, &message) != Acad::eOk) return 0;
  std::string saved;
  dv::updateDimensionBlocks(db.get());
  if (dv::writeDxf(db.get(), saved, &message) != Acad::eOk) finding("a drawing that read cannot be saved", message);
  db.reset();
  std::unique_ptr<AcDbDatabase> back;
  if (dv::readDxf(saved, back, &message) != Acad::eOk) finding("a saved drawing does not read back", message);
  std::string again;
  dv::updateDimensionBlocks(back.get());
  if (dv::writeDxf(back.get(), again, &message) != Acad::eOk) finding("a reopened drawing cannot be saved", message);
  if (!sameText(again, saved)) finding("saving a reopened drawing changes it", L"");
  return 0;
}
