#include "mfc/cstdiofile.h"

#include <string>

#include "win/codepage.h"

BOOL CStdioFile::Open(LPCTSTR fileName, UINT openFlags, CFileException* error) {
  return openStream(fileName, openFlags, !(openFlags & typeBinary), error);
}

BOOL CStdioFile::ReadString(CString& line) {
  line.Empty();
  if (!prepare(false)) return FALSE;
  std::string bytes;
  bool any = false;
  int c;
  while ((c = std::fgetc(stream())) != EOF) {
    any = true;
    if (c == '\n') break;
    bytes.push_back(static_cast<char>(c));
  }
  if (!any) return FALSE;
  line = dv::toWide(bytes);
  return TRUE;
}

void CStdioFile::WriteString(LPCTSTR text) {
  if (!text || !prepare(true)) return;
  const std::string bytes = dv::toNarrow(text);
  std::fwrite(bytes.data(), 1, bytes.size(), stream());
}
