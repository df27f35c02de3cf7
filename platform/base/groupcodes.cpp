#include "base/groupcodes.h"

#include <array>
#include <limits>

#include "base/resbuf.h"

namespace dv {
namespace {

using R = RbKind;
using D = DxfValueKind;

// The ranges of the header, each code of a range with the same two kinds.
struct Span {
  int first, last;
  RbKind rb;
  DxfValueKind dxf;
};
constexpr Span kSpans[] = {
    {-4, -4, R::kString, D::kInvalid},   // filter operator
    {-2, -1, R::kName, D::kInvalid},     // entity names
    {0, 4, R::kString, D::kString},
    {5, 5, R::kString, D::kHandle},
    {6, 9, R::kString, D::kString},
    {10, 18, R::kPoint, D::kPointX},
    {20, 28, R::kNone, D::kPointY},
    {30, 37, R::kNone, D::kPointZ},
    {38, 59, R::kReal, D::kReal},
    {60, 79, R::kShort, D::kInt16},
    {90, 99, R::kLong, D::kInt32},
    {100, 102, R::kString, D::kString},
    {105, 105, R::kString, D::kHandle},
    {110, 112, R::kPoint, D::kPointX},
    {120, 122, R::kNone, D::kPointY},
    {130, 132, R::kNone, D::kPointZ},
    {140, 149, R::kReal, D::kReal},
    {160, 169, R::kInt64, D::kInt64},
    {170, 179, R::kShort, D::kInt16},
    {210, 219, R::kPoint, D::kPointX},
    {220, 229, R::kNone, D::kPointY},
    {230, 239, R::kNone, D::kPointZ},
    {270, 289, R::kShort, D::kInt16},
    {290, 299, R::kShort, D::kInt16},    // flags
    {300, 309, R::kString, D::kString},
    {310, 319, R::kBinary, D::kBinary},
    {320, 369, R::kName, D::kPointer},
    {370, 389, R::kShort, D::kInt16},
    {390, 399, R::kName, D::kPointer},
    {400, 409, R::kShort, D::kInt16},
    {410, 419, R::kString, D::kString},
    {420, 429, R::kLong, D::kInt32},
    {430, 439, R::kString, D::kString},
    {440, 459, R::kLong, D::kInt32},
    {460, 469, R::kReal, D::kReal},
    {470, 479, R::kString, D::kString},
    {480, 481, R::kName, D::kPointer},
    {999, 999, R::kString, D::kComment},
    {1000, 1003, R::kString, D::kString},
    {1004, 1004, R::kBinary, D::kBinary},
    {1005, 1009, R::kString, D::kString},
    {1010, 1013, R::kPoint, D::kPointX},
    {1020, 1023, R::kNone, D::kPointY},
    {1030, 1033, R::kNone, D::kPointZ},
    {1040, 1059, R::kReal, D::kReal},
    {1060, 1070, R::kShort, D::kInt16},
    {1071, 1071, R::kLong, D::kInt32},
};

// The spans laid out by code (groupcodes_detail::kByCode).
using groupcodes_detail::kFirstCode;
using groupcodes_detail::kLastCode;
using Table = std::array<GroupCodeKinds, kLastCode - kFirstCode + 1>;
constexpr Table makeTable() {
  Table t{};
  for (const Span& s : kSpans)
    for (int c = s.first; c <= s.last; ++c) t[static_cast<std::size_t>(c - kFirstCode)] = {s.rb, s.dxf};
  return t;
}

RbKind rtKind(int type) {
  switch (type) {
    case RTREAL:
    case RTANG:
    case RTORINT: return R::kReal;
    case RTPOINT:
    case RT3DPOINT: return R::kPoint;
    case RTSHORT: return R::kShort;
    case RTLONG: return R::kLong;
    case RTINT64: return R::kInt64;
    case RTSTR:
    case RTDXF0: return R::kString;
    case RTENAME:
    case RTPICKS: return R::kName;
    default: return R::kNone;
  }
}

}  // namespace

namespace groupcodes_detail {
// Constant-initialised: ready before any code that runs at start-up.
constinit const Table kByCode = makeTable();

GroupCodeKinds kindsBeyondTable(int code) {
  if (code > 4999) return {rtKind(code), D::kInvalid};
  return {};
}
}  // namespace groupcodes_detail

int dxfValueType(int code) {
  if (code > 4999 || (code < 0 && code != -1 && code != -2 && code != -4)) return code;
  switch (rbKind(code)) {
    case R::kString: return RTSTR;
    case R::kPoint: return RT3DPOINT;
    case R::kReal: return RTREAL;
    case R::kShort: return RTSHORT;
    case R::kLong: return RTLONG;
    case R::kInt64: return RTINT64;
    case R::kName: return RTENAME;
    case R::kBinary:
    case R::kNone: return RTNONE;
  }
  return RTNONE;
}

bool groupCodeIntRange(int code, std::int64_t& low, std::int64_t& high) {
  switch (dxfValueKind(code)) {
    case D::kInt16:
      low = std::numeric_limits<std::int16_t>::min();
      high = std::numeric_limits<std::int16_t>::max();
      return true;
    case D::kInt32:
      low = std::numeric_limits<std::int32_t>::min();
      high = std::numeric_limits<std::int32_t>::max();
      return true;
    case D::kInt64:
      low = std::numeric_limits<std::int64_t>::min();
      high = std::numeric_limits<std::int64_t>::max();
      return true;
    default: return false;
  }
}

}  // namespace dv
