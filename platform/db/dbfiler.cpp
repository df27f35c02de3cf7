/*
 * Turns database values into data and back through two filers. The binary filer appends each value
 * to a byte buffer as a one-byte tag followed by its raw bytes, and reads values back in the same
 * order, checking each tag; reads must therefore mirror the order of the writes, and the first
 * error sticks. The DXF filer has two modes. Without a sink it collects group-code items in a
 * list, which its readers walk with a position and a per-item used flag. With a sink it hands each
 * item to the sink at once, through a typed call when the value's kind matches its code. Helpers
 * convert items to and from resbuf chains, print them, intern and count subclass markers, and read
 * a subclass's groups up to the next boundary group.
 */
#include "db/dbfiler.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "base/strutil.h"

using dv::RbKind;

// ---- binary filer ---------------------------------------------------------------
namespace {
// Each value in the binary buffer starts with one of these tags. Tag 0 is never written. A read
// that meets a different tag fails, so readInt32 after writeUInt32 ends with eFilerError.
enum Tag : std::uint8_t {
  kTagBool = 1,
  kTagInt8,
  kTagUInt8,
  kTagInt16,
  kTagUInt16,
  kTagInt32,
  kTagUInt32,
  kTagInt64,
  kTagUInt64,
  kTagDouble,
  kTagPoint2d,
  kTagPoint3d,
  kTagVector2d,
  kTagVector3d,
  kTagScale3d,
  kTagString,
  kTagBytes,
  kTagChunk,
  kTagHandle,
  kTagId,
};
}  // namespace

// data_ is sized, not just reserved, and size_ marks how much of it holds filed values. For
// example, an empty filer asked for 9 bytes gets 256, and at size_ 250 a request for 9 more
// doubles 256 to 512.
void AcDbDwgFiler::makeRoom(std::size_t n) {
  // Room for a small object's whole filing at the first value, then
  // doubling: most filings (snapshots of records and entities) never move.
  constexpr std::size_t kFirstRoom = 256;
  std::size_t room = std::max(kFirstRoom, size_ + n);
  room = room <= data_.capacity() ? data_.capacity() : std::max(room, 2 * data_.capacity());
  data_.resize(room);
}

// Copies the n bytes that follow the expected tag into raw and moves past both the tag and the
// bytes. On any failure raw is zero-filled, so callers that ignore the result read zeros rather
// than stale memory.
bool AcDbDwgFiler::take(std::uint8_t tag, void* raw, std::size_t n) {
  // A status that is already bad stays as it is, and every later read fails without looking at the
  // buffer.
  if (status_ != Acad::eOk) {
    std::memset(raw, 0, n);
    return false;
  }
  if (pos_ >= size_) {
    status_ = Acad::eEndOfFile;
    std::memset(raw, 0, n);
    return false;
  }
  // A wrong tag and a value cut short by the end of the buffer are both treated as a damaged
  // stream rather than as the end of file.
  if (data_[pos_] != tag || pos_ + 1 + n > size_) {
    status_ = Acad::eFilerError;
    std::memset(raw, 0, n);
    return false;
  }
  std::memcpy(raw, data_.data() + pos_ + 1, n);
  pos_ += 1 + n;
  return true;
}

// Writes one tagged value and returns the filer's status, so a write after an earlier error
// reports that error.
#define DV_PUT(TAG, V)        \
  put(TAG, &(V), sizeof(V)); \
  return status_
// A null destination returns eNullPtr without touching the filer's status. Otherwise the value is
// read in place.
#define DV_TAKE(TAG, P)                   \
  if (!(P)) return Acad::eNullPtr;        \
  take(TAG, (P), sizeof(*(P)));           \
  return status_

Acad::ErrorStatus AcDbDwgFiler::writeBool(bool value) {
  // A bool is stored as a single byte, 0 or 1, whatever the size of bool is.
  const std::uint8_t b = value ? 1 : 0;
  DV_PUT(kTagBool, b);
}
Acad::ErrorStatus AcDbDwgFiler::writeInt8(Adesk::Int8 value) { DV_PUT(kTagInt8, value); }
Acad::ErrorStatus AcDbDwgFiler::writeUInt8(Adesk::UInt8 value) { DV_PUT(kTagUInt8, value); }
Acad::ErrorStatus AcDbDwgFiler::writeInt16(Adesk::Int16 value) { DV_PUT(kTagInt16, value); }
Acad::ErrorStatus AcDbDwgFiler::writeUInt16(Adesk::UInt16 value) { DV_PUT(kTagUInt16, value); }
Acad::ErrorStatus AcDbDwgFiler::writeInt32(Adesk::Int32 value) { DV_PUT(kTagInt32, value); }
Acad::ErrorStatus AcDbDwgFiler::writeUInt32(Adesk::UInt32 value) { DV_PUT(kTagUInt32, value); }
Acad::ErrorStatus AcDbDwgFiler::writeInt64(Adesk::Int64 value) { DV_PUT(kTagInt64, value); }
Acad::ErrorStatus AcDbDwgFiler::writeUInt64(Adesk::UInt64 value) { DV_PUT(kTagUInt64, value); }
Acad::ErrorStatus AcDbDwgFiler::writeDouble(double value) { DV_PUT(kTagDouble, value); }
// Points, vectors and scales are stored as plain arrays of doubles, so a 3D point takes 1 + 24
// bytes.
Acad::ErrorStatus AcDbDwgFiler::writePoint2d(const AcGePoint2d& value) {
  const double v[2] = {value.x, value.y};
  DV_PUT(kTagPoint2d, v);
}
Acad::ErrorStatus AcDbDwgFiler::writePoint3d(const AcGePoint3d& value) {
  const double v[3] = {value.x, value.y, value.z};
  DV_PUT(kTagPoint3d, v);
}
Acad::ErrorStatus AcDbDwgFiler::writeVector2d(const AcGeVector2d& value) {
  const double v[2] = {value.x, value.y};
  DV_PUT(kTagVector2d, v);
}
Acad::ErrorStatus AcDbDwgFiler::writeVector3d(const AcGeVector3d& value) {
  const double v[3] = {value.x, value.y, value.z};
  DV_PUT(kTagVector3d, v);
}
Acad::ErrorStatus AcDbDwgFiler::writeScale3d(const AcGeScale3d& value) {
  const double v[3] = {value.sx, value.sy, value.sz};
  DV_PUT(kTagScale3d, v);
}
// A null text is written as an empty string. The layout is a 32-bit length, then each character
// widened to four bytes, whatever the size of wchar_t. For example, "ab" takes 5 + 8 = 13 bytes.
Acad::ErrorStatus AcDbDwgFiler::writeString(const ACHAR* value) {
  if (!value) value = L"";
  const auto n = static_cast<std::uint32_t>(std::wcslen(value));
  put(kTagString, &n, sizeof n);
  std::uint8_t* out = grow(std::size_t(n) * sizeof(std::uint32_t));
  for (std::uint32_t i = 0; i < n; ++i, out += sizeof(std::uint32_t)) {
    const auto c = static_cast<std::uint32_t>(value[i]);
    std::memcpy(out, &c, sizeof c);
  }
  return status_;
}
// The length is written as 64 bits and the bytes follow untagged. readBytes(void*, count) accepts
// the value only when the count matches exactly.
Acad::ErrorStatus AcDbDwgFiler::writeBytes(const void* data, std::size_t count) {
  const auto n = static_cast<std::uint64_t>(count);
  put(kTagBytes, &n, sizeof n);
  if (count) std::memcpy(grow(count), data, count);
  return status_;
}
Acad::ErrorStatus AcDbDwgFiler::writeBChunk(const ads_binary& chunk) {
  // A negative length or a null buffer is filed as an empty chunk.
  const auto n = static_cast<std::uint32_t>(chunk.clen > 0 && chunk.buf ? chunk.clen : 0);
  put(kTagChunk, &n, sizeof n);
  if (n) std::memcpy(grow(n), chunk.buf, n);
  return status_;
}
Acad::ErrorStatus AcDbDwgFiler::writeAcDbHandle(const AcDbHandle& value) {
  const Adesk::UInt64 v = value.value();
  DV_PUT(kTagHandle, v);
}
// An id is filed as its database serial and its handle value, and readId rebuilds it from both
// parts.
Acad::ErrorStatus AcDbDwgFiler::writeId(const AcDbObjectId& id) {
  const std::int64_t v[2] = {id.databaseSerial(), static_cast<std::int64_t>(id.handleValue())};
  DV_PUT(kTagId, v);
}

// Any nonzero byte reads back as true. On failure take leaves the byte at 0, so the result is
// false.
Acad::ErrorStatus AcDbDwgFiler::readBool(bool* value) {
  if (!value) return Acad::eNullPtr;
  std::uint8_t b = 0;
  take(kTagBool, &b, 1);
  *value = b != 0;
  return status_;
}
Acad::ErrorStatus AcDbDwgFiler::readInt8(Adesk::Int8* value) { DV_TAKE(kTagInt8, value); }
Acad::ErrorStatus AcDbDwgFiler::readUInt8(Adesk::UInt8* value) { DV_TAKE(kTagUInt8, value); }
Acad::ErrorStatus AcDbDwgFiler::readInt16(Adesk::Int16* value) { DV_TAKE(kTagInt16, value); }
Acad::ErrorStatus AcDbDwgFiler::readUInt16(Adesk::UInt16* value) { DV_TAKE(kTagUInt16, value); }
Acad::ErrorStatus AcDbDwgFiler::readInt32(Adesk::Int32* value) { DV_TAKE(kTagInt32, value); }
Acad::ErrorStatus AcDbDwgFiler::readUInt32(Adesk::UInt32* value) { DV_TAKE(kTagUInt32, value); }
Acad::ErrorStatus AcDbDwgFiler::readInt64(Adesk::Int64* value) { DV_TAKE(kTagInt64, value); }
Acad::ErrorStatus AcDbDwgFiler::readUInt64(Adesk::UInt64* value) { DV_TAKE(kTagUInt64, value); }
Acad::ErrorStatus AcDbDwgFiler::readDouble(double* value) { DV_TAKE(kTagDouble, value); }
// On failure v is zero-filled by take, so the point is set to the origin and the status tells the
// caller.
Acad::ErrorStatus AcDbDwgFiler::readPoint2d(AcGePoint2d* value) {
  if (!value) return Acad::eNullPtr;
  double v[2];
  take(kTagPoint2d, v, sizeof v);
  value->set(v[0], v[1]);
  return status_;
}
Acad::ErrorStatus AcDbDwgFiler::readPoint3d(AcGePoint3d* value) {
  if (!value) return Acad::eNullPtr;
  double v[3];
  take(kTagPoint3d, v, sizeof v);
  value->set(v[0], v[1], v[2]);
  return status_;
}
Acad::ErrorStatus AcDbDwgFiler::readVector2d(AcGeVector2d* value) {
  if (!value) return Acad::eNullPtr;
  double v[2];
  take(kTagVector2d, v, sizeof v);
  value->set(v[0], v[1]);
  return status_;
}
Acad::ErrorStatus AcDbDwgFiler::readVector3d(AcGeVector3d* value) {
  if (!value) return Acad::eNullPtr;
  double v[3];
  take(kTagVector3d, v, sizeof v);
  value->set(v[0], v[1], v[2]);
  return status_;
}
Acad::ErrorStatus AcDbDwgFiler::readScale3d(AcGeScale3d* value) {
  if (!value) return Acad::eNullPtr;
  double v[3];
  take(kTagScale3d, v, sizeof v);
  *value = AcGeScale3d(v[0], v[1], v[2]);
  return status_;
}
// The length is taken through take, and the characters follow untagged. For "ab", take consumes 5
// bytes, then pos_ + 8 must still fit within size_.
Acad::ErrorStatus AcDbDwgFiler::readString(std::wstring& value) {
  value.clear();
  std::uint32_t n = 0;
  if (!take(kTagString, &n, sizeof n)) return status_;
  // This checks that all n characters are present before anything is resized, so a damaged length
  // cannot make value grow past the data that exists.
  if (pos_ + std::size_t(n) * 4 > size_) {
    status_ = Acad::eFilerError;
    return status_;
  }
  value.resize(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    std::uint32_t c = 0;
    std::memcpy(&c, data_.data() + pos_, 4);
    pos_ += 4;
    value[i] = static_cast<wchar_t>(c);
  }
  return status_;
}
// *value receives a new buffer even when the read fails; it then holds the empty text.
Acad::ErrorStatus AcDbDwgFiler::readString(ACHAR** value) {
  if (!value) return Acad::eNullPtr;
  std::wstring s;
  readString(s);
  *value = dv::newBufferCopy(s);
  return status_;
}
// The stored length must equal count. A shorter or longer value is a filer error, and data is
// zero-filled.
Acad::ErrorStatus AcDbDwgFiler::readBytes(void* data, std::size_t count) {
  std::uint64_t n = 0;
  if (!take(kTagBytes, &n, sizeof n)) {
    if (data && count) std::memset(data, 0, count);
    return status_;
  }
  if (n != count || pos_ + n > size_) {
    status_ = Acad::eFilerError;
    if (data && count) std::memset(data, 0, count);
    return status_;
  }
  if (count) std::memcpy(data, data_.data() + pos_, count);
  pos_ += count;
  return status_;
}
// The vector takes whatever length was stored, and it is left empty on failure.
Acad::ErrorStatus AcDbDwgFiler::readBytes(std::vector<std::uint8_t>& data) {
  data.clear();
  std::uint64_t n = 0;
  if (!take(kTagBytes, &n, sizeof n)) return status_;
  if (pos_ + n > size_) {
    status_ = Acad::eFilerError;
    return status_;
  }
  data.assign(data_.begin() + static_cast<long>(pos_), data_.begin() + static_cast<long>(pos_ + n));
  pos_ += n;
  return status_;
}

Acad::ErrorStatus AcDbDwgFiler::readBChunk(ads_binary* chunk) {
  if (!chunk) return Acad::eNullPtr;
  chunk->clen = 0;
  chunk->buf = nullptr;
  std::uint32_t n = 0;
  if (!take(kTagChunk, &n, sizeof n)) return status_;
  // clen is a short, so a length above 0x7FFF is rejected rather than stored with a wrong sign.
  if (pos_ + n > size_ || n > 0x7FFF) {
    status_ = Acad::eFilerError;
    return status_;
  }
  if (n) {
    // The buffer comes from malloc and the filer keeps no record of it.
    chunk->buf = static_cast<char*>(std::malloc(n));
    std::memcpy(chunk->buf, data_.data() + pos_, n);
    chunk->clen = static_cast<short>(n);
    pos_ += n;
  }
  return status_;
}
// On failure the handle is built from 0.
Acad::ErrorStatus AcDbDwgFiler::readAcDbHandle(AcDbHandle* value) {
  if (!value) return Acad::eNullPtr;
  Adesk::UInt64 v = 0;
  take(kTagHandle, &v, sizeof v);
  *value = AcDbHandle(v);
  return status_;
}
// A failed read leaves both parts 0 before the id is rebuilt.
Acad::ErrorStatus AcDbDwgFiler::readId(AcDbObjectId* id) {
  if (!id) return Acad::eNullPtr;
  std::int64_t v[2] = {0, 0};
  take(kTagId, v, sizeof v);
  *id = AcDbObjectId::fromParts(v[0], static_cast<Adesk::UInt64>(v[1]));
  return status_;
}

#undef DV_PUT
#undef DV_TAKE

namespace dv {

// Writes a count, then each id as a hard ownership id. readOwnedIds expects this exact layout.
void writeOwnedIds(AcDbDwgFiler* filer, const std::vector<AcDbObjectId>& ids) {
  filer->writeUInt32(static_cast<Adesk::UInt32>(ids.size()));
  for (const AcDbObjectId& id : ids) filer->writeHardOwnershipId(id);
}

// Reads the layout written by writeOwnedIds. The loop stops at the first error.
Acad::ErrorStatus readOwnedIds(AcDbDwgFiler* filer, std::vector<AcDbObjectId>& ids) {
  Adesk::UInt32 n = 0;
  filer->readUInt32(&n);
  std::vector<AcDbObjectId> read;
  for (Adesk::UInt32 i = 0; i < n && filer->filerStatus() == Acad::eOk; ++i) {
    AcDbHardOwnershipId id;
    filer->readHardOwnershipId(&id);
    read.push_back(id);
  }
  // ids changes only when every id was read. After a failed read the caller's list is left as it
  // was.
  if (filer->filerStatus() == Acad::eOk) ids = std::move(read);
  return filer->filerStatus();
}

// An undo filer stores only the count. This relies on the list only growing between the write and
// the read, so undo can cut it back to its old length.
void writeAppendOnlyIds(AcDbDwgFiler* filer, const std::vector<AcDbObjectId>& ids) {
  if (filer->filerType() == AcDb::kUndoFiler) filer->writeUInt64(ids.size());
  else writeOwnedIds(filer, ids);
}

// Returns false for an undo filer when the count cannot be read or the list is not longer than the
// stored count. For example, a stored 3 with 5 ids now truncates the list to 3, while a stored 3
// with 3 ids returns false. A non-undo filer always returns true, whatever readOwnedIds reports.
bool readAppendOnlyIds(AcDbDwgFiler* filer, std::vector<AcDbObjectId>& ids) {
  if (filer->filerType() != AcDb::kUndoFiler) {
    readOwnedIds(filer, ids);
    return true;
  }
  Adesk::UInt64 n = 0;
  if (filer->readUInt64(&n) != Acad::eOk || n >= ids.size()) return false;
  ids.resize(static_cast<std::size_t>(n));
  return true;
}

}  // namespace dv

// ---- DXF items ------------------------------------------------------------------
namespace dv {

namespace {
// kReal counts as numeric too, so getReal and getInt accept every number kind.
bool isNumeric(RbKind k) { return k == RbKind::kReal || k == RbKind::kShort || k == RbKind::kLong || k == RbKind::kInt64; }
}  // namespace

namespace {
// The makers below fill a fresh item in place: the filer's writers fill the
// one they add to their list, so that no item is built and then moved.
void fillReal(DxfItem& it, int code, double v) {
  // A double written under a code whose kind is an integer kind is truncated toward zero, so 2.7
  // becomes 2. Under any other code it stays a real.
  it.code = code;
  const RbKind k = rbKind(code);
  if (k == RbKind::kShort || k == RbKind::kLong || k == RbKind::kInt64) {
    it.kind = k;
    it.integer = static_cast<std::int64_t>(v);
  } else {
    it.kind = RbKind::kReal;
    it.real = v;
  }
}

void fillPoint(DxfItem& it, int code, const AcGePoint3d& p) {
  it.code = code;
  it.kind = RbKind::kPoint;
  it.point = p;
}

// The value takes the kind of its code. A 16-bit or 32-bit code keeps only the low bits, so 70000
// under a short code becomes 4464. A code of string, point, name or no kind still gets kLong with
// the full 64-bit value.
void fillInt(DxfItem& it, int code, std::int64_t v) {
  it.code = code;
  const RbKind k = rbKind(code);
  if (k == RbKind::kReal) {
    it.kind = RbKind::kReal;
    it.real = static_cast<double>(v);
  } else if (k == RbKind::kShort) {
    it.kind = k;
    it.integer = static_cast<std::int16_t>(v);
  } else if (k == RbKind::kLong) {
    it.kind = k;
    it.integer = static_cast<std::int32_t>(v);
  } else {
    it.kind = k == RbKind::kInt64 ? k : RbKind::kLong;
    it.integer = v;
  }
}

// Ids are carried as the name kind, whatever the code.
void fillId(DxfItem& it, int code, const AcDbObjectId& id) {
  it.code = code;
  it.kind = RbKind::kName;
  it.id = id;
}
}  // namespace

DxfItem DxfItem::ofReal(int code, double v) {
  DxfItem it;
  fillReal(it, code, v);
  return it;
}

DxfItem DxfItem::ofPoint(int code, const AcGePoint3d& p) {
  DxfItem it;
  fillPoint(it, code, p);
  return it;
}

DxfItem DxfItem::ofInt(int code, std::int64_t v) {
  DxfItem it;
  fillInt(it, code, v);
  return it;
}

DxfItem DxfItem::ofString(int code, std::wstring s) {
  DxfItem it;
  it.code = code;
  it.kind = RbKind::kString;
  it.text = std::move(s);
  return it;
}

// Refills this item in place, including its kind, so a reused item changes kind with its code.
void DxfItem::setInt(int code, std::int64_t v) { fillInt(*this, code, v); }

DxfItem DxfItem::ofId(int code, const AcDbObjectId& id) {
  DxfItem it;
  fillId(it, code, id);
  return it;
}

// A null resbuf gives a default item. The kind comes from the code, not from what the resbuf
// holds, so the union member read is the one the code implies.
DxfItem DxfItem::fromResbuf(const resbuf* rb) {
  DxfItem it;
  if (!rb) return it;
  it.code = rb->restype;
  it.kind = rbKind(rb->restype);
  switch (it.kind) {
    case RbKind::kReal: it.real = rb->resval.rreal; break;
    case RbKind::kPoint: it.point.set(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]); break;
    case RbKind::kShort: it.integer = rb->resval.rint; break;
    case RbKind::kLong: it.integer = rb->resval.rlong; break;
    case RbKind::kInt64: it.integer = rb->resval.mnInt64; break;
    case RbKind::kString: it.text = rb->resval.rstring ? rb->resval.rstring : L""; break;
    // The id is whatever adsNameToId leaves in it, because its result is not checked.
    case RbKind::kName: adsNameToId(rb->resval.rlname, it.id); break;
    case RbKind::kBinary:
      // An empty or null binary leaves the item's bytes empty.
      if (rb->resval.rbinary.buf && rb->resval.rbinary.clen > 0)
        it.binary.assign(rb->resval.rbinary.buf, rb->resval.rbinary.buf + rb->resval.rbinary.clen);
      break;
    case RbKind::kNone: break;
  }
  return it;
}

resbuf* newRealRb(int code, double value) {
  resbuf* rb = acutNewRb(code);
  if (rb) rb->resval.rreal = value;
  return rb;
}
namespace {
// Any kind other than short or long is stored in the 64-bit member.
void setWhole(resbuf* rb, RbKind kind, std::int64_t value) {
  switch (kind) {
    case RbKind::kShort: rb->resval.rint = static_cast<short>(value); break;
    case RbKind::kLong: rb->resval.rlong = static_cast<std::int32_t>(value); break;
    default: rb->resval.mnInt64 = value; break;
  }
}
}  // namespace
// The value is narrowed to the code's kind as setWhole does, not to any kind the caller had in
// mind.
resbuf* newWholeRb(int code, std::int64_t value) {
  resbuf* rb = acutNewRb(code);
  if (rb) setWhole(rb, rbKind(code), value);
  return rb;
}
resbuf* newPointRb(int code, const AcGePoint3d& value) {
  resbuf* rb = acutNewRb(code);
  if (!rb) return nullptr;
  rb->resval.rpoint[0] = value.x;
  rb->resval.rpoint[1] = value.y;
  rb->resval.rpoint[2] = value.z;
  return rb;
}
resbuf* newTextRb(int code, std::wstring_view text) {
  resbuf* rb = acutNewRb(code);
  if (rb) rb->resval.rstring = newStringCopy(text);
  return rb;
}
// A name that cannot be made from the id is cleared rather than left unset.
resbuf* newNameRb(int code, const AcDbObjectId& id) {
  resbuf* rb = acutNewRb(code);
  if (rb && !idToAdsName(id, rb->resval.rlname)) ads_name_clear(rb->resval.rlname);
  return rb;
}

// Real, point, string and name items go through the matching new*Rb helper. The rest get a bare
// node whose value is filled below. A kNone item gives a node with only its code.
resbuf* DxfItem::toResbuf() const {
  switch (kind) {
    case RbKind::kReal: return newRealRb(code, real);
    case RbKind::kPoint: return newPointRb(code, point);
    case RbKind::kString: return newTextRb(code, text);
    case RbKind::kName: return newNameRb(code, id);
    default: break;
  }
  resbuf* rb = acutNewRb(code);
  if (!rb) return nullptr;
  switch (kind) {
    case RbKind::kShort:
    case RbKind::kLong:
    case RbKind::kInt64: setWhole(rb, kind, integer); break;
    case RbKind::kBinary:
      // The length is cast to short, and the bytes are copied into a malloc buffer held by the
      // resbuf.
      rb->resval.rbinary.clen = static_cast<short>(binary.size());
      rb->resval.rbinary.buf = nullptr;
      if (!binary.empty()) {
        rb->resval.rbinary.buf = static_cast<char*>(std::malloc(binary.size()));
        std::memcpy(rb->resval.rbinary.buf, binary.data(), binary.size());
      }
      break;
    default: break;
  }
  return rb;
}

// Integer kinds are widened to double. Point, string, name and binary items give false and leave v
// unchanged.
bool DxfItem::getReal(double& v) const {
  if (kind == RbKind::kReal) {
    v = real;
    return true;
  }
  if (isNumeric(kind)) {
    v = static_cast<double>(integer);
    return true;
  }
  return false;
}

// A real is truncated toward zero, so -2.9 gives -2.
bool DxfItem::getInt(int& v) const {
  if (kind == RbKind::kReal) {
    v = static_cast<int>(real);
    return true;
  }
  if (isNumeric(kind)) {
    v = static_cast<int>(integer);
    return true;
  }
  return false;
}

bool DxfItem::getPoint(AcGePoint3d& p) const {
  if (kind != RbKind::kPoint) return false;
  p = point;
  return true;
}

bool DxfItem::getPoint2d(AcGePoint2d& p) const {
  if (kind != RbKind::kPoint) return false;
  p.set(point.x, point.y);
  return true;
}

bool DxfItem::getVector(AcGeVector3d& v) const {
  if (kind != RbKind::kPoint) return false;
  v.set(point.x, point.y, point.z);
  return true;
}

bool DxfItem::getString(std::wstring& s) const {
  if (kind != RbKind::kString) return false;
  s = text;
  return true;
}

bool DxfItem::getId(AcDbObjectId& out) const {
  if (kind != RbKind::kName) return false;
  out = id;
  return true;
}

// Both the code and the kind must match, and values are compared exactly, so 1.0 as a real never
// equals 1 as an integer. Two kNone items with the same code are equal.
bool DxfItem::operator==(const DxfItem& o) const {
  if (code != o.code || kind != o.kind) return false;
  switch (kind) {
    case RbKind::kReal: return real == o.real;
    case RbKind::kPoint: return point.x == o.point.x && point.y == o.point.y && point.z == o.point.z;
    case RbKind::kShort:
    case RbKind::kLong:
    case RbKind::kInt64: return integer == o.integer;
    case RbKind::kString: return text == o.text;
    case RbKind::kName: return id == o.id;
    case RbKind::kBinary: return binary == o.binary;
    case RbKind::kNone: return true;
  }
  return false;
}

// Gives a Lisp-style pair for debugging. For example, code 8 with text "0" prints as (8 . "0"),
// while a point prints with no dot, as (10 1 2 3).
std::wstring DxfItem::toString() const {
  std::wstring s = L"(" + std::to_wstring(code);
  switch (kind) {
    case RbKind::kReal: s += L" . " + fromUtf8(formatReal(real)); break;
    case RbKind::kPoint:
      s += L" " + fromUtf8(formatReal(point.x)) + L" " + fromUtf8(formatReal(point.y)) + L" " +
           fromUtf8(formatReal(point.z));
      break;
    case RbKind::kShort:
    case RbKind::kLong:
    case RbKind::kInt64: s += L" . " + std::to_wstring(integer); break;
    case RbKind::kString: s += L" . \"" + text + L"\""; break;
    case RbKind::kName: s += L" . <" + id.handle().text() + L">"; break;
    case RbKind::kBinary: s += L" . <" + std::to_wstring(binary.size()) + L" bytes>"; break;
    case RbKind::kNone: break;
  }
  return s + L")";
}

// The items are wrapped in one more pair of parentheses and separated by single spaces; an empty
// list gives "()".
std::wstring dxfItemsToString(const DxfItems& items) {
  std::wstring s = L"(";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) s += L" ";
    s += items[i].toString();
  }
  return s + L")";
}

// One item per node, in chain order. Names and binaries are converted as fromResbuf does.
DxfItems dxfItemsFromList(const resbuf* list) {
  DxfItems items;
  for (const resbuf* p = list; p; p = p->rbnext) items.push_back(DxfItem::fromResbuf(p));
  return items;
}

// Each item becomes a node, added to the chain in item order.
resbuf* dxfItemsToList(const DxfItems& items) {
  RbChain list;
  for (const DxfItem& it : items) list.add(it.toResbuf());
  return list.release();
}

}  // namespace dv

// ---- subclass markers ---------------------------------------------------------------
namespace dv {
// Interns a marker text and returns a small stable id with a pointer to the kept copy. Ids count
// up from 0 in the order texts are first seen, and the lookup is exact, so texts that differ only
// in case get different ids.
SubclassMarker subclassMarker(std::wstring_view text) {
  // Plans are compiled on first use, maybe on several threads at once;
  // what they intern is never dropped (a deque keeps each text where it is).
  static std::mutex lock;
  static std::deque<std::wstring> texts;
  // Keys are views into the deque's strings. emplace_back on a deque never moves existing
  // elements, so the keys stay valid.
  static std::unordered_map<std::wstring_view, std::uint32_t> ids;
  const std::lock_guard<std::mutex> hold(lock);
  // This runs under the lock, so two threads interning the same text at once still get one id.
  if (auto known = ids.find(text); known != ids.end()) return {known->second, texts[known->second].c_str()};
  const auto id = static_cast<std::uint32_t>(texts.size());
  const std::wstring& kept = texts.emplace_back(text);
  ids.emplace(kept, id);
  return {id, kept.c_str()};
}

// The exact compare runs first because it is the cheap common case.
bool sameMarker(std::wstring_view a, std::wstring_view b) { return a == b || equalsNoCase(a, b); }

// Shared by the const and non-const callers: it scans the in-place entries first, then the
// overflow vector, and gives a null pointer of the matching type when nothing matches.
template <class Self>
auto* MarkerCount::find(Self& self, std::wstring_view marker) {
  for (std::size_t i = 0; i < self.size_; ++i)
    if (sameMarker(self.few_[i].marker, marker)) return &self.few_[i];
  for (auto& e : self.more_)
    if (sameMarker(e.marker, marker)) return &e;
  return static_cast<decltype(&self.few_[0])>(nullptr);
}

// Returns how many times this marker was seen before this call, so the first call gives 0 and the
// second gives 1. Markers are matched as sameMarker does, ignoring case.
int MarkerCount::next(std::wstring_view marker) {
  if (Entry* e = find(*this, marker)) return e->count++;
  if (size_ < kInPlace) few_[size_++] = {marker, 1};
  else more_.push_back({marker, 1});
  return 0;
}

// Gives the number of next calls made so far for this marker.
int MarkerCount::count(std::wstring_view marker) const {
  const Entry* e = find(*this, marker);
  return e ? e->count : 0;
}
}  // namespace dv

// ---- DXF filer ------------------------------------------------------------------
namespace {
// Each thread has one shared scratch item, lent to the first sink filer on that thread that needs
// one. t_sinkScratchHeld tells a nested filer to allocate its own.
thread_local dv::DxfItem t_sinkScratch;
thread_local bool t_sinkScratchHeld = false;
}  // namespace

void AcDbDxfFiler::setSink(dv::DxfItemSink* sink) { sink_ = sink; }

// Taken at the first group that needs an item: most reach the sink typed.
dv::DxfItem& AcDbDxfFiler::scratch() {
  // The item is bound once and then reused for every later group this filer writes.
  if (scratch_) return *scratch_;
  if (!t_sinkScratchHeld) {
    t_sinkScratchHeld = heldThreadScratch_ = true;
    scratch_ = &t_sinkScratch;
  } else {
    ownScratch_ = std::make_unique<dv::DxfItem>();
    scratch_ = ownScratch_.get();
  }
  return *scratch_;
}

// Frees the thread's scratch only if this filer took it. The handed strings and chunks go here, so
// values returned by readItem(resbuf*) stay valid only while the filer lives.
AcDbDxfFiler::~AcDbDxfFiler() {
  if (heldThreadScratch_) t_sinkScratchHeld = false;
  for (ACHAR* s : handedStrings_) std::free(s);
  for (char* c : handedChunks_) std::free(c);
}

// Only the first error is kept, with its message. Passing eOk still records a failure, as
// eFilerError.
void AcDbDxfFiler::setError(Acad::ErrorStatus es, const ACHAR* fmt, ...) {
  if (status_ != Acad::eOk) return;
  status_ = es == Acad::eOk ? Acad::eFilerError : es;
  va_list ap;
  va_start(ap, fmt);
  error_ = dv::formatV(fmt, ap);
  va_end(ap);
}

void AcDbDxfFiler::setError(const ACHAR* fmt, ...) {
  if (status_ != Acad::eOk) return;
  status_ = Acad::eFilerError;
  va_list ap;
  va_start(ap, fmt);
  error_ = dv::formatV(fmt, ap);
  va_end(ap);
}

// Numbers follow the kind their code carries: the item converted, or false
// when it stays as it is.
dv::DxfItem& AcDbDxfFiler::addItem() {
  // Without a sink the new item is appended at the end of the list. With a sink, the scratch item
  // is reused, and its code and numbers keep stale values until the caller sets them.
  if (!sink_) return items_.emplace_back();
  // The scratch item keeps the room its text had: filling it again costs no
  // allocation. Only what a kind's reader looks at needs clearing.
  dv::DxfItem& item = scratch();
  item.kind = RbKind::kNone;
  item.flat = false;
  item.text.clear();
  item.binary.clear();
  return item;
}

// Every item passes noteHanded before the sink sees it.
void AcDbDxfFiler::emit(const dv::DxfItem& item) {
  noteHanded(item.code);
  // An item whose kind differs from its code's kind, such as an integer left under a string code,
  // is handed whole.
  if (item.kind != dv::rbKind(item.code)) {
    sink_->put(item);
    return;
  }
  // In its code's form: handed typed, so that the sink reads no item.
  switch (item.kind) {
    case RbKind::kReal: sink_->putReal(item.code, item.real); break;
    case RbKind::kShort:
    case RbKind::kLong:
    case RbKind::kInt64: sink_->putInt(item.code, item.integer); break;
    case RbKind::kPoint: sink_->putPoint(item.code, item.point, item.flat); break;
    case RbKind::kString: sink_->putText(item.code, item.text); break;
    case RbKind::kName: sink_->putName(item.code, item.id); break;
    default: sink_->put(item); break;
  }
}

// The base sink's typed puts: the item the filer would have filled.
void dv::DxfItemSink::putMarker(const SubclassMarker& marker) { put(DxfItem::ofString(100, marker.text)); }
// Each default typed put builds the item that the filer's writers would have built and sends it
// through put, so a sink that overrides only put still sees every group.
void dv::DxfItemSink::putReal(int code, double value) { put(DxfItem::ofReal(code, value)); }
void dv::DxfItemSink::putInt(int code, std::int64_t value) { put(DxfItem::ofInt(code, value)); }
void dv::DxfItemSink::putPoint(int code, const AcGePoint3d& value, bool flat) {
  DxfItem it = DxfItem::ofPoint(code, value);
  it.flat = flat;
  put(it);
}
void dv::DxfItemSink::putText(int code, std::wstring_view text) { put(DxfItem::ofString(code, std::wstring(text))); }
void dv::DxfItemSink::putName(int code, const AcDbObjectId& id) { put(DxfItem::ofId(code, id)); }

// Without a sink this is the index just after the last code-100 marker, or 0 when there is none.
// For codes [0, 5, 100, 8, 100, 10, 20] it gives 5.
std::size_t AcDbDxfFiler::sectionStart() const {
  if (sink_) return sinkSection_;
  std::size_t head = items_.size();
  while (head > 0 && items_[head - 1].code != 100) --head;
  return head;
}

namespace {
// A number written under a code that carries another kind of number:
// brought into the code's kind.
bool needsNumberForm(const dv::DxfItem& item) {
  // Only a number under a code of real, short or long kind is converted. A code of 64-bit kind
  // keeps whatever number kind it was written with.
  const RbKind want = dv::rbKind(item.code);
  return item.kind != want && (want == RbKind::kReal || want == RbKind::kShort || want == RbKind::kLong) &&
         dv::isNumeric(item.kind);
}
// An integer under a real code becomes a double. Otherwise fillInt narrows the value, so a real
// 3.9 under a short code becomes kShort 3.
void toNumberForm(dv::DxfItem& item) {
  if (!needsNumberForm(item)) return;
  if (dv::rbKind(item.code) == RbKind::kReal) {
    item.real = static_cast<double>(item.integer);
    item.kind = RbKind::kReal;
  } else {
    item.setInt(item.code, item.kind == RbKind::kReal ? static_cast<std::int64_t>(item.real) : item.integer);
  }
}
}  // namespace

// The item just filled is the scratch item in sink mode and the list's last item otherwise. Only
// sink mode hands it on here.
void AcDbDxfFiler::settleLastItem() {
  dv::DxfItem& item = sink_ ? scratch() : items_.back();
  toNumberForm(item);
  if (sink_) emit(item);
}

// A copy is made only when the item needs converting, so a const item that is already in its
// code's form is passed on as it is.
Acad::ErrorStatus AcDbDxfFiler::writeItem(const dv::DxfItem& item) {
  if (needsNumberForm(item)) {
    dv::DxfItem converted = item;
    return writeItem(std::move(converted));
  }
  if (sink_) emit(item);
  else items_.push_back(item);
  return status_;
}

// Converts the caller's temporary in place, then moves it into the list.
Acad::ErrorStatus AcDbDxfFiler::writeItem(dv::DxfItem&& item) {
  toNumberForm(item);
  if (sink_) emit(item);
  else items_.push_back(std::move(item));
  return status_;
}

// In sink mode the caller's item itself is converted, so after the call it may hold a different
// kind. Without a sink it is copied and left unchanged.
Acad::ErrorStatus AcDbDxfFiler::writeLentItem(dv::DxfItem& item) {
  if (!sink_) return writeItem(static_cast<const dv::DxfItem&>(item));
  toNumberForm(item);
  emit(item);
  return status_;
}

// The resbuf's value is copied into an item first, so the caller keeps ownership of the resbuf.
Acad::ErrorStatus AcDbDxfFiler::writeItem(const resbuf& item) { return writeItem(dv::DxfItem::fromResbuf(&item)); }
// The typed writers fill their item where it stays, then bring it into the
// form its code carries as writeItem(DxfItem) does. Each takes its value
// before adding the item: the value may live in an item of this very list,
// which the addition can move.
Acad::ErrorStatus AcDbDxfFiler::writeItem(int code, const ACHAR* value) {
  // A null text is written as an empty string.
  if (sink_) return writeItem(code, std::wstring_view(value ? value : L""));
  std::wstring text(value ? value : L"");
  return writeItem(code, std::move(text));
}
Acad::ErrorStatus AcDbDxfFiler::writeItem(int code, const std::wstring& value) {
  if (sink_) return writeItem(code, std::wstring_view(value));
  std::wstring text(value);
  return writeItem(code, std::move(text));
}
Acad::ErrorStatus AcDbDxfFiler::writeItem(int code, std::wstring&& value) {
  // In sink mode the text is only viewed, so moving it buys nothing.
  if (sink_) return writeItem(code, std::wstring_view(value));
  dv::DxfItem& it = addItem();
  it.code = code;
  it.kind = RbKind::kString;
  it.text = std::move(value);
  settleLastItem();
  return status_;
}
// For a sink: the text copied into the scratch item's room.
Acad::ErrorStatus AcDbDxfFiler::writeItem(int code, std::wstring_view value) {
  if (!sink_) return writeItem(code, std::wstring(value));
  // Text, a point or a name stays as it is written (no number to bring into
  // its code's form): the sink's writers hand the item on at once.
  if (dv::rbKind(code) == RbKind::kString) {
    noteHanded(code);
    sink_->putText(code, value);
    return status_;
  }
  // A text under a non-string code keeps the string kind, so emit hands it to the sink through put
  // rather than through a typed call.
  dv::DxfItem& it = scratch();
  it.code = code;
  it.kind = RbKind::kString;
  it.text.assign(value);
  emit(it);
  return status_;
}
Acad::ErrorStatus AcDbDxfFiler::writeItem(int code, const AcGePoint3d& value) {
  const AcGePoint3d p = value;
  // The point is copied before anything is added, as the typed writers do.
  if (sink_) return emitPoint(code, p, false);
  dv::fillPoint(addItem(), code, p);
  settleLastItem();
  return status_;
}
Acad::ErrorStatus AcDbDxfFiler::writeItem(int code, const AcGePoint2d& value) {
  // A 2D point is stored with z 0 and marked flat, so the sink or the resbuf can tell it from a 3D
  // point.
  const AcGePoint3d p(value.x, value.y, 0.0);
  if (sink_) return emitPoint(code, p, true);
  dv::DxfItem& it = addItem();
  dv::fillPoint(it, code, p);
  it.flat = true;
  settleLastItem();
  return status_;
}
Acad::ErrorStatus AcDbDxfFiler::writeItem(int code, const AcGeVector3d& value) {
  // Vectors travel as point items, and getVector reads them back from the same field.
  const AcGePoint3d p(value.x, value.y, value.z);
  if (sink_) return emitPoint(code, p, false);
  dv::fillPoint(addItem(), code, p);
  settleLastItem();
  return status_;
}
// Under a point code the value goes straight to the sink's typed put. Under any other code it is
// wrapped in the scratch item and handed whole, because its kind does not match.
Acad::ErrorStatus AcDbDxfFiler::emitPoint(int code, const AcGePoint3d& p, bool flat) {
  if (dv::rbKind(code) == RbKind::kPoint) {
    noteHanded(code);
    sink_->putPoint(code, p, flat);
    return status_;
  }
  dv::DxfItem& it = scratch();
  dv::fillPoint(it, code, p);
  it.flat = flat;
  emit(it);
  return status_;
}
Acad::ErrorStatus AcDbDxfFiler::writeItem(int code, double value) {
  if (sink_) {
    if (dv::rbKind(code) == RbKind::kReal) {
      noteHanded(code);
      sink_->putReal(code, value);
      return status_;
    }
    // Filled in its code's form: nothing left to settle.
    dv::DxfItem& it = scratch();
    // Under an integer code fillReal truncates, so emit then finds the kinds equal and calls
    // putInt. For example, 2.7 is handed as 2.
    dv::fillReal(it, code, value);
    emit(it);
    return status_;
  }
  dv::fillReal(addItem(), code, value);
  settleLastItem();
  return status_;
}
// The typed cases narrow the value as fillInt would, so -1 under a short code is handed as a
// 16-bit -1.
Acad::ErrorStatus AcDbDxfFiler::writeItem(int code, Adesk::Int32 value) {
  if (sink_) {
    // Brought into the code's kind as fillInt does, then handed typed.
    switch (dv::rbKind(code)) {
      case RbKind::kReal: putReal(code, static_cast<double>(value)); return status_;
      case RbKind::kShort: putWhole(code, RbKind::kShort, static_cast<std::int16_t>(value)); return status_;
      case RbKind::kLong: putWhole(code, RbKind::kLong, value); return status_;
      case RbKind::kInt64: putWhole(code, RbKind::kInt64, value); return status_;
      default: break;
    }
    // Only codes of string, point, name or no kind reach this point. fillInt gives them kLong, so
    // emit hands the whole item.
    dv::DxfItem& it = scratch();
    dv::fillInt(it, code, value);
    emit(it);
    return status_;
  }
  dv::fillInt(addItem(), code, value);
  settleLastItem();
  return status_;
}
Acad::ErrorStatus AcDbDxfFiler::writeItem(int code, const AcDbObjectId& id) {
  // The id may live in an item of this very list, which the addition can move.
  const AcDbObjectId copy = id;
  if (sink_) {
    if (dv::rbKind(code) == RbKind::kName) {
      noteHanded(code);
      sink_->putName(code, copy);
      return status_;
    }
    dv::DxfItem& it = scratch();
    dv::fillId(it, code, copy);
    emit(it);
    return status_;
  }
  dv::fillId(addItem(), code, copy);
  settleLastItem();
  return status_;
}

// The add* helpers append to the list directly, with the kind they are given: no sink, no
// conversion and no check of the code's kind.
void AcDbDxfFiler::addReal(int code, double value) {
  dv::DxfItem& it = items_.emplace_back();
  it.code = code;
  it.kind = RbKind::kReal;
  it.real = value;
}
void AcDbDxfFiler::addWhole(int code, RbKind kind, std::int64_t value) {
  dv::DxfItem& it = items_.emplace_back();
  it.code = code;
  it.kind = kind;
  it.integer = value;
}
void AcDbDxfFiler::addPoint(int code, const AcGePoint3d& value, bool flat) {
  const AcGePoint3d p = value;  // the value may live in an item of this list
  dv::DxfItem& it = items_.emplace_back();
  dv::fillPoint(it, code, p);
  it.flat = flat;
}
void AcDbDxfFiler::addText(int code, std::wstring_view text) {
  std::wstring copy(text);  // the text may live in an item of this list
  dv::DxfItem& it = items_.emplace_back();
  it.code = code;
  it.kind = RbKind::kString;
  it.text = std::move(copy);
}
void AcDbDxfFiler::addName(int code, const AcDbObjectId& id) {
  const AcDbObjectId copy = id;
  dv::fillId(items_.emplace_back(), code, copy);
}

// Inserts items at an index. In sink mode the index counts items already handed, and the section
// start moves when the insertion falls before it. In list mode the read position moves the same
// way.
void AcDbDxfFiler::insertItems(std::size_t at, const dv::DxfItems& items) {
  if (items.empty()) return;
  if (sink_) {
    // In sink mode items can only be inserted among those already handed, so an index past the end
    // is clamped to handed_.
    if (at > handed_) at = handed_;
    sink_->insert(at, items);
    handed_ += items.size();
    if (sinkSection_ > at) sinkSection_ += items.size();
    return;
  }
  if (at > items_.size()) at = items_.size();
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), items.begin(), items.end());
  // used_ is kept parallel to items_, and the inserted items start as unused.
  if (!used_.empty()) used_.insert(used_.begin() + static_cast<std::ptrdiff_t>(at), items.size(), std::uint8_t{0});
  // With pos_ 4 and two items inserted at 3, pos_ becomes 6, so the next read still returns the
  // same item. Items inserted exactly at pos_ are read next.
  if (pos_ > at) pos_ += items.size();
}

// used_ grows lazily to the list's length. An index out of range is ignored.
void AcDbDxfFiler::markUsed(std::size_t index) {
  if (index >= items_.size()) return;
  if (used_.size() < items_.size()) used_.resize(items_.size(), 0);
  used_[index] = 1;
}

// The end of the list returns eEndOfFile without setting the filer's status, so reading can go on
// after pushBackItem.
Acad::ErrorStatus AcDbDxfFiler::readItem(dv::DxfItem& item) {
  if (status_ != Acad::eOk) return status_;
  if (atEOF()) return Acad::eEndOfFile;
  markUsed(pos_);
  item = items_[pos_++];
  return Acad::eOk;
}

// Fills the caller's resbuf with the next item's code and value. Its rbnext is not touched.
Acad::ErrorStatus AcDbDxfFiler::readItem(resbuf* item) {
  if (!item) return Acad::eNullPtr;
  if (status_ != Acad::eOk) return status_;
  if (atEOF()) return Acad::eEndOfFile;
  markUsed(pos_);
  const dv::DxfItem& it = items_[pos_++];
  resbuf* rb = it.toResbuf();
  if (!rb) return Acad::eOutOfMemory;
  // Strings and chunks stay with the filer so that a caller's stack resbuf
  // needs no release.
  if (it.kind == RbKind::kString) handedStrings_.push_back(rb->resval.rstring);
  // The chunk buffer is recorded only when there is one; an empty binary has a null buffer.
  if (it.kind == RbKind::kBinary && rb->resval.rbinary.buf) handedChunks_.push_back(rb->resval.rbinary.buf);
  item->restype = rb->restype;
  // The whole value union is copied, so item's string or chunk pointer is the same buffer the
  // filer frees in its destructor.
  item->resval = rb->resval;
  // The node only: its value now lives in *item.
  rb->restype = RTNONE;
  // With its type set to RTNONE, acutRelRb has no value left to free, so the string or chunk
  // handed to item survives.
  acutRelRb(rb);
  return Acad::eOk;
}

// Steps back one item. The item stays marked as used.
Acad::ErrorStatus AcDbDxfFiler::pushBackItem() {
  if (pos_ == 0) return Acad::eInvalidInput;
  --pos_;
  return Acad::eOk;
}

// Code -3 or 1001 starts extended data. At the end there is no item, and the result is false.
bool AcDbDxfFiler::atExtendedData() const {
  const dv::DxfItem* it = peekItem();
  return it && (it->code == -3 || it->code == 1001);
}

// A marker that is the next item, compared ignoring case, is consumed and marked used.
bool AcDbDxfFiler::atSubclassData(const ACHAR* subClassName) {
  if (!subClassName) return false;
  const dv::DxfItem* it = peekItem();
  if (it && it->code == 100 && it->kind == RbKind::kString && dv::sameMarker(it->text, subClassName)) {
    markUsed(pos_++);
    return true;
  }
  // When markers are required, a mismatch returns false and leaves the position unchanged.
  if (!markersOptional()) return false;
  // With optional markers, the search covers the whole list from its start, not just from the
  // current position, and jumps to just after the first match.
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const dv::DxfItem& m = items_[i];
    if (m.code == 100 && m.kind == RbKind::kString && dv::sameMarker(m.text, subClassName)) {
      markUsed(i);
      pos_ = i + 1;
      return true;
    }
  }
  // When no marker matches, reading starts over from the first item, and the result is still true.
  pos_ = 0;
  return true;
}

namespace dv {

// Calls fn for each item from the current position until a boundary group (0, 100, 101, -3 or
// 1001), the end of the list, or an error. Items that fn reports as used are marked; the others
// stay unmarked.
Acad::ErrorStatus readDxfSection(AcDbDxfFiler* filer, SectionItemFn fn) {
  if (!filer) return Acad::eNullPtr;
  while (filer->filerStatus() == Acad::eOk) {
    const DxfItem* it = filer->peekItem();
    if (!it || it->code == 100 || it->code == 101 || it->code == 0 || it->code == -3 || it->code == 1001) break;
    const std::size_t at = filer->position();
    // The position moves past the item before fn runs, so anything fn reads starts with the
    // following item.
    filer->setPosition(at + 1);
    const ItemUse use = fn(*it);
    if (use == ItemUse::kBad) {
      // The code is taken from the list by index rather than through it.
      filer->setError(Acad::eBadDxfSequence, L"group %d: the value does not fit the code", filer->items()[at].code);
      break;
    }
    if (use == ItemUse::kUsed) filer->markUsed(at);
  }
  return filer->filerStatus();
}

// Only the file filer writes angles in degrees. For example, pi/2 is written as 90. The other
// filers keep radians.
double dxfAngleOut(const AcDbDxfFiler* filer, double radians) {
  return filer->filerType() == AcDb::kFileFiler ? radians * 180.0 / kGePi : radians;
}

double dxfAngleIn(const AcDbDxfFiler* filer, double value) {
  return filer->filerType() == AcDb::kFileFiler ? value * kGePi / 180.0 : value;
}

// An earlier error is returned unchanged. With optional markers atSubclassData always succeeds, so
// this sets an error only when markers are required and the next item is not the named marker.
Acad::ErrorStatus expectSubclass(AcDbDxfFiler* filer, const ACHAR* name) {
  if (!filer) return Acad::eNullPtr;
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  if (filer->atSubclassData(name)) return Acad::eOk;
  filer->setError(Acad::eBadDxfSequence, L"subclass marker %s expected", name);
  return filer->filerStatus();
}

}  // namespace dv
