#pragma once
// Result-buffer lists: allocation, building, copying and comparing. Modules
// include them through ads/rbutil.h.
//
// Ownership: every resbuf comes from acutNewRb (or acutBuildList) and is
// released with acutRelRb, which also frees the string or binary chunk it
// holds (the kinds of base/groupcodes.h say which restypes hold one); a
// node is never free()d, it may come from the pool of base/rbpool.h.
// Strings in result buffers are allocated with acutNewString (malloc) and
// freed with free(); chunks with malloc and free(). Name buffers the
// database hands out (getName and the like) are new[]-allocated and
// released with acutDelBuffer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/groupcodes.h"
#include "base/resbuf.h"

resbuf* acutNewRb(int restype);
int acutRelRb(resbuf* rb);
// Builds a list from (type, value) pairs ended by 0; each value as the kind
// of its type (dv::rbKind) asks: a real a double; a point a pointer to 3
// doubles (RTPOINT takes z 0); a 16- or 32-bit integer an int; a 64-bit one
// a long long; a string a wide string; a name an ads_name; a binary chunk
// (310-319, 1004) a pointer to ads_binary, copied; RTLB, RTLE, RTDOTE,
// RTNIL, RTT, RTNONE, RTVOID and the -3 marker nothing. Answers null for a
// group code that carries nothing.
resbuf* acutBuildList(int rtype, ...);
ACHAR* acutNewString(const ACHAR* text);
void acutDelBuffer(ACHAR*& buffer);
ACHAR* acutNewBuffer(std::size_t chars);

namespace dv {
// What acutNewString makes, from a text whose length is known.
ACHAR* newStringCopy(std::wstring_view text);
// A new[] copy of text, as the database hands out names (getName, layer(),
// textString()); released with acutDelBuffer.
ACHAR* newBufferCopy(const std::wstring& text);

// A deep copy of a list (strings and binaries duplicated).
resbuf* rbCopy(const resbuf* list);
// A copy of one item, without its successors.
resbuf* rbCopyOne(const resbuf* item);
resbuf* rbNewString(int restype, const std::wstring& text);
resbuf* rbNewReal(int restype, double value);
resbuf* rbNewShort(int restype, short value);
resbuf* rbNewLong(int restype, std::int32_t value);
resbuf* rbNewInt64(int restype, std::int64_t value);
resbuf* rbNewPoint(int restype, double x, double y, double z);
resbuf* rbNewName(int restype, const ads_name name);
resbuf* rbLast(resbuf* list);
int rbLength(const resbuf* list);
// Two items carry equal values of the same type (reals compared exactly).
bool rbItemEquals(const resbuf* a, const resbuf* b);
// A readable one-line form of a list, for messages and test failures.
std::wstring rbToString(const resbuf* list);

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
