#pragma once
// Fixtures of the tests that use the editor: a fresh session, editor and
// document list for every test (EditorTest), and the same around a drawing
// database (dvtest::DrawingTest, also the ground of the entity-function,
// LISP and utility-library tests).

#include <gtest/gtest.h>

#include <initializer_list>

#include "base/session.h"
#include "db/tests/dbtest.h"
#include "editor/editor.h"

namespace dvtest {

// A fresh session (transcript, answers, message boxes), editor state and
// document list (one untitled document without a database).
inline void resetEditorSession() {
  dv::resetSession();
  dv::resetEditor();
  dv::resetDocuments();
}

// Queues scripted answers in order.
inline void answers(std::initializer_list<const wchar_t*> words) {
  for (const wchar_t* w : words) dv::pushAnswer(w);
}

// DbTest with a fresh session, editor and document list around its database.
class DrawingTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    resetEditorSession();
  }
  void TearDown() override {
    dv::resetDocuments();
    dv::resetEditor();
    DbTest::TearDown();
    dv::resetSession();
  }
  // Makes the database the current document's, as an open drawing is (the
  // editor then works on it); answers that document.
  AcApDocument* bindDocument() {
    AcApDocument* doc = acDocManager->curDocument();
    dv::setDocumentDatabase(doc, db.get());
    return doc;
  }
  static void answers(std::initializer_list<const wchar_t*> words) { dvtest::answers(words); }
};

}  // namespace dvtest

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override { dvtest::resetEditorSession(); }
  void TearDown() override { dvtest::resetEditorSession(); }
  static void answers(std::initializer_list<const wchar_t*> words) { dvtest::answers(words); }
};
