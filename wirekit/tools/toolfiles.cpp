/*
 * Wraps the shared text-line reader and the platform's file replacement for the tools: lines come
 * back as wide strings, are written joined by CR LF and narrowed, and the install folder is read
 * from the DORVANE environment variable.
 */
#include "toolfiles.h"

#include "win/codepage.h"
#include "win/safefile.h"
#include "win/winenv.h"
#include "win/winpath.h"

namespace dv::wktools {

bool ReadTextLines(const CString& windowsPath, std::vector<std::wstring>& lines, bool forWrite, NulLines nul) {
  std::vector<CString> read;
  if (!ReadTextFileLines(windowsPath, read, forWrite ? CFile::modeReadWrite : CFile::modeRead, nul)) return false;
  for (const CString& line : read) lines.push_back(line.str());
  return true;
}

bool WriteTextLines(const CString& windowsPath, const std::vector<std::wstring>& lines) {
  // A path that cannot be mapped fails before any text is built.
  const std::optional<std::string> path = mapPath(static_cast<const wchar_t*>(windowsPath));
  if (!path) return false;
  std::wstring text;
  for (const std::wstring& line : lines) text += line + L"\r\n";
  FileError error;
  return replaceFile(*path, toNarrow(text), error);
}

CString InstallFolder() {
  wchar_t value[256] = {0};
  GetEnvironmentVariableW(L"DORVANE", value, 255);
  CString folder(value);
  folder.TrimRight(L' ');
  folder.TrimRight(L'\\');
  folder.TrimRight(L'/');
  return folder;
}

}  // namespace dv::wktools
