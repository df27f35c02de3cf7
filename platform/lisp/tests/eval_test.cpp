/*
 * Tests the LISP interpreter by evaluating source text and comparing the printed result with the
 * expected text, where a failure prints as "error: <message> in <innermost form>". Most tests are
 * tables of Case entries that expectAll runs one by one, each under its own
 * lisptest::FreshDocument. Others call dv::lisp::evalText or evalFile directly to check form and
 * error counts, line numbers, the transcript and the on-error policy. One test runs the
 * interpreter on a pthread with a 512 KB stack to check that deep recursion ends in the
 * interpreter's error.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <string>
#include <vector>

#include "base/session.h"
#include "base/userbreak.h"
#include "lisp/interp.h"
#include "lisp/tests/lisp_test_util.h"

using lisptest::run;

namespace {
// One table row: the source text handed to run and the exact text run must return, printed value
// or error line alike.
struct Case {
  const wchar_t* expr;
  const wchar_t* expected;
};

// Runs each case in [begin, end) under its own FreshDocument, so a symbol one row sets is read
// only by that row; on a mismatch the failing source text is streamed into the message.
void expectAll(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    lisptest::FreshDocument doc;
    EXPECT_EQ(c->expected, run(c->expr)) << c->expr;
  }
}
// Works on any built-in array of Case, since std::begin and std::end give its bounds.
#define EXPECT_CASES(cases) expectAll(std::begin(cases), std::end(cases))
}  // namespace

// Covers setq shapes, conditionals, loops, lambda and defun, and the errors each raises for bad
// input.
TEST(Eval, SpecialForms) {
  const Case cases[] = {
      {L"(setq a 1 b (+ a 1)) (list a b)", L"(1 2)"},
      {L"(setq)", L"error: too few arguments in (SETQ)"},
      {L"(setq a)", L"error: too few arguments in (SETQ A)"},
      {L"(setq 1 2)", L"error: bad argument type: symbolp: 1 in (SETQ 1 2)"},
      {L"(setq t 2)", L"error: attempt to set a constant: T in (SETQ T 2)"},
      // The shape is checked before anything is set.
      {L"(setq a 1 b)", L"error: too few arguments in (SETQ A 1 B)"},
      {L"(setq a 1 b 2 . c)", L"error: bad list: (A 1 B 2 . C) in (SETQ A 1 B 2 . C)"},
      {L"(setq a . 1)", L"error: bad list: (A . 1) in (SETQ A . 1)"},
      {L"(setq a 1 b . 2)", L"error: bad list: (A 1 B . 2) in (SETQ A 1 B . 2)"},
      {L"(quote (a b))", L"(A B)"},
      {L"(if nil 1 2)", L"2"},
      {L"(if 0 1 2)", L"1"},
      {L"(if nil 1)", L"nil"},
      {L"(if)", L"error: too few arguments in (IF)"},
      {L"(cond ((= 1 2) 'a) ((= 1 1) 'b 'c) (t 'd))", L"C"},
      {L"(cond ((+ 1 2)))", L"3"},
      {L"(cond (nil 1))", L"nil"},
      {L"(setq i 0 s 0) (while (< i 5) (setq s (+ s i) i (1+ i))) s", L"10"},
      {L"(setq i 0) (while (< i 3) (setq i (1+ i)) (* i 10))", L"30"},
      {L"(while nil 1)", L"nil"},
      {L"(setq s 0) (foreach x '(1 2 3) (setq s (+ s x)))", L"6"},
      {L"(setq x 'outer) (foreach x '(1 2) x) x", L"OUTER"},
      {L"(foreach x 5 x)", L"error: bad argument type: listp: 5 in (FOREACH X 5 X)"},
      {L"(setq n 0) (repeat 4 (setq n (+ n 2)))", L"8"},
      {L"(repeat 0 1)", L"nil"},
      {L"(repeat -3 1)", L"nil"},
      {L"(repeat 1.5 1)", L"error: bad argument type: fixnump: 1.5 in (REPEAT 1.5 1)"},
      {L"(progn 1 2 3)", L"3"},
      {L"(progn)", L"nil"},
      {L"(and 1 2)", L"T"},
      {L"(and 1 nil (car 5))", L"nil"},  // stops at the first nil
      {L"(and)", L"T"},
      {L"(or nil 2)", L"T"},
      {L"(or nil nil)", L"nil"},
      {L"(or 1 (car 5))", L"T"},
      {L"((lambda (x y) (* x y)) 3 4)", L"12"},
      {L"(mapcar '(lambda (x) (* x x)) '(1 2 3))", L"(1 4 9)"},
      {L"(mapcar (function (lambda (x) (1+ x))) '(1 2))", L"(2 3)"},
      {L"(defun sq (x) (* x x))", L"SQ"},
      {L"(defun sq (x) (* x x)) (sq 5)", L"25"},
      {L"(defun f () ) (f)", L"nil"},
      {L"(defun f (1) 1)", L"error: bad argument type: symbolp: 1 in (DEFUN F (1) 1)"},
      {L"(defun f (a b) a) (f 1)", L"error: too few arguments in (F 1)"},
      {L"(defun f (a) a) (f 1 2)", L"error: too many arguments in (F 1 2)"},
      {L"(eq 'Abc 'aBC)", L"T"},
      {L"(setq #opoint '((1.0 2.0 0))) (car #opoint)", L"(1.0 2.0 0)"},
  };
  // Each row runs in its own document, so the 'a' set by the first row is not seen by later rows.
  EXPECT_CASES(cases);
  // A malformed setq sets nothing, not even its first pair.
  lisptest::FreshDocument doc;
  // The first form sets a to 5; the second is malformed and fails. kContinue lets the text run to
  // its end, yet ok is false because an error occurred.
  EXPECT_FALSE(dv::lisp::evalText(L"(setq a 5)\n(setq a 1 b)", dv::lisp::OnError::kContinue).ok);
  // Still 5: had the malformed setq assigned its complete first pair before checking its shape, a
  // would read 1 here.
  EXPECT_EQ(L"5", run(L"a"));
}

// Shares one document across all runs, so later checks read what earlier calls left behind.
TEST(Eval, DefunLocalsAreDynamicAndRestored) {
  lisptest::FreshDocument doc;
  // a is a parameter, b a local: both get their outer values back, c is
  // global and keeps what the call set. The callee sees the caller's
  // binding of a (dynamic scope).
  EXPECT_EQ(L"(50 1 2 5 nil)", run(L"(setq a 1 b 2)"
                                   L"(defun peek () a)"
                                   L"(defun f (a / b) (setq b a c (peek)) (setq d b) (* b 10))"
                                   L"(list (f 5) a b c (boundp 'zz))"));
  // g takes no parameters and one local; the local reads nil without any setq.
  EXPECT_EQ(L"nil", run(L"(defun g (/ loc) loc) (g)")) << "a local starts as nil";
  // An error inside the call still restores the outer values, and a
  // symbol unbound before the call is unbound again.
  EXPECT_EQ(L"error: divide by zero in (/ A 0)", run(L"(setq a 7) (defun h (a / fresh) (setq fresh 1) (/ a 0)) (h 1)"));
  // a is back to the 7 set before the call, and fresh, unbound before, is unbound again.
  EXPECT_EQ(L"(7 nil)", run(L"(list a (boundp 'fresh))"));
}

// Recursion through user functions, up to the interpreter's stack limit and deeply nested data.
TEST(Eval, Recursion) {
  lisptest::FreshDocument doc;
  // 10! = 3628800, through ten nested calls of fact.
  EXPECT_EQ(L"3628800", run(L"(defun fact (n) (if (<= n 1) 1 (* n (fact (1- n))))) (fact 10)"));
  EXPECT_EQ(L"55", run(L"(defun fib (n) (if (< n 2) n (+ (fib (- n 1)) (fib (- n 2))))) (fib 10)"));
  EXPECT_EQ(L"(3 2 1)", run(L"(defun rev (l) (if l (append (rev (cdr l)) (list (car l))))) (rev '(1 2 3))"));
  // Runaway recursion is an error, not a crash; the interpreter stays usable.
  EXPECT_EQ(0u, run(L"(defun loop (n) (+ 1 (loop n))) (loop 1)").rfind(L"error: internal stack limit reached in (", 0));
  // The first call after the stack-limit error must evaluate normally.
  EXPECT_EQ(L"2", run(L"(1+ 1)"));
  // A long list is built and freed without deep recursion.
  EXPECT_EQ(L"200000", run(L"(setq l nil i 0) (repeat 200000 (setq l (cons i l))) (length l)"));
  // Deeply nested data: compared, printed and freed without a crash.
  EXPECT_EQ(L"error: list nested too deeply in (EQUAL D E)",
            run(L"(setq d nil e nil) (repeat 5000 (setq d (list d) e (list e))) (equal d e)"));
  // Printing the 5000-deep list cuts it short with "(...)" instead of recursing to the bottom.
  EXPECT_NE(std::wstring::npos, run(L"(princ d)").find(L"(...)"));
  // Dropping both deep lists frees them; setq answers with its last value, nil.
  EXPECT_EQ(L"nil", run(L"(setq d nil e nil)"));
}

// A small stack (a thread's own of 512 KB, as a process gets under a small
// `ulimit -s`) evaluates, and recursion of any depth still ends in the
// interpreter's error, also where each call reads, prints or compares
// deeply nested data on the little stack the deepest call has left.
TEST(Eval, ASmallStackEvaluatesAndDeepRecursionEndsInAnError) {
  // One document serves every run on the worker thread below.
  lisptest::FreshDocument doc;
  // Filled only by the worker thread and read after pthread_join, so the two threads never touch
  // it at the same time.
  std::vector<std::wstring> got;
  // Six results are pushed in order: a plain sum, the runaway loop, three recursions each
  // repeating a deep operation, then a plain call.
  const auto body = [&] {
    got.push_back(run(L"(+ 1 2)"));
    got.push_back(run(L"(defun loop (n) (+ 1 (loop n))) (loop 1)"));
    // Builds d and e as 999 nested one-item lists and s as 999 nested pairs of parentheses, so
    // read, equal and prin1 each meet nesting 999 deep.
    run(L"(setq d nil e nil s \"\") (repeat 999 (setq d (list d) e (list e) s (strcat \"(\" s \")\")))");
    // Each op runs inside an endless recursion, so it is eventually reached with almost no stack
    // left.
    for (const wchar_t* op : {L"(read s)", L"(equal d e)", L"(prin1 d)"})
      got.push_back(run(L"(defun deeper () " + std::wstring(op) + L" (deeper)) (deeper)"));
    // After all the errors, a simple call must still give 2.
    got.push_back(run(L"(1+ 1)"));
  };
  // The stack size must be set on the attributes before pthread_create; 512 << 10 is 524288 bytes.
  pthread_attr_t attr;
  ASSERT_EQ(0, pthread_attr_init(&attr));
  ASSERT_EQ(0, pthread_attr_setstacksize(&attr, 512 << 10));
  // The captureless lambda converts to the function pointer pthread_create needs, and gets body
  // back through the void* argument; the const is cast away only to pass that pointer.
  pthread_t thread;
  ASSERT_EQ(0, pthread_create(
                   &thread, &attr, [](void* f) -> void* { (*static_cast<decltype(body)*>(f))(); return nullptr; },
                   const_cast<void*>(static_cast<const void*>(&body))));
  // Waits for the worker, so got is complete before it is checked.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  // Exactly six results: the thread finished body rather than stopping partway.
  ASSERT_EQ(6u, got.size());
  EXPECT_EQ(L"3", got[0]);
  // Only the prefix is compared; the text after "in (" depends on where the limit was hit.
  EXPECT_EQ(0u, got[1].rfind(L"error: internal stack limit reached in (", 0)) << got[1];
  // Results 2 to 4: whichever check trips first, the stack limit or the nesting limit, must end
  // the run in an error.
  for (std::size_t i = 2; i < 5; ++i)
    EXPECT_TRUE(got[i].starts_with(L"error: internal stack limit reached in (") ||
                got[i].starts_with(L"error: list nested too deeply"))
        << got[i].substr(0, 200);
  // The interpreter is still usable after three stack-limit errors.
  EXPECT_EQ(L"2", got[5]);
}

// Covers list building and access, including c[ad]r combinations up to four letters, and error
// text for dotted lists and wrong types.
TEST(Eval, ListFunctions) {
  const Case cases[] = {
      {L"(list 1 \"a\" 'b)", L"(1 \"a\" B)"},
      {L"(list)", L"nil"},
      {L"(cons 1 '(2))", L"(1 2)"},
      {L"(cons 1 2)", L"(1 . 2)"},
      {L"(cons 1 nil)", L"(1)"},
      {L"(car '(1 2))", L"1"},
      {L"(cdr '(1 2))", L"(2)"},
      {L"(car nil)", L"nil"},
      {L"(cdr '(1 . 2))", L"2"},
      {L"(car 5)", L"error: bad argument type: consp: 5 in (CAR 5)"},
      {L"(cadr '(1 2 3))", L"2"},
      {L"(cddr '(1 2 3))", L"(3)"},
      {L"(caar '((1) 2))", L"1"},
      {L"(cdar '((1 9) 2))", L"(9)"},
      {L"(caddr '(1 2 3))", L"3"},
      {L"(cadddr '(1 2 3 4))", L"4"},
      {L"(cddddr '(1 2 3 4 5))", L"(5)"},
      {L"(caadr '(1 (2)))", L"2"},
      {L"(cadar '((1 2)))", L"2"},
      {L"(caddr '(1 2))", L"nil"},
      {L"(cadr '(1 . 2))", L"error: bad argument type: consp: 2 in (CADR (QUOTE (1 . 2)))"},
      {L"(cdaddr '(1 2 (3 4)))", L"(4)"},
      {L"(caddddr '(1 2 3 4 5))", L"error: no function definition: CADDDDR in (CADDDDR (QUOTE (1 2 3 4 5)))"},
      {L"(nth 1 '(a b c))", L"B"},
      {L"(nth 5 '(a b c))", L"nil"},
      {L"(nth -1 '(a b c))", L"nil"},
      {L"(length '(1 2 3))", L"3"},
      {L"(length nil)", L"0"},
      {L"(length '(1 . 2))", L"error: bad list: (1 . 2) in (LENGTH (QUOTE (1 . 2)))"},
      {L"(length \"abc\")", L"error: bad argument type: listp: \"abc\" in (LENGTH \"abc\")"},
      {L"(append '(1) nil '(2 3))", L"(1 2 3)"},
      {L"(append)", L"nil"},
      {L"(reverse '(1 2 3))", L"(3 2 1)"},
      {L"(assoc 8 '((0 . \"LINE\") (8 . \"0\")))", L"(8 . \"0\")"},
      {L"(assoc \"b\" '((\"a\" 1) (\"b\" 2)))", L"(\"b\" 2)"},
      {L"(assoc 9 '((0 . 1)))", L"nil"},
      {L"(member 2 '(1 2 3))", L"(2 3)"},
      {L"(member '(2) '(1 (2) 3))", L"((2) 3)"},
      {L"(member 5 '(1 2))", L"nil"},
      {L"(last '(1 2 3))", L"3"},
      {L"(last nil)", L"nil"},
      {L"(subst 'x 'b '(a b (b) b))", L"(A X (B) X)"},
      {L"(subst '(8 . \"1\") '(8 . \"0\") '((0 . \"L\") (8 . \"0\")))", L"((0 . \"L\") (8 . \"1\"))"},
      {L"(mapcar '+ '(1 2 3) '(10 20))", L"(11 22)"},
      {L"(mapcar 'car '((1) (2)))", L"(1 2)"},
      {L"(apply '+ '(1 2 3))", L"6"},
      {L"(apply 'max (list 4 9 2))", L"9"},
      {L"(apply 'nosuch '(1))", L"error: no function definition: NOSUCH in (APPLY (QUOTE NOSUCH) (QUOTE (1)))"},
      {L"(apply 5 nil)", L"error: bad function: 5 in (APPLY 5 nil)"},
      {L"(eval '(+ 1 2))", L"3"},
      {L"(setq x 'y y 5) (eval x)", L"5"},
      {L"(read \"(a . 1)\")", L"(A . 1)"},
      {L"(read \"\")", L"nil"},
      {L"(read \"(\")", L"error: malformed list on input in (READ \"(\")"},
      {L"(5 1)", L"error: bad function: 5 in (5 1)"},
      {L"(nosuch 1)", L"error: no function definition: NOSUCH in (NOSUCH 1)"},
      {L"(setq v 3) (v 1)", L"error: bad function: 3 in (V 1)"},
  };
  // cadddr and cddddr exist, while the five-letter caddddr has no definition.
  EXPECT_CASES(cases);
}

// Freeing a value frees only what no other value holds: lists of every kind
// of item, dotted tails, a user function inside a list (whose body is freed
// after the list), integers beyond the shared ones, and lists nested deeper
// than an entity list's points.
TEST(Eval, FreeingAListKeepsWhatOthersStillHold) {
  // Everything here runs in one document, so later runs see what earlier ones kept.
  lisptest::FreshDocument doc;
  // x holds every kind of item; keep is its second item, (8 . "shared"), and f its fourth, the
  // lambda.
  run(L"(setq s \"shared\" big 123456 pt (list 1.5 2.5 3.5)"
      L"      x (list (list 10 1.0 s (list big (list pt s))) (cons 8 s) (cons 5 big) (lambda (q) (list q s pt))"
      L"              (list (list (list (list \"deep\")))) (cons 'a 'b) 2.5 nil (ssadd))"
      L"      keep (nth 1 x) f (nth 3 x))");
  // Dropping x must leave keep, f, s, big and pt intact.
  EXPECT_EQ(L"nil", run(L"(setq x nil)"));
  // The strings, integer and point list shared with x survive its freeing.
  EXPECT_EQ(L"((8 . \"shared\") \"shared\" 123456 (1.5 2.5 3.5))", run(L"(list keep s big pt)"));
  // The lambda still runs after its list is freed: q is 7, and s and pt are read from the globals.
  EXPECT_EQ(L"(7 \"shared\" (1.5 2.5 3.5))", run(L"(f 7)"));
  EXPECT_EQ(L"nil", run(L"(setq f nil keep nil)"));
  // big stays a valid integer after every holder but its own symbol is gone: 123456 + 1 = 123457.
  EXPECT_EQ(L"(\"shared\" 123457)", run(L"(list s (1+ big))"));
  // Lists made and dropped over and over reuse their cells.
  EXPECT_EQ(L"(20000 80000)", run(L"(setq i 0 n 0) (while (< i 20000) (setq d (list (cons 1 \"a\") (list 10 1.0 2.0 big)"
                          L" (cons -1 (ssadd)) (list (list i))) n (+ n (length d)) i (1+ i))) (list i n)"));
}

// Covers type predicates, type names, eq against equal (with optional fuzz), and numeric and
// string comparison chains.
TEST(Eval, PredicatesAndComparison) {
  const Case cases[] = {
      {L"(list (not nil) (not 0) (null nil) (null '(1)))", L"(T nil T nil)"},
      {L"(list (atom 1) (atom nil) (atom '(1)) (listp nil) (listp '(1)) (listp 1))", L"(T T nil T T nil)"},
      {L"(list (numberp 1) (numberp 1.5) (numberp \"1\"))", L"(T T nil)"},
      {L"(mapcar 'type (list 1 1.5 \"s\" 'a '(1) car))", L"(INT REAL STR SYM LIST SUBR)"},
      {L"(defun f () 1) (type f)", L"USUBR"},
      {L"(type nil)", L"nil"},
      {L"(setq bb 1) (list (boundp 'bb) (boundp 'unset) (boundp 't))", L"(T nil T)"},
      {L"(boundp 5)", L"error: bad argument type: symbolp: 5 in (BOUNDP 5)"},
      {L"(list (eq 'a 'a) (eq 1 1) (eq \"a\" \"a\") (eq '(1) '(1)))", L"(T T nil nil)"},
      {L"(setq l '(1)) (eq l l)", L"T"},
      {L"(list (equal '(1 (2 \"a\")) '(1 (2 \"a\"))) (equal 1 1.0) (equal '(1 . 2) '(1 2)))", L"(T T nil)"},
      {L"(list (equal 1.0 1.05 0.1) (equal 1.0 1.2 0.1) (equal '(1.0 2.0) '(1.001 2.0) 0.01))", L"(T nil T)"},
      {L"(list (= 1 1.0) (= 1 2) (= \"a\" \"a\") (= 2 2 2) (= 5))", L"(T nil T T T)"},
      {L"(list (/= 1 2) (/= 1 1) (/= 1 2 1))", L"(T nil T)"},
      {L"(list (< 1 2 3) (< 1 3 2) (> 3 2.5) (<= 1 1 2) (>= 2 2 3))", L"(T nil T T nil)"},
      {L"(list (< \"abc\" \"abd\") (> \"b\" \"abc\"))", L"(T T)"},
      {L"(< 1 \"a\")", L"error: bad argument type: numberp: \"a\" in (< 1 \"a\")"},
      {L"(= 'a 'a)", L"error: bad argument type: numberp: A in (= (QUOTE A) (QUOTE A))"},
      {L"(<)", L"error: too few arguments in (<)"},
  };
  // (= 5) with one argument is T, while (<) with none is an error.
  EXPECT_CASES(cases);
}

// Covers integer and real arithmetic, including 32-bit wraparound and the reals printed with six
// significant digits.
TEST(Eval, Arithmetic) {
  // Traced: 65536 * 65536 = 2^32 wraps to 0; 2^31 from expt wraps to -2147483648; 1e10 is too big
  // for fix and stays real; 123456789.0 prints as 1.23457e+08.
  const Case cases[] = {
      {L"(+ 1 2 3)", L"6"},
      {L"(+)", L"0"},
      {L"(+ 1 2.5)", L"3.5"},
      {L"(- 10 4 1)", L"5"},
      {L"(- 5)", L"-5"},
      {L"(- 2.5)", L"-2.5"},
      {L"(* 2 3 4)", L"24"},
      {L"(/ 7 2)", L"3"},
      {L"(/ -7 2)", L"-3"},
      {L"(/ 7 2.0)", L"3.5"},
      {L"(/ 8)", L"8"},
      {L"(/ 1 0)", L"error: divide by zero in (/ 1 0)"},
      {L"(/ 1.0 0)", L"error: divide by zero in (/ 1.0 0)"},
      {L"(+ 2147483647 1)", L"-2147483648"},  // 32-bit integers wrap
      {L"(* 65536 65536)", L"0"},
      {L"(/ -2147483648 -1)", L"-2147483648"},
      {L"(- -2147483648)", L"-2147483648"},
      // Two integers take a shorter road; they answer as any other call.
      {L"(- -2147483648 1)", L"2147483647"},
      {L"(* -2147483648 -1)", L"-2147483648"},
      {L"(/ 7 -2)", L"-3"},
      {L"(/ 0 0)", L"error: divide by zero in (/ 0 0)"},
      {L"(list (1+ 2147483647) (1- -2147483648) (1+ 1100) (1- -64))", L"(-2147483648 2147483647 1101 -65)"},
      {L"(1+ \"a\")", L"error: bad argument type: numberp: \"a\" in (1+ \"a\")"},
      {L"(1+ 1 2)", L"error: too many arguments in (1+ 1 2)"},
      {L"(1-)", L"error: too few arguments in (1-)"},
      {L"(list (< -2147483648 2147483647) (> 1 1) (>= 1 1) (= 3 3) (/= 3 3) (< 2 1.5))", L"(T nil T T nil nil)"},
      {L"(+ 1 \"a\")", L"error: bad argument type: numberp: \"a\" in (+ 1 \"a\")"},
      {L"(+ 1 nil)", L"error: bad argument type: numberp: nil in (+ 1 nil)"},
      {L"(1+ 5)", L"6"},
      {L"(1- 5.5)", L"4.5"},
      {L"(rem 7 3)", L"1"},
      {L"(rem -7 3)", L"-1"},
      {L"(rem 7.5 2)", L"1.5"},
      {L"(rem 7 0)", L"error: divide by zero in (REM 7 0)"},
      {L"(rem -2147483648 -1)", L"0"},
      {L"(abs -4)", L"4"},
      {L"(abs -4.5)", L"4.5"},
      {L"(max 1 5 3)", L"5"},
      {L"(max 1 5.0 3)", L"5.0"},
      {L"(min 4 -2 7)", L"-2"},
      {L"(fix 3.7)", L"3"},
      {L"(fix -3.7)", L"-3"},
      {L"(fix 5)", L"5"},
      {L"(fix 1e10)", L"1.0e+10"},
      {L"(float 3)", L"3.0"},
      {L"(sqrt 16)", L"4.0"},
      {L"(sqrt -1)", L"error: function undefined for argument: -1 in (SQRT -1)"},
      {L"(sin 0)", L"0.0"},
      {L"(cos 0)", L"1.0"},
      {L"(atan 1)", L"0.785398"},
      {L"(atan 1 -1)", L"2.35619"},
      {L"(atan 0 0)", L"0.0"},
      {L"(expt 2 10)", L"1024"},
      {L"(expt 2 31)", L"-2147483648"},
      {L"(expt 2 -1)", L"0"},
      {L"(expt 2.0 -1)", L"0.5"},
      {L"(expt 0 -1)", L"error: divide by zero in (EXPT 0 -1)"},
      {L"(expt -8 0.5)", L"error: function undefined for argument: -8 in (EXPT -8 0.5)"},
      {L"(exp 1)", L"2.71828"},
      {L"(log 1)", L"0.0"},
      {L"(log 0)", L"error: function undefined for argument: 0 in (LOG 0)"},
      {L"(* 1.0 123456789)", L"1.23457e+08"},
      {L"(/ 1.0 3)", L"0.333333"},
      {L"(+ 0.1 0.2)", L"0.3"},
      {L"(- 0.0)", L"-0.0"},
  };
  // Integer division truncates toward zero: -7 / 2 and 7 / -2 both give -3.
  EXPECT_CASES(cases);
}

// Covers string building, substr, case, number conversion and rtos formatting by mode and
// precision.
TEST(Eval, Strings) {
  // substr counts from 1: "abcdef" from 2 for 3 is "bcd". In rtos mode 3, 11.999 at 2 places
  // rounds to 12.00 inches and carries to 1'-0.00".
  const Case cases[] = {
      {L"(strcat \"a\" \"bc\" \"\")", L"\"abc\""},
      {L"(strcat)", L"\"\""},
      {L"(strcat \"a\" 1)", L"error: bad argument type: stringp: 1 in (STRCAT \"a\" 1)"},
      {L"(strlen \"abc\" \"de\")", L"5"},
      {L"(strlen)", L"0"},
      // A string keeps a NUL it holds, and a long one its every character.
      {L"(strlen \"a\\000b\")", L"3"},
      {L"\"a\\000b\"", L"\"a\\000b\""},
      {L"(setq s (strcat \"0123456789\" \"0123456789\" \"0123456789\" \"0123456789\")) (strlen (strcat s s s s))", L"160"},
      {L"(setq s (strcat \"0123456789\" \"0123456789\" \"0123456789\" \"0123456789\")) (substr (strcat s s s s \"end\") 159)",
       L"\"89end\""},
      {L"(list (eq \"ab\" \"ab\") (equal \"ab\" \"ab\"))", L"(nil T)"},
      {L"(substr \"abcdef\" 2 3)", L"\"bcd\""},
      {L"(substr \"abcdef\" 4)", L"\"def\""},
      {L"(substr \"abc\" 5)", L"\"\""},
      {L"(substr \"abc\" 2 10)", L"\"bc\""},
      {L"(substr \"abc\" 0)", L"error: bad argument value: substr start: 0 in (SUBSTR \"abc\" 0)"},
      {L"(substr \"abc\" 1 -1)", L"error: bad argument value: substr length: -1 in (SUBSTR \"abc\" 1 -1)"},
      {L"(strcase \"aBc\")", L"\"ABC\""},
      {L"(strcase \"aBc\" t)", L"\"abc\""},
      {L"(itoa -42)", L"\"-42\""},
      {L"(itoa 1.5)", L"error: bad argument type: fixnump: 1.5 in (ITOA 1.5)"},
      {L"(atoi \" 12abc\")", L"12"},
      {L"(atoi \"x\")", L"0"},
      {L"(atof \"2.5mm\")", L"2.5"},
      {L"(atof \"\")", L"0.0"},
      {L"(rtos 3.14159)", L"\"3.1416\""},
      {L"(rtos 2 2 2)", L"\"2.00\""},
      {L"(rtos 2.5 2 0)", L"\"2\""},
      {L"(rtos -0.00001 2 2)", L"\"0.00\""},
      {L"(rtos 15.0 1 4)", L"\"1.5000E+01\""},
      {L"(rtos 17.5 3 2)", L"\"1'-5.50\\\"\""},
      {L"(rtos 11.999 3 2)", L"\"1'-0.00\\\"\""},
      {L"(rtos 17.5 4 2)", L"\"1'-5 1/2\\\"\""},
      {L"(rtos 24 4 2)", L"\"2'-0\\\"\""},
      {L"(rtos 15.25 5 3)", L"\"15 1/4\""},
      {L"(rtos -0.5 5 2)", L"\"-1/2\""},
      {L"(rtos 1e20 5 8)", L"\"100000000000000000000.00000000\""},  // too many 1/256ths: decimal
      {L"(rtos 1 6)", L"error: bad argument value: rtos mode: 6 in (RTOS 1 6)"},
      {L"(rtos 1 2 9)", L"error: bad argument value: rtos precision: 9 in (RTOS 1 2 9)"},
  };
  // The 160-character string keeps every character: substr from 159 gives its last two digits,
  // "89", then "end".
  EXPECT_CASES(cases);
}

// Covers distance, angle and polar on 2D and 3D point lists.
TEST(Eval, Points) {
  // PI reads as nil in a fresh document, so (/ pi 2) fails with numberp: nil.
  const Case cases[] = {
      {L"(distance '(0 0) '(3 4))", L"5.0"},
      {L"(distance '(0 0 0) '(0 0 5))", L"5.0"},
      {L"(distance '(0 0) '(3 4 12))", L"5.0"},  // a 2D point: the XY distance
      {L"(angle '(0 0) '(0 -1))", L"4.71239"},
      {L"(angle '(1 1) '(1 1))", L"0.0"},
      {L"(polar '(1 1) 0 2)", L"(3.0 1.0)"},
      {L"(polar '(1 1 5) (/ pi 2) 2)", L"error: bad argument type: numberp: nil in (/ PI 2)"},
      {L"(polar '(1 1 5) 0.0 2)", L"(3.0 1.0 5.0)"},
      {L"(distance '(0) '(1 1))", L"error: bad argument type: 2D/3D point: (0) in (DISTANCE (QUOTE (0)) (QUOTE (1 1)))"},
  };
  // polar keeps the Z of a 3D base point: (1 1 5) at angle 0 and distance 2 gives (3.0 1.0 5.0).
  EXPECT_CASES(cases);
}

// The transcript collects only printed output; run's returned value is not added to it.
TEST(Eval, PrintingGoesToTheTranscript) {
  lisptest::FreshDocument doc;
  // princ returns its argument, here the string "a", and writes a to the transcript.
  EXPECT_EQ(L"\"a\"", run(L"(princ \"a\")"));
  run(L"(princ \"x\\ny\") (prin1 \"q\\\"\") (print '(1 \"s\" 2.0)) (terpri) (prompt \"p\") (princ 'sym) (princ)");
  // Traced: a, x newline y, the quoted "q\"" from prin1, print's leading newline, the list and its
  // trailing space, terpri's newline, p, SYM; (princ) with no argument adds nothing.
  EXPECT_EQ(L"ax\ny\"q\\\"\"\n(1 \"s\" 2.0) \npSYM", dv::transcript());
  // prompt returns nil even though it prints.
  EXPECT_EQ(L"nil", run(L"(prompt \"z\")"));
  EXPECT_EQ(L"nil", run(L"(terpri)"));
  EXPECT_EQ(L"error: too many arguments in (PRINC 1 2)", run(L"(princ 1 2)"));
}

// ename and pickset values are made from C++ and printed and compared by LISP.
TEST(Eval, EntityNamesAndSelectionSetsAreValuesOfTheirOwn) {
  lisptest::FreshDocument doc;
  // The printout below shows the second long of en (1a2b) and the first of ss (3c), in
  // hexadecimal.
  ads_name en = {1, 0x1a2b}, ss = {0x3c, 0};
  // setValue binds a symbol in the current document without evaluating any text.
  dv::lisp::current().setValue(L"e", dv::lisp::makeEname(en));
  dv::lisp::current().setValue(L"s", dv::lisp::makePickset(ss));
  EXPECT_EQ(L"(<Entity name: 1a2b> <Selection set: 3c>)", run(L"(list e s)"));
  EXPECT_EQ(L"(ENAME PICKSET)", run(L"(list (type e) (type s))"));
  dv::lisp::current().setValue(L"e2", dv::lisp::makeEname(en));
  // Two ename values made from the same ads_name are eq and equal; an ename never equals a
  // selection set.
  EXPECT_EQ(L"(T T nil)", run(L"(list (eq e e2) (equal e e2) (eq e s))"));
}

// Checks what evalText reports when a form fails, and how kStop and kContinue differ.
TEST(Eval, ErrorsReportTheFormAndStopOrContinue) {
  lisptest::FreshDocument doc;
  using dv::lisp::OnError;
  // The second form fails inside (+ 1 "a"); kStop ends the text there.
  auto out = dv::lisp::evalText(L"(setq a 1)\n(setq b (+ 1 \"a\"))\n(setq c 3)", OnError::kStop);
  EXPECT_FALSE(out.ok);
  // forms counts the failing form: two were started, the third never.
  EXPECT_EQ(2, out.forms);
  EXPECT_EQ(1, out.errors);
  // error holds the message without the "error:" prefix and without the form.
  EXPECT_EQ(L"bad argument type: numberp: \"a\"", out.error);
  EXPECT_EQ(L"(+ 1 \"a\")", out.form) << "the innermost failing call";
  EXPECT_EQ(2, out.line);
  // The transcript gets the message and the failing form on lines of their own, each after "; ".
  EXPECT_EQ(L"\n; error: bad argument type: numberp: \"a\"\n; form: (+ 1 \"a\")", dv::transcript());
  EXPECT_EQ(L"nil", run(L"c")) << "stopped before the third form";

  // Cleared so the next find sees only the next evaluation's output.
  dv::transcriptClear();
  // kContinue evaluates all four forms despite two failures.
  out = dv::lisp::evalText(L"(car 1)\n(setq c 3)\n(cdr 2)\n(setq d 4)", OnError::kContinue);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(4, out.forms);
  EXPECT_EQ(2, out.errors);
  // The first failure's message and line are kept; the second is visible only in the transcript.
  EXPECT_EQ(L"bad argument type: consp: 1", out.error) << "the first error is kept";
  EXPECT_EQ(1, out.line);
  EXPECT_EQ(L"(3 4)", run(L"(list c d)"));
  EXPECT_NE(std::wstring::npos, dv::transcript().find(L"consp: 2"));

  // A reading error stops even when going on was asked for.
  out = dv::lisp::evalText(L"(setq e 1)\n\"open", OnError::kContinue);
  // An unterminated string is a reading error: no form exists to report, so form is empty.
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(L"malformed string on input", out.error);
  EXPECT_EQ(L"", out.form);
  EXPECT_EQ(2, out.line);

  // The trailing ; comment is skipped and ok is true with the sum as the value.
  out = dv::lisp::evalText(L"(+ 1 2) ; done");
  EXPECT_TRUE(out.ok);
  // toText with true prints the value as the results above show it.
  EXPECT_EQ(L"3", dv::lisp::toText(out.value, true));
}

// evalFile reads a UTF-8 file, counts lines across block comments, and names the file and line of
// a failure.
TEST(Eval, EvalFileReportsItsLines) {
  lisptest::FreshDocument doc;
  const std::string path = testing::TempDir() + "eval_file_test.lsp";
  {
    // Binary mode writes the bytes exactly as given.
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs("\xef\xbb\xbf(setq x \"\xc3\xa9t\xc3\xa9\")\n;| block\n|;\n(strlen x)\n(undefined-fn)\n", f);
    std::fclose(f);
  }
  auto out = dv::lisp::evalFile(path);
  EXPECT_FALSE(out.ok);
  // Three forms were started: the setq, strlen and the failing call.
  EXPECT_EQ(3, out.forms);
  EXPECT_EQ(5, out.line);
  EXPECT_EQ(L"no function definition: UNDEFINED-FN", out.error);
  // The transcript names the file and the failing line.
  EXPECT_NE(std::wstring::npos, dv::transcript().find(L"eval_file_test.lsp line 5"));
  EXPECT_EQ(L"3", run(L"(strlen x)")) << "read as UTF-8";
  // The file is removed, so the next evalFile must fail to open it.
  std::remove(path.c_str());

  out = dv::lisp::evalFile(path);
  EXPECT_FALSE(out.ok);
  EXPECT_NE(std::wstring::npos, out.error.find(L"cannot open file"));
}

// Checks functions added from C++ through registerBuiltin.
TEST(Eval, BuiltinsRegisteredFromOtherFiles) {
  lisptest::FreshDocument doc;
  // The mixed-case name is found from any case, as symbols are read upper-case.
  dv::lisp::registerBuiltin(L"Test-Twice", [](dv::lisp::Interp&, const dv::lisp::Args& a) {
    // Exactly one argument; any other count raises the interpreter's argument error.
    dv::lisp::checkArgCount(a, 1, 1);
    // argInt raises the fixnump type error shown below for a non-integer.
    return dv::lisp::makeInt(2 * dv::lisp::argInt(a[0]));
  });
  EXPECT_EQ(L"(42 T)", run(L"(list (test-twice 21) (boundp 'TEST-TWICE))"));
  EXPECT_EQ(L"error: bad argument type: fixnump: \"x\" in (TEST-TWICE \"x\")", run(L"(test-twice \"x\")"));
  // A function replaced while it runs finishes its call; the next call
  // finds the new one.
  dv::lisp::registerBuiltin(L"Test-Swap", [tag = std::wstring(L"old")](dv::lisp::Interp&, const dv::lisp::Args&) {
    // Replaces the very function that is running; the running call still returns its captured tag.
    dv::lisp::registerBuiltin(L"Test-Swap", [](dv::lisp::Interp&, const dv::lisp::Args&) { return dv::lisp::makeStr(L"new"); });
    return dv::lisp::makeStr(tag);
  });
  // The first call runs the old function and swaps it; the second finds the new one.
  EXPECT_EQ(L"(\"old\" \"new\")", run(L"(list (test-swap) (test-swap))"));
  // mapcar calls a builtin named by a quoted symbol.
  EXPECT_EQ(L"(2 4)", run(L"(mapcar 'test-twice '(1 2))"));
}

// Calls of one or two arguments may take a built-in's shortcut, which reads
// the variables' own values instead of copies: what it answers must be what
// the function answers, whatever the arguments do.
TEST(Eval, ShortcutCallsAnswerAsTheFunctions) {
  // Each row pins a case where the shortcut must read a value at the same moment the full call
  // would, e.g. (+ x (setq x 10)) must add 1 and 10, giving 11.
  const Case cases[] = {
      // A later argument that changes the first one's variable.
      {L"(setq x 1) (list (+ x (setq x 10)) x)", L"(11 10)"},
      {L"(setq x 5) (list (< x (progn (setq x 1) 3)) x)", L"(nil 1)"},
      {L"(setq l '(1 2)) (list (length (progn (setq l nil) '(7))) l)", L"(1 nil)"},
      // Unbound variables, T, nil and literals as arguments.
      {L"(< unbound-x 1)", L"error: bad argument type: numberp: nil in (< UNBOUND-X 1)"},
      {L"(list (length nil) (1+ -65) (< -1 0) (length (quote (T))))", L"(0 -64 T 1)"},
      // What a shortcut leaves to the function: reals, strings, errors.
      {L"(setq r 1.5 s \"a\") (list (+ r 1) (< s \"b\") (1+ r))", L"(2.5 T 2.5)"},
      {L"(setq z 0) (/ 7 z)", L"error: divide by zero in (/ 7 Z)"},
      {L"(setq d '(1 . 2)) (length d)", L"error: bad list: (1 . 2) in (LENGTH D)"},
      {L"(+ 1 2 . 3)", L"error: bad list: (+ 1 2 . 3) in (+ 1 2 . 3)"},
      {L"(1+ (car nil) . 2)", L"error: bad list: (1+ (CAR nil) . 2) in (1+ (CAR nil) . 2)"},
      // A function value of the symbol's own is called instead.
      {L"(defun 1+ (v) (list 'mine v)) (setq i 1) (1+ i)", L"(MINE 1)"},
      {L"(setq < 5) (< 1 2)", L"T"},
  };
  // The last rows check that redefining 1+ or giving < a plain value still picks the right
  // function.
  EXPECT_CASES(cases);
}

// Symbol tables are kept per document, keyed by the pointer passed to setCurrentLispDocument.
TEST(Eval, DocumentsKeepTheirOwnSymbols) {
  // The two ints serve only as distinct addresses to key the documents.
  int docA = 0, docB = 0;
  dv::setCurrentLispDocument(&docA);
  run(L"(setq shared \"A\")");
  dv::setCurrentLispDocument(&docB);
  EXPECT_EQ(L"nil", run(L"shared"));
  dv::setCurrentLispDocument(&docA);
  EXPECT_EQ(L"\"A\"", run(L"shared"));
  // Dropping docA's table, so selecting the same address again starts with an empty one.
  dv::forgetLispDocument(&docA);
  dv::setCurrentLispDocument(&docA);
  EXPECT_EQ(L"nil", run(L"shared")) << "a closed document's symbols are gone";
  dv::forgetLispDocument(&docA);
  dv::forgetLispDocument(&docB);
  // Clears the current document after the test.
  dv::setCurrentLispDocument(nullptr);
}

// The user's break (Ctrl-C, SIGTERM; base/userbreak.h) ends runaway loops
// as the host's Esc does. The poll budget stands in for the key press, so
// each loop is stopped at a known point.
TEST(Eval, TheUserBreakStopsEveryLoopAndTheWholeEvaluation) {
  // Each runaway below would run for a very long time or forever, so only the break can end it.
  lisptest::FreshDocument doc;
  using dv::lisp::OnError;
  // Each runaway with what it needs made first.
  const std::pair<const wchar_t*, const wchar_t*> runaways[] = {
      {L"", L"(while 0)"},
      {L"", L"(repeat 2000000000)"},
      {L"(setq n 0)", L"(repeat 2000000000 (setq n (1+ n)))"},
      {L"(setq l nil) (repeat 100000 (setq l (cons 1 l)))", L"(foreach x l)"},
      {L"(defun spin (/ k) (setq k 0) (while T (setq k (1+ k))))", L"(spin)"},
  };
  // Each setup runs without a break budget and must succeed, so the runaway is the only form the
  // break can stop.
  for (const auto& [setup, text] : runaways) {
    ASSERT_TRUE(dv::lisp::evalText(setup).ok) << setup;
    dv::transcriptClear();
    // The break fires after 50000 polls, well inside each runaway; 0 afterwards turns the budget
    // off.
    dv::setBreakBudget(50000);
    // (setq after 1) is a second form under kContinue, so it runs only if the break stopped just
    // the first form.
    const auto out = dv::lisp::evalText(std::wstring(text) + L"\n(setq after 1)", OnError::kContinue);
    dv::setBreakBudget(0);
    EXPECT_FALSE(out.ok) << text;
    EXPECT_TRUE(out.cancelled) << text;
    EXPECT_EQ(L"Function cancelled", out.error) << text;
    // One form counted: the break ends the whole evaluation, not just the runaway form.
    EXPECT_EQ(1, out.forms) << text << ": the break stops the evaluation, not just the form";
    EXPECT_NE(std::wstring::npos, dv::transcript().find(L"; error: Function cancelled")) << text;
    EXPECT_FALSE(dv::breakRequested()) << text << ": the top level takes the break";
  }
  // after stayed unbound through all five runaways.
  EXPECT_EQ(L"nil", run(L"after"));
  EXPECT_EQ(L"3", run(L"(+ 1 2)")) << "evaluation works again afterwards";

  // A break already pending stops the very first call.
  dv::requestBreak();
  // The break was requested before evaluation began, so even this setq never runs.
  const auto out = dv::lisp::evalText(L"(setq x 1)");
  EXPECT_TRUE(out.cancelled);
  EXPECT_EQ(L"nil", run(L"x"));
}

// Both paths exist but are not plain files, so evalFile must report "cannot open file" for each.
TEST(Eval, EvalFileRefusesAFolderOrADevice) {
  lisptest::FreshDocument doc;
  for (const char* path : {"/", "/dev/zero"}) {
    const auto out = dv::lisp::evalFile(path);
    EXPECT_FALSE(out.ok) << path;
    EXPECT_NE(std::wstring::npos, out.error.find(L"cannot open file")) << path;
  }
}
