#pragma once
// Result-buffer lists: allocation, building, copying, and the small ADS
// helpers that work on values (angles, polar points, line intersection) and
// print on the command line.
//
// Ownership: every resbuf comes from acutNewRb (or acutBuildList) and is
// released with acutRelRb, which also frees the string or binary value it
// holds. Strings in result buffers are allocated with acutNewString (malloc)
// and freed with free(). Name buffers the database hands out (getName and
// the like) are new[]-allocated and released with acutDelBuffer.

#include <memory>
#include <string>

#include "ads/adscodes.h"

// The kind of value a result-buffer type or DXF group code carries.
namespace dv {
enum class RbKind { kNone, kReal, kPoint, kShort, kLong, kString, kName, kBinary, kInt64 };
// RT codes map to their own value; group codes 0..4999 follow the DXF
// ranges (strings 0-9, 100-102, 105, 110-112, 300-309, 410-419 and
// 999-1009 but 1004; points 10-18, 210-219, 1010-1013; reals 38-59, 140-149,
// 1038-1059; shorts 60-79, 170-179, 270-299, 370-389, 400-409, 1060-1070;
// longs 90-99 and 1071; names 310-369 and 390-399; 1004 binary); -1 and -2
// are names, -4 a string, -3 carries nothing.
RbKind rbKind(int restype);
// The RT value type of a group code (RTSTR, RT3DPOINT, RTREAL, RTSHORT,
// RTLONG, RTENAME, RTNONE); RT codes answer themselves.
int dxfValueType(int code);
}  // namespace dv

resbuf* acutNewRb(int restype);
int acutRelRb(resbuf* rb);
// Builds a list from (type, value) pairs ended by 0. Value types: RTREAL a
// double; RTPOINT and RT3DPOINT a pointer to 3 doubles; RTSHORT an int;
// RTLONG an int (32 bits); RTSTR and RTDXF0 a wide string; RTENAME and
// RTPICKS an ads_name; RTLB, RTLE, RTDOTE, RTNIL, RTT, RTNONE, RTVOID none;
// group codes the type dxfValueType gives them (1004: a pointer to
// ads_binary). Answers null for an unknown code.
resbuf* acutBuildList(int rtype, ...);
ACHAR* acutNewString(const ACHAR* text);
void acutDelBuffer(ACHAR*& buffer);
ACHAR* acutNewBuffer(std::size_t chars);
namespace dv {
// A new[] copy of text, as the database hands out names (getName, layer(),
// textString()); released with acutDelBuffer.
ACHAR* newBufferCopy(const std::wstring& text);
}  // namespace dv

int acutPrintf(const ACHAR* format, ...);
int acedPrompt(const ACHAR* text);
// Reports a failure of an external function: "; error: <text>" on the
// command line, also kept as the last failure message.
int acdbFail(const ACHAR* text);

double acutAngle(const ads_point p1, const ads_point p2);
void acutPolar(const ads_point base, double angle, double dist, ads_point result);
double acutDistance(const ads_point p1, const ads_point p2);
// Intersection of the lines from1-to1 and from2-to2. teston 0: unbounded
// lines; teston 1: the point must lie on both segments. RTNORM when found,
// RTNONE otherwise.
int acdbInters(const ads_point from1, const ads_point to1, const ads_point from2, const ads_point to2, int teston,
               ads_point result);

namespace dv {
// A deep copy of a list (strings and binaries duplicated).
resbuf* rbCopy(const resbuf* list);
// A copy of one item, without its successors.
resbuf* rbCopyOne(const resbuf* item);
resbuf* rbNewString(int restype, const std::wstring& text);
resbuf* rbNewReal(int restype, double value);
resbuf* rbNewShort(int restype, short value);
resbuf* rbNewLong(int restype, std::int32_t value);
resbuf* rbNewPoint(int restype, double x, double y, double z);
resbuf* rbNewName(int restype, const ads_name name);
resbuf* rbLast(resbuf* list);
int rbLength(const resbuf* list);
// Two items carry equal values of the same type (reals compared exactly).
bool rbItemEquals(const resbuf* a, const resbuf* b);
// A readable one-line form of a list, for messages and test failures.
std::wstring rbToString(const resbuf* list);
const std::wstring& lastFailMessage();

// Tracking of result-buffer nodes that the host handed to a module: every
// node of `list` is remembered; acutRelRb forgets the nodes it frees;
// releaseTrackedRbNodes frees what is left (each node once) and forgets all.
void trackRbNodes(resbuf* list);
void releaseTrackedRbNodes();
std::size_t trackedRbNodeCount();

struct RbDeleter {
  void operator()(resbuf* rb) const { acutRelRb(rb); }
};
using RbPtr = std::unique_ptr<resbuf, RbDeleter>;

// Builds a list item by item: the chain owns what it holds until release()
// hands the list out, so a chain given up half-way (an error, a thrown
// exception) frees it. add() appends an item with whatever follows it and
// ignores null.
class RbChain {
 public:
  void add(resbuf* rb);
  const resbuf* head() const { return head_.get(); }
  resbuf* release();

 private:
  RbPtr head_;
  resbuf* tail_ = nullptr;
};
}  // namespace dv
