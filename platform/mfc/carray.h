#pragma once
// CArray<TYPE, ARG_TYPE>: the framework's growable array, over std::vector,
// with CUIntArray and CDWordArray.
//
// - New elements (SetSize, SetAtGrow, InsertAt past the end) are
//   value-initialised: 0 for numbers, default-constructed for classes.
// - GetAt, SetAt, ElementAt, operator[] and RemoveAt with an index outside
//   the array throw std::out_of_range instead of touching memory outside it.
// - InsertAt at an index past the end grows the array up to it first.
// - Arrays copy by value (Copy and copy construction alike); Add of a
//   temporary moves it in, and growing moves the elements where their type
//   can move without failing, so elements that own memory are not copied.

#include <algorithm>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "mfc/cobject.h"
#include "win/wintypes.h"

template <typename TYPE, typename ARG_TYPE = const TYPE&>
class CArray : public CObject {
 public:
  CArray() = default;

  INT_PTR GetSize() const { return static_cast<INT_PTR>(items_.size()); }
  INT_PTR GetCount() const { return GetSize(); }
  INT_PTR GetUpperBound() const { return GetSize() - 1; }
  bool IsEmpty() const { return items_.empty(); }
  void SetSize(INT_PTR newSize, INT_PTR growBy = -1) {
    items_.resize(newSize > 0 ? static_cast<std::size_t>(newSize) : 0);
    if (growBy > 0) items_.reserve(items_.size() + static_cast<std::size_t>(growBy));
  }
  void RemoveAll() { items_.clear(); }
  void FreeExtra() { items_.shrink_to_fit(); }

  const TYPE& GetAt(INT_PTR i) const { return items_[check(i)]; }
  TYPE& GetAt(INT_PTR i) { return items_[check(i)]; }
  void SetAt(INT_PTR i, ARG_TYPE value) { items_[check(i)] = value; }
  TYPE& ElementAt(INT_PTR i) { return items_[check(i)]; }
  const TYPE& ElementAt(INT_PTR i) const { return items_[check(i)]; }
  TYPE& operator[](INT_PTR i) { return items_[check(i)]; }
  const TYPE& operator[](INT_PTR i) const { return items_[check(i)]; }
  TYPE* GetData() { return items_.data(); }
  const TYPE* GetData() const { return items_.data(); }

  void SetAtGrow(INT_PTR i, ARG_TYPE value) {
    if (i < 0) throw std::out_of_range("CArray::SetAtGrow: negative index");
    if (static_cast<std::size_t>(i) >= items_.size()) items_.resize(static_cast<std::size_t>(i) + 1);
    items_[static_cast<std::size_t>(i)] = value;
  }
  INT_PTR Add(ARG_TYPE value) {
    items_.push_back(value);
    return GetSize() - 1;
  }
  INT_PTR Add(TYPE&& value)
    requires(!std::is_same_v<ARG_TYPE, TYPE>)
  {
    items_.push_back(std::move(value));
    return GetSize() - 1;
  }
  // Appends the other array; answers the index of its first element here.
  INT_PTR Append(const CArray& other) {
    const INT_PTR first = GetSize();
    if (&other == this) {
      const std::vector<TYPE> copy(other.items_);
      items_.insert(items_.end(), copy.begin(), copy.end());
    } else {
      items_.insert(items_.end(), other.items_.begin(), other.items_.end());
    }
    return first;
  }
  void Copy(const CArray& other) {
    if (&other != this) items_ = other.items_;
  }
  void InsertAt(INT_PTR i, ARG_TYPE value, INT_PTR count = 1) {
    if (i < 0 || count < 0) throw std::out_of_range("CArray::InsertAt: negative index or count");
    const TYPE copy(value);  // value may refer to an element of this array
    if (static_cast<std::size_t>(i) > items_.size()) items_.resize(static_cast<std::size_t>(i));
    items_.insert(items_.begin() + i, static_cast<std::size_t>(count), copy);
  }
  void RemoveAt(INT_PTR i, INT_PTR count = 1) {
    if (i < 0 || count < 0 || i + count > GetSize()) throw std::out_of_range("CArray::RemoveAt: outside the array");
    items_.erase(items_.begin() + i, items_.begin() + i + count);
  }

  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::size_t check(INT_PTR i) const {
    if (i < 0 || i >= GetSize()) throw std::out_of_range("CArray: index outside the array");
    return static_cast<std::size_t>(i);
  }

  std::vector<TYPE> items_;
};

class CUIntArray : public CArray<UINT, UINT> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
