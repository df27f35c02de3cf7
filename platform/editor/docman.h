#pragma once
// The document manager: the open drawings, the current one and document
// locks.
//
// There is always a current document while any is open; the manager starts
// with one new drawing, "Drawing1.dwg". lockDocument and unlockDocument are
// recorded (dv::lockLog) and nest: each lock pushes a mode, each unlock pops
// one. Locking answers eOk; unlocking a document that holds no lock answers
// eNotApplicable, and a null or closed document eNoDocument, so that an
// unbalanced unlock shows up in tests. A new drawing's folder (DWGPREFIX) is
// the working directory; a named drawing's is the folder of its path, with a
// trailing separator either way.

#include <string>
#include <string_view>
#include <vector>

#include "base/acdefs.h"

class AcDbDatabase;
class AcTransactionManager;

namespace AcAp {
enum DocLockMode {
  kNone = 0x00,
  kAutoWrite = 0x01,
  kNotLocked = 0x02,
  kWrite = 0x04,
  kProtectedAutoWrite = 0x14,
  kRead = 0x20,
  kXWrite = 0x40,
};
}  // namespace AcAp

class AcApDocument {
 public:
  // The full path of a named drawing; the bare name of a new one.
  const ACHAR* fileName() const { return path_.c_str(); }
  // The file name without its folder.
  const ACHAR* docTitle() const { return title_.c_str(); }
  AcDbDatabase* database() const { return database_; }
  AcTransactionManager* transactionManager() const { return transactions_; }
  AcAp::DocLockMode lockMode(bool includeMyLocks = false) const;
  AcAp::DocLockMode myLockMode() const;

 private:
  friend class AcApDocManager;
  friend struct AcApDocumentAccess;
  AcApDocument() = default;
  void setPath(std::wstring_view path, bool named);

  std::wstring path_;
  std::wstring title_;
  std::wstring folder_;  // with a trailing separator
  AcDbDatabase* database_ = nullptr;
  AcTransactionManager* transactions_ = nullptr;
  std::vector<AcAp::DocLockMode> locks_;
};

class AcApDocManager {
 public:
  AcApDocument* curDocument() const { return current_; }
  AcApDocument* mdiActiveDocument() const { return current_; }
  Acad::ErrorStatus setCurDocument(AcApDocument* doc, AcAp::DocLockMode mode = AcAp::kNone, bool activate = false);
  Acad::ErrorStatus lockDocument(AcApDocument* doc, AcAp::DocLockMode mode = AcAp::kWrite,
                                 const ACHAR* globalCmdName = nullptr, const ACHAR* localCmdName = nullptr,
                                 bool prompt = true);
  Acad::ErrorStatus unlockDocument(AcApDocument* doc);
  int documentCount() const { return static_cast<int>(docs_.size()); }
  // The document whose database this is, or null.
  AcApDocument* document(const AcDbDatabase* db) const;

  AcApDocManager();
  ~AcApDocManager();
  AcApDocManager(const AcApDocManager&) = delete;
  AcApDocManager& operator=(const AcApDocManager&) = delete;

 private:
  friend struct AcApDocumentAccess;
  bool holds(const AcApDocument* doc) const;

  std::vector<AcApDocument*> docs_;
  AcApDocument* current_ = nullptr;
  int untitled_ = 0;
};

AcApDocManager* acDocManagerPtr();
#define acDocManager acDocManagerPtr()

namespace dv {

// A new drawing "DrawingN.dwg" (or a drawing opened from `path`) becomes the
// current document.
AcApDocument* newDocument(AcDbDatabase* db = nullptr);
AcApDocument* openDocument(std::wstring_view path, AcDbDatabase* db = nullptr);
// Closes a document (the pointer is gone afterwards); another one becomes
// current. False for a document the manager does not hold.
bool closeDocument(AcApDocument* doc);
// Back to one new drawing "Drawing1.dwg" with no database and no locks.
void resetDocuments();
void setDocumentDatabase(AcApDocument* doc, AcDbDatabase* db);
void setDocumentTransactionManager(AcApDocument* doc, AcTransactionManager* tm);
// A save under another name.
void setDocumentPath(AcApDocument* doc, std::wstring_view path);

struct LockRecord {
  const AcApDocument* doc = nullptr;
  bool lock = true;  // false for an unlock
  AcAp::DocLockMode mode = AcAp::kNone;
  Acad::ErrorStatus status = Acad::eOk;
};
const std::vector<LockRecord>& lockLog();
void clearLockLog();

// DWGNAME and DWGPREFIX of the current document ("" when none is open).
std::wstring currentDrawingName();
std::wstring currentDrawingPrefix();

}  // namespace dv
