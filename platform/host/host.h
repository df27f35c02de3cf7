#pragma once
// The host: the drawings it has open and the modules it has loaded.
//
// One Host at a time (the editor, the document manager and the LISP tables
// are the process's). Making one gives a fresh session: no drawing has a
// database, the drawing variables are bound to the current drawing
// (editor/docdb.h), ERASE and LINE work on it. Destroying it closes every
// drawing (each module hears kUnloadDwgMsg) and then unloads every module,
// so that no module code is unmapped while a database may still hold its
// objects.
//
// Drawings. openDrawing reads a DXF file into a new database, newDrawing
// starts an empty one; either becomes the current document, the working
// database and the current LISP document, and every loaded module gets
// kLoadDwgMsg for it. Each document has a transaction manager over its
// database (AcApDocument::transactionManager). closeDrawing sends
// kUnloadDwgMsg, drops the drawing's LISP functions and symbols and deletes
// its database. saveDrawing writes the database as DXF (never half a file).
// Either refuses a path whose name is not UTF-8 (base/pathtext.h).
//
// Modules (see host/rxapp.h for what a module exports). loadModule opens
// the shared library (RTLD_NOW | RTLD_LOCAL), calls its DllMain, sends
// kInitAppMsg and then kLoadDwgMsg for every open drawing. A LISP call of a
// name the module defined sends kInvkSubrMsg; a call that leaves an editor
// command waiting for input has that command cancelled and reported, and a
// call that leaves database objects open (dv::openObjects, opened during
// the call) is reported as a fault naming each by class, handle and mode
// (the objects stay open).
// unloadModule sends kUnloadAppMsg, drops the module's LISP definitions,
// calls DllMain and closes the library. A module must leave nothing behind
// that points into its code; the host checks, reports each fault on the
// transcript and in faults(), and makes it safe:
// - a window-message filter still registered: the module stays mapped;
// - a worker thread still running (after waiting up to two seconds): the
//   module stays mapped;
// - a runtime class it registered and did not delete: the host deletes it
//   (its live objects become proxies) before closing the library;
// - registry keys it opened and did not close: reported only.
// Faults are transcript lines "\n; module NAME: ...".

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class AcApDocument;
class AcDbDatabase;

namespace dv {

class Host {
 public:
  Host();
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // ---- drawings ----
  // Null (and `error` set) when the file cannot be read; nothing changes then.
  AcApDocument* openDrawing(const std::filesystem::path& path, std::wstring& error);
  AcApDocument* newDrawing();
  bool saveDrawing(AcApDocument* doc, const std::filesystem::path& path, std::wstring& error);
  // False for a document the host does not hold.
  bool closeDrawing(AcApDocument* doc);
  void closeAllDrawings();
  // Makes a drawing current (document, working database, LISP document).
  void activate(AcApDocument* doc);
  std::vector<AcApDocument*> drawings() const;

  // ---- modules ----
  // False (and `error` set) when the library cannot be loaded, exports no
  // acrxEntryPoint, answers another API version, or refuses DllMain or
  // kInitAppMsg; nothing of it stays loaded then.
  bool loadModule(const std::filesystem::path& path, std::wstring& error);
  // Unloads the module of that name (its file name without folder and
  // extension, as moduleNames lists it); false when none is loaded. Faults
  // go to faults().
  bool unloadModule(std::wstring_view name);
  // Unloads every module, the last loaded first.
  void unloadAllModules();
  std::vector<std::wstring> moduleNames() const;

  // Faults found while loading and unloading modules.
  const std::vector<std::wstring>& faults() const { return faults_; }
  // Notes a fault: a transcript line and an entry of faults().
  void reportFault(const std::wstring& module, const std::wstring& what);

  struct Drawing;
  struct Module;

 private:
  void sendLoadDwg(Module& m, Drawing& d);
  Drawing* find(const AcApDocument* doc) const;
  AcApDocument* adopt(std::unique_ptr<AcDbDatabase> db, const std::wstring* path);
  void finishUnload(Module& m);

  std::vector<std::unique_ptr<Drawing>> drawings_;
  std::vector<std::unique_ptr<Module>> modules_;
  std::vector<std::wstring> faults_;
};

// The modules beside the host program: every "*.so" file of `folder` that is
// not a "lib*.so" library, in order of file name.
std::vector<std::filesystem::path> modulesIn(const std::filesystem::path& folder);

}  // namespace dv
