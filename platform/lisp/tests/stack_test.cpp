// The nesting rule of lisp/stack.h as every routine that recurses on nested
// data keeps it: kMaxNesting lists are followed, a list inside them is the
// first refused, so what one routine makes the others take.

#include <gtest/gtest.h>

#include <string>

#include "ads/rbutil.h"
#include "lisp/error.h"
#include "lisp/rbconv.h"
#include "lisp/stack.h"
#include "lisp/tests/lisp_test_util.h"

using namespace dv::lisp;

namespace {

// "((...(1)...))": `lists` lists around the integer 1.
std::wstring nestedText(int lists) {
  return std::wstring(static_cast<std::size_t>(lists), L'(') + L"1" + std::wstring(static_cast<std::size_t>(lists), L')');
}

Value nested(int lists) {
  Value v = makeInt(1);
  for (int i = 0; i < lists; ++i) v = makeList({v});
  return v;
}

// The same as result buffers: RTLB ... 1 ... RTLE, then `more` integers.
resbuf* nestedRb(int lists, int more = 0) {
  dv::RbChain chain;
  for (int i = 0; i < lists; ++i) chain.add(acutNewRb(RTLB));
  chain.add(dv::rbNewShort(RTSHORT, 1));
  for (int i = 0; i < lists; ++i) chain.add(acutNewRb(RTLE));
  for (int i = 0; i < more; ++i) chain.add(dv::rbNewShort(RTSHORT, 2));
  return chain.release();
}

template <typename F>
std::wstring errorOf(F&& f) {
  try {
    f();
  } catch (const LispError& e) {
    return e.message();
  }
  return L"(no error)";
}

}  // namespace

TEST(StackGuard, EveryRoutineFollowsTheDeepestNestingAndRefusesTheNext) {
  lisptest::FreshDocument doc;
  const int most = kMaxNesting;
  const std::wstring text = nestedText(most);
  const std::wstring ok = L"(no error)";
  const std::wstring tooDeep = L"list nested too deeply";

  // Reading: as many lists as printing writes; a quote is a list too.
  EXPECT_EQ(text, toText(readFirst(text), true));
  EXPECT_EQ(L"(QUOTE " + nestedText(most - 1) + L")", toText(readFirst(L"'" + nestedText(most - 1)), true));
  EXPECT_EQ(L"list nested too deeply on input", errorOf([&] { readFirst(nestedText(most + 1)); }));
  EXPECT_EQ(L"list nested too deeply on input", errorOf([&] { readFirst(L"'" + nestedText(most)); }));

  // Printing and comparing.
  EXPECT_EQ(text, toText(nested(most), true));
  const std::size_t n = most;
  EXPECT_EQ(std::wstring(n, L'(') + L"(...)" + std::wstring(n, L')'), toText(nested(most + 1), true));
  EXPECT_TRUE(equalValues(nested(most), nested(most)));
  EXPECT_EQ(tooDeep, errorOf([&] { equalValues(nested(most + 1), nested(most + 1)); }));

  // LISP to result buffers, also a point list at the depth refused.
  EXPECT_EQ(ok, errorOf([&] { dv::RbPtr(valueToRb(nested(most))); }));
  EXPECT_EQ(tooDeep, errorOf([&] { dv::RbPtr(valueToRb(nested(most + 1))); }));
  Value point = makeList({makeInt(1), makeInt(2)});
  for (int i = 0; i < most; ++i) point = makeList({point});
  EXPECT_EQ(tooDeep, errorOf([&] { dv::RbPtr(valueToRb(point)); }));

  // Result buffers to LISP: a chain of one value is that value, a chain of
  // several and rbToList's answer are a list around them.
  const auto toValue = [](int lists, int more) {
    dv::RbPtr rb(nestedRb(lists, more));
    return errorOf([&] { rbToValue(rb.get()); });
  };
  const auto toList = [](int lists) {
    dv::RbPtr rb(nestedRb(lists));
    return errorOf([&] { rbToList(rb.get()); });
  };
  EXPECT_EQ(ok, toValue(most, 0));
  EXPECT_EQ(tooDeep, toValue(most + 1, 0));
  EXPECT_EQ(ok, toValue(most - 1, 1));
  EXPECT_EQ(tooDeep, toValue(most, 1));
  EXPECT_EQ(ok, toList(most - 1));
  EXPECT_EQ(tooDeep, toList(most));
  dv::RbPtr back(valueToRb(nested(most)));
  EXPECT_EQ(text, toText(rbToValue(back.get()), true));
}
