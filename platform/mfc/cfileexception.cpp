#include "mfc/cfileexception.h"

#include <algorithm>
#include <cerrno>

#include "mfc/afxmsgbox.h"

namespace {

const wchar_t* causeText(int cause) {
  switch (cause) {
    case CFileException::none: return L"No error occurred.";
    case CFileException::fileNotFound: return L"%1 was not found.";
    case CFileException::badPath: return L"%1 contains an invalid path.";
    case CFileException::tooManyOpenFiles: return L"%1 could not be opened because there are too many open files.";
    case CFileException::accessDenied: return L"Access to %1 was denied.";
    case CFileException::invalidFile: return L"An invalid file handle was associated with %1.";
    case CFileException::removeCurrentDir: return L"%1 could not be removed because it is the current directory.";
    case CFileException::directoryFull: return L"%1 could not be created because the directory is full.";
    case CFileException::badSeek: return L"Seek failed on %1";
    case CFileException::hardIO: return L"A hardware I/O error was reported while accessing %1.";
    case CFileException::sharingViolation: return L"A sharing violation occurred while accessing %1.";
    case CFileException::lockViolation: return L"A locking violation occurred while accessing %1.";
    case CFileException::diskFull: return L"Disk full while accessing %1.";
    case CFileException::endOfFile: return L"An attempt was made to access %1 past its end.";
    default: return L"An unknown error occurred while accessing %1.";
  }
}

BOOL copyOut(const CString& text, LPTSTR buffer, UINT maxChars) {
  if (!buffer || maxChars == 0) return FALSE;
  const UINT n = std::min<UINT>(static_cast<UINT>(text.GetLength()), maxChars - 1);
  std::copy(text.GetString(), text.GetString() + n, buffer);
  buffer[n] = L'\0';
  return TRUE;
}

}  // namespace

BOOL CException::GetErrorMessage(LPTSTR buffer, UINT maxChars, UINT* helpContext) const {
  if (helpContext) *helpContext = 0;
  if (buffer && maxChars > 0) buffer[0] = L'\0';
  return FALSE;
}

int CException::ReportError(UINT type, UINT) const {
  wchar_t text[2048];
  if (!GetErrorMessage(text, 2048)) return AfxMessageBox(L"No error message is available.", type);
  return AfxMessageBox(text, type);
}

CString CFileException::GetErrorText() const {
  CString text(causeText(m_cause));
  text.Replace(L"%1", m_strFileName.IsEmpty() ? CString(L"an unnamed file") : m_strFileName);
  return text;
}

BOOL CFileException::GetErrorMessage(LPTSTR buffer, UINT maxChars, UINT* helpContext) const {
  if (helpContext) *helpContext = 0;
  return copyOut(GetErrorText(), buffer, maxChars);
}

int CFileException::CauseFromErrno(int err) {
  switch (err) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case EEXIST: return accessDenied;
    case EBADF: return invalidFile;
    case ESPIPE:
    case EOVERFLOW: return badSeek;
    case EIO: return hardIO;
    case ETXTBSY:
    case EBUSY: return sharingViolation;
    case ENOSPC:
    case EDQUOT: return diskFull;
    default: return genericException;
  }
}
