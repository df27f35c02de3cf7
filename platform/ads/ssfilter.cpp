#include "ads/ssfilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <unordered_map>

#include "ads/entfuncs.h"
#include "ads/rbutil.h"
#include "ads/wcmatch.h"
#include "base/strutil.h"
#include "db/dbentity.h"

namespace dv {

// (Named, not anonymous: a filter's tests hold operators.)
namespace ssfilter_detail {
// A test's operator, read from its text once: "*", "=", the three forms of
// "not equal", the four orderings, and "&" and "&=" on integers.
enum class Op : unsigned char { kAll, kEq, kNe, kLt, kLe, kGt, kGe, kBitsAny, kBitsAll };

// The operator a text names, or false.
bool opOf(std::wstring_view text, Op& op) {
  static constexpr std::pair<std::wstring_view, Op> kNames[] = {
      {L"*", Op::kAll}, {L"=", Op::kEq},  {L"!=", Op::kNe}, {L"/=", Op::kNe}, {L"<>", Op::kNe},      {L"<", Op::kLt},
      {L"<=", Op::kLe}, {L">", Op::kGt}, {L">=", Op::kGe}, {L"&", Op::kBitsAny}, {L"&=", Op::kBitsAll}};
  for (const auto& [name, o] : kNames)
    if (text == name) {
      op = o;
      return true;
    }
  return false;
}
bool isRelational(Op op) { return op != Op::kBitsAny && op != Op::kBitsAll; }
}  // namespace ssfilter_detail
using ssfilter_detail::Op;

struct SelectionFilter::Node {
  enum Kind { kTest, kAnd, kOr, kXor, kNot } kind = kTest;
  std::vector<std::unique_ptr<Node>> children;
  // kTest: the group and how it is compared; ops has one operator, or one
  // per coordinate for a point.
  DxfItem item;
  std::vector<Op> ops;
  // Read from the above once, as the test is made: every operator "*"
  // (the test always passes), and a string's pattern.
  bool always = false;
  std::unique_ptr<WcPattern> pattern;
  // A test of group 0 or 8: its place among the filter's type tests or
  // layer tests, whose answers a selection keeps (Scratch).
  int slot = -1;
};

namespace {

using Node = SelectionFilter::Node;

constexpr double kFilterTolerance = 1e-10;

std::wstring trimmed(const std::wstring& s) {
  const auto b = s.find_first_not_of(L" \t");
  if (b == std::wstring::npos) return L"";
  return s.substr(b, s.find_last_not_of(L" \t") - b + 1);
}

// The operators of a -4 item for a group of this kind, or false.
bool operatorsFor(const std::wstring& text, RbKind kind, std::vector<Op>& ops) {
  using ssfilter_detail::isRelational;
  using ssfilter_detail::opOf;
  ops.clear();
  Op op = Op::kAll;
  if (kind == RbKind::kPoint) {
    std::size_t start = 0;
    while (true) {
      const std::size_t comma = text.find(L',', start);
      if (!opOf(trimmed(text.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start)), op) ||
          !isRelational(op))
        return false;
      ops.push_back(op);
      if (comma == std::wstring::npos) break;
      start = comma + 1;
    }
    if (ops.size() > 3) return false;
    if (ops.size() == 1) ops.assign(3, ops[0]);
    while (ops.size() < 3) ops.push_back(Op::kAll);
    return true;
  }
  if (!opOf(trimmed(text), op)) return false;
  switch (kind) {
    case RbKind::kShort:
    case RbKind::kLong:
    case RbKind::kInt64: break;
    case RbKind::kReal:
      if (!isRelational(op)) return false;
      break;
    default:  // strings, names, binary: equal or not
      if (op != Op::kEq && op != Op::kAll && op != Op::kNe) return false;
      break;
  }
  ops.push_back(op);
  return true;
}

class Parser {
 public:
  Parser(const DxfItems& items, std::wstring* why) : items_(items), why_(why) {}

  // Tests up to a closer (or the end when closer is empty).
  bool sequence(const std::wstring& closer, std::vector<std::unique_ptr<Node>>& out) {
    while (pos_ < items_.size()) {
      const DxfItem& it = items_[pos_];
      if (it.code == -4) {
        const std::wstring op = toUpper(trimmed(it.text));
        if (op == L"AND>" || op == L"OR>" || op == L"XOR>" || op == L"NOT>") {
          if (op != closer) return refuse(L"unexpected " + op);
          ++pos_;
          return true;
        }
        if (op == L"<AND" || op == L"<OR" || op == L"<XOR" || op == L"<NOT") {
          ++pos_;
          auto node = std::make_unique<Node>();
          const std::wstring name = op.substr(1);
          node->kind = name == L"AND" ? Node::kAnd : name == L"OR" ? Node::kOr : name == L"XOR" ? Node::kXor : Node::kNot;
          if (!sequence(name + L">", node->children)) return false;
          const std::size_t n = node->children.size();
          if ((node->kind == Node::kNot && n != 1) || (node->kind == Node::kXor && n != 2) || n == 0)
            return refuse(op + L" with " + std::to_wstring(n) + L" tests");
          out.push_back(std::move(node));
          continue;
        }
        ++pos_;
        if (pos_ >= items_.size() || items_[pos_].code == -4) return refuse(L"operator " + op + L" without a group");
        auto node = test(items_[pos_], it.text);
        if (!node) return false;
        out.push_back(std::move(node));
        ++pos_;
        continue;
      }
      auto node = test(it, L"=");
      if (!node) return false;
      out.push_back(std::move(node));
      ++pos_;
    }
    if (!closer.empty()) return refuse(L"missing " + closer);
    return true;
  }

 private:
  std::unique_ptr<Node> test(const DxfItem& it, const std::wstring& opText) {
    if (it.code == -3 || it.code >= 1000 || it.code > 4999 || it.kind == RbKind::kNone) {
      refuse(L"group " + std::to_wstring(it.code) + L" cannot be filtered");
      return nullptr;
    }
    auto node = std::make_unique<Node>();
    node->item = it;
    if (!operatorsFor(opText, it.kind, node->ops)) {
      refuse(L"operator " + opText + L" does not apply to group " + std::to_wstring(it.code));
      return nullptr;
    }
    node->always = std::all_of(node->ops.begin(), node->ops.end(), [](Op op) { return op == Op::kAll; });
    if (it.kind == RbKind::kString) node->pattern = std::make_unique<WcPattern>(it.text);
    return node;
  }
  bool refuse(const std::wstring& reason) {
    if (why_ && why_->empty()) *why_ = reason;
    return false;
  }

  const DxfItems& items_;
  std::wstring* why_;
  std::size_t pos_ = 0;
};

bool compareReal(Op op, double a, double b) {
  const bool eq = std::fabs(a - b) <= kFilterTolerance;
  switch (op) {
    case Op::kAll: return true;
    case Op::kEq: return eq;
    case Op::kNe: return !eq;
    case Op::kLt: return a < b && !eq;
    case Op::kLe: return a < b || eq;
    case Op::kGt: return a > b && !eq;
    case Op::kGe: return a > b || eq;
    case Op::kBitsAny:
    case Op::kBitsAll: return false;
  }
  return false;
}

bool compareInt(Op op, std::int64_t a, std::int64_t b) {
  switch (op) {
    case Op::kAll: return true;
    case Op::kEq: return a == b;
    case Op::kNe: return a != b;
    case Op::kLt: return a < b;
    case Op::kLe: return a <= b;
    case Op::kGt: return a > b;
    case Op::kGe: return a >= b;
    case Op::kBitsAny: return (a & b) != 0;
    case Op::kBitsAll: return (a & b) == b;
  }
  return false;
}

bool valueMatches(const Node& t, const DxfItem& have) {
  const DxfItem& want = t.item;
  const Op op = t.ops[0];
  switch (want.kind) {
    case RbKind::kString: {
      if (have.kind != RbKind::kString) return false;
      const bool m = t.pattern->matches(have.text, true);
      return op == Op::kNe ? !m : m;
    }
    case RbKind::kShort:
    case RbKind::kLong:
    case RbKind::kInt64: {
      int v = 0;
      return have.getInt(v) && compareInt(op, v, want.integer);
    }
    case RbKind::kReal: {
      double v = 0;
      return have.getReal(v) && compareReal(op, v, want.real);
    }
    case RbKind::kPoint:
      return have.kind == RbKind::kPoint && compareReal(t.ops[0], have.point.x, want.point.x) &&
             compareReal(t.ops[1], have.point.y, want.point.y) && compareReal(t.ops[2], have.point.z, want.point.z);
    case RbKind::kName: {
      const bool eq = have.kind == RbKind::kName && have.id == want.id;
      return op == Op::kNe ? !eq : eq;
    }
    case RbKind::kBinary: {
      const bool eq = have.kind == RbKind::kBinary && have.binary == want.binary;
      return op == Op::kNe ? !eq : eq;
    }
    case RbKind::kNone: return false;
  }
  return false;
}

// Whether one test holds on the items (one of them of its code matches).
bool testHolds(const Node& n, std::span<const DxfItem> items) {
  if (n.always) return true;
  for (const DxfItem& it : items)
    if (it.code == n.item.code && valueMatches(n, it)) return true;
  return false;
}

// The answers of the tests of groups 0 and 8 for one entity, by slot, where
// they are known already (the items then hold neither group).
struct Known {
  const char* type = nullptr;
  const char* layer = nullptr;
};

bool evaluate(const Node& n, std::span<const DxfItem> items, const Known& known) {
  switch (n.kind) {
    case Node::kTest:
      if (n.slot >= 0 && n.item.code == 0 && known.type) return known.type[n.slot] != 0;
      if (n.slot >= 0 && n.item.code == 8 && known.layer) return known.layer[n.slot] != 0;
      return testHolds(n, items);
    case Node::kAnd:
      for (const auto& c : n.children)
        if (!evaluate(*c, items, known)) return false;
      return true;
    case Node::kOr:
      for (const auto& c : n.children)
        if (evaluate(*c, items, known)) return true;
      return false;
    case Node::kXor: return evaluate(*n.children[0], items, known) != evaluate(*n.children[1], items, known);
    case Node::kNot: return !evaluate(*n.children[0], items, known);
  }
  return false;
}

// The tests of the tree, in order.
void collectTests(Node& n, std::vector<Node*>& out) {
  if (n.kind == Node::kTest) out.push_back(&n);
  for (const auto& c : n.children) collectTests(*c, out);
}

}  // namespace

SelectionFilter::SelectionFilter() = default;
SelectionFilter::~SelectionFilter() = default;

bool SelectionFilter::parse(const resbuf* filter, std::wstring* why) {
  root_.reset();
  if (!filter) return true;
  DxfItems items = dxfItemsFromList(filter);
  for (DxfItem& it : items)
    if (it.code == RTDXF0) it.code = 0;  // group 0 as an ADS list carries it
  auto root = std::make_unique<Node>();
  root->kind = Node::kAnd;
  Parser parser(items, why);
  if (!parser.sequence(L"", root->children)) return false;
  root_ = std::move(root);
  codes_.clear();
  itemCodes_.clear();
  for (const DxfItem& it : items)
    if (it.code != -4 && std::find(codes_.begin(), codes_.end(), it.code) == codes_.end()) {
      codes_.push_back(it.code);
      if (it.code != 0 && it.code != 8) itemCodes_.push_back(it.code);
    }
  typeTests_.clear();
  layerTests_.clear();
  std::vector<Node*> tests;
  collectTests(*root_, tests);
  for (Node* t : tests) {
    std::vector<const Node*>* slots = t->item.code == 0 ? &typeTests_ : t->item.code == 8 ? &layerTests_ : nullptr;
    if (!slots) continue;
    t->slot = static_cast<int>(slots->size());
    slots->push_back(t);
  }
  return true;
}

bool SelectionFilter::empty() const { return !root_ || root_->children.empty(); }

bool SelectionFilter::matches(const DxfItems& entityItems) const {
  if (empty()) return true;
  return evaluate(*root_, entityItems, Known());
}

namespace {
// Fills the items of a list from its start, item by item, reusing the
// items already there (and their texts' room) from entity to entity.
class ReusingSink final : public DxfItemSink {
 public:
  explicit ReusingSink(DxfItems& items) : items_(items) {}
  std::size_t used() const { return used_; }
  void put(const DxfItem& item) override { next() = item; }
  void insert(std::size_t at, const DxfItems& items) override {
    items_.resize(used_);
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(at, used_)), items.begin(), items.end());
    used_ = items_.size();
  }
  void putText(int code, std::wstring_view text) override {
    DxfItem& it = next(code, RbKind::kString);
    it.text.assign(text);
  }

 private:
  DxfItem& next() {
    if (used_ == items_.size()) items_.emplace_back();
    return items_[used_++];
  }
  DxfItem& next(int code, RbKind kind) {
    DxfItem& it = next();
    it.code = code;
    it.kind = kind;
    it.flat = false;
    return it;
  }
  DxfItems& items_;
  std::size_t used_ = 0;
};
}  // namespace

struct SelectionFilter::Scratch::Memo {
  const SelectionFilter* filter = nullptr;
  DxfItems items;
  // What is known of each class met: whether its fields give every group
  // the filter compares (else each entity of it is listed whole), and the
  // answers of the type tests, by slot.
  struct ClassAnswers {
    const AcRxClass* cls = nullptr;
    bool byFields = false;
    std::vector<char> type;
  };
  std::vector<ClassAnswers> classes;
  std::size_t lastClass = 0;
  // The answers of the layer tests of each layer met, layerTests_.size()
  // of them from the offset the map gives; the last few layers met are
  // looked through first (a drawing's entities come on a handful of
  // layers).
  std::unordered_map<AcDbObjectId, std::size_t> layerAt;
  std::vector<char> layerAnswers;
  struct Recent {
    AcDbObjectId layer;
    std::size_t at = 0;
  };
  std::array<Recent, 8> recent;
  std::size_t recentCount = 0, recentNext = 0;
};

SelectionFilter::Scratch::Scratch() = default;
SelectionFilter::Scratch::~Scratch() = default;

bool SelectionFilter::matches(const AcDbObject* obj, const AcDbObjectId& id, Scratch& scratch) const {
  if (empty()) return true;
  if (!scratch.memo_ || scratch.memo_->filter != this) {
    scratch.memo_ = std::make_unique<Scratch::Memo>();
    scratch.memo_->filter = this;
  }
  Scratch::Memo& m = *scratch.memo_;
  const auto whole = [&] {
    entityListItems(id, m.items, false, {}, true);
    return evaluate(*root_, m.items, Known());
  };
  // An object of another program's drawing keeps groups of its own: its
  // whole list decides.
  if (!obj || obj->isErased() || !obj->keptGroups().empty()) return whole();

  // The class: met before, or found out on this entity.
  const AcRxClass* cls = obj->isA();
  if (m.lastClass >= m.classes.size() || m.classes[m.lastClass].cls != cls) {
    auto it = std::find_if(m.classes.begin(), m.classes.end(), [&](const auto& c) { return c.cls == cls; });
    if (it == m.classes.end()) {
      Scratch::Memo::ClassAnswers c;
      c.cls = cls;
      // Whether each group is given by the fields depends on the class
      // alone (proxies and classes without a table never are); so does
      // the type name.
      ReusingSink sink(m.items);
      c.byFields = std::all_of(codes_.begin(), codes_.end(), [&](int code) { return entityGroupItems(obj, code, sink); });
      c.byFields = c.byFields && (layerTests_.empty() || AcDbEntity::cast(obj));
      if (c.byFields)
        for (const Node* t : typeTests_)
          c.type.push_back(testHolds(*t, std::span<const DxfItem>(m.items.data(), sink.used())) ? 1 : 0);
      m.classes.push_back(std::move(c));
      it = m.classes.end() - 1;
    }
    m.lastClass = static_cast<std::size_t>(it - m.classes.begin());
  }
  const Scratch::Memo::ClassAnswers& c = m.classes[m.lastClass];
  if (!c.byFields) return whole();
  Known known;
  known.type = c.type.data();

  // The layer: its name tested once.
  if (!layerTests_.empty()) {
    const AcDbObjectId layer = static_cast<const AcDbEntity*>(obj)->layerId();
    std::size_t k = 0;
    while (k < m.recentCount && m.recent[k].layer != layer) ++k;
    if (k == m.recentCount) {
      auto [at, made] = m.layerAt.try_emplace(layer, m.layerAnswers.size());
      if (made) {
        ReusingSink sink(m.items);
        entityGroupItems(obj, 8, sink);
        for (const Node* t : layerTests_)
          m.layerAnswers.push_back(testHolds(*t, std::span<const DxfItem>(m.items.data(), sink.used())) ? 1 : 0);
      }
      k = m.recentNext;
      m.recent[k] = {layer, at->second};
      m.recentNext = (m.recentNext + 1) % m.recent.size();
      m.recentCount = std::min(m.recentCount + 1, m.recent.size());
    }
    known.layer = m.layerAnswers.data() + m.recent[k].at;
  }

  // Any other group: its items, from the fields.
  ReusingSink sink(m.items);
  for (int code : itemCodes_)
    if (!entityGroupItems(obj, code, sink)) return whole();
  return evaluate(*root_, std::span<const DxfItem>(m.items.data(), sink.used()), known);
}

}  // namespace dv
