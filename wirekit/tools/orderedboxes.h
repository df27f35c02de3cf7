#pragma once
// A box index that answers in the order of its numbers: boxes filed under
// numbers (a caller's indexes into its own entries), and a search that hands
// out the numbers whose boxes meet a box lowest first, one at a time. A
// caller after the first of them that passes a test of its own reads only
// the numbers up to that one, however many boxes meet the box: boxes stacked
// on one another (one piece drawn many times) cost a search no more than
// boxes apart.
//
// A tree of boxes packed once (sort-tile-recursive, up to kFan children a
// node), each node knowing the box round the boxes filed below it and their
// lowest number, both kept current along the path to the root at every
// insertion and removal. A search takes the nodes whose boxes meet its box
// lowest number first (a heap), so it reads the nodes on the way to the
// numbers it hands out and no others. An inserted box takes a free place of
// a leaf (the packing leaves a quarter of them free, and removals free
// more), found down the nodes whose boxes grow least; when none is free,
// the filed boxes are packed again.
//
// A box that is not finite meets every box: every search hands its number
// out, and a search with such a box hands out every number.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <set>
#include <utility>
#include <vector>

#include "ge/geboxindex.h"

namespace wirekit {

class OrderedBoxIndex {
 public:
  using Number = std::size_t;

  // Files these boxes (numbers all different) in place of all before.
  void Build(std::vector<std::pair<Number, dv::Box2d>> boxes);
  // Files one more box under a number not filed.
  void Insert(Number n, const dv::Box2d& box);
  // Takes the number out; false when it is not filed.
  bool Remove(Number n);
  bool Contains(Number n) const;
  std::size_t Size() const { return size_; }

  // Starts a search for the numbers whose boxes meet box, handed out by
  // Next lowest first. Filing or removing a box ends the search.
  void Search(const dv::Box2d& box);
  // The search's next number; false when it has handed out all.
  bool Next(Number& n);

 private:
  static constexpr std::size_t kFan = 16;      // children of a node, places of a leaf
  static constexpr std::size_t kLeafFill = 12;  // places a packing fills in a leaf
  static constexpr Number kNoNumber = ~Number{0};
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};

  struct Place {
    dv::Box2d box;
    Number n = kNoNumber;  // kNoNumber: free
    std::uint32_t leaf = kNone;
  };
  struct Node {
    dv::Box2d box;           // round the filed boxes below (when low is a number)
    Number low = kNoNumber;  // the lowest number below; kNoNumber when none
    std::uint32_t parent = kNone;
    std::uint32_t first = 0, count = 0;  // its children in the level below (a leaf's: places)
    std::size_t free = 0;                // free places below
  };
  // A search's step: a place (level -1) or a node, by the lowest number
  // below it.
  struct Step {
    Number low;
    int level;
    std::uint32_t index;
    bool operator>(const Step& o) const { return low > o.low; }
  };

  void Pack(std::vector<std::pair<Number, dv::Box2d>> boxes);
  // A node's box, lowest number and free places worked out from its
  // children.
  void Refit(std::size_t level, std::uint32_t index);
  // The nodes from a leaf up after number n with box was filed in it, or
  // taken out of it.
  void FiledUp(std::uint32_t leaf, Number n, const dv::Box2d& box);
  void TakenUp(std::uint32_t leaf, Number n, const dv::Box2d& box);
  bool Meets(const dv::Box2d& box) const;
  void Push(const Step& s);

  std::vector<Place> places_;
  std::vector<std::vector<Node>> levels_;  // [0] the leaves, back() the root alone
  std::vector<std::uint32_t> placeOf_;     // by number; kNone when not in the tree
  std::set<Number> everywhere_;            // numbers whose boxes are not finite
  std::size_t size_ = 0;

  dv::Box2d query_;
  bool queryAll_ = false;
  std::vector<Step> heap_;
  std::set<Number>::const_iterator nextEverywhere_;
};

// Boxes filed under numbers and keys (classes of a caller's entries, such
// that entries of keys apart never pair), an OrderedBoxIndex a key, and a
// search that reads the keys it is given, each with a box of its own, and
// hands out the numbers it finds in all of them lowest first, one at a
// time, as one OrderedBoxIndex of those keys' boxes would. Each key's index
// numbers its boxes from 0 in the order of their numbers, so that it holds
// no more than its own boxes however many keys there are.
//
// A box that is not finite meets every box, as in the one index: a number
// filed with one, or under kEveryKey, is handed out by every search; a
// search with one, or of kEveryKey, reads every key with its box (and with
// a box that is not finite hands out every number).
class KeyedBoxIndex {
 public:
  using Number = OrderedBoxIndex::Number;
  using Key = std::int64_t;
  static constexpr Key kEveryKey = std::numeric_limits<Key>::min();
  struct Filed {
    Number n;
    Key key;
    dv::Box2d box;
  };
  struct Sought {
    Key key;
    dv::Box2d box;
  };

  // Files these (numbers all different) in place of all before.
  void Build(std::vector<Filed> boxes);
  // Files one more under a number above every number filed under its key
  // before, removed ones too (a set that grows at its end files so); false,
  // filing nothing, for another number.
  [[nodiscard]] bool Insert(const Filed& f);
  // Takes the number out; false when it is not filed.
  bool Remove(Number n);

  // Starts a search for the numbers filed under the keys sought whose
  // boxes meet the box sought with their key (a key sought twice is read
  // with its first box, one with nothing filed is passed over), handed out
  // by Next lowest first. Filing or removing a box ends the search.
  void Search(const std::vector<Sought>& sought);
  // The search's next number; false when it has handed out all.
  bool Next(Number& n);

 private:
  // A key's boxes: its index, under the places of their numbers in
  // `numbers`, which rise.
  struct Part {
    OrderedBoxIndex index;
    std::vector<Number> numbers;
  };
  // A key's part in the search, by the next number it hands out.
  struct Head {
    Number n;
    Part* part;
    bool operator>(const Head& o) const { return n > o.n; }
  };
  // The key f is filed under: kEveryKey when its box is not finite.
  static Key KeyOf(const Filed& f);
  Part& PartOf(Key key);
  void EndSearch();
  // Starts the part's search with box and puts its first number in the
  // heap.
  void Read(Part& part, const dv::Box2d& box);

  std::unordered_map<Key, Part> byKey_;
  Part* every_ = nullptr;  // kEveryKey's: what every search hands out
  struct Place {
    Part* part = nullptr;  // null when not filed
    Number local = 0;      // its number in the part's index
  };
  std::vector<Place> placeOf_;  // by number
  std::vector<Head> heads_;     // the search's, a heap
  Part* last_ = nullptr;        // what handed out the search's last number
};

}  // namespace wirekit
