#pragma once
// Conversion between LISP values and result-buffer lists, as the host's LISP
// hands values to an external function and takes them back.
//
// LISP to result buffers:
//   integer        RTSHORT when it fits 16 bits, else RTLONG
//   real           RTREAL
//   string         RTSTR
//   (x y), (x y z) RTPOINT (z 0) or RT3DPOINT: any proper list of two or
//                  three numbers, also inside other lists
//   other lists    RTLB, the items, RTLE; a dotted list puts RTDOTE before
//                  its last element: (a . b) is RTLB a RTDOTE b RTLE
//   nil, T         RTNIL, RTT
//   entity name    RTENAME;  selection set: RTPICKS
// Other symbols and functions cannot be passed: LispError.
//
// Result buffers to LISP: the same the other way, plus DXF-style items
// (group codes as restypes, as acdbEntGet gives them, and RTDXF0 for group
// 0): each becomes an association (code . value), a point group a list
// (code x y z), and a -3 item gathers the xdata behind it into
// (-3 ("APP" (1000 . "text") ...) ...). A point group that the class named
// by the list's group 0 files as a 2D point (dv::isFlatPointCode: an
// LWPOLYLINE's vertices 10) has no Z: (10 x y). A binary group (310-319,
// 1004) is a string of upper-case hexadecimal digits, two a byte; a 64-bit
// group (160-169), like RTINT64, an integer when it fits 32 bits and a real
// otherwise. What each code carries is the group-code table's
// (base/groupcodes.h). RTNONE and RTVOID items are skipped; a
// malformed list (RTLE or RTDOTE out of place, an RTLB never closed, an
// unknown type) throws LispError.

#include "ads/adscodes.h"
#include "db/dbfiler.h"
#include "lisp/value.h"

namespace dv::lisp {

// Every value in turn, as one chain; null for no values.
resbuf* valuesToRb(const Args& values);
// One value (an RTLB ... RTLE group for a list that is not a point).
resbuf* valueToRb(const Value& v);

// Every item of the chain, as the elements of one list (acedRetList,
// acdbEntGet lists).
Value rbToList(const resbuf* list);
// The chain as one value: a chain of one item or one RTLB ... RTLE group
// is that value; a longer chain is the list of its values; null is nil.
Value rbToValue(const resbuf* list);

// The items of an entity list (dv::entityListItems) as rbToList turns the
// result buffers of the same items into a list (what acdbEntGet answers),
// made straight from the items without a result-buffer chain.
Value itemsToList(const DxfItems& items);

// The same list made from items handed one by one (dv::entityListTo), with
// no list of items in between. One builder serves list after list: the
// strings that come back in every list (type names, subclass markers,
// layers) are made once and shared while they keep coming.
class EntListBuilder final : public DxfItemSink {
 public:
  EntListBuilder();
  ~EntListBuilder() override;
  EntListBuilder(const EntListBuilder&) = delete;
  EntListBuilder& operator=(const EntListBuilder&) = delete;
  void put(const DxfItem& item) override;
  void insert(std::size_t at, const DxfItems& items) override;
  void putMarker(const SubclassMarker& marker) override;
  void putReal(int code, double value) override;
  void putInt(int code, std::int64_t value) override;
  void putPoint(int code, const AcGePoint3d& value, bool flat) override;
  void putText(int code, std::wstring_view text) override;
  void putName(int code, const AcDbObjectId& id) override;
  // The entity about to be listed, which the caller found live, and the
  // entity name value that names it (or nil; the caller keeps it alive
  // until take or clear): its own name (group -1) is that value, or one
  // made without a look-up. Until take or clear.
  void setSubject(const AcDbObjectId& id, const Value& name = nullptr);
  // The list, or nil after a group code a list cannot carry (see
  // needsChain); the builder is empty again.
  Value take();
  // Drops what was put.
  void clear();
  // Whether an item was no group code: the caller makes the list from the
  // items instead, which fails as a result-buffer list would.
  bool needsChain() const { return odd_; }

 private:
  // putMarker's general path: the kept pair made.
  void putMarkerMade(const SubclassMarker& marker);
  struct State;
  State* st_;
  bool odd_ = false;
};

// An association list of DXF groups ((0 . "LINE") (10 1.0 2.0 0.0) ...) as
// group-code result buffers, the reverse of rbToList (acdbEntMake and
// acdbEntMod lists). Group 0 gets restype 0. Integers are accepted for
// real groups, whole reals for 64-bit groups, hexadecimal digits (either
// case, two a byte) for binary groups; a value of the wrong type, a short
// out of range, or an item that is not a group throws LispError "bad DXF
// group: ...".
resbuf* alistToRb(const Value& alist);

}  // namespace dv::lisp
