/*
 * Implements IdSet's page table. slotOf hashes a page's database serial and handle prefix.
 * findPage probes linearly from that slot, and pageFor creates a page there, doubling the table
 * first when needed. insert and erase set or clear the id's bit within its page, while a null id
 * is kept only in hasNull_.
 */
#include "idset.h"

namespace dv {

std::size_t IdSet::slotOf(std::int64_t serial, std::uint64_t first) const {
  std::uint64_t h = first * 0x9E3779B97F4A7C15ULL ^ static_cast<std::uint64_t>(serial);
  h ^= h >> 29;
  h *= 0xbf58476d1ce4e5b9ULL;
  h ^= h >> 32;
  // The mask works only because pages_ is a non-empty power of two in size. findPage checks for an
  // empty table, and pageFor grows the table before calling this.
  return static_cast<std::size_t>(h) & (pages_.size() - 1);
}

std::size_t IdSet::findPage(const AcDbObjectId& id) const {
  if (pages_.empty()) return kNoPage;
  const std::uint64_t first = id.handleValue() >> kPageBits;
  const std::int64_t serial = id.databaseSerial();
  const std::size_t mask = pages_.size() - 1;
  for (std::size_t i = slotOf(serial, first);; i = (i + 1) & mask) {
    const Page& page = pages_[i];
    if (page.first == first && page.serial == serial) return last_ = i;
    // The probe always ends, because the table is at most half full and so always holds a free
    // slot.
    if (page.first == kFreePage) return kNoPage;
  }
}

IdSet::Page& IdSet::pageFor(const AcDbObjectId& id) {
  if (const std::size_t at = pageOf(id); at != kNoPage) return pages_[at];
  // A 16-slot table takes its 8th page (2 * 8 is not above 16), but the 9th page doubles it to 32.
  if (2 * (pageCount_ + 1) > pages_.size()) {
    // Grown to twice the size, the pages placed again.
    std::vector<Page> old;
    old.swap(pages_);
    // Pages move to new slots, so the cached slot no longer points at the page it was found for.
    last_ = kNoPage;
    pages_.resize(old.empty() ? 16 : 2 * old.size());
    for (const Page& kept : old) {
      if (kept.first == kFreePage) continue;
      std::size_t i = slotOf(kept.serial, kept.first);
      while (pages_[i].first != kFreePage) i = (i + 1) & (pages_.size() - 1);
      pages_[i] = kept;
    }
  }
  const std::uint64_t first = id.handleValue() >> kPageBits;
  std::size_t i = slotOf(id.databaseSerial(), first);
  while (pages_[i].first != kFreePage) i = (i + 1) & (pages_.size() - 1);
  pages_[i].first = first;
  pages_[i].serial = id.databaseSerial();
  ++pageCount_;
  return pages_[i];
}

bool IdSet::insert(const AcDbObjectId& id) {
  // Asking contains first makes a second insert of the same id answer false, null ids included.
  if (contains(id)) return false;
  if (id.isNull()) {
    hasNull_ = true;
    return true;
  }
  std::size_t word = 0;
  const std::uint64_t bit = bitOf(id, word);
  pageFor(id).bits[word] |= bit;
  return true;
}

void IdSet::erase(const AcDbObjectId& id) {
  if (id.isNull()) {
    hasNull_ = false;
    return;
  }
  // The page stays, with the bit cleared.
  if (const std::size_t at = pageOf(id); at != kNoPage) {
    std::size_t word = 0;
    const std::uint64_t bit = bitOf(id, word);
    // Freeing the slot would cut the probe chain, and findPage would then stop early for pages
    // placed past it.
    pages_[at].bits[word] &= ~bit;
  }
}

}  // namespace dv
