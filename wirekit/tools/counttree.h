#pragma once
// Counts at the places 0..size()-1, kept as a Fenwick tree: a count added
// at a place, the total below a place and the place of the k-th counted
// item each take log n steps, and a place is added at the end in log n
// steps as well. With counts of 0 and 1 it is a set of live places that
// answers "how many live places lie below this one" and "which is the k-th
// live place", and grows a place at a time: the order along an axis
// (axisorder.h) uses it so, and a set walked by index, whose entries are
// appended and taken out, finds its k-th live entry with it.

#include <cstddef>
#include <vector>

namespace wirekit {

class CountTree {
 public:
  CountTree() = default;
  // `places` places, each holding `each` (built in linear time).
  explicit CountTree(std::size_t places, std::size_t each = 0) : tree_(places + 1, each) {
    tree_[0] = 0;
    for (std::size_t i = 1; i < tree_.size(); ++i)
      if (const std::size_t up = i + lowBit(i); up < tree_.size()) tree_[up] += tree_[i];
  }

  std::size_t size() const { return tree_.size() - 1; }

  // A new place at the end, holding `count`: its node sums the places its
  // range covers, the count and the nodes below it in that range.
  void push_back(std::size_t count = 0) {
    const std::size_t i = tree_.size();
    tree_.push_back(count + below(i - 1) - below(i - lowBit(i)));
  }

  // Adds delta to the count at `at` (< size()); no count may go below 0.
  // The sums are kept modulo 2^N, so a negative delta is added as its
  // unsigned form and every true sum comes out right.
  void add(std::size_t at, std::ptrdiff_t delta) {
    const auto d = static_cast<std::size_t>(delta);
    for (std::size_t i = at + 1; i < tree_.size(); i += lowBit(i)) tree_[i] += d;
  }

  // The sum of the counts at the places below `at` (at <= size()).
  std::size_t below(std::size_t at) const {
    std::size_t sum = 0;
    for (std::size_t i = at; i > 0; i -= lowBit(i)) sum += tree_[i];
    return sum;
  }

  std::size_t total() const { return below(size()); }

  // The place of the (k+1)-th counted item (k from 0), the place where
  // below() first passes k; size() when there are no more than k.
  std::size_t nth(std::size_t k) const {
    std::size_t at = 0;  // the places 0..at-1 hold no more than k
    std::size_t step = 1;
    while (step * 2 < tree_.size()) step *= 2;
    for (; step > 0; step /= 2)
      if (at + step < tree_.size() && tree_[at + step] <= k) {
        at += step;
        k -= tree_[at];
      }
    return at;
  }

 private:
  static std::size_t lowBit(std::size_t i) { return i & (~i + 1); }
  std::vector<std::size_t> tree_ = std::vector<std::size_t>(1, 0);  // node 0 unused
};

}  // namespace wirekit
