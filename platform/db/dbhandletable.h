#pragma once
// The database's table of objects by handle.
//
// Handles come from a counter (the seed), so nearly all of them are dense:
// those are kept in an array indexed by handle, and the few far beyond the
// others (a file may give any handle) in a hash map. A slot is empty, holds
// a reservation (a handle named before its object exists: a null object) or
// holds an object. Look-ups are constant time; walks go in increasing
// handle order.

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "base/acdefs.h"

class AcDbObject;

namespace dv {

class HandleTable {
 public:
  // The slot of handle h, or null when h holds neither an object nor a
  // reservation.
  AcDbObject** find(Adesk::UInt64 h) {
    if (h < dense_.size()) return used_[h] ? &dense_[h] : nullptr;
    auto it = sparse_.find(h);
    return it == sparse_.end() ? nullptr : &it->second;
  }
  AcDbObject* at(Adesk::UInt64 h) const {
    if (h < dense_.size()) return dense_[h];
    auto it = sparse_.find(h);
    return it == sparse_.end() ? nullptr : it->second;
  }
  // The slot of h, made (as a reservation) when there is none.
  AcDbObject*& operator[](Adesk::UInt64 h) {
    if (h >= dense_.size() && h < denseLimit()) grow(h);
    if (h < dense_.size()) {
      if (!used_[h]) {
        used_[h] = true;
        ++count_;
      }
      return dense_[h];
    }
    auto [it, added] = sparse_.try_emplace(h, nullptr);
    if (added) ++count_;
    return it->second;
  }
  void erase(Adesk::UInt64 h) {
    if (h < dense_.size()) {
      if (used_[h]) --count_;
      used_[h] = false;
      dense_[h] = nullptr;
    } else if (sparse_.erase(h)) {
      --count_;
    }
  }
  std::size_t size() const { return count_; }
  void clear() {
    dense_.clear();
    used_.clear();
    sparse_.clear();
    count_ = 0;
  }
  // Every slot in increasing handle order: f(handle, object), the object
  // null for a reservation.
  template <class F>
  void forEach(F&& f) const {
    for (std::size_t h = 0; h < dense_.size(); ++h)
      if (used_[h]) f(static_cast<Adesk::UInt64>(h), dense_[h]);
    for (Adesk::UInt64 h : sparseKeys()) f(h, sparse_.at(h));
  }
  // The same in decreasing handle order.
  template <class F>
  void forEachBackward(F&& f) const {
    const std::vector<Adesk::UInt64> keys = sparseKeys();
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) f(*it, sparse_.at(*it));
    for (std::size_t h = dense_.size(); h-- > 0;)
      if (used_[h]) f(static_cast<Adesk::UInt64>(h), dense_[h]);
  }

 private:
  // A handle below this limit joins the array: the array stays at most
  // about twice as long as the table holds slots.
  Adesk::UInt64 denseLimit() const { return 2 * static_cast<Adesk::UInt64>(count_) + 4096; }
  void grow(Adesk::UInt64 h) {
    const std::size_t size = std::max<std::size_t>(static_cast<std::size_t>(h) + 1, dense_.size() * 3 / 2);
    dense_.resize(size, nullptr);
    used_.resize(size, false);
    // Sparse handles now inside the array move into it.
    for (auto it = sparse_.begin(); it != sparse_.end();) {
      if (it->first < size) {
        dense_[it->first] = it->second;
        used_[it->first] = true;
        it = sparse_.erase(it);
      } else {
        ++it;
      }
    }
  }
  std::vector<Adesk::UInt64> sparseKeys() const {
    std::vector<Adesk::UInt64> keys;
    keys.reserve(sparse_.size());
    for (const auto& kv : sparse_) keys.push_back(kv.first);
    std::sort(keys.begin(), keys.end());
    return keys;
  }

  std::vector<AcDbObject*> dense_;
  std::vector<bool> used_;
  std::unordered_map<Adesk::UInt64, AcDbObject*> sparse_;
  std::size_t count_ = 0;
};

}  // namespace dv
