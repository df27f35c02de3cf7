#pragma once
// AcArray: the platform's growable array, over std::vector. Indexes are int
// as the modules use them; at() and operator[] assert in range.

#include <algorithm>
#include <cassert>
#include <vector>

template <typename T>
class AcArray {
 public:
  AcArray() = default;
  explicit AcArray(int reserve) { items_.reserve(reserve > 0 ? static_cast<std::size_t>(reserve) : 0); }
  AcArray(std::initializer_list<T> init) : items_(init) {}

  int length() const { return static_cast<int>(items_.size()); }
  int logicalLength() const { return length(); }
  bool isEmpty() const { return items_.empty(); }
  AcArray& setLogicalLength(int n) {
    items_.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return *this;
  }
  AcArray& setPhysicalLength(int n) {
    items_.reserve(n > 0 ? static_cast<std::size_t>(n) : 0);
    return *this;
  }

  T& operator[](int i) {
    assert(i >= 0 && i < length());
    return items_[static_cast<std::size_t>(i)];
  }
  const T& operator[](int i) const {
    assert(i >= 0 && i < length());
    return items_[static_cast<std::size_t>(i)];
  }
  T& at(int i) { return (*this)[i]; }
  const T& at(int i) const { return (*this)[i]; }
  T& first() { return (*this)[0]; }
  const T& first() const { return (*this)[0]; }
  T& last() { return (*this)[length() - 1]; }
  const T& last() const { return (*this)[length() - 1]; }

  int append(const T& value) {
    items_.push_back(value);
    return length() - 1;
  }
  AcArray& append(const AcArray& other) {
    items_.insert(items_.end(), other.items_.begin(), other.items_.end());
    return *this;
  }
  AcArray& insertAt(int i, const T& value) {
    assert(i >= 0 && i <= length());
    items_.insert(items_.begin() + i, value);
    return *this;
  }
  AcArray& removeAt(int i) {
    assert(i >= 0 && i < length());
    items_.erase(items_.begin() + i);
    return *this;
  }
  AcArray& removeFirst() { return removeAt(0); }
  AcArray& removeLast() { return removeAt(length() - 1); }
  bool remove(const T& value) {
    auto it = std::find(items_.begin(), items_.end(), value);
    if (it == items_.end()) return false;
    items_.erase(it);
    return true;
  }
  AcArray& removeAll() {
    items_.clear();
    return *this;
  }
  bool contains(const T& value) const { return std::find(items_.begin(), items_.end(), value) != items_.end(); }
  bool find(const T& value, int& index) const {
    auto it = std::find(items_.begin(), items_.end(), value);
    if (it == items_.end()) return false;
    index = static_cast<int>(it - items_.begin());
    return true;
  }
  AcArray& reverse() {
    std::reverse(items_.begin(), items_.end());
    return *this;
  }

  T* asArrayPtr() { return items_.data(); }
  const T* asArrayPtr() const { return items_.data(); }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  std::vector<T>& std() { return items_; }
  const std::vector<T>& std() const { return items_; }

  bool operator==(const AcArray& other) const { return items_ == other.items_; }

 private:
  std::vector<T> items_;
};

using AcDbVoidPtrArray = AcArray<void*>;
