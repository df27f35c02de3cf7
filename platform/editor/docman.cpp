#include "editor/docman.h"

#include <algorithm>
#include <filesystem>

#include "base/pathtext.h"
#include "base/strutil.h"

namespace {

std::vector<dv::LockRecord>& locks() {
  static std::vector<dv::LockRecord> log;
  return log;
}

// The working folder as text; "/" when it is unknown or its name is not
// UTF-8 (the host refuses to start in such a folder).
std::wstring workingFolder() {
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  std::wstring dir = ec ? std::wstring() : dv::pathText(cwd).value_or(std::wstring());
  if (dir.empty()) dir = L"/";
  if (dir.back() != L'/') dir += L'/';
  return dir;
}

}  // namespace

void AcApDocument::setPath(std::wstring_view path, bool named) {
  path_ = std::wstring(path);
  const std::size_t cut = path_.find_last_of(L"/\\");
  if (named && cut != std::wstring::npos) {
    folder_ = path_.substr(0, cut + 1);
    title_ = path_.substr(cut + 1);
  } else {
    folder_ = workingFolder();
    title_ = cut == std::wstring::npos ? path_ : path_.substr(cut + 1);
  }
}

AcAp::DocLockMode AcApDocument::lockMode(bool) const { return locks_.empty() ? AcAp::kNotLocked : locks_.back(); }
AcAp::DocLockMode AcApDocument::myLockMode() const { return lockMode(); }

// Creates and removes documents for the manager and the dv:: functions.
struct AcApDocumentAccess {
  static AcApDocument* add(AcApDocManager& m, std::wstring_view path, bool named, AcDbDatabase* db) {
    auto* doc = new AcApDocument();
    if (named) {
      doc->setPath(path, true);
    } else {
      doc->setPath(L"Drawing" + std::to_wstring(++m.untitled_) + L".dwg", false);
    }
    doc->database_ = db;
    m.docs_.push_back(doc);
    m.current_ = doc;
    return doc;
  }
  static bool remove(AcApDocManager& m, AcApDocument* doc) {
    auto it = std::find(m.docs_.begin(), m.docs_.end(), doc);
    if (it == m.docs_.end()) return false;
    m.docs_.erase(it);
    if (m.current_ == doc) m.current_ = m.docs_.empty() ? nullptr : m.docs_.back();
    delete doc;
    return true;
  }
  static void reset(AcApDocManager& m) {
    for (AcApDocument* d : m.docs_) delete d;
    m.docs_.clear();
    m.current_ = nullptr;
    m.untitled_ = 0;
    add(m, L"", false, nullptr);
  }
  static void setDatabase(AcApDocument* doc, AcDbDatabase* db) { doc->database_ = db; }
  static void setTransactions(AcApDocument* doc, AcTransactionManager* tm) { doc->transactions_ = tm; }
  static void setPath(AcApDocument* doc, std::wstring_view path) { doc->setPath(path, true); }
  static const std::wstring& folder(const AcApDocument* doc) { return doc->folder_; }
};

AcApDocManager::AcApDocManager() { AcApDocumentAccess::add(*this, L"", false, nullptr); }

AcApDocManager::~AcApDocManager() {
  for (AcApDocument* d : docs_) delete d;
}

bool AcApDocManager::holds(const AcApDocument* doc) const {
  return doc && std::find(docs_.begin(), docs_.end(), doc) != docs_.end();
}

Acad::ErrorStatus AcApDocManager::setCurDocument(AcApDocument* doc, AcAp::DocLockMode, bool) {
  if (!holds(doc)) return Acad::eNoDocument;
  current_ = doc;
  return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::lockDocument(AcApDocument* doc, AcAp::DocLockMode mode, const ACHAR*, const ACHAR*,
                                               bool) {
  Acad::ErrorStatus es = Acad::eOk;
  if (!holds(doc)) es = Acad::eNoDocument;
  else doc->locks_.push_back(mode);
  locks().push_back({doc, true, mode, es});
  return es;
}

Acad::ErrorStatus AcApDocManager::unlockDocument(AcApDocument* doc) {
  Acad::ErrorStatus es = Acad::eOk;
  AcAp::DocLockMode mode = AcAp::kNone;
  if (!holds(doc)) {
    es = Acad::eNoDocument;
  } else if (doc->locks_.empty()) {
    es = Acad::eNotApplicable;
  } else {
    mode = doc->locks_.back();
    doc->locks_.pop_back();
  }
  locks().push_back({doc, false, mode, es});
  return es;
}

AcApDocument* AcApDocManager::document(const AcDbDatabase* db) const {
  if (!db) return nullptr;
  for (AcApDocument* d : docs_)
    if (d->database() == db) return d;
  return nullptr;
}

AcApDocManager* acDocManagerPtr() {
  static AcApDocManager manager;
  return &manager;
}

namespace dv {

AcApDocument* newDocument(AcDbDatabase* db) { return AcApDocumentAccess::add(*acDocManagerPtr(), L"", false, db); }

AcApDocument* openDocument(std::wstring_view path, AcDbDatabase* db) {
  return AcApDocumentAccess::add(*acDocManagerPtr(), path, true, db);
}

bool closeDocument(AcApDocument* doc) { return AcApDocumentAccess::remove(*acDocManagerPtr(), doc); }

void resetDocuments() {
  AcApDocumentAccess::reset(*acDocManagerPtr());
  locks().clear();
}

void setDocumentDatabase(AcApDocument* doc, AcDbDatabase* db) {
  if (doc) AcApDocumentAccess::setDatabase(doc, db);
}

void setDocumentTransactionManager(AcApDocument* doc, AcTransactionManager* tm) {
  if (doc) AcApDocumentAccess::setTransactions(doc, tm);
}

void setDocumentPath(AcApDocument* doc, std::wstring_view path) {
  if (doc) AcApDocumentAccess::setPath(doc, path);
}

const std::vector<LockRecord>& lockLog() { return locks(); }
void clearLockLog() { locks().clear(); }

std::wstring currentDrawingName() {
  const AcApDocument* doc = acDocManagerPtr()->curDocument();
  return doc ? doc->docTitle() : L"";
}

std::wstring currentDrawingPrefix() {
  const AcApDocument* doc = acDocManagerPtr()->curDocument();
  return doc ? AcApDocumentAccess::folder(doc) : L"";
}

}  // namespace dv
