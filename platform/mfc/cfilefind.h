#pragma once
// CFileFind: the files and folders of one folder that match a pattern.
//
// FindFile(pattern) takes a Windows file name whose last component may hold
// "*" (any run of characters, also none) and "?" (any one character);
// matching ignores case, and "*.*" matches every name, with or without a
// dot. The folder part is mapped by dv::mapPath; no pattern means "*.*" in
// the current folder. A last component without wildcards finds that one
// entry. FindFile answers whether anything matched; each FindNextFile then
// steps to the next match and answers whether more follow it (the usual
// loop: `more = FindFile(p); while (more) { more = FindNextFile(); ... }`).
//
// - Matches come in a fixed order: "." and ".." first (every folder lists
//   them, for the patterns "*" and "*.*" only), then the names ordered by
//   their upper-case form.
// - GetFileName is the name as stored on disk; GetFilePath is the folder
//   part of the pattern as the caller wrote it (up to and including its
//   last "\" or "/") followed by that name.
// - The list is taken when FindFile runs; later changes to the folder do
//   not show.

#include <string>
#include <vector>

#include "mfc/cobject.h"
#include "mfc/cstring.h"
#include "win/wintypes.h"

class CFileFind : public CObject {
 public:
  CFileFind() = default;
  ~CFileFind() override = default;

  virtual BOOL FindFile(LPCTSTR pattern = nullptr, DWORD unused = 0);
  virtual BOOL FindNextFile();
  void Close();

  CString GetFileName() const;
  CString GetFilePath() const;
  BOOL IsDirectory() const;
  BOOL IsDots() const;

 private:
  struct Entry {
    std::wstring name;
    bool directory = false;
  };
  const Entry* current() const;

  std::vector<Entry> entries_;
  std::wstring root_;
  int index_ = -1;  // the entry FindNextFile stepped to; -1 before the first
};
