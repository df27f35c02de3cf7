// The list sorts: rows of a bill of materials merged with a count
// (qev_sortbom), points by their distance from the first (qev_sortpoint) and
// strings by their leading number (qev_sortstr). They read the argument list
// alone and never touch the drawing.

#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "ads/ads.h"
#include "base/userbreak.h"
#include "entry/lispargs.h"
#include "ge/gevec.h"
#include "mfc/afxmsgbox.h"
#include "workers.h"

namespace {

// ---- bill of materials ----

struct BomRow {
  double a = 0.0, b = 0.0;
  std::vector<std::wstring> strings;
  int count = 1;
};

bool isNumber(const dv::entry::ArgCursor& a) { return a.is(RTREAL) || a.is(RTSHORT) || a.is(RTLONG); }

std::wstring upper(const std::wstring& s) {
  std::wstring u = s;
  for (wchar_t& c : u) c = static_cast<wchar_t>(std::towupper(c));
  return u;
}

// -1 r before s, 1 after, 0 equal, -2 equal numbers with a different count
// of strings (the rows cannot be compared).
int CompareBomRows(const BomRow& r, const BomRow& s) {
  if (r.a != s.a) return r.a < s.a ? -1 : 1;
  if (r.b != s.b) return r.b < s.b ? -1 : 1;
  if (r.strings.size() != s.strings.size()) {
    AfxMessageBox(L"the list str's number isn't  EQ.", MB_OK);
    return -2;
  }
  for (std::size_t k = 0; k < r.strings.size(); ++k) {
    const int c = upper(r.strings[k]).compare(upper(s.strings[k]));
    if (c != 0) return c < 0 ? -1 : 1;
  }
  return 0;
}

// One row from the items after its opening; the cursor ends past its
// closing. A row of two numbers alone reaches the module as a 2D point.
// False for a number that is not finite.
bool readRow(dv::entry::ArgCursor& a, BomRow& row) {
  int numbers = 0;
  CString text;
  while (!a.atEnd() && !a.listEnd()) {
    if (numbers < 2 && isNumber(a)) {
      if (!a.number(numbers++ == 0 ? row.a : row.b)) return false;
    } else if (a.text(text)) {
      row.strings.emplace_back(static_cast<const wchar_t*>(text));
    } else {
      a.skip();
    }
  }
  return true;
}

}  // namespace

void SortBomRows(const resbuf* args, resbuf** result) {
  dv::entry::ArgCursor a(args);
  std::vector<BomRow> rows;
  bool ok = a.listStart();
  while (ok && !a.atEnd() && !a.is(RTLE)) {
    BomRow row;
    AcGePoint3d p;
    if (a.listStart()) {
      ok = readRow(a, row);
    } else if (a.is(RTPOINT) || a.is(RT3DPOINT)) {
      ok = a.point(p);
      row.a = p.x;
      row.b = p.y;
    } else {
      a.skip();
      continue;
    }
    rows.push_back(row);
  }
  if (!ok) {
    acutPrintf(L"\nParam(ads_name) error!");
    return;
  }
  if (rows.empty()) return;

  // An insertion sort, quadratic in the rows: each row polls the user's
  // break, which cancels the call with nothing returned.
  std::vector<BomRow> sorted{rows.front()};
  for (std::size_t i = 1; i < rows.size(); ++i) {
    if (dv::pollBreak()) return;
    const BomRow& r = rows[i];
    std::size_t at = 0;
    bool placed = false;
    for (; at < sorted.size(); ++at) {
      const int c = CompareBomRows(r, sorted[at]);
      if (c == -2) return;
      if (c == 0) {
        ++sorted[at].count;
        placed = true;
        break;
      }
      if (c == -1) break;
    }
    if (!placed) sorted.insert(sorted.begin() + static_cast<std::ptrdiff_t>(at), r);
  }

  resbuf head{};
  resbuf* tail = &head;
  auto add = [&](resbuf* rb) { tail = tail->rbnext = rb; };
  for (const BomRow& row : sorted) {
    add(acutBuildList(RTLB, RTREAL, row.a, RTREAL, row.b, 0));
    while (tail->rbnext) tail = tail->rbnext;
    for (const std::wstring& s : row.strings) add(acutBuildList(RTSTR, s.c_str(), 0));
    // A count the 16-bit item cannot hold comes as a 32-bit one, as LISP
    // hands back its own integers: the same number either way. (It cannot
    // pass the 32-bit range: it is at most the rows of the argument list.)
    add(acutBuildList(row.count <= dv::entry::kMaxInt16 ? RTSHORT : RTLONG, row.count, RTLE, 0));
    while (tail->rbnext) tail = tail->rbnext;
  }
  *result = head.rbnext;
}

void SortPointList(const resbuf* args, resbuf** result) {
  struct Entry {
    AcGePoint3d pt;
    double dist = 0.0;
  };
  std::vector<Entry> list;
  for (dv::entry::ArgCursor a(args); !a.atEnd();) {
    AcGePoint3d p;
    if (!a.is(RTPOINT)) a.skip();
    else if (a.point(p)) list.push_back({p, 0.0});
    else return;  // not finite
  }
  if (list.empty()) return;
  for (Entry& e : list) e.dist = e.pt.distanceTo(list.front().pt);

  // An exchange sort: the order of points at one distance is part of the
  // result. Each pass polls the user's break.
  for (std::size_t i = 0; i + 1 < list.size(); ++i) {
    if (dv::pollBreak()) return;
    for (std::size_t j = i + 1; j < list.size();) {
      if (list[i].pt.isEqualTo(list[j].pt)) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(j));
        continue;
      }
      if (list[j].dist < list[i].dist) std::swap(list[i], list[j]);
      ++j;
    }
  }

  resbuf head{};
  resbuf* tail = &head;
  for (const Entry& e : list) {
    const ads_point p = {e.pt.x, e.pt.y, 0.0};
    tail = tail->rbnext = acutBuildList(RTPOINT, p, 0);
  }
  *result = head.rbnext;
}

void SortNumericStrings(const resbuf* args, resbuf** result) {
  struct Entry {
    std::wstring text;
    double value = 0.0;
  };
  std::vector<Entry> list;
  int flag = 0;
  bool afterList = false;
  for (dv::entry::ArgCursor a(args); !a.atEnd();) {
    CString text;
    if (a.listEnd()) {
      afterList = true;
    } else if (a.text(text)) {
      const wchar_t* s = text;
      if (afterList) flag = static_cast<int>(std::wcstol(s, nullptr, 10));
      else list.push_back({s, std::wcstod(s, nullptr)});
    } else if (afterList && a.is(RTSHORT)) {
      a.integer(flag, dv::entry::IntForm::whole);
    } else {
      a.skip();
    }
  }
  if (list.empty()) return;

  // An exchange sort: with flag 0 a string whose value was met before is
  // dropped, and which one stays is part of the result. Each pass polls
  // the user's break.
  for (std::size_t i = 0; i + 1 < list.size(); ++i) {
    if (dv::pollBreak()) return;
    for (std::size_t j = i + 1; j < list.size();) {
      if (list[i].value != list[j].value) {
        if (list[j].value < list[i].value) std::swap(list[i], list[j]);
      } else if (flag == 0) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(j));
        continue;
      }
      ++j;
    }
  }

  resbuf head{};
  resbuf* tail = &head;
  for (const Entry& e : list) tail = tail->rbnext = acutBuildList(RTSTR, e.text.c_str(), 0);
  *result = head.rbnext;
}
