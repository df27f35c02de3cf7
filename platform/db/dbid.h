#pragma once
// Handles and object ids.
//
// AcDbHandle: the 64-bit number that names an object within its database
// for ever. Its text form is upper-case hexadecimal without leading zeros
// ("0" for the null handle); parsing takes 1 to 16 hex digits of either case
// and nothing else. A database hands out handles from its seed and never
// reuses one, not even after the object is gone.
//
// AcDbObjectId: a small value (database serial number, handle) that names an
// object in a live database. It is
// - null when default-made;
// - valid while its database is alive and holds an object under the handle
//   (an erased object still counts: isErased() tells);
// - stale once the object is gone (a transaction that made it was aborted)
//   or the database is deleted; a stale id opens nothing and database()
//   answers null. Serial numbers are never reused in a process, so a stale id
//   never comes back to life naming another object.
// Entity names of the ADS interface are the same two numbers (see
// idToAdsName/adsNameToId), so ids and names convert one to one.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "base/resbuf.h"
#include "base/acarray.h"
#include "base/acdefs.h"

class AcDbDatabase;
class AcDbObject;
class AcRxClass;

class AcDbHandle {
 public:
  AcDbHandle() = default;
  AcDbHandle(Adesk::UInt64 value) : value_(value) {}  // NOLINT: implicit as the platform allows
  // Parses hex text; text that is no handle gives the null handle.
  explicit AcDbHandle(const ACHAR* hexText);
  AcDbHandle(Adesk::UInt32 low, Adesk::UInt32 high) : value_((Adesk::UInt64(high) << 32) | low) {}

  bool isNull() const { return value_ == 0; }
  void setNull() { value_ = 0; }
  Adesk::UInt32 low() const { return static_cast<Adesk::UInt32>(value_); }
  Adesk::UInt32 high() const { return static_cast<Adesk::UInt32>(value_ >> 32); }
  Adesk::UInt64 value() const { return value_; }
  operator Adesk::UInt64() const { return value_; }  // NOLINT

  // Writes the text form into buf (at least 17 characters); false when it
  // does not fit (buf then holds an empty string when size > 0).
  bool getIntoAsciiBuffer(ACHAR* buf, std::size_t size) const;
  std::wstring text() const;

  AcDbHandle& operator++() {
    ++value_;
    return *this;
  }
  AcDbHandle operator++(int) {
    AcDbHandle old = *this;
    ++value_;
    return old;
  }
  AcDbHandle operator+(const AcDbHandle& other) const { return AcDbHandle(value_ + other.value_); }
  bool operator==(const AcDbHandle& o) const { return value_ == o.value_; }
  bool operator!=(const AcDbHandle& o) const { return value_ != o.value_; }
  bool operator<(const AcDbHandle& o) const { return value_ < o.value_; }
  bool operator>(const AcDbHandle& o) const { return value_ > o.value_; }

 private:
  Adesk::UInt64 value_ = 0;
};

class AcDbObjectId {
 public:
  AcDbObjectId() = default;
  static const AcDbObjectId kNull;

  bool isNull() const { return handle_ == 0; }
  void setNull() {
    serial_ = 0;
    handle_ = 0;
  }
  // Not null and naming an object of a live database (erased or not).
  bool isValid() const;
  // Names an object that is still there (same as isValid).
  bool isResident() const { return isValid(); }
  // True for an erased object, and for a stale id (its object is gone).
  bool isErased() const;
  // Erased or gone.
  bool isEffectivelyErased() const { return isErased(); }
  AcDbHandle handle() const { return AcDbHandle(handle_); }
  // The database, or null for a null or stale id.
  AcDbDatabase* database() const;
  // The class of the object, or null.
  AcRxClass* objectClass() const;
  // A number that identifies the object within its database (its handle).
  Adesk::IntPtr asOldId() const { return static_cast<Adesk::IntPtr>(handle_); }

  bool operator==(const AcDbObjectId& o) const { return serial_ == o.serial_ && handle_ == o.handle_; }
  bool operator!=(const AcDbObjectId& o) const { return !(*this == o); }
  bool operator<(const AcDbObjectId& o) const {
    return serial_ != o.serial_ ? serial_ < o.serial_ : handle_ < o.handle_;
  }
  bool operator>(const AcDbObjectId& o) const { return o < *this; }
  bool operator<=(const AcDbObjectId& o) const { return !(o < *this); }
  bool operator>=(const AcDbObjectId& o) const { return !(*this < o); }

  // The raw parts, for the ADS names and the filers.
  std::int64_t databaseSerial() const { return serial_; }
  Adesk::UInt64 handleValue() const { return handle_; }
  // Builds an id from its parts without checking that it resolves.
  static AcDbObjectId fromParts(std::int64_t serial, Adesk::UInt64 handle) {
    AcDbObjectId id;
    if (handle != 0) {
      id.serial_ = serial;
      id.handle_ = handle;
    }
    return id;
  }

 private:
  std::int64_t serial_ = 0;
  Adesk::UInt64 handle_ = 0;
};

using AcDbObjectIdArray = AcArray<AcDbObjectId>;

template <>
struct std::hash<AcDbObjectId> {
  std::size_t operator()(const AcDbObjectId& id) const noexcept {
    return std::hash<std::uint64_t>()(id.handleValue() * 0x9E3779B97F4A7C15ull ^
                                      static_cast<std::uint64_t>(id.databaseSerial()));
  }
};
template <>
struct std::hash<AcDbHandle> {
  std::size_t operator()(const AcDbHandle& h) const noexcept { return std::hash<std::uint64_t>()(h.value()); }
};

namespace dv {
// Parses a handle's text form; false (and h unchanged) for anything else.
bool parseHandle(const ACHAR* text, AcDbHandle& h);
// An entity name holds (database serial, handle). A null id gives a cleared
// name and false; so does a stale one.
bool idToAdsName(const AcDbObjectId& id, ads_name name);
// The id an entity name names; null (and false) for a cleared or stale name.
bool adsNameToId(const ads_name name, AcDbObjectId& id);
}  // namespace dv
