#include "ads/ssfilter.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "ads/entfuncs.h"
#include "ads/rbutil.h"
#include "ads/wcmatch.h"
#include "base/strutil.h"

namespace dv {

struct SelectionFilter::Node {
  enum Kind { kTest, kAnd, kOr, kXor, kNot } kind = kTest;
  std::vector<std::unique_ptr<Node>> children;
  // kTest: the group and how it is compared; ops has one operator, or one
  // per coordinate for a point.
  DxfItem item;
  std::vector<std::wstring> ops;
  // Read from the above once, as the test is made: every operator "*"
  // (the test always passes), and a string's pattern.
  bool always = false;
  std::unique_ptr<WcPattern> pattern;
};

namespace {

using Node = SelectionFilter::Node;

constexpr double kFilterTolerance = 1e-10;

bool isRelational(const std::wstring& op) {
  return op == L"=" || op == L"!=" || op == L"/=" || op == L"<>" || op == L"<" || op == L"<=" || op == L">" ||
         op == L">=" || op == L"*";
}
bool isNotEqual(const std::wstring& op) { return op == L"!=" || op == L"/=" || op == L"<>"; }

std::wstring trimmed(const std::wstring& s) {
  const auto b = s.find_first_not_of(L" \t");
  if (b == std::wstring::npos) return L"";
  return s.substr(b, s.find_last_not_of(L" \t") - b + 1);
}

// The operators of a -4 item for a group of this kind, or false.
bool operatorsFor(const std::wstring& text, RbKind kind, std::vector<std::wstring>& ops) {
  ops.clear();
  if (kind == RbKind::kPoint) {
    std::size_t start = 0;
    while (true) {
      const std::size_t comma = text.find(L',', start);
      ops.push_back(trimmed(text.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start)));
      if (comma == std::wstring::npos) break;
      start = comma + 1;
    }
    if (ops.size() > 3) return false;
    for (const std::wstring& op : ops)
      if (!isRelational(op)) return false;
    if (ops.size() == 1) ops.assign(3, ops[0]);
    while (ops.size() < 3) ops.push_back(L"*");
    return true;
  }
  const std::wstring op = trimmed(text);
  switch (kind) {
    case RbKind::kShort:
    case RbKind::kLong:
    case RbKind::kInt64:
      if (!isRelational(op) && op != L"&" && op != L"&=") return false;
      break;
    case RbKind::kReal:
      if (!isRelational(op)) return false;
      break;
    default:  // strings, names, binary: equal or not
      if (op != L"=" && op != L"*" && !isNotEqual(op)) return false;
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
    node->always = std::all_of(node->ops.begin(), node->ops.end(), [](const std::wstring& op) { return op == L"*"; });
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

bool compareReal(const std::wstring& op, double a, double b) {
  const bool eq = std::fabs(a - b) <= kFilterTolerance;
  if (op == L"*") return true;
  if (op == L"=") return eq;
  if (isNotEqual(op)) return !eq;
  if (op == L"<") return a < b && !eq;
  if (op == L"<=") return a < b || eq;
  if (op == L">") return a > b && !eq;
  if (op == L">=") return a > b || eq;
  return false;
}

bool compareInt(const std::wstring& op, std::int64_t a, std::int64_t b) {
  if (op == L"*") return true;
  if (op == L"=") return a == b;
  if (isNotEqual(op)) return a != b;
  if (op == L"<") return a < b;
  if (op == L"<=") return a <= b;
  if (op == L">") return a > b;
  if (op == L">=") return a >= b;
  if (op == L"&") return (a & b) != 0;
  if (op == L"&=") return (a & b) == b;
  return false;
}

bool valueMatches(const Node& t, const DxfItem& have) {
  const DxfItem& want = t.item;
  const std::wstring& op = t.ops[0];
  switch (want.kind) {
    case RbKind::kString: {
      if (have.kind != RbKind::kString) return false;
      const bool m = t.pattern->matches(have.text, true);
      return isNotEqual(op) ? !m : m;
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
      return isNotEqual(op) ? !eq : eq;
    }
    case RbKind::kBinary: {
      const bool eq = have.kind == RbKind::kBinary && have.binary == want.binary;
      return isNotEqual(op) ? !eq : eq;
    }
    case RbKind::kNone: return false;
  }
  return false;
}

bool evaluate(const Node& n, std::span<const DxfItem> items) {
  switch (n.kind) {
    case Node::kTest: {
      if (n.always) return true;
      for (const DxfItem& it : items)
        if (it.code == n.item.code && valueMatches(n, it)) return true;
      return false;
    }
    case Node::kAnd:
      for (const auto& c : n.children)
        if (!evaluate(*c, items)) return false;
      return true;
    case Node::kOr:
      for (const auto& c : n.children)
        if (evaluate(*c, items)) return true;
      return false;
    case Node::kXor: return evaluate(*n.children[0], items) != evaluate(*n.children[1], items);
    case Node::kNot: return !evaluate(*n.children[0], items);
  }
  return false;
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
  for (const DxfItem& it : items)
    if (it.code != -4 && std::find(codes_.begin(), codes_.end(), it.code) == codes_.end()) codes_.push_back(it.code);
  return true;
}

bool SelectionFilter::empty() const { return !root_ || root_->children.empty(); }

bool SelectionFilter::matches(const DxfItems& entityItems) const {
  if (empty()) return true;
  return evaluate(*root_, entityItems);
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

bool SelectionFilter::matches(const AcDbObject* obj, const AcDbObjectId& id, DxfItems& scratch) const {
  if (empty()) return true;
  // Only the items of the groups tested decide, so those alone do.
  ReusingSink sink(scratch);
  for (int code : codes_)
    if (!entityGroupItems(obj, code, sink)) {
      entityListItems(id, scratch, false, {}, true);
      return evaluate(*root_, scratch);
    }
  return evaluate(*root_, std::span<const DxfItem>(scratch.data(), sink.used()));
}

}  // namespace dv
