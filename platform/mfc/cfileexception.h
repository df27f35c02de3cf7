#pragma once
// CException and CFileException: why a file call failed.
//
// CFile::Open fills a CFileException the caller passes: the cause, the file
// name as the caller gave it, and the operating system's error code.
// ReportError shows the framework's standard text for the cause in a
// message box (AfxMessageBox with the given type) and answers the box's
// answer; "%1" in the text becomes the file name, or "an unnamed file".
// The platform never throws these: failures are answered by return values.

#include "mfc/cobject.h"
#include "mfc/cstring.h"
#include "win/wintypes.h"

class CException : public CObject {
 public:
  virtual BOOL GetErrorMessage(LPTSTR buffer, UINT maxChars, UINT* helpContext = nullptr) const;
  virtual int ReportError(UINT type = MB_OK, UINT messageId = 0) const;
};

class CFileException : public CException {
 public:
  enum {
    none = 0,
    genericException,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile,
  };

  CFileException() = default;
  CFileException(int cause, LONG osError = -1, LPCTSTR fileName = nullptr)
      : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}

  BOOL GetErrorMessage(LPTSTR buffer, UINT maxChars, UINT* helpContext = nullptr) const override;
  // The standard text of the cause with the file name put in.
  CString GetErrorText() const;

  // The cause for an errno value of a failed call.
  static int CauseFromErrno(int err);

  int m_cause = none;
  LONG m_lOsError = -1;
  CString m_strFileName;
};
