#pragma once
// CStdioFile: a file read and written as lines of text.
//
// Text mode is the default (typeBinary turns it off): "\n" is written as
// CR LF, CR LF reads as "\n", and a Ctrl-Z byte ends the file (see
// win/crtfile.h). Read and Write of CFile go through the same translation.
//
// - ReadString(CString&) gives the next line without its "\n" and answers
//   TRUE; a last line without a line end is a line too; at the end of the
//   file it answers FALSE and leaves the string empty.
// - Bytes convert to and from characters in the ANSI code page (settable,
//   Windows-1252 by default: every byte comes back unchanged). WriteString
//   writes a character the code page lacks as '?'.

#include "mfc/cfile.h"

class CStdioFile : public CFile {
 public:
  CStdioFile() = default;

  BOOL Open(LPCTSTR fileName, UINT openFlags, CFileException* error = nullptr) override;
  virtual BOOL ReadString(CString& line);
  virtual void WriteString(LPCTSTR text);
};
