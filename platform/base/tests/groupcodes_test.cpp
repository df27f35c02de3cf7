// The group-code table: its two views agree on every code, and the codes
// where the result-buffer side and the drawing-file side once disagreed
// follow the DXF ranges.

#include <gtest/gtest.h>

#include <cstdint>

#include "base/groupcodes.h"
#include "base/resbuf.h"

using dv::DxfValueKind;
using dv::RbKind;

namespace {

// The result-buffer kind that a drawing-file kind implies for a group code.
RbKind impliedRbKind(DxfValueKind k) {
  // Maps the kind a group code's value has in a drawing file to the kind its result buffer holds.
  // A point's Y and Z codes give kNone because the buffer takes the whole point under its X code
  // as one kPoint. Codes with no file kind also give kNone.
  switch (k) {
    case DxfValueKind::kString:
    case DxfValueKind::kHandle:
    case DxfValueKind::kComment: return RbKind::kString;
    case DxfValueKind::kPointer: return RbKind::kName;
    case DxfValueKind::kBinary: return RbKind::kBinary;
    case DxfValueKind::kReal: return RbKind::kReal;
    case DxfValueKind::kInt16: return RbKind::kShort;
    case DxfValueKind::kInt32: return RbKind::kLong;
    case DxfValueKind::kInt64: return RbKind::kInt64;
    case DxfValueKind::kPointX: return RbKind::kPoint;
    case DxfValueKind::kPointY:
    case DxfValueKind::kPointZ:
    case DxfValueKind::kInvalid: return RbKind::kNone;
  }
  // Reached only if k holds a value outside the listed enumerators; it keeps the function
  // returning a kind on every path.
  return RbKind::kNone;
}

}  // namespace

TEST(GroupCodeTable, BothViewsAgreeOnEveryGroupCode) {
  // Walks every code from 0 through 4999. For each, the result-buffer kind must be exactly the one
  // the drawing-file kind implies.
  for (int code = 0; code <= 4999; ++code) {
    const DxfValueKind file = dv::dxfValueKind(code);
    EXPECT_EQ(dv::rbKind(code), impliedRbKind(file)) << code;
    // An X code needs its Y ten codes on, for example 10 and 20.
    if (file == DxfValueKind::kPointX) {
      EXPECT_EQ(dv::dxfValueKind(code + 10), DxfValueKind::kPointY) << code;
      // A point whose Z code would be a real of its own (18 + 20 is the
      // elevation 38) has no Z.
      const DxfValueKind z = dv::dxfValueKind(code + 20);
      EXPECT_TRUE(z == DxfValueKind::kPointZ || z == DxfValueKind::kReal) << code;
    }
    // Only the answer is checked here; low and high are initialised so that the call reads no
    // unset values.
    std::int64_t low = 0, high = 0;
    const bool whole = dv::groupCodeIntRange(code, low, high);
    // The integer range is available exactly for the 16-, 32- and 64-bit integer kinds, and for no
    // other kind.
    EXPECT_EQ(whole, file == DxfValueKind::kInt16 || file == DxfValueKind::kInt32 || file == DxfValueKind::kInt64)
        << code;
  }
}

// Each row fixes all three answers for one code. The table covers the edges of ranges: 481 is
// still a pointer but 482 is invalid, and 1071 is still a long but 1072 is invalid.
TEST(GroupCodeTable, FollowsTheDxfRangesWhereTheOldTablesDisagreed) {
  struct Case {
    int code;
    RbKind rb;
    DxfValueKind file;
    // Codes with no single value type answer RTNONE, such as binary chunks and a point's Z. For
    // -3, -5, RTANG, RTINT64, RTDXF0 and RTLB, the code itself comes back.
    int type;  // dxfValueType
  };
  const Case cases[] = {
      {105, RbKind::kString, DxfValueKind::kHandle, RTSTR},
      {110, RbKind::kPoint, DxfValueKind::kPointX, RT3DPOINT},
      {130, RbKind::kNone, DxfValueKind::kPointZ, RTNONE},
      {160, RbKind::kInt64, DxfValueKind::kInt64, RTINT64},
      {290, RbKind::kShort, DxfValueKind::kInt16, RTSHORT},
      {310, RbKind::kBinary, DxfValueKind::kBinary, RTNONE},
      {319, RbKind::kBinary, DxfValueKind::kBinary, RTNONE},
      {320, RbKind::kName, DxfValueKind::kPointer, RTENAME},
      {421, RbKind::kLong, DxfValueKind::kInt32, RTLONG},
      {430, RbKind::kString, DxfValueKind::kString, RTSTR},
      {450, RbKind::kLong, DxfValueKind::kInt32, RTLONG},
      {460, RbKind::kReal, DxfValueKind::kReal, RTREAL},
      {470, RbKind::kString, DxfValueKind::kString, RTSTR},
      {481, RbKind::kName, DxfValueKind::kPointer, RTENAME},
      {482, RbKind::kNone, DxfValueKind::kInvalid, RTNONE},
      {999, RbKind::kString, DxfValueKind::kComment, RTSTR},
      {1004, RbKind::kBinary, DxfValueKind::kBinary, RTNONE},
      {1005, RbKind::kString, DxfValueKind::kString, RTSTR},
      {1038, RbKind::kNone, DxfValueKind::kInvalid, RTNONE},
      {1071, RbKind::kLong, DxfValueKind::kInt32, RTLONG},
      {1072, RbKind::kNone, DxfValueKind::kInvalid, RTNONE},
      {-1, RbKind::kName, DxfValueKind::kInvalid, RTENAME},
      {-3, RbKind::kNone, DxfValueKind::kInvalid, -3},
      {-4, RbKind::kString, DxfValueKind::kInvalid, RTSTR},
      {-5, RbKind::kNone, DxfValueKind::kInvalid, -5},
      {RTANG, RbKind::kReal, DxfValueKind::kInvalid, RTANG},
      {RTINT64, RbKind::kInt64, DxfValueKind::kInvalid, RTINT64},
      {RTDXF0, RbKind::kString, DxfValueKind::kInvalid, RTDXF0},
      {RTLB, RbKind::kNone, DxfValueKind::kInvalid, RTLB},
  };
  // Streaming the code after each expectation names the row that failed.
  for (const Case& c : cases) {
    EXPECT_EQ(dv::rbKind(c.code), c.rb) << c.code;
    EXPECT_EQ(dv::dxfValueKind(c.code), c.file) << c.code;
    EXPECT_EQ(dv::dxfValueType(c.code), c.type) << c.code;
  }
}
