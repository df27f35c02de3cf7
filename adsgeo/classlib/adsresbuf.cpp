/*
 * Implements CAdsResbuf's chain handling on the platform's result buffers. A group-code value map
 * drives the deep copy that assignment, CopyRB and the LISP readers use. Find locates items by
 * group code and index and, on request, adds default items ahead of the extended data through
 * lastEntityGroup and linkAfter. The readers check the front item's type with CheckParam, read it
 * and hand back a copy of the rest, and the table classes pass their table name to the platform's
 * table calls.
 */
#include "adsresbuf.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "editor/userinput.h"

// Used by the table records to turn a block name into an entity name.
CAdsResbufTableBLOCK theBlockTable;

namespace {

// The item after which a group of the entity itself goes: the last one
// before the extended data (the drawing refuses entity groups behind it),
// else the list's last item. A list that starts with its extended data (a
// view of it) has nothing before it and is extended at its end.
resbuf* lastEntityGroup(resbuf* list) {
  resbuf* last = list;
  for (resbuf* rb = list; rb; rb = rb->rbnext) {
    // Example: (-1 ename)(0 "LINE")(8 "0")(-3)(1001 "APP") gives the (8 "0") item; a -3 at the
    // head is not taken as the start of the extended data.
    if (rb->restype == CAdsResbuf::kDxfXData && rb != list) return last;
    last = rb;
  }
  return last;
}

// Links the chain in after the item.
void linkAfter(resbuf* item, resbuf* chain) {
  resbuf* tail = chain;
  while (tail->rbnext) tail = tail->rbnext;
  // The chain's tail takes over the item's old successor, so nothing after the item is lost; the
  // chain must not be null.
  tail->rbnext = item->rbnext;
  item->rbnext = chain;
}

}  // namespace

namespace {

// Lines printList shows before it waits for Enter, counted from 0.
constexpr int kPrintPageLines = 23;

// The binary chunk type (group 1004 and 310..319).
constexpr int kBinaryChunk = 1004;

bool in(int v, int lo, int hi) { return v >= lo && v <= hi; }

}  // namespace

// Ranges are tested in order and each code gets the first match: 62 gives RTSHORT, and 1004 gives
// the binary type before the 999..1009 string range can claim it. -1 and 5000 come back as
// themselves, and 80 gives RTNONE.
int GetGroupValueType(int t) {
  if (in(t, 0, 9)) return RTSTR;
  if (in(t, 10, 17)) return RT3DPOINT;
  if (in(t, 38, 59)) return RTREAL;
  if (in(t, 60, 79)) return RTSHORT;
  if (in(t, 90, 99)) return RTLONG;
  if (t == 100 || t == 101 || t == 102 || t == 105) return RTSTR;
  if (in(t, 110, 112)) return RTSTR;
  if (in(t, 140, 149)) return RTREAL;
  if (in(t, 170, 179)) return RTSHORT;
  if (in(t, 210, 219)) return RT3DPOINT;
  if (in(t, 270, 299)) return RTSHORT;
  if (in(t, 300, 309)) return RTSTR;
  // 310..319 hold binary chunks: copied as names they would share (and
  // free twice) the chunk's bytes.
  if (in(t, 310, 319)) return kBinaryChunk;
  if (in(t, 320, 369)) return RTENAME;
  if (in(t, 370, 389)) return RTSHORT;
  if (in(t, 390, 399)) return RTENAME;
  if (in(t, 400, 409)) return RTSHORT;
  if (in(t, 410, 419)) return RTSTR;
  if (t == kBinaryChunk) return kBinaryChunk;
  if (in(t, 999, 1009)) return RTSTR;
  if (in(t, 1010, 1013)) return RT3DPOINT;
  if (in(t, 1038, 1059)) return RTREAL;
  if (in(t, 1060, 1070)) return RTSHORT;
  if (t == 1071) return RTLONG;
  if (t < 0 || t > 4999) return t;
  return RTNONE;
}

namespace {

// A copy of one item by the value type of its restype; null for the types
// that are not copied.
resbuf* copyNode(const resbuf* rb) {
  // Value types without a branch below, such as RTNONE, give null, and copyChain then leaves that
  // item out of the copy.
  const int v = GetGroupValueType(rb->restype);
  const int t = rb->restype;
  resbuf* out = nullptr;
  auto make = [&] {
    out = acutNewRb(t);
    return out != nullptr;
  };
  if (v == RTSHORT) {
    if (make()) out->resval.rint = rb->resval.rint;
  } else if (v == RTREAL) {
    if (make()) out->resval.rreal = rb->resval.rreal;
  } else if (v == RTLONG) {
    if (make()) out->resval.rlong = rb->resval.rlong;
  } else if (v == RTSTR || t == -4) {
    if (make()) out->resval.rstring = rb->resval.rstring ? acutNewString(rb->resval.rstring) : nullptr;
  } else if (v == RTPOINT || v == RT3DPOINT) {
    if (make())
      for (int k = 0; k < 3; ++k) out->resval.rpoint[k] = rb->resval.rpoint[k];
  } else if (v == RTENAME || v == RTPICKS || t == -1 || t == -2) {
    if (make()) {
      out->resval.rlname[0] = rb->resval.rlname[0];
      out->resval.rlname[1] = rb->resval.rlname[1];
    }
  } else if (v == RTLB || v == RTLE || t == -3) {
    make();
  } else if (v == kBinaryChunk) {
    if (make()) {
      // The bytes get a buffer of their own; a zero length or a null source buffer leaves the copy
      // with the same length and no buffer.
      const short n = rb->resval.rbinary.clen;
      out->resval.rbinary.clen = n;
      out->resval.rbinary.buf = nullptr;
      if (n > 0 && rb->resval.rbinary.buf) {
        out->resval.rbinary.buf = static_cast<char*>(std::malloc(static_cast<std::size_t>(n)));
        std::memcpy(out->resval.rbinary.buf, rb->resval.rbinary.buf, static_cast<std::size_t>(n));
      }
    }
  }
  return out;
}

// Copies the chain in order; items copyNode declines are dropped, so a chain where every item is
// declined copies to null.
resbuf* copyChain(const resbuf* list) {
  resbuf* head = nullptr;
  resbuf* tail = nullptr;
  for (const resbuf* rb = list; rb; rb = rb->rbnext) {
    resbuf* c = copyNode(rb);
    if (!c) continue;
    if (tail) {
      tail->rbnext = c;
    } else {
      head = c;
    }
    tail = c;
  }
  return head;
}

}  // namespace

CAdsResbuf::~CAdsResbuf() {
  if (m_nOwn) Release();
}

CAdsResbuf& CAdsResbuf::operator=(const CAdsResbuf& source) {
  if (this == &source) return *this;
  // An owned list held before would be lost: release it.
  if (m_nOwn) Release();
  m_pList = copyChain(source.m_pList);
  m_nOwn = source.m_nOwn;
  return *this;
}

CAdsResbuf& CAdsResbuf::operator=(CAdsResbuf&& source) noexcept {
  if (this == &source) return *this;
  if (m_nOwn) Release();
  m_pList = source.m_pList;
  m_nOwn = source.m_nOwn;
  // The source keeps its flag but no chain, so its destructor releases nothing.
  source.m_pList = nullptr;
  return *this;
}

void CAdsResbuf::Release() {
  // Releases whatever chain is held, whatever the flag says; the destructor and Attach check the
  // flag before calling it.
  if (m_pList) acutRelRb(m_pList);
  m_pList = nullptr;
}

void CAdsResbuf::Attach(resbuf* list, int owns) {
  if (m_nOwn) Release();
  m_pList = list;
  m_nOwn = owns;
}

int CAdsResbuf::CopyRB(CAdsResbuf& target) const {
  // The copy belongs to the target; an empty list gives it a null chain. Always reports 1.
  target.m_pList = copyChain(m_pList);
  return 1;
}

int CAdsResbuf::CopyNode(CAdsResbuf& target) const {
  // Copies only the first item; an empty list leaves the target as it was.
  if (m_pList) target.m_pList = copyNode(m_pList);
  return 1;
}

void CAdsResbuf::Join(resbuf*& chain) {
  if (!chain) return;
  if (!m_pList) {
    m_pList = chain;
    return;
  }
  // The chain goes after the very last item, extended data included; JoinGroup is the variant that
  // keeps it ahead of the extended data.
  getTail()->rbnext = chain;
  chain = nullptr;
}

void CAdsResbuf::JoinGroup(resbuf*& chain) {
  if (!chain || !m_pList) {
    Join(chain);
    return;
  }
  linkAfter(lastEntityGroup(m_pList), chain);
  chain = nullptr;
}

void CAdsResbuf::JoinString(const CString& text) {
  // One item holding the text as an RTSTR value, a LISP value rather than a DXF group.
  resbuf* rb = acutBuildList(RTSTR, text.GetString(), 0);
  Join(rb);
}

void CAdsResbuf::JoinPt(const CGePiont& point) {
  double p[3];
  point.GetAdsPoint(p);
  resbuf* rb = acutBuildList(RT3DPOINT, p, 0);
  Join(rb);
}

// Wraps the list in RTLB ... RTLE so it reads as a single LISP list value; an empty list stays
// empty.
void CAdsResbuf::MakeList() {
  if (!m_pList) return;
  resbuf* lb = acutNewRb(RTLB);
  lb->rbnext = m_pList;
  m_pList = lb;
  getTail()->rbnext = acutNewRb(RTLE);
}

namespace {

// The rest of an argument list (the items after the first) as a deep copy.
void takeRest(const resbuf* list, CAdsResbuf& rest) { rest.Attach(copyChain(list->rbnext), 1); }

}  // namespace

int CAdsResbuf::readPoint(CGePiont& point, CAdsResbuf& rest) const {
  if (!m_pList) return 0;
  // A wrong front type goes through CheckParam, which prints its message and gives 0; RTPOINT is
  // accepted as well as RT3DPOINT.
  if (m_pList->restype != RT3DPOINT && m_pList->restype != RTPOINT) return CheckParam(RT3DPOINT);
  point.Set(m_pList->resval.rpoint[0], m_pList->resval.rpoint[1], m_pList->resval.rpoint[2]);
  takeRest(m_pList, rest);
  return 1;
}

int CAdsResbuf::readDoulbe(double& value, CAdsResbuf& rest) const {
  if (!CheckParam(RTREAL)) return 0;
  value = m_pList->resval.rreal;
  takeRest(m_pList, rest);
  return 1;
}

int CAdsResbuf::readAds_name(ads_name& name, CAdsResbuf& rest) const {
  if (!m_pList) return 0;
  if (m_pList->restype != RTENAME && m_pList->restype != RTPICKS) return CheckParam(RTENAME);
  name[0] = m_pList->resval.rlname[0];
  name[1] = m_pList->resval.rlname[1];
  takeRest(m_pList, rest);
  return 1;
}

int CAdsResbuf::readString(CString& text, CAdsResbuf& rest) const {
  if (!CheckParam(RTSTR)) return 0;
  text = GetStr(m_pList->resval);
  takeRest(m_pList, rest);
  return 1;
}

// Example: RTLB 1 RTLB "a" RTLE RTLE 2.5 runs depth 1, 2, 1, 0, so list gets the first six items
// and rest gets the 2.5. With no balancing RTLE it returns 0 and list keeps the whole copy.
int CAdsResbuf::readList(CAdsResbuf& list, CAdsResbuf& rest) const {
  if (!CheckParam(RTLB)) return 0;
  list.Attach(copyChain(m_pList), 1);
  int depth = 1;
  resbuf* end = nullptr;
  for (resbuf* rb = list.m_pList->rbnext; rb; rb = rb->rbnext) {
    if (rb->restype == RTLB) ++depth;
    if (rb->restype == RTLE) --depth;
    if (depth == 0) {
      end = rb;
      break;
    }
  }
  if (!end) return 0;
  // rest takes the copy's tail; cutting end's link leaves each item with a single holder.
  rest.Release();
  rest.m_pList = end->rbnext;
  end->rbnext = nullptr;
  return 1;
}

// Only the first and last items are checked. The leading RTLB and trailing RTLE are released and
// the items between stay, so (RTLB RTLE) becomes an empty list.
int CAdsResbuf::delList() {
  if (!CheckParam(RTLB)) return 0;
  resbuf* last = getTail();
  if (last->restype != RTLE) return 0;
  resbuf* first = m_pList;
  if (first == last) return 0;  // a lone RTLB is not a bracketed list
  resbuf* beforeLast = GetResbufPre(last);
  m_pList = first->rbnext == last ? nullptr : first->rbnext;
  first->rbnext = nullptr;
  acutRelRb(first);
  // When RTLB directly precedes RTLE, that link was already cut above.
  if (beforeLast != first) beforeLast->rbnext = nullptr;
  acutRelRb(last);
  return 1;
}

void CAdsResbuf::printList(resbuf* list) {
  int lines = 0;
  for (resbuf* rb = list; rb; rb = rb->rbnext) {
    const int t = rb->restype;
    const int v = GetGroupValueType(t);
    if (v == RTSHORT) {
      // A restype equal to its value type is a plain LISP value rather than a DXF group, so it
      // prints with the type name.
      if (t == v) {
        acutPrintf(L"RTSHORT : %d\n", rb->resval.rint);
      } else {
        acutPrintf(L"(%d . %d)\n", t, rb->resval.rint);
      }
    } else if (v == RTSTR) {
      const wchar_t* s = rb->resval.rstring ? rb->resval.rstring : L"";
      if (t == v) {
        acutPrintf(L"RTSTR : %s\n", s);
      } else {
        acutPrintf(L"(%d . \"%s\")\n", t, s);
      }
    } else if (v == RTREAL) {
      if (t == v) {
        acutPrintf(L"RTREAL : %0.3f\n", rb->resval.rreal);
      } else {
        acutPrintf(L"(%d . %0.3f)\n", t, rb->resval.rreal);
      }
    } else if (v == RT3DPOINT) {
      const double* p = rb->resval.rpoint;
      if (t == v) {
        acutPrintf(L"RT3DPOINT : %0.3f, %0.3f, %0.3f\n", p[0], p[1], p[2]);
      } else {
        acutPrintf(L"(%d %0.3f %0.3f %0.3f)\n", t, p[0], p[1], p[2]);
      }
    } else if (v == RTLONG) {
      acutPrintf(L"RTLONG : %dl\n", static_cast<int>(rb->resval.rlong));
    } else if (v == RTENAME || t == -1) {
      acutPrintf(L"(%d . <Entity name: %8lx>)\n", t, static_cast<long>(rb->resval.rlname[0]));
    } else if (v == RTLB) {
      acutPrintf(L"RTLB\n");
    } else if (v == RTLE) {
      acutPrintf(L"RTLE\n");
    } else if (t == -3) {
      acutPrintf(L"(-3)\n");
    } else {
      acutPrintf(L"(%d)\n", v);
    }
    // The first pause comes after 24 items and later ones every 23, since the count restarts at 0
    // and is then incremented; there is no pause after the last item.
    if (lines == kPrintPageLines && rb->rbnext) {
      lines = 0;
      wchar_t buffer[256] = {0};
      acedGetString(0, L"Press <ENTER> to continue...", buffer);
    }
    ++lines;
  }
}

CString CAdsResbuf::GetStr(const ads_u_val& v) { return CString(v.rstring ? v.rstring : L""); }

void CAdsResbuf::SetStr(ads_u_val& v, const CString& text) {
  if (v.rstring) std::free(v.rstring);
  v.rstring = acutNewString(text.GetString());
}

void CAdsResbuf::SetPoint(ads_u_val& v, const CAdsGePoint3d& p) {
  v.rpoint[0] = p.x;
  v.rpoint[1] = p.y;
  v.rpoint[2] = p.z;
}

void CAdsResbuf::SetPoint(ads_u_val& v, const double (&p)[3]) {
  for (int k = 0; k < 3; ++k) v.rpoint[k] = p[k];
}

// Returns the index-th item with that code, counting from 0. With index 1 and one 10 item, create
// adds a (10 origin) item after the last entity group, which then is the second. An empty list or
// a code outside the switch gives null.
resbuf* CAdsResbuf::Find(int code, int index, int create) const {
  if (!m_pList) return nullptr;
  int seen = 0;
  for (resbuf* rb = m_pList; rb; rb = rb->rbnext) {
    if (rb->restype != code) continue;
    if (seen >= index) return rb;
    ++seen;
  }
  if (!create) return nullptr;
  static const double kOrigin[3] = {0.0, 0.0, 0.0};
  resbuf* made = nullptr;
  switch (code) {
    case 6:
      made = acutBuildList(6, L"", 0);
      break;
    case 10:
    case 11:
      made = acutBuildList(code, kOrigin, 0);
      break;
    case 40:
    case 42:
    case 48:
    case 50:
    case 51:
      made = acutBuildList(code, 0.0, 0);
      break;
    case 62:
      made = acutBuildList(62, 0, 0);
      break;
    default:
      return nullptr;
  }
  linkAfter(lastEntityGroup(m_pList), made);
  return made;
}

CString CAdsResbuf::GetStr(int code) const {
  // Searches without create, so a missing group reads as an empty string and leaves the list
  // unchanged.
  resbuf* rb = Find(code, 0, 0);
  return rb ? GetStr(rb->resval) : CString();
}

int CAdsResbuf::GetInt(int code, int& value) const {
  resbuf* rb = Find(code, 0, 0);
  if (!rb) return 0;
  // Returns the stored value; when the group is missing it returns 0 and value is left untouched.
  value = rb->resval.rint;
  return value;
}

double CAdsResbuf::GetDouble(int code, int index) const {
  // Searches with create, so reading a missing 40, 42, 48, 50 or 51 adds that group to the list
  // with 0.0.
  resbuf* rb = Find(code, index, 1);
  return rb ? rb->resval.rreal : 0.0;
}

CAdsGePoint3d CAdsResbuf::GetPoint(int code, int index) const {
  resbuf* rb = Find(code, index, 1);
  // A group that is missing and cannot be made reads as the origin.
  return rb ? GetPoint(rb->resval) : CAdsGePoint3d();
}

CAdsName CAdsResbuf::GetEntName(int code) const {
  // A missing code outside Find's defaults, such as -1, gives a null name.
  resbuf* rb = Find(code, 0, 1);
  return rb ? GetEntName(rb->resval) : CAdsName();
}

int CAdsResbuf::GetCount(int code) const {
  int n = 0;
  for (resbuf* rb = m_pList; rb; rb = rb->rbnext) n += rb->restype == code ? 1 : 0;
  return n;
}

int CAdsResbuf::SetStr(int code, const CString& text) {
  // A missing group is added only for Find's default codes; any other missing code gives 0 and
  // nothing is written.
  resbuf* rb = Find(code, 0, 1);
  if (!rb) return 0;
  SetStr(rb->resval, text);
  return 1;
}

int CAdsResbuf::SetInt(int code, const int& value) {
  resbuf* rb = Find(code, 0, 1);
  if (!rb) return 0;
  // Only the low 16 bits are kept, so 70000 is stored as 4464.
  SetInt(rb->resval, value);
  return 1;
}

int CAdsResbuf::SetDouble(int code, const double& value, int index) {
  resbuf* rb = Find(code, index, 1);
  if (!rb) return 0;
  rb->resval.rreal = value;
  return 1;
}

int CAdsResbuf::SetPoint(int code, const CAdsGePoint3d& p, int index) {
  resbuf* rb = Find(code, index, 1);
  if (!rb) return 0;
  SetPoint(rb->resval, p);
  return 1;
}

int CAdsResbuf::RemoveNode(int code, int index) {
  resbuf* rb = Find(code, index, 0);
  // A group that is not there counts as removed.
  if (!rb) return 1;
  resbuf* pre = GetResbufPre(rb);
  if (pre) {
    pre->rbnext = rb->rbnext;
  } else {
    m_pList = rb->rbnext;
  }
  // The link is cut first so acutRelRb frees this one item and not the rest of the chain.
  rb->rbnext = nullptr;
  acutRelRb(rb);
  return 1;
}

// Null for the head item and for an item not in the list.
resbuf* CAdsResbuf::GetResbufPre(resbuf* item) const {
  for (resbuf* rb = m_pList; rb; rb = rb->rbnext)
    if (rb->rbnext == item) return rb;
  return nullptr;
}

// Links the chain in just ahead of before. Gives 0, changing nothing, when before is the head or
// is absent, or when chain is null.
int CAdsResbuf::Insert(resbuf*& chain, resbuf* before) {
  resbuf* pre = GetResbufPre(before);
  if (!pre || !chain) return 0;
  resbuf* last = chain;
  while (last->rbnext) last = last->rbnext;
  pre->rbnext = chain;
  last->rbnext = before;
  return 1;
}

resbuf* CAdsResbuf::getTail() const {
  resbuf* rb = m_pList;
  while (rb && rb->rbnext) rb = rb->rbnext;
  return rb;
}

// An empty list gives 0 without a message; a wrong type prints one and gives 0.
int CAdsResbuf::CheckParam(short type) const {
  if (!m_pList) return 0;
  if (m_pList->restype == type) return 1;
  acutPrintf(L"参数类型不对!");
  return 0;
}

CAdsName CAdsResbufTable::ObjectName(const CString& name) const {
  ads_name out = {0, 0};
  // A name the table lacks gives a null name.
  if (acdbTblObjName(m_strTable.GetString(), name.GetString(), out) != RTNORM) return CAdsName();
  return CAdsName(out);
}

resbuf* CAdsResbufTable::Search(const CString& name, int setNext) const {
  return acdbTblSearch(m_strTable.GetString(), name.GetString(), setNext);
}

resbuf* CAdsResbufTable::Next(int rewind) const { return acdbTblNext(m_strTable.GetString(), rewind); }
