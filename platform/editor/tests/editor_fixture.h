#pragma once
// A fresh session and editor for every test.

#include <gtest/gtest.h>

#include "base/session.h"
#include "editor/editor.h"

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    dv::resetSession();
    dv::resetEditor();
    dv::resetDocuments();
  }
  static void answers(std::initializer_list<const wchar_t*> words) {
    for (const wchar_t* w : words) dv::pushAnswer(w);
  }
};
