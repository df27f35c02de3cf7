#pragma once
// A set of object ids for runs over large drawings: a bit for each handle,
// in pages of neighbouring handles of one database, found through a small
// open-addressed table of pages. A drawing's entities are mostly appended
// one after another, so ids asked about together (the pieces of a chain,
// the entities of a selection in their order) share a page: a run over a
// large drawing reads a few kilobytes of the set, where a hash of each id
// would send every question to another place of a table of all of them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "db/dbid.h"

namespace dv {

class IdSet {
 public:
  IdSet() = default;
  template <class It>
  IdSet(It first, It last) {
    for (; first != last; ++first) insert(*first);
  }
  bool contains(const AcDbObjectId& id) const {
    if (id.isNull()) return hasNull_;
    const std::size_t at = pageOf(id);
    if (at == kNoPage) return false;
    std::size_t word = 0;
    const std::uint64_t bit = bitOf(id, word);
    return (pages_[at].bits[word] & bit) != 0;
  }
  // False when the id was there already.
  bool insert(const AcDbObjectId& id);
  void erase(const AcDbObjectId& id);

 private:
  static constexpr int kPageBits = 9;  // 512 handles a page
  static constexpr std::uint64_t kFreePage = ~std::uint64_t{0};
  static constexpr std::size_t kNoPage = ~std::size_t{0};
  struct Page {
    std::uint64_t first = kFreePage;  // the page's handles shifted down by kPageBits; kFreePage: a free slot
    std::int64_t serial = 0;
    std::uint64_t bits[(std::uint64_t{1} << kPageBits) / 64] = {};
  };
  std::size_t slotOf(std::int64_t serial, std::uint64_t first) const;
  // The slot of the page holding id's bit, or kNoPage. The page found last
  // is tried first: questions about neighbouring ids come together.
  std::size_t pageOf(const AcDbObjectId& id) const {
    const std::uint64_t first = id.handleValue() >> kPageBits;
    if (last_ < pages_.size() && pages_[last_].first == first && pages_[last_].serial == id.databaseSerial())
      return last_;
    return findPage(id);
  }
  std::size_t findPage(const AcDbObjectId& id) const;
  // That page, made when there is none.
  Page& pageFor(const AcDbObjectId& id);
  // The bit of id within its page: the mask, and the word in word.
  static std::uint64_t bitOf(const AcDbObjectId& id, std::size_t& word) {
    const std::uint64_t at = id.handleValue() & ((std::uint64_t{1} << kPageBits) - 1);
    word = static_cast<std::size_t>(at / 64);
    return std::uint64_t{1} << (at % 64);
  }

  std::vector<Page> pages_;  // a power of two in size, at most half full; empty before the first
  std::size_t pageCount_ = 0;
  mutable std::size_t last_ = kNoPage;  // the slot pageOf found last (a set is used by one thread)
  bool hasNull_ = false;                // a null id is kept apart from the pages
};

}  // namespace dv
