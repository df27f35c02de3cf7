#include "markdim.h"

#include <cmath>
#include <optional>
#include <string>

#include "ads/ads.h"
#include "base/strutil.h"
#include "entry/lispargs.h"
#include "mfc/afxmsgbox.h"
#include "tools.h"
#include "win/codepage.h"
#include "win/safefile.h"
#include "win/winpath.h"

namespace {

constexpr double kMargin = 0.0001;

// The text after the first space with its leading spaces removed; "" when
// there is no space.
CString RestAfterSpace(const CString& text, int space) {
  if (space < 0) return CString();
  CString rest = text.Mid(space + 1);
  rest.TrimLeft(L' ');
  return rest;
}

void PadTo(CString& line, int width) {
  while (line.GetLength() < width) line += L' ';
}

}  // namespace

// ---- out.txt and in.txt ------------------------------------------------------------

bool ParseMarkDimLine(const CString& line, CMarkDimPoint& point) {
  const int space = line.Find(L' ');
  point.m_strName = space >= 0 ? line.Left(space) : line.Left(line.GetLength() - 1);
  point.m_dX = 0.0;
  point.m_dY = 0.0;
  if (space < 0) return true;
  const CString rest = RestAfterSpace(line, space);
  const int next = rest.Find(L' ');
  if (!dv::parseFiniteRealPrefix((next >= 0 ? rest.Left(next) : rest.Left(rest.GetLength() - 1)).str(), point.m_dX))
    return false;
  if (next < 0) return true;
  return dv::parseFiniteRealPrefix(RestAfterSpace(rest, next).str(), point.m_dY);
}

CString FormatMarkDimLines(const std::vector<CMarkDimPoint>& points) {
  CString text;
  int number = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const CMarkDimPoint& p = points[i];
    number = i > 0 && p.m_strName.Compare(points[i - 1].m_strName) == 0 ? number + 1 : 1;
    CString line;
    line.Format(L"%s%d", p.m_strName, number);
    PadTo(line, 9);
    CString withX;
    withX.Format(L"%s%-12.6f", line, p.m_dX);
    PadTo(withX, 30);
    CString withY;
    withY.Format(L"%s%-12.6f\n", withX, p.m_dY);
    text += withY;
  }
  return text;
}

// ---- the sorter ----------------------------------------------------------------------

void CMarkDimSorter::Swap(int a, int b) { std::swap(At(a), At(b)); }

template <class Test>
void CMarkDimSorter::ExchangeSort(int from, int to, Test swapWhen) {
  for (int p = from; p < to; ++p)
    for (int k = p + 1; k < to; ++k)
      if (swapWhen(At(p), At(k))) Swap(p, k);
}

void CMarkDimSorter::GroupByName() {
  ExchangeSort(0, m_nCount, [](const CMarkDimPoint& a, const CMarkDimPoint& b) {
    const int la = a.m_strName.GetLength(), lb = b.m_strName.GetLength();
    return lb < la || (lb == la && a.m_strName.Compare(b.m_strName) > 0);
  });
  m_bGrouped = true;
}

int CMarkDimSorter::GetNameGroupEnd(int from) {
  if (!m_bGrouped) GroupByName();
  for (int i = from + 1; i < m_nCount; ++i)
    if (At(i).m_strName.Compare(At(from).m_strName) != 0) return i;
  return m_nCount;
}

int CMarkDimSorter::SortNameGroup(int mode, int from) {
  const int to = GetNameGroupEnd(from);
  using P = const CMarkDimPoint&;
  switch (mode) {
    case 1: ExchangeSort(from, to, [](P a, P b) { return a.m_dY - b.m_dY < kMargin; }); break;
    case 2: ExchangeSort(from, to, [](P a, P b) { return a.m_dY - b.m_dY >= kMargin; }); break;
    case 3: ExchangeSort(from, to, [](P a, P b) { return a.m_dX - b.m_dX >= kMargin; }); break;
    case 4: ExchangeSort(from, to, [](P a, P b) { return a.m_dX - b.m_dX <= kMargin; }); break;
    default: break;
  }
  return to;
}

int CMarkDimSorter::BandEnd(int from, int to, bool rows) {
  const double start = rows ? At(from).m_dY : At(from).m_dX;
  int end = from + 1;
  while (end < to && std::fabs((rows ? At(end).m_dY : At(end).m_dX) - start) <= m_dTol) ++end;
  return end;
}

int CMarkDimSorter::SortRowBands(int key, int from, int to) {
  if (from >= to) return to;
  const int end = BandEnd(from, to, true);
  using P = const CMarkDimPoint&;
  if (key == 3) ExchangeSort(from, end, [](P a, P b) { return a.m_dX - b.m_dX > kMargin; });
  if (key == 4) ExchangeSort(from, end, [](P a, P b) { return a.m_dX - b.m_dX < kMargin; });
  return end;
}

int CMarkDimSorter::SortColumnBands(int key, int from, int to) {
  if (from >= to) return to;
  const int end = BandEnd(from, to, false);
  using P = const CMarkDimPoint&;
  if (key == 1) ExchangeSort(from, end, [](P a, P b) { return a.m_dY - b.m_dY < kMargin; });
  if (key == 2) ExchangeSort(from, end, [](P a, P b) { return a.m_dY - b.m_dY > kMargin; });
  return end;
}

void CMarkDimSorter::Sort(int& key, int mode) {
  GroupByName();
  const bool rows = mode == 1 || mode == 2;
  const bool columns = mode == 3 || mode == 4;
  if (!rows && !columns) return;
  int from = 0;
  while (from < m_nCount) {
    const int to = SortNameGroup(mode, from);
    while (from < to) {
      if (rows) {
        from = SortRowBands(key, from, to);
        key = key == 3 ? 4 : 3;
      } else {
        from = SortColumnBands(key, from, to);
        key = key == 1 ? 2 : 1;
      }
    }
  }
}

// ---- the in.txt writer -------------------------------------------------------------

CCamCFGFile::CCamCFGFile(const wchar_t* path) : m_strPath(path) { m_nProbe = Probe(nullptr); }

CCamCFGFile::~CCamCFGFile() { CloseFile(); }

int CCamCFGFile::Probe(CFileException* error) {
  const BOOL opened = Open(m_strPath, CFile::modeRead | CFile::typeText, error);
  if (opened) Close();
  return opened ? 1 : 0;
}

int CCamCFGFile::AttachCFGFile(const wchar_t* path, CFileException* error) {
  m_strPath = path;
  m_nProbe = Probe(error);
  return m_nProbe;
}

bool CCamCFGFile::WriteStrings(const CString& text) {
  const std::optional<std::string> target = dv::mapPath(m_strPath.GetString());
  if (!target) return false;
  std::wstring crlf;
  crlf.reserve(static_cast<std::size_t>(text.GetLength()) + static_cast<std::size_t>(text.GetLength()) / 16 + 1);
  for (const wchar_t c : text.str()) {
    if (c == L'\n') crlf += L'\r';
    crlf += c;
  }
  dv::FileError error;
  return dv::replaceFile(*target, dv::toNarrow(crlf), error);
}

void CCamCFGFile::CloseFile() {
  if (m_hFile != hFileNull) Close();
}

// ---- the worker -------------------------------------------------------------------------

int sort_markdim(const resbuf* args, CString& result) {
  int settings[3] = {1, 3, 0};  // band key, mode, band tolerance
  // Each of the first three arguments that is a short sets its value.
  dv::entry::ArgCursor a(args);
  for (int& setting : settings) {
    if (a.is(RTSHORT)) a.integer(setting, dv::entry::IntForm::whole);
    else a.skip();
  }
  int key = settings[0];
  const int mode = settings[1];
  const double tolerance = settings[2];

  const CString outPath = InstallFilePath(L"out.txt");
  const CString inPath = InstallFilePath(L"in.txt");
  CStdioFile outFile;
  if (outPath.IsEmpty() || !outFile.Open(outPath, CFile::modeRead | CFile::typeText) ||
      outFile.GetLength() > dv::kMaxTextFileBytes) {
    AfxMessageBox(L"Open outfile failed", MB_OK);
    return RTERROR;
  }
  std::vector<CMarkDimPoint> points;
  CString line;
  for (std::size_t at = 1; outFile.ReadString(line); ++at) {
    // A NUL byte is damage: the name would lose the rest of the line at it.
    if (line.Find(L'\0') >= 0) {
      acutPrintf(L"%s", dv::nulByteMessage(outPath.str(), at).c_str());
      AfxMessageBox(L"Open outfile failed", MB_OK);
      return RTERROR;
    }
    CMarkDimPoint point;
    if (!ParseMarkDimLine(line, point)) {
      AfxMessageBox(L"Open outfile failed", MB_OK);
      return RTERROR;
    }
    points.push_back(point);
  }
  outFile.Close();

  CMarkDimSorter sorter;
  sorter.m_nCount = static_cast<int>(points.size());
  sorter.m_dTol = tolerance;
  sorter.m_pPoints = &points;
  sorter.m_bGrouped = false;
  sorter.Sort(key, mode);

  const CString text = FormatMarkDimLines(points);
  CCamCFGFile inFile(inPath);
  if (!inFile.WriteStrings(text)) {
    AfxMessageBox(L"Open infile failed", MB_OK);
    return RTERROR;
  }
  result = inPath;
  return RTNORM;
}
