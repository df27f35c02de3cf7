#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "mfc/cstringarray.h"

TEST(CArray, GrowsValueInitialisedAndRefusesIndexesOutside) {
  CUIntArray counts;
  counts.SetSize(3);
  EXPECT_EQ(3, counts.GetSize());
  EXPECT_EQ(0u, counts[2]);
  counts.SetAtGrow(5, 9);
  EXPECT_EQ(6, counts.GetCount());
  EXPECT_EQ(0u, counts[4]);
  EXPECT_EQ(9u, counts.GetAt(5));
  EXPECT_EQ(5, counts.GetUpperBound());

  EXPECT_THROW(counts.GetAt(6), std::out_of_range);
  EXPECT_THROW(counts[-1], std::out_of_range);
  EXPECT_THROW(counts.SetAt(6, 1), std::out_of_range);
  EXPECT_THROW(counts.RemoveAt(4, 3), std::out_of_range);
  EXPECT_EQ(6, counts.GetSize());
}

TEST(CArray, StringArrayInsertRemoveAppendAndCopy) {
  CStringArray words;
  EXPECT_EQ(0, words.Add(L"G01"));
  EXPECT_EQ(1, words.Add(CString(L"X10")));
  words.InsertAt(1, L"Y5", 2);
  words.InsertAt(6, L"end");  // past the end: grows with empty strings
  ASSERT_EQ(7, words.GetSize());
  EXPECT_EQ(CString(L"Y5"), words[2]);
  EXPECT_EQ(CString(L"X10"), words[3]);
  EXPECT_TRUE(words[5].IsEmpty());
  words.RemoveAt(1, 2);
  EXPECT_EQ(CString(L"X10"), words[1]);

  // An element of the array itself, inserted into it.
  words.InsertAt(0, words[1]);
  EXPECT_EQ(CString(L"X10"), words[0]);

  CStringArray copy;
  copy.Copy(words);
  const INT_PTR before = copy.GetSize();
  EXPECT_EQ(before, copy.Append(copy));
  EXPECT_EQ(2 * words.GetSize(), copy.GetSize());
  copy.RemoveAll();
  EXPECT_TRUE(copy.IsEmpty());
}

TEST(CArray, TemporariesAreMovedInAndGrowthMovesTheElements) {
  // Elements that own memory and cannot be copied: Add of a temporary and
  // every growth of the array must move them.
  CArray<std::unique_ptr<int>, const std::unique_ptr<int>&> owners;
  for (int k = 0; k < 100; ++k) EXPECT_EQ(k, owners.Add(std::make_unique<int>(k)));
  ASSERT_EQ(100, owners.GetSize());
  for (int k = 0; k < 100; ++k) EXPECT_EQ(k, *owners[k]);

  // A by-value argument type keeps its one Add.
  CUIntArray values;
  EXPECT_EQ(0, values.Add(7u));
  EXPECT_EQ(7u, values[0]);
}
