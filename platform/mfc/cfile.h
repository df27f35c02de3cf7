#pragma once
// CFile: a binary file on a Windows file name (mapped by dv::mapPath).
//
// - Open answers FALSE on failure and fills the CFileException the caller
//   passes (cause, file name as given, operating system error). A missing
//   file is fileNotFound, a missing folder on the way badPath; a folder
//   cannot be opened (accessDenied). Opening a CFile that is already open
//   closes the earlier file first.
// - Access: modeRead, modeWrite or modeReadWrite; modeCreate makes the file
//   or empties it, with modeNoTruncate it keeps an existing file's bytes.
//   Without modeCreate the file must exist, and writing starts at its
//   first byte. The share flags are accepted and have no effect.
// - Read answers the bytes read (0 at the end, or for a file not open for
//   reading). Write writes all bytes or as many as the disk takes; it does
//   not throw. Switching between reading and writing needs no Seek.
// - Seek to a position before the start leaves the position unchanged and
//   answers it. GetLength is the size of the file on disk.
// - The destructor closes the file.

#include <cstdio>

#include "mfc/cfileexception.h"
#include "mfc/cobject.h"
#include "mfc/cstring.h"
#include "win/wintypes.h"

class CFile : public CObject {
 public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000,
  };
  enum SeekPosition : UINT { begin = 0x0, current = 0x1, end = 0x2 };
  static inline HANDLE const hFileNull = nullptr;

  CFile() = default;
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;
  ~CFile() override;

  virtual BOOL Open(LPCTSTR fileName, UINT openFlags, CFileException* error = nullptr);
  virtual UINT Read(void* buffer, UINT count);
  virtual void Write(const void* buffer, UINT count);
  virtual ULONGLONG Seek(LONGLONG offset, UINT from);
  void SeekToBegin() { Seek(0, begin); }
  ULONGLONG SeekToEnd() { return Seek(0, end); }
  virtual ULONGLONG GetPosition() const;
  virtual ULONGLONG GetLength() const;
  virtual void Flush();
  virtual void Close();
  virtual void Abort() { Close(); }

  // The name as given to Open, and its last component.
  CString GetFilePath() const { return path_; }
  CString GetFileName() const;

  // Not null while a file is open.
  HANDLE m_hFile = hFileNull;

 protected:
  // Opens the file as a stream, in text mode when `text`.
  BOOL openStream(LPCTSTR fileName, UINT openFlags, bool text, CFileException* error);
  // Readies the stream for reading or writing after the other.
  bool prepare(bool forWrite);
  FILE* stream() const { return stream_; }

 private:
  enum class LastOp { kNone, kRead, kWrite };
  FILE* stream_ = nullptr;
  int fd_ = -1;
  bool canRead_ = false;
  bool canWrite_ = false;
  LastOp last_ = LastOp::kNone;
  CString path_;
};
