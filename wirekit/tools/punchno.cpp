// qev_punch_no: the punch outlines of a selection put in order, each
// distinct size numbered in turn, the number and a prefix written into the
// outlines' WIR xdata.

#include <cmath>
#include <utility>
#include <vector>

#include "ads/ads.h"
#include "db/acdb.h"
#include "dbxdata.h"
#include "entry/lispargs.h"
#include "workers.h"

namespace {

// Centres and areas that differ by no more than this are equal.
constexpr double kPunchTol = 0.0001;
const wchar_t* const kWirApp = L"WIR";

struct stPunchItem {
  AcDbObjectId id;
  AcDbExtents extents;
  double area = 0.0;
  AcGePoint3d Centre() const {
    return AcGePoint3d((extents.minPoint().x + extents.maxPoint().x) / 2,
                       (extents.minPoint().y + extents.maxPoint().y) / 2, 0.0);
  }
};

// Whether a comes before b under the order letter.
bool punchBefore(const stPunchItem& a, const stPunchItem& b, const CString& order) {
  const AcGePoint3d ca = a.Centre(), cb = b.Centre();
  if (order == L"L") return ca.x < cb.x - kPunchTol;
  if (order == L"R") return ca.x > cb.x + kPunchTol;
  if (order == L"U") return ca.y > cb.y + kPunchTol;
  if (order == L"D") return ca.y < cb.y - kPunchTol;
  if (order == L"S") return a.area < b.area - kPunchTol;
  return false;
}

// Writes the WIR list unless the outline has one and the caller keeps it.
void writeNumber(const stPunchItem& item, resbuf* list, bool overwrite) {
  if (!overwrite && EntHasXData(item.id, kWirApp)) return;
  WriteEntXData(item.id, kWirApp, list, true);
}

}  // namespace

void NumberPunches(const resbuf* args) {
  dv::entry::ArgCursor a(args);
  ads_name set = {0, 0};
  CString order, prefix, flag;
  if (!a.selectionSet(set) || !a.upperText(order) || !a.text(prefix)) {
    acutPrintf(L"\nParam error! ");
    return;
  }
  // The numbers go into a 16-bit xdata item: a first number it cannot hold
  // is a wrong argument (the run that follows it is checked below).
  int firstNumber = 0;
  if (!a.integerIn(firstNumber, dv::entry::kMinInt16, dv::entry::kMaxInt16, dv::entry::IntForm::reals)) {
    acutPrintf(L"\nParam error!");
    return;
  }
  const long first = firstNumber;
  if (!a.upperText(flag)) {
    acutPrintf(L"\nParam error! ");
    return;
  }

  std::vector<stPunchItem> items;
  Adesk::Int32 n = 0;
  if (acedSSLength(set, &n) != RTNORM || n == 0) return;
  for (Adesk::Int32 i = 0; i < n; ++i) {
    ads_name name;
    stPunchItem item;
    if (acedSSName(set, i, name) != RTNORM || acdbGetObjectId(item.id, name) != Acad::eOk) continue;
    dv::Opened<AcDbPolyline> pl(item.id, AcDb::kForRead);
    if (!pl) continue;
    if (pl->getArea(item.area) != Acad::eOk) item.area = 0.0;
    pl->getGeomExtents(item.extents);
    pl.close();
    items.push_back(item);
  }
  // An insertion sort: the tolerant comparison is no strict order, which a
  // library sort needs.
  for (std::size_t i = 1; i < items.size(); ++i)
    for (std::size_t j = i; j > 0 && punchBefore(items[j], items[j - 1], order); --j) std::swap(items[j], items[j - 1]);

  // Each distinct size takes the next number: the outlines of one size are
  // grouped first, so that a run of numbers the 16-bit xdata item cannot
  // hold is refused before any outline is written.
  std::vector<std::vector<stPunchItem>> sizes;
  while (!items.empty()) {
    std::vector<stPunchItem> size{items.front()};
    items.erase(items.begin());
    for (std::size_t j = 0; j < items.size();) {
      if (std::fabs(items[j].area - size.front().area) < kPunchTol) {
        size.push_back(items[j]);
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(j));
      } else {
        ++j;
      }
    }
    sizes.push_back(std::move(size));
  }
  if (first + static_cast<long>(sizes.size()) - 1 > dv::entry::kMaxInt16) {
    acutPrintf(L"\nParam error!");
    return;
  }

  const bool overwrite = flag == L"Y";
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    const int number = static_cast<int>(first + static_cast<long>(k));
    resbuf* list = acutBuildList(1002, L"{", 1000, static_cast<const wchar_t*>(prefix), 1070, number, 1002, L"}", 0);
    for (const stPunchItem& item : sizes[k]) writeNumber(item, list, overwrite);
    acutRelRb(list);
  }
}
