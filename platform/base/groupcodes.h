#pragma once
// What each group code and result-buffer type carries: the one table that
// result buffers, entity lists, selection filters, the LISP conversion and
// drawing files all read, so that they never disagree about a code.
//
// Every code has two views:
// - RbKind: what a result buffer of that restype holds in resval.
// - DxfValueKind: how a drawing file (ASCII DXF) spells the value.
//
// Group codes 0..4999 follow the DXF ranges:
//   strings        0-9 (5 the handle), 100-102, 105 (handle), 300-309,
//                  410-419, 430-439, 470-479, 999 (comment), 1000-1009
//                  (but 1004)
//   names          320-369, 390-399, 480-481: pointers (handles of other
//                  objects) in a file, entity names in a result buffer
//   binary chunks  310-319, 1004: ads_binary in a result buffer, hexadecimal
//                  digits in a file
//   reals          38-59, 140-149, 460-469, 1040-1059
//   16-bit         60-79, 170-179, 270-289, 290-299 (flags), 370-389,
//                  400-409, 1060-1070 (resval.rint)
//   32-bit         90-99, 420-429, 440-459, 1071 (resval.rlong)
//   64-bit         160-169 (resval.mnInt64)
//   points         10-18, 110-112, 210-219, 1010-1013 (resval.rpoint; in a
//                  file the code carries the X, code + 10 the Y and
//                  code + 20 the Z, which alone carry nothing)
// Any other code 0..4999 carries nothing (RbKind::kNone) and is not a group
// code of a drawing file.
// Negative codes of entity lists and filters: -1 and -2 entity names, -4 a
// filter operator (string); -3 (the extended-data marker), -5 and the rest
// carry nothing. None of them appears in a drawing file.
// RT codes (5000 and up) carry the value of their type: RTREAL, RTANG and
// RTORINT a real, RTPOINT and RT3DPOINT a point, RTSHORT a 16-bit, RTLONG a
// 32-bit and RTINT64 a 64-bit integer, RTSTR and RTDXF0 a string, RTENAME
// and RTPICKS a name; the others (RTNONE, RTVOID, RTLB, RTLE, RTDOTE,
// RTNIL, RTT, RTRESBUF) nothing.

#include <array>
#include <cstddef>
#include <cstdint>

namespace dv {

// The binary filer stores these values (extended data): append only.
enum class RbKind { kNone, kReal, kPoint, kShort, kLong, kString, kName, kBinary, kInt64 };

enum class DxfValueKind {
  kInvalid,   // not a group code of a drawing file
  kString,
  kHandle,    // 5, 105: the object's own handle
  kPointer,   // a handle naming another object
  kBinary,    // hexadecimal digits
  kReal,
  kInt16,
  kInt32,
  kInt64,
  kPointX,    // a point's X (the point itself)
  kPointY,    // a point's Y or Z: only right after its X
  kPointZ,
  kComment,   // 999
};

struct GroupCodeKinds {
  RbKind rb = RbKind::kNone;
  DxfValueKind dxf = DxfValueKind::kInvalid;
};
namespace groupcodes_detail {
// The codes -5 to 1071 laid out by code (a look-up costs an index: the file
// reader and writer make several per group), and any other code.
constexpr int kFirstCode = -5;
constexpr int kLastCode = 1071;
extern const std::array<GroupCodeKinds, kLastCode - kFirstCode + 1> kByCode;
GroupCodeKinds kindsBeyondTable(int code);
}  // namespace groupcodes_detail

// Both views of any code (group code, negative code or RT type).
inline GroupCodeKinds groupCodeKinds(int code) {
  using namespace groupcodes_detail;
  if (code >= kFirstCode && code <= kLastCode) return kByCode[static_cast<std::size_t>(code - kFirstCode)];
  return kindsBeyondTable(code);
}
inline RbKind rbKind(int restype) { return groupCodeKinds(restype).rb; }
inline DxfValueKind dxfValueKind(int code) { return groupCodeKinds(code).dxf; }

// The RT type of a group code's value: RTSTR, RT3DPOINT, RTREAL, RTSHORT,
// RTLONG, RTINT64, RTENAME; RTNONE for a binary chunk (no RT type carries
// one) and for a code that carries nothing. -1 and -2 answer RTENAME, -4
// RTSTR; RT codes and the other negative codes answer themselves.
int dxfValueType(int code);

// The values a whole-number code takes (16, 32 or 64 bits, both ends
// included); false for a code of another kind.
bool groupCodeIntRange(int code, std::int64_t& low, std::int64_t& high);

}  // namespace dv
