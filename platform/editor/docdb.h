#pragma once
// The seams between the editor and the drawing database.
//
// Transactions of a document: AcApDocument::transactionManager() answers an
// AcTransactionManager over the document's database. It has no transactions
// of its own: every call goes to the database's AcDbTransactionManager, so a
// transaction started through the document and one started through
// acdbTransactionManager are the same stack. flushGraphics is counted (by
// the manager and by the database's manager) for tests.
//
// Drawing variables: the header variables the header-variable table
// (db/dbheadervars.h) marks as system variables: CLAYER, DIMSTYLE, the DIM
// variables (DIMTMOVE is the drawing's group 279), LUNITS and LUPREC. The
// table gives each its type, default and range (drawingSysVarDefs, which
// the editor registers); dv::bindDrawingSysVars() moves them into the
// current document's database (the working database when no document has
// one), where getvar reads and setvar writes the header through the
// database's setters:
// - CLAYER: the name of the current layer; setting it needs a live layer of
//   that name (any case) that is not frozen, and refuses anything else.
// - DIMSTYLE: the name of the current dimension style; setting it needs a
//   dimension style of that name. Only the current style changes; the
//   drawing's DIM variables stay as they are.
// - The others: a value of the variable's range, as the drawing file takes
//   it, so a value the drawing holds is always one setvar takes back.
// Without a database a bound variable reads as its default and refuses to
// be set. dv::unbindDrawingSysVars() gives them back to the editor.

#include "base/acdefs.h"
#include "db/dbtrans.h"
#include "editor/sysvars.h"

class AcDbDatabase;
class AcTransaction;

class AcTransactionManager {
 public:
  explicit AcTransactionManager(AcDbDatabase* db) : db_(db) {}
  AcTransactionManager(const AcTransactionManager&) = delete;
  AcTransactionManager& operator=(const AcTransactionManager&) = delete;

  AcTransaction* startTransaction();
  Acad::ErrorStatus endTransaction();
  Acad::ErrorStatus abortTransaction();
  int numActiveTransactions() const;
  AcTransaction* topTransaction() const;
  Acad::ErrorStatus getObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false);
  Acad::ErrorStatus queueForGraphicsFlush();
  Acad::ErrorStatus flushGraphics();
  void enableGraphicsFlush(bool enable);
  // flushGraphics calls made through this manager.
  int graphicsFlushCount() const { return flushes_; }
  AcDbDatabase* database() const { return db_; }

 private:
  AcDbTransactionManager* target() const;
  AcDbDatabase* db_;
  int flushes_ = 0;
};

namespace dv {

// The system variables of the drawing's header variables, unbound.
std::vector<SysVarDef> drawingSysVarDefs();
void bindDrawingSysVars();
void unbindDrawingSysVars();

// The database the editor works on: the current document's, else the
// working database (null when there is neither).
AcDbDatabase* editorDatabase();

}  // namespace dv
