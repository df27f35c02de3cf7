/*
 * Reads a text file's lines into a local vector and appends them to the caller's only once the
 * whole file has been read, so a refusal leaves `lines` as it was.
 */
#include "textlines.h"

#include <iterator>

#include "ads/ads.h"
#include "mfc/cstdiofile.h"
#include "win/safefile.h"

namespace dv {

bool ReadTextFileLines(const CString& path, std::vector<CString>& lines, UINT access, NulLines nul) {
  CStdioFile file;
  if (!file.Open(path, access | CFile::typeText) || file.GetLength() > kMaxTextFileBytes) return false;
  std::vector<CString> read;
  CString line;
  while (file.ReadString(line)) {
    if (nul == NulLines::kRefuse && line.Find(L'\0') >= 0) {
      // read.size() + 1 is the 1-based number of the line holding the NUL.
      acutPrintf(L"%s", nulByteMessage(path.str(), read.size() + 1).c_str());
      return false;
    }
    read.push_back(line);
  }
  file.Close();
  lines.insert(lines.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
  return true;
}

}  // namespace dv
