#pragma once
// Reading a module function's LISP arguments: one cursor over the list that
// acedGetArgs hands the entry, and the working set of an argument that is a
// selection set or one entity name.
//
// The cursor stands on one item at a time, from the first. A reader takes
// the item under it when the item is of a type the reader accepts: it stores
// the value, steps past the item and answers true. Otherwise (the list has
// ended, the item is of another type, or a number or point is not finite)
// it answers false and changes neither its output nor the cursor, so a
// caller may try another reader on the same item, and stops with its own
// argument message at the first false.
//
// Numbers: RTREAL, RTSHORT and RTLONG; with a text rule also RTSTR, read
// with _wtof (TextNumber::real) or _wtoi (TextNumber::integer), each reading
// its longest leading number and 0 when there is none. Integers: RTSHORT
// and RTLONG; with IntForm::reals also RTREAL truncated toward zero (a real
// beyond the 32-bit range is refused), and with IntForm::text also RTSTR
// read with _wtoi. Points: RTPOINT (z 0) and RT3DPOINT. A real or a
// coordinate that is not finite (NaN, an infinity, a text such as "inf")
// is refused wherever it comes: no such value reaches a module's geometry
// or its drawing. Texts: RTSTR (an item without its text reads as "").
//
// Counts: a count that sizes what a call makes (pieces, copies, entities,
// the numbers of a run) is read with integerIn, which refuses a value
// outside the range the caller gives as it refuses an item of another type.
// kMaxMadePerCall bounds what one call may make (a MadeBudget counts it
// down as the call makes); a number written into a 16-bit group (xdata
// 1070) must lie within kMinInt16..kMaxInt16.
//
// The optional readers are for trailing arguments a function may go
// without: at the end of the list, or on an item of a type they do not
// take, they leave their output as it is, step past that item (if any) and
// answer true; they answer false only for a number or point that is not
// finite.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "ads/ads.h"
#include "ge/gevec.h"
#include "mfc/cstring.h"

namespace dv::entry {

// How a number argument may also come as a text.
enum class TextNumber { no, real, integer };

// Which items an integer argument may be besides RTSHORT and RTLONG.
enum class IntForm : unsigned {
  whole = 0,  // RTSHORT and RTLONG only
  reals = 1,  // RTREAL, truncated toward zero
  text = 2,   // RTSTR, read with _wtoi
  any = 3,    // both
};

class WorkSet;

// The most pieces, copies or entities one call of a module function makes:
// a count beyond it would outgrow memory long before the drawing's handles
// run out, so it is a wrong argument.
inline constexpr int kMaxMadePerCall = 1'000'000;

// What one call may still make, out of kMaxMadePerCall: a call holds one,
// and its builders ask it before they make (or list, to make later) each
// thing or batch. A builder told no stops, and the call is refused as a
// wrong argument with the function's own message.
class MadeBudget {
 public:
  // Whether `count` more would stay within the bound. The count may be an
  // estimate worked out in floating point: one that is huge, infinite or
  // not a number never fits.
  bool fits(double count) const noexcept { return count <= static_cast<double>(m_left); }
  // Counts `count` things as made when they fit and answers true; answers
  // false, counting nothing, when they do not.
  bool take(std::uint64_t count) noexcept {
    if (count > m_left) return false;
    m_left -= count;
    return true;
  }
  // What the call may still make.
  std::uint64_t left() const noexcept { return m_left; }

 private:
  std::uint64_t m_left = kMaxMadePerCall;
};

// The range of a 16-bit integer item (group codes 60-79, 170-179, 1070).
inline constexpr int kMinInt16 = -32768;
inline constexpr int kMaxInt16 = 32767;

class ArgCursor {
 public:
  explicit ArgCursor(const resbuf* args) : m_item(args) {}

  // The item under the cursor; null once the list has ended.
  const resbuf* item() const { return m_item; }
  bool atEnd() const { return m_item == nullptr; }
  // The item's type code; RTNONE once the list has ended.
  int type() const { return m_item ? m_item->restype : RTNONE; }
  bool is(int type) const { return m_item != nullptr && m_item->restype == type; }
  // The item's place in the list, counted from 1.
  int position() const { return m_position; }
  // Steps past the item under the cursor (nothing once the list has ended).
  void skip();

  bool point(AcGePoint3d& out);
  bool number(double& out, TextNumber text = TextNumber::no);
  bool integer(int& out, IntForm form = IntForm::reals);
  // An integer as integer() reads it that lies within least..most.
  bool integerIn(int& out, int least, int most, IntForm form = IntForm::reals);
  bool text(CString& out);
  // A text upper-cased.
  bool upperText(CString& out);
  // A text that, upper-cased, is one of `words` (written in upper case):
  // `index` is its place among them, from 0.
  bool option(int& index, std::initializer_list<const ACHAR*> words);
  bool entity(ads_name out);  // RTENAME
  // RTENAME of an entity that has an object id.
  bool entity(AcDbObjectId& out);
  bool selectionSet(ads_name out);  // RTPICKS
  // A selection set or an entity name, as the working set makes it.
  bool workSet(WorkSet& out);
  // The opening and the closing item of a list argument (RTLB, RTLE).
  bool listStart();
  bool listEnd();

  bool optionalPoint(AcGePoint3d& out);
  bool optionalNumber(double& out, TextNumber text = TextNumber::no);
  bool optionalInteger(int& out, IntForm form = IntForm::reals);
  bool optionalText(CString& out);

 private:
  bool took();  // steps past the item; answers true

  const resbuf* m_item;
  int m_position = 1;
};

// The working set of an argument: a selection set given by LISP, used as it
// is and never freed here (LISP still names it), or a new set holding the
// one entity of an entity name, which the holder frees when it ends. For an
// entity name that no live entity has, take() answers false, or with
// `Gone::empty` makes an empty set of its own instead.
class WorkSet {
 public:
  enum class Gone { refuse, empty };

  WorkSet() = default;
  explicit WorkSet(Gone gone) : m_gone(gone) {}
  ~WorkSet() { release(); }
  WorkSet(const WorkSet&) = delete;
  WorkSet& operator=(const WorkSet&) = delete;

  // RTPICKS or RTENAME, as above; false for another item or none (the set
  // held before is given up first in every case).
  bool take(const resbuf* rb);
  // A set the caller made (a pick's result), freed with the holder.
  void adopt(const ads_name set);
  // Frees the set when the holder made it, and forgets it.
  void release();

  bool valid() const { return m_valid; }
  // Whether the argument was an entity name.
  bool fromEntity() const { return m_fromEntity; }
  const std::int64_t* name() const { return m_name; }
  // The set's length; 0 for no set.
  long length() const;
  // Member i's object id; false when it has none.
  bool idAt(long i, AcDbObjectId& id) const;
  // The object ids of the members, in order (members without one left out).
  std::vector<AcDbObjectId> ids() const;

 private:
  ads_name m_name = {0, 0};
  Gone m_gone = Gone::refuse;
  bool m_valid = false;
  bool m_owned = false;
  bool m_fromEntity = false;
};

}  // namespace dv::entry
