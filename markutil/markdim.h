#pragma once
// Mark-point sorting (sort_markdim): the mark points of the install
// folder's out.txt, grouped by name and swept row by row or column by
// column, numbered within each name into in.txt.
//
// out.txt (8-bit text, read line by line): name, X and Y separated by
// spaces. The name is the text before the first space (a line without one
// gives all but its last character); X the number before the next space
// after the blanks that follow (with no further space, of all but the last
// character of that rest); Y the number of the rest after its leading
// blanks. A missing value reads as 0; an empty line is a point with an empty
// name at (0, 0). Malformed lines are not reported, but a number that is
// not finite ("nan", "inf", "1e999") makes the file a bad one: out.txt is
// refused as one that cannot be read.
//
// in.txt (8-bit text, CR LF): one line per point in sorted order: the name
// followed by its running number (from 1, restarting at every change of
// name) padded with spaces to 9 characters, then X as "%-12.6f" with the
// line padded to 30 characters, then Y as "%-12.6f". Longer texts are not
// cut; the padding only shrinks.
//
// Arguments, all optional, each used only when it is a short integer: band
// key (default 1), mode (default 3), band tolerance (default 0).
// - Names are ordered shortest first, then by code unit (P2 before P10).
// - Mode 1 or 2: each name's points by Y (1 descending, 2 ascending), then
//   cut into rows: a row is a run of points whose Y lies within the
//   tolerance of the row's first point. Key 3 sorts a row by X ascending,
//   key 4 descending; the key then alternates 3, 4, 3, ... from row to row
//   and carries on into the next name (a key other than 3 or 4 leaves the
//   first row as it is and the next one gets 3).
// - Mode 3 or 4: the same by columns: X ascending (3) or descending (4),
//   columns by X within the tolerance, key 1 Y descending, key 2 ascending,
//   alternating 1, 2, 1, ...
// - Any other mode: grouped by name only.
// Every sort is an exchange sort that swaps on the comparison given with
// the margin 0.0001, exactly, so points equal on the sort value may change
// places.
//
// Answers RTNORM with the in.txt path as result, or RTERROR with an empty
// result after the message box "Open outfile failed" (out.txt cannot be
// read, is not a regular file of at most dv::kMaxTextFileBytes, holds a
// number that is not finite, or no install folder is set) or "Open infile
// failed" (in.txt cannot be written: it is replaced whole through
// win/safefile.h, so a full disk or a read-only file leaves it as it was).
// An out.txt without lines gives an empty in.txt.

#include <vector>

#include "ads/adscodes.h"
#include "mfc/cstdiofile.h"
#include "mfc/cstring.h"

struct CMarkDimPoint {
  CString m_strName;
  double m_dX = 0.0;
  double m_dY = 0.0;
};

class CMarkDimSorter {
 public:
  int m_nCount = 0;
  double m_dTol = 0.0;
  std::vector<CMarkDimPoint>* m_pPoints = nullptr;  // not owned
  bool m_bGrouped = false;

  // key carries over from one name group to the next and is changed in place.
  void Sort(int& key, int mode);
  void GroupByName();
  int GetNameGroupEnd(int from);
  int SortNameGroup(int mode, int from);
  int SortRowBands(int key, int from, int to);
  int SortColumnBands(int key, int from, int to);
  void Swap(int a, int b);

 private:
  CMarkDimPoint& At(int i) { return (*m_pPoints)[static_cast<std::size_t>(i)]; }
  // Exchange sort of [from, to): swaps when swapWhen(point at p, point at k).
  template <class Test>
  void ExchangeSort(int from, int to, Test swapWhen);
  // The end of the band that starts at from: the first point before to whose
  // value (Y for rows, X for columns) is farther than m_dTol from from's.
  int BandEnd(int from, int to, bool rows);
};

// The text file in.txt is written through.
class CCamCFGFile : public CStdioFile {
 public:
  CCamCFGFile() = default;
  explicit CCamCFGFile(const wchar_t* path);
  ~CCamCFGFile() override;

  // Stores the path and probes it (opens it for reading, then closes it);
  // answers whether the probe opened it.
  int AttachCFGFile(const wchar_t* path, CFileException* error);
  // Replaces the file whole with the text in text mode (CR LF, the ANSI
  // code page) through win/safefile.h; false when it cannot be written.
  bool WriteStrings(const CString& text);
  void CloseFile();

 private:
  int Probe(CFileException* error);

  int m_nProbe = 0;
  CString m_strPath;
};

// False when X or Y is not a finite number (the point then holds 0 there).
bool ParseMarkDimLine(const CString& line, CMarkDimPoint& point);
CString FormatMarkDimLines(const std::vector<CMarkDimPoint>& points);

int sort_markdim(const resbuf* args, CString& result);
