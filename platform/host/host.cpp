// The host's drawings: opening, making current, saving and closing them.

#include <algorithm>

#include "ads/lispfuncs.h"
#include "base/pathtext.h"
#include "base/session.h"
#include "base/strutil.h"
#include "db/dbdatabase.h"
#include "db/dxffile.h"
#include "host/hostimpl.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace dv {

namespace {

// A session opens and closes large drawings and runs engines that build
// tens of megabytes of working data at a time. By default the C library
// hands the top of its heap back to the system whenever that much is freed
// (and serves large blocks from fresh mappings), so each run faulted its
// working memory in again, page by page, which cost as much as its work.
// The host keeps freed memory for reuse instead.
constexpr int kKeptHeapTop = 512 << 20;    // bytes of free heap top kept
constexpr int kLargeBlockMapped = 24 << 20;  // blocks from this size are mapped apart

void keepFreedMemory() {
#if defined(__GLIBC__)
  mallopt(M_TRIM_THRESHOLD, kKeptHeapTop);
  mallopt(M_MMAP_THRESHOLD, kLargeBlockMapped);
#endif
}

}  // namespace

Host::Host() {
  keepFreedMemory();
  resetDocuments();
  setCurrentLispDocument(acDocManagerPtr()->curDocument());
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  bindDrawingSysVars();
}

Host::~Host() {
  closeAllDrawings();
  unloadAllModules();
  unbindDrawingSysVars();
  resetDocuments();
  setCurrentLispDocument(nullptr);
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

Host::Drawing* Host::find(const AcApDocument* doc) const {
  for (const auto& d : drawings_)
    if (d->doc == doc) return d.get();
  return nullptr;
}

std::vector<AcApDocument*> Host::drawings() const {
  std::vector<AcApDocument*> out;
  for (const auto& d : drawings_) out.push_back(d->doc);
  return out;
}

void Host::activate(AcApDocument* doc) {
  if (doc) acDocManagerPtr()->setCurDocument(doc);
  acdbHostApplicationServices()->setWorkingDatabase(doc ? doc->database() : nullptr);
  setCurrentLispDocument(doc);
}

AcApDocument* Host::adopt(std::unique_ptr<AcDbDatabase> db, const std::wstring* path) {
  // The document manager starts with an untitled document that has no
  // drawing yet: a new drawing takes it over, an opened one replaces it.
  AcApDocument* placeholder = nullptr;
  if (AcApDocument* cur = acDocManagerPtr()->curDocument(); cur && !find(cur) && !cur->database()) placeholder = cur;

  auto d = std::make_unique<Drawing>();
  d->db = std::move(db);
  d->transactions = std::make_unique<AcTransactionManager>(d->db.get());
  if (path) {
    if (placeholder) {
      forgetLispDocument(placeholder);
      closeDocument(placeholder);
    }
    d->doc = openDocument(*path, d->db.get());
  } else if (placeholder) {
    d->doc = placeholder;
    setDocumentDatabase(d->doc, d->db.get());
  } else {
    d->doc = newDocument(d->db.get());
  }
  setDocumentTransactionManager(d->doc, d->transactions.get());
  drawings_.push_back(std::move(d));
  Drawing& added = *drawings_.back();
  activate(added.doc);
  for (const auto& m : modules_) sendLoadDwg(*m, added);
  activate(added.doc);
  return added.doc;
}

AcApDocument* Host::openDrawing(const std::filesystem::path& path, std::wstring& error) {
  // The document is named by the path's text (DWGNAME, DWGPREFIX), which a
  // name that is not UTF-8 does not have.
  const std::optional<std::wstring> name = pathText(path);
  if (!name) {
    error = notUtf8Message(path);
    return nullptr;
  }
  std::unique_ptr<AcDbDatabase> db = readDrawingFile(path, error);
  if (!db) return nullptr;
  return adopt(std::move(db), &*name);
}

AcApDocument* Host::newDrawing() { return adopt(std::make_unique<AcDbDatabase>(), nullptr); }

bool Host::saveDrawing(AcApDocument* doc, const std::filesystem::path& path, std::wstring& error) {
  Drawing* d = find(doc);
  if (!d) {
    error = L"no such drawing";
    return false;
  }
  if (!pathText(path)) {
    error = notUtf8Message(path);
    return false;
  }
  return writeDrawingFile(d->db.get(), path, error);
}

void Host::sendLoadDwg(Module& m, Drawing& d) {
  AcApDocument* previous = acDocManagerPtr()->curDocument();
  activate(d.doc);
  sendAppMessage(*this, m, AcRx::kLoadDwgMsg, d.doc);
  if (previous && previous != d.doc) activate(previous);
}

bool Host::closeDrawing(AcApDocument* doc) {
  auto it = std::find_if(drawings_.begin(), drawings_.end(), [doc](const auto& d) { return d->doc == doc; });
  if (it == drawings_.end()) return false;
  AcApDocument* previous = acDocManagerPtr()->curDocument();
  activate(doc);
  // Modules hear it the last loaded first, the reverse of kLoadDwgMsg.
  for (auto m = modules_.rbegin(); m != modules_.rend(); ++m) sendAppMessage(*this, **m, AcRx::kUnloadDwgMsg, doc);
  forgetLispDocument(doc);
  setDocumentTransactionManager(doc, nullptr);
  setDocumentDatabase(doc, nullptr);
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  closeDocument(doc);
  std::unique_ptr<Drawing> gone = std::move(*it);
  drawings_.erase(it);
  gone->transactions.reset();
  gone->db.reset();
  AcApDocument* next = previous != doc ? previous : acDocManagerPtr()->curDocument();
  if (next) activate(next);
  else setCurrentLispDocument(nullptr);
  return true;
}

void Host::closeAllDrawings() {
  while (!drawings_.empty()) closeDrawing(drawings_.back()->doc);
}

void Host::reportFault(const std::wstring& module, const std::wstring& what) {
  const std::wstring line = L"; module " + module + L": " + what;
  transcriptWrite(L"\n" + line);
  faults_.push_back(line);
}

}  // namespace dv
