// Opening a drawing file into a new database (see dxffile.h): the driver of
// the reading pipeline. The repairs of what other programs and older
// versions write are the named passes of dxfpasses.h, run at the stage
// where what they repair is seen, one transcript note per kind of repair.
//
// 1. The lexer (dxflexer.h) turns the bytes into groups: codes of the
//    group-code table and where their values lie, with their lines.
// 2. The groups become sections (dxfrecords.h); $ACADVER and
//    $DWGCODEPAGE say how text is read.
// 3. The loader (dxfloader.h) reads the sections in the order the database
//    needs: each record's groups become items, the record passes repair
//    them, and the object reads its items through its own dxfInFields;
//    then what a drawing needs and the file lacked is added and block
//    insertions are checked for cycles.
// Any failure stops the reading with its line; the half-built database is
// deleted. The notes go to the transcript only when the drawing opens.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/pathtext.h"
#include "base/session.h"
#include "base/strutil.h"
#include "db/dbdatabase.h"
#include "db/dxffile.h"
#include "db/dxfloader.h"
#include "db/dxfpasses.h"
#include "db/dxfrecords.h"
#include "win/safefile.h"

namespace dv {

namespace {
// The whole pipeline over one file's bytes; the database on success.
std::unique_ptr<AcDbDatabase> readPipeline(DxfSource& src) {
  if (!src.groups.lex(src.failure)) return nullptr;
  dxfpass::textAfterEof(src);
  DxfLayout layout;
  if (!splitDxfSections(src, layout)) return nullptr;
  readDxfVersion(src, layout);
  DxfLoader load(src, layout);
  const bool read = load.handles() && load.header() && load.classes() && load.tables() && load.completeTables() &&
                    load.otherSections() && load.blocks() && load.entities() && load.objects() &&
                    load.completeObjects() && load.checkInsertCycles();
  return read ? load.finish() : nullptr;
}

// Reads bytes (file: their file's descriptor, see DxfGroups); what the
// reader changed to make the drawing usable goes to the transcript, named
// by `source` (the file) when there is one.
Acad::ErrorStatus readBytes(std::string_view bytes, int file, std::unique_ptr<AcDbDatabase>& db,
                            std::wstring* message, const std::wstring& source) {
  DxfSource src(bytes, file);
  std::unique_ptr<AcDbDatabase> read = readPipeline(src);
  if (!read) {
    if (message) *message = src.failure.message();
    return src.failure.status() == Acad::eOk ? Acad::eBadDxfSequence : src.failure.status();
  }
  db = std::move(read);
  if (message) message->clear();
  const std::vector<std::wstring>& notes = src.notes.lines();
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const int n = src.notes.counts()[i];
    transcriptWrite(L"\n; " + (source.empty() ? L"" : source + L": ") + notes[i] +
                    (n > 1 ? format(L" (%d times)", n) : std::wstring()) + L".");
  }
  return Acad::eOk;
}
}  // namespace

Acad::ErrorStatus readDxf(std::string_view bytes, std::unique_ptr<AcDbDatabase>& db, std::wstring* message) {
  return readBytes(bytes, -1, db, message, L"");
}

Acad::ErrorStatus readDxfFile(const std::filesystem::path& path, std::unique_ptr<AcDbDatabase>& db,
                              std::wstring* message) {
  // Only a regular file is read (win/safefile.h): a folder holds no
  // drawing, and a device such as /dev/zero or a FIFO could be read until
  // memory runs out.
  FileError why;
  const int fd = openRegularFile(path.string(), O_RDONLY, why);
  if (fd < 0) {
    if (message) {
      if (why.code == ENOENT) *message = L"cannot open " + pathForMessage(path) + L": there is no such file";
      else if (why.code == EISDIR) *message = L"it is a folder, not a drawing file";
      else if (why.code == EINVAL) *message = L"it is not a regular file";
      else *message = L"cannot read " + pathForMessage(path);
    }
    return why.code == ENOENT ? Acad::eFileNotFound : Acad::eFileAccessErr;
  }
  auto cannotRead = [&] {
    if (message) *message = L"cannot read " + pathForMessage(path);
    return Acad::eFileAccessErr;
  };
  // The whole file in one read into pages of its own (an anonymous
  // mapping), which the reader gives back as it goes; a file whose size is
  // not known (a pipe), or that grows while it is read, is read on into an
  // ordinary buffer.
  struct stat st {};
  std::size_t size = 0;
  void* pages = MAP_FAILED;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    size = static_cast<std::size_t>(st.st_size);
    pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  }
  std::string rest;  // what did not fit the pages
  std::size_t got = 0;
  bool failed = false;
  auto readInto = [&](char* into, std::size_t room) {
    while (room > 0) {
      const ssize_t n = ::read(fd, into, room);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failed = true;
      if (n <= 0) return false;
      into += n;
      room -= static_cast<std::size_t>(n);
      got += static_cast<std::size_t>(n);
    }
    return true;
  };
  if (pages != MAP_FAILED) readInto(static_cast<char*>(pages), size);
  const bool pagesFull = pages != MAP_FAILED && got == size;
  if (pages == MAP_FAILED || pagesFull) {
    char buf[1 << 16];
    while (!failed) {
      const std::size_t before = got;
      readInto(buf, sizeof buf);
      if (got == before) break;
      rest.append(buf, got - before);
    }
  }
  Acad::ErrorStatus es = Acad::eOk;
  if (failed) {
    es = cannotRead();
  } else if (pages != MAP_FAILED && rest.empty()) {
    es = readBytes(std::string_view(static_cast<const char*>(pages), got), fd, db, message, pathForMessage(path));
  } else {
    std::string bytes;
    if (pages != MAP_FAILED) bytes.assign(static_cast<const char*>(pages), got < size ? got : size);
    bytes += rest;
    es = readBytes(bytes, -1, db, message, pathForMessage(path));
  }
  if (pages != MAP_FAILED) ::munmap(pages, size);
  ::close(fd);
  if (failed) return es;
  if (es != Acad::eOk && message) *message = pathForMessage(path) + L", " + *message;
  return es;
}

}  // namespace dv
