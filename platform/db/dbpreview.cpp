#include "db/dbpreview.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>

#include "db/dxfgroups.h"
#include "db/dxflexer.h"
#include "win/safefile.h"
#include "win/wingdi.h"
#include "win/winpath.h"

namespace {

std::mutex gPreviewMutex;
std::vector<std::wstring> gPreviewRequests;

// A file's groups one after the other, read through a buffer of its own:
// the preview lies near the end of a drawing, and nothing before it needs
// to be kept.
class PreviewGroupReader {
 public:
  explicit PreviewGroupReader(int fd) : fd_(fd) {}

  // The next group (comments passed over); false at the end of the file or
  // at a line that is no group code (not an ASCII DXF file). `whole` is
  // false for a value longer than the reader keeps (its start is lost).
  bool next(int& code, std::string_view& value, bool& whole) {
    for (;;) {
      std::string_view codeText;
      bool codeWhole = true;
      if (!line(codeText, codeWhole)) return false;
      std::int64_t c = 0;
      if (!codeWhole || !dv::parseDxfInt(codeText, c) || c < -32768 || c > 32767) return false;
      if (!line(value, whole)) return false;
      if (c == 999) continue;
      code = static_cast<int>(c);
      return true;
    }
  }

 private:
  static constexpr std::size_t kBlock = std::size_t{1} << 16;
  // Longer lines are passed over rather than kept (no value of the
  // preview's section comes near).
  static constexpr std::size_t kLongestLine = std::size_t{1} << 20;

  bool line(std::string_view& out, bool& whole) {
    whole = true;
    for (;;) {
      const std::size_t nl = buf_.find('\n', pos_);
      if (nl != std::string::npos || end_) {
        if (nl == std::string::npos && pos_ >= buf_.size() && whole) return false;
        const std::size_t stop = nl == std::string::npos ? buf_.size() : nl;
        out = std::string_view(buf_).substr(pos_, stop - pos_);
        if (!out.empty() && out.back() == '\r') out.remove_suffix(1);
        pos_ = nl == std::string::npos ? buf_.size() : nl + 1;
        return true;
      }
      buf_.erase(0, pos_);
      pos_ = 0;
      if (buf_.size() >= kLongestLine) {
        buf_.clear();
        whole = false;
      }
      const std::size_t had = buf_.size();
      buf_.resize(had + kBlock);
      ssize_t n = 0;
      do n = ::read(fd_, buf_.data() + had, kBlock);
      while (n < 0 && errno == EINTR);
      buf_.resize(had + static_cast<std::size_t>(n > 0 ? n : 0));
      if (n <= 0) end_ = true;
    }
  }

  int fd_;
  std::string buf_;
  std::size_t pos_ = 0;
  bool end_ = false;
};

// The picture of the THUMBNAILIMAGE section, whose name the reader just
// passed: the bytes of its 310 groups, as many as its 90 says.
std::optional<std::vector<std::uint8_t>> previewBytes(PreviewGroupReader& groups) {
  std::vector<std::uint8_t> bytes;
  std::int64_t count = -1;
  int code = 0;
  std::string_view value;
  bool whole = true;
  while (groups.next(code, value, whole) && code != 0) {
    if (code == 90 && (!whole || !dv::parseDxfInt(value, count) || count < 0)) return std::nullopt;
    if (code == 310 && (!whole || !dv::appendDxfChunk(value, bytes))) return std::nullopt;
  }
  if (count >= 0) {
    if (bytes.size() < static_cast<std::uint64_t>(count)) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(count));
  }
  return bytes;
}

std::optional<std::vector<std::uint8_t>> findPreview(int fd) {
  PreviewGroupReader groups(fd);
  int code = 0;
  std::string_view value;
  bool whole = true, sectionName = false;
  while (groups.next(code, value, whole)) {
    if (sectionName && code == 2 && dv::trimDxfBlanks(value) == "THUMBNAILIMAGE") return previewBytes(groups);
    sectionName = code == 0 && dv::trimDxfBlanks(value) == "SECTION";
    if (code == 0 && dv::trimDxfBlanks(value) == "EOF") break;
  }
  return std::nullopt;
}

}  // namespace

bool acdbGetPreviewBitmapFromDwg(const ACHAR* pathName, HBITMAP* bitmap, HPALETTE* palette) {
  {
    std::lock_guard<std::mutex> lock(gPreviewMutex);
    gPreviewRequests.emplace_back(pathName ? pathName : L"");
  }
  if (bitmap) *bitmap = nullptr;
  if (palette) *palette = nullptr;
  if (pathName == nullptr || bitmap == nullptr) return false;
  const std::optional<std::string> path = dv::mapPath(pathName);
  if (!path) return false;
  // Only a regular file is read: a FIFO would block the dialog, a device
  // could be read for ever (win/safefile.h).
  dv::FileError error;
  const int fd = dv::openRegularFile(*path, O_RDONLY, error);
  if (fd < 0) return false;
  const std::optional<std::vector<std::uint8_t>> dib = findPreview(fd);
  ::close(fd);
  if (!dib) return false;
  *bitmap = dv::createDibBitmap(dib->data(), dib->size(), pathName);
  return *bitmap != nullptr;
}

namespace dv {

std::vector<std::wstring> previewRequests() {
  std::lock_guard<std::mutex> lock(gPreviewMutex);
  return gPreviewRequests;
}

void clearPreviewRequests() {
  std::lock_guard<std::mutex> lock(gPreviewMutex);
  gPreviewRequests.clear();
}

}  // namespace dv
