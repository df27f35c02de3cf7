#pragma once
// The database's table of objects by handle.
//
// Handles come from a counter (the seed), so nearly all of them are dense:
// those are kept in an array indexed by handle, and the few far beyond the
// others (a file may give any handle) in a hash map. A slot is empty, holds
// a reservation (a handle named before its object exists: a null object) or
// holds an object. Look-ups are constant time; walks go in increasing
// handle order.
//
// The interface is the part of an ordered map that the database uses:
// find() answers a slot (first: the handle, second: the object) or end(),
// which is null; try_emplace, count, erase, operator[], size and clear.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/acdefs.h"

class AcDbObject;

namespace dv {

struct HandleSlot {
  Adesk::UInt64 first = 0;
  AcDbObject* second = nullptr;
};

class HandleTable {
 public:
  using iterator = HandleSlot*;

  iterator end() const { return nullptr; }
  iterator find(Adesk::UInt64 h) {
    if (h < dense_.size()) return used_[h] ? &dense_[h] : nullptr;
    auto it = sparse_.find(h);
    return it == sparse_.end() ? nullptr : &it->second;
  }
  const HandleSlot* find(Adesk::UInt64 h) const { return const_cast<HandleTable*>(this)->find(h); }
  std::size_t count(Adesk::UInt64 h) const { return h < dense_.size() ? (used_[h] ? 1 : 0) : sparse_.count(h); }
  AcDbObject* at(Adesk::UInt64 h) const {
    if (h < dense_.size()) return dense_[h].second;
    auto it = sparse_.find(h);
    return it == sparse_.end() ? nullptr : it->second.second;
  }
  // The slot of h, made with obj when there is none; whether it was made.
  std::pair<iterator, bool> try_emplace(Adesk::UInt64 h, AcDbObject* obj) {
    if (iterator slot = find(h)) return {slot, false};
    iterator slot = make(h);
    slot->second = obj;
    return {slot, true};
  }
  // The slot's object, made (as a reservation) when there is none.
  AcDbObject*& operator[](Adesk::UInt64 h) {
    if (iterator slot = find(h)) return slot->second;
    return make(h)->second;
  }
  void erase(Adesk::UInt64 h) {
    if (h < dense_.size()) {
      if (used_[h]) --count_;
      used_[h] = 0;
      dense_[h] = HandleSlot();
    } else if (sparse_.erase(h)) {
      --count_;
    }
  }
  void erase(iterator slot) {
    if (slot) erase(slot->first);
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
      if (used_[h]) f(static_cast<Adesk::UInt64>(h), dense_[h].second);
    for (Adesk::UInt64 h : sparseKeys()) f(h, sparse_.at(h).second);
  }
  // The same in decreasing handle order.
  template <class F>
  void forEachBackward(F&& f) const {
    const std::vector<Adesk::UInt64> keys = sparseKeys();
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) f(*it, sparse_.at(*it).second);
    for (std::size_t h = dense_.size(); h-- > 0;)
      if (used_[h]) f(static_cast<Adesk::UInt64>(h), dense_[h].second);
  }

 private:
  // A new empty slot for h (none there yet).
  iterator make(Adesk::UInt64 h) {
    if (h >= dense_.size() && h < denseLimit()) grow(h);
    ++count_;
    if (h < dense_.size()) {
      used_[h] = 1;
      dense_[h] = HandleSlot{h, nullptr};
      return &dense_[h];
    }
    return &sparse_.try_emplace(h, HandleSlot{h, nullptr}).first->second;
  }
  // A handle below this limit joins the array: the array stays at most
  // about twice as long as the table holds slots.
  Adesk::UInt64 denseLimit() const { return 2 * static_cast<Adesk::UInt64>(count_) + 4096; }
  void grow(Adesk::UInt64 h) {
    const std::size_t size = std::max<std::size_t>(static_cast<std::size_t>(h) + 1, dense_.size() * 3 / 2);
    dense_.resize(size);
    used_.resize(size, 0);
    // Sparse handles now inside the array move into it.
    for (auto it = sparse_.begin(); it != sparse_.end();) {
      if (it->first < size) {
        dense_[it->first] = it->second;
        used_[it->first] = 1;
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

  std::vector<HandleSlot> dense_;
  std::vector<std::uint8_t> used_;  // a byte per slot: looked at on every look-up
  std::unordered_map<Adesk::UInt64, HandleSlot> sparse_;
  std::size_t count_ = 0;
};

}  // namespace dv
