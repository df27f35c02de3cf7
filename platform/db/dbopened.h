#pragma once
// dv::Opened<T>: a database object opened for the length of a scope. It
// opens the object of an id in the mode asked (as acdbOpenObject does, of
// class T or derived from it) and closes it when it ends, on every way out;
// close() closes it sooner, release() hands the open object to the caller,
// who closes it from then on. The open's status says why nothing is held:
//
//   dv::Opened<AcDbPolyline> pl(id, AcDb::kForRead);
//   if (!pl) return;                // pl.status(): eWasErased, ...
//   const unsigned n = pl->numVerts();
//
// The holder stands for the object's pointer where one is asked (null
// while it holds none), so code that reads an object goes on as it was;
// the object is closed through the holder (pl.close()), never through the
// pointer, which would leave the holder to close it a second time. A
// holder may be moved (the object goes with it) but not copied; opening
// again closes what it held first.

#include <utility>

#include "db/dbobject.h"

namespace dv {

template <class T = AcDbObject>
class Opened {
 public:
  Opened() = default;
  Opened(AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false) { open(id, mode, openErased); }
  ~Opened() { close(); }
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;
  Opened(Opened&& other) noexcept : obj_(std::exchange(other.obj_, nullptr)), status_(other.status_) {}
  Opened& operator=(Opened&& other) noexcept {
    if (this != &other) {
      close();
      obj_ = std::exchange(other.obj_, nullptr);
      status_ = other.status_;
    }
    return *this;
  }

  // Opens the object of `id` (closing the one held first); eOk when it is
  // open, else why not (nothing is held then).
  Acad::ErrorStatus open(AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false) {
    close();
    status_ = acdbOpenObject(obj_, id, mode, openErased);
    if (status_ != Acad::eOk) obj_ = nullptr;
    return status_;
  }
  // Closes the object now; eOk when none is held.
  Acad::ErrorStatus close() {
    T* obj = std::exchange(obj_, nullptr);
    return obj ? obj->close() : Acad::eOk;
  }
  // The open object, which the caller closes from now on; null when none is
  // held.
  T* release() { return std::exchange(obj_, nullptr); }

  // The status of the last open.
  Acad::ErrorStatus status() const { return status_; }
  operator T*() const { return obj_; }
  T* get() const { return obj_; }
  T* operator->() const { return obj_; }
  T& operator*() const { return *obj_; }

 private:
  T* obj_ = nullptr;
  Acad::ErrorStatus status_ = Acad::eNullObjectId;
};

}  // namespace dv
