#include "toolfiles.h"

#include <iterator>

#include "ads/ads.h"
#include "mfc/cstdiofile.h"
#include "win/codepage.h"
#include "win/safefile.h"
#include "win/winenv.h"
#include "win/winpath.h"

namespace dv::wktools {

bool ReadTextLines(const CString& windowsPath, std::vector<std::wstring>& lines, bool forWrite, NulLines nul) {
  CStdioFile file;
  if (!file.Open(windowsPath, (forWrite ? CFile::modeReadWrite : CFile::modeRead) | CFile::typeText)) return false;
  if (file.GetLength() > dv::kMaxTextFileBytes) return false;
  std::vector<std::wstring> read;
  CString line;
  while (file.ReadString(line)) {
    if (nul == NulLines::kRefuse && line.Find(L'\0') >= 0) {
      acutPrintf(L"%s", dv::nulByteMessage(windowsPath.str(), read.size() + 1).c_str());
      return false;
    }
    read.push_back(line.str());
  }
  lines.insert(lines.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
  return true;
}

bool WriteTextLines(const CString& windowsPath, const std::vector<std::wstring>& lines) {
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
