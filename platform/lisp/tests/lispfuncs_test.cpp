#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>

#include "ads/lispfuncs.h"
#include "ads/rbutil.h"
#include "base/session.h"
#include "lisp/extcall.h"
#include "lisp/tests/lisp_test_util.h"

using lisptest::run;

namespace {

// An in-process module: its functions are C++ lambdas under function codes,
// dispatched the way a module's entry dispatches the invoke message.
class FakeModule {
 public:
  FakeModule() {
    module_.name = L"fake";
    module_.invoke = [this] {
      ++invocations;
      auto it = functions_.find(acedGetFunCode());
      if (it != functions_.end()) it->second();
    };
  }
  ~FakeModule() { dv::forgetLispModule(&module_); }

  // Defines name under code in the current document, as on the load message.
  int define(const wchar_t* name, int code, std::function<void()> fn) {
    functions_[code] = std::move(fn);
    dv::LispModuleScope scope(&module_);
    return acedDefun(name, code);
  }
  int undefine(const wchar_t* name, int code) {
    dv::LispModuleScope scope(&module_);
    return acedUndef(name, code);
  }
  dv::LispModule* module() { return &module_; }
  int invocations = 0;

 private:
  dv::LispModule module_;
  std::map<int, std::function<void()>> functions_;
};

}  // namespace

TEST(LispTable, DefinitionsPerDocumentAndModule) {
  lisptest::FreshDocument doc;
  FakeModule fake;
  EXPECT_EQ(RTNORM, fake.define(L"qev_one", 0, [] { acedRetInt(1); }));
  EXPECT_EQ(RTNORM, fake.define(L"c:Tes", 1, [] { acedRetStr(L"command"); }));
  EXPECT_EQ(L"(1 1 \"command\")", run(L"(list (qev_one) (QEV_ONE) (c:tes))"));
  ASSERT_TRUE(dv::findLispCommand(L"TES"));
  EXPECT_EQ(1, dv::findLispCommand(L"tes")->code);
  EXPECT_FALSE(dv::findLispCommand(L"QEV_ONE"));
  EXPECT_EQ(L"(EXRXSUBR T)", run(L"(list (type qev_one) (boundp 'qev_one))"));
  EXPECT_EQ(L"(1 1)", run(L"(mapcar 'qev_one nil) (list (apply 'qev_one nil) (eval '(qev_one)))"));

  // Refusals: no current module, a name LISP cannot read, a negative code.
  EXPECT_EQ(RTERROR, acedDefun(L"qev_orphan", 3));
  EXPECT_EQ(RTERROR, fake.define(L"", 3, [] {}));
  EXPECT_EQ(RTERROR, fake.define(L"two words", 3, [] {}));
  EXPECT_EQ(RTERROR, fake.define(L"c:", 3, [] {}));
  EXPECT_EQ(RTERROR, fake.define(L"qev_neg", -1, [] {}));
  EXPECT_EQ(RTERROR, fake.define(nullptr, 3, [] {}));

  // Another document does not see these names.
  int otherDoc = 0;
  dv::setCurrentLispDocument(&otherDoc);
  EXPECT_EQ(L"error: no function definition: QEV_ONE in (QEV_ONE)", run(L"(qev_one)"));
  dv::forgetLispDocument(&otherDoc);
  dv::setCurrentLispDocument(&doc);

  // acedUndef needs the code the name was defined with, and the module
  // that defined it.
  EXPECT_EQ(RTERROR, fake.undefine(L"qev_one", 5));
  FakeModule other;
  {
    dv::LispModuleScope scope(other.module());
    EXPECT_EQ(RTERROR, acedUndef(L"qev_one", 0));
  }
  EXPECT_EQ(RTNORM, fake.undefine(L"QEV_one", 0));
  EXPECT_EQ(RTERROR, fake.undefine(L"qev_one", 0));
  EXPECT_EQ(L"error: no function definition: QEV_ONE in (QEV_ONE)", run(L"(qev_one)"));

  // A later definition of the same name replaces the earlier one.
  other.define(L"c:tes", 7, [] { acedRetStr(L"other"); });
  EXPECT_EQ(L"\"other\"", run(L"(c:tes)"));
  // Unloading a module removes its definitions.
  dv::forgetLispModule(other.module());
  EXPECT_EQ(L"error: no function definition: C:TES in (C:TES)", run(L"(c:tes)"));
  EXPECT_TRUE(dv::lispFunctions().empty());
}

TEST(LispCall, ArgumentsArriveAsResultBuffers) {
  lisptest::FreshDocument doc;
  FakeModule fake;
  std::wstring seen;
  int code = -1;
  fake.define(L"qev_args", 4, [&] {
    code = acedGetFunCode();
    resbuf* args = acedGetArgs();
    seen = dv::rbToString(args);
    acutRelRb(args);
  });
  ads_name en = {1, 0x2a};
  dv::lisp::current().setValue(L"en", dv::lisp::makeEname(en));
  run(L"(qev_args 1 70000 2.5 \"s\" '(1 2) '(1 2 3) '(\"a\" (3 4) (5 . 6)) nil t en)");
  EXPECT_EQ(4, code);
  EXPECT_EQ(L"(5003 . 1) (5010 . 70000) (5001 . 2.5) (5005 . \"s\") (5002 1 2 0) (5009 1 2 3) (5016) (5005 . \"a\") "
            L"(5002 3 4 0) (5016) (5003 . 5) (5018) (5003 . 6) (5017) (5017) (5019) (5021) (5006 . <42>)",
            seen);

  // A call without arguments gives a null list.
  seen = L"unset";
  run(L"(qev_args)");
  EXPECT_EQ(L"", seen);

  // An argument with no result-buffer form fails in LISP before the module runs.
  fake.invocations = 0;
  EXPECT_EQ(L"error: bad argument type for an external function: SYM in (QEV_ARGS (QUOTE SYM))", run(L"(qev_args 'sym)"));
  EXPECT_EQ(0, fake.invocations);
}

TEST(LispCall, ArgumentCopiesAreReleasedExactlyOnce) {
  lisptest::FreshDocument doc;
  FakeModule fake;
  // How the module treats the copies it asks for. Whatever it does, every
  // node is freed once when the call ends: a leak or a double free would
  // show under the sanitizers, and nothing stays tracked.
  struct Case {
    const wchar_t* what;
    std::function<void()> body;
  };
  const Case cases[] = {
      {L"never asks", [] {}},
      {L"keeps it", [] { acedGetArgs(); }},
      {L"releases it", [] { acutRelRb(acedGetArgs()); }},
      {L"asks twice, releases one",
       [] {
         resbuf* a = acedGetArgs();
         resbuf* b = acedGetArgs();
         EXPECT_NE(a, b) << "each call hands out a new copy";
         EXPECT_EQ(dv::rbToString(a), dv::rbToString(b));
         acutRelRb(b);
       }},
      {L"releases the tail only",
       [] {
         resbuf* a = acedGetArgs();
         resbuf* tail = a->rbnext;
         a->rbnext = nullptr;
         acutRelRb(tail);
       }},
      {L"releases it, then allocates",
       [] {
         acutRelRb(acedGetArgs());
         resbuf* mine = acutBuildList(RTSTR, L"own", 0);  // may reuse the freed addresses
         acedRetList(mine);
         acutRelRb(mine);
       }},
  };
  for (const auto& c : cases) {
    fake.define(L"qev_own", 1, c.body);
    EXPECT_NE(L"", run(L"(qev_own 1 \"two\" '(3 4 5 6))")) << c.what;
    EXPECT_EQ(0u, dv::trackedRbNodeCount()) << c.what;
  }
}

TEST(LispCall, NestedCallKeepsTheOuterArguments) {
  lisptest::FreshDocument doc;
  FakeModule fake;
  std::wstring outerArgs;
  fake.define(L"qev_inner", 1, [] { acedRetStr(L"inner"); });
  fake.define(L"qev_outer", 2, [&] {
    resbuf* args = acedGetArgs();
    // The module calls back into LISP, which calls another module function.
    dv::lisp::Value v = dv::lisp::evalOne(L"(qev_inner 9)");
    EXPECT_EQ(2, acedGetFunCode()) << "the outer call is current again";
    outerArgs = dv::rbToString(args) + L" " + dv::lisp::toText(v, true);
    acedRetT();
  });
  EXPECT_EQ(L"T", run(L"(qev_outer \"keep\")"));
  EXPECT_EQ(L"(5005 . \"keep\") \"inner\"", outerArgs);
  EXPECT_EQ(0u, dv::trackedRbNodeCount());
}

TEST(LispCall, ResultsComeBackAsLispValues) {
  lisptest::FreshDocument doc;
  FakeModule fake;
  ads_point p = {1, 2, 3};
  ads_name en = {1, 0x2a}, ss = {0x5, 0};
  struct Case {
    const wchar_t* what;
    std::function<void()> body;
    const wchar_t* lisp;
    int type;
  };
  const Case cases[] = {
      {L"nothing", [] {}, L"nil", RTNONE},
      {L"void", [] { acedRetVoid(); }, L"nil", RTVOID},
      {L"nil", [] { acedRetNil(); }, L"nil", RTNIL},
      {L"T", [] { acedRetT(); }, L"T", RTT},
      {L"short", [] { acedRetInt(7); }, L"7", RTSHORT},
      {L"long", [] { acedRetInt(100000); }, L"100000", RTLONG},
      {L"real", [] { acedRetReal(1.25); }, L"1.25", RTREAL},
      {L"point", [&] { acedRetPoint(p); }, L"(1.0 2.0 3.0)", RT3DPOINT},
      {L"string", [] { acedRetStr(L"Y"); }, L"\"Y\"", RTSTR},
      {L"empty string", [] { acedRetStr(L""); }, L"\"\"", RTSTR},
      {L"entity", [&] { acedRetName(en, RTENAME); }, L"<Entity name: 2a>", RTENAME},
      {L"set", [&] { acedRetName(ss, RTPICKS); }, L"<Selection set: 5>", RTPICKS},
      {L"empty list", [] { acedRetList(nullptr); }, L"nil", RTNIL},
      {L"list",
       [&] {
         resbuf* list = acutBuildList(RTLB, RTSHORT, 1, RTSTR, L"a", RTLE, RTPOINT, p, RTENAME, en, 0);
         acedRetList(list);
         acutRelRb(list);  // the host keeps its own copy
       },
       L"((1 \"a\") (1.0 2.0) <Entity name: 2a>)", RTLB},
      {L"one-item list",
       [&] {
         resbuf* list = acutBuildList(RTENAME, en, 0);
         acedRetList(list);
         acutRelRb(list);
       },
       L"(<Entity name: 2a>)", RTLB},
      {L"val",
       [] {
         resbuf* v = acutBuildList(RTLB, RTSHORT, 1, RTDOTE, RTREAL, 2.0, RTLE, 0);
         acedRetVal(v);
         acutRelRb(v);
       },
       L"(1 . 2.0)", RTLB},
      {L"void, then a list: the list counts",
       [] {
         acedRetVoid();
         resbuf* list = acutBuildList(RTSTR, L"x", 0);
         acedRetList(list);
         acutRelRb(list);
       },
       L"(\"x\")", RTLB},
      {L"string, then void: void counts",
       [] {
         acedRetStr(L"x");
         acedRetVoid();
       },
       L"nil", RTVOID},
  };
  for (const auto& c : cases) {
    fake.define(L"qev_ret", 3, c.body);
    EXPECT_EQ(c.lisp, run(L"(qev_ret)")) << c.what;
    EXPECT_EQ(c.type, dv::lisp::lastExternalResultType()) << c.what;
  }
}

TEST(LispCall, RefusedResultsAndFailures) {
  lisptest::FreshDocument doc;
  FakeModule fake;
  ads_name en = {1, 1};
  int rc = 0;
  fake.define(L"qev_badname", 1, [&] { rc = acedRetName(en, RTSTR); });
  EXPECT_EQ(L"nil", run(L"(qev_badname)"));
  EXPECT_EQ(RTERROR, rc);
  fake.define(L"qev_nullstr", 2, [&] { rc = acedRetStr(nullptr); });
  EXPECT_EQ(L"nil", run(L"(qev_nullstr)"));
  EXPECT_EQ(RTERROR, rc);

  // A malformed list: the module hears RTERROR and LISP gets an error, not
  // a quiet nil.
  fake.define(L"qev_malformed", 3, [&] {
    resbuf* list = acutBuildList(RTLB, RTSHORT, 1, 0);
    rc = acedRetList(list);
    acutRelRb(list);
  });
  EXPECT_EQ(L"error: malformed result list: RTLB without RTLE in (QEV_MALFORMED)", run(L"(qev_malformed)"));
  EXPECT_EQ(RTERROR, rc);

  // An exception out of a module is a LISP error, and the arguments are
  // still released.
  fake.define(L"qev_throws", 4, [] {
    acedGetArgs();
    throw std::runtime_error("worker blew up");
  });
  EXPECT_EQ(L"error: exception in QEV_THROWS: worker blew up in (QEV_THROWS 1)", run(L"(qev_throws 1)"));
  EXPECT_EQ(0u, dv::trackedRbNodeCount());

  // Outside a call there is no code, no argument and no result to set.
  EXPECT_EQ(RTERROR, acedGetFunCode());
  EXPECT_EQ(nullptr, acedGetArgs());
  EXPECT_EQ(RTERROR, acedRetNil());
  EXPECT_EQ(RTERROR, acedRetList(nullptr));
}

namespace {
int g_regCalls = 0;
int regResult() {
  ++g_regCalls;
  acedRetStr(L"direct");
  return RSRSLT;
}
int regFailure() { return RSERR; }
}  // namespace

TEST(LispCall, RegisteredFunctionsAreCalledDirectly) {
  lisptest::FreshDocument doc;
  FakeModule fake;
  fake.define(L"qev_reg", 5, [] { acedRetStr(L"through invoke"); });
  fake.define(L"qev_regfail", 6, [] {});
  {
    dv::LispModuleScope scope(fake.module());
    EXPECT_EQ(RTNORM, acedRegFunc(regResult, 5));
    EXPECT_EQ(RTNORM, acedRegFunc(regFailure, 6));
  }
  EXPECT_EQ(RTERROR, acedRegFunc(regResult, 5)) << "no current module";
  fake.invocations = 0;
  EXPECT_EQ(L"\"direct\"", run(L"(qev_reg)"));
  EXPECT_EQ(1, g_regCalls);
  EXPECT_EQ(0, fake.invocations);
  EXPECT_EQ(L"error: function failed: QEV_REGFAIL in (QEV_REGFAIL)", run(L"(qev_regfail)"));
}

TEST(LispSymbols, PutSymIsReadableFromLispAndBack) {
  lisptest::FreshDocument doc;
  FakeModule fake;
  fake.define(L"qev_sym", 1, [] {
    // #bdia's shape: ((3.0 (10.0 20.0) (55.5 20.0)) (2.0 (80.0 12.5)))
    resbuf* bdia = acutBuildList(RTLB, RTLB, RTREAL, 3.0, RTLB, RTREAL, 10.0, RTREAL, 20.0, RTLE, RTLB, RTREAL, 55.5,
                                 RTREAL, 20.0, RTLE, RTLE, RTLB, RTREAL, 2.0, RTLB, RTREAL, 80.0, RTREAL, 12.5, RTLE,
                                 RTLE, RTLE, 0);
    EXPECT_EQ(RTNORM, acedPutSym(L"#bdia", bdia));
    acutRelRb(bdia);
    resbuf* pcs = acutBuildList(RTLB, RTLONG, 3, RTLONG, 0, RTLE, 0);
    acedPutSym(L"#pcs", pcs);
    acutRelRb(pcs);
    resbuf* name = acutBuildList(RTSTR, L"A12", 0);
    acedPutSym(L"zeroname", name);
    acutRelRb(name);
    resbuf* several = acutBuildList(RTLONG, 1, RTSTR, L"b", 0);
    acedPutSym(L"several", several);
    acutRelRb(several);
    acedRetVoid();
  });
  run(L"(qev_sym)");
  EXPECT_EQ(L"((3.0 (10.0 20.0) (55.5 20.0)) (2.0 (80.0 12.5)))", run(L"#bdia"));
  EXPECT_EQ(L"(55.5 20.0)", run(L"(caddr (car #bdia))"));
  EXPECT_EQ(L"((3 0) \"A12\" (1 \"b\"))", run(L"(list #pcs zeroname several)"));

  // acedGetSym hands out the value as result buffers, nested lists kept.
  run(L"(setq nested '(1 (2.0 3.0) (\"a\" (4 . 5))) flag t)");
  resbuf* out = nullptr;
  ASSERT_EQ(RTNORM, acedGetSym(L"NESTED", &out));
  EXPECT_EQ(L"(5016) (5003 . 1) (5002 2 3 0) (5016) (5005 . \"a\") (5016) (5003 . 4) (5018) (5003 . 5) (5017) (5017) (5017)",
            dv::rbToString(out));
  acutRelRb(out);
  ASSERT_EQ(RTNORM, acedGetSym(L"flag", &out));
  EXPECT_EQ(L"(5021)", dv::rbToString(out));
  acutRelRb(out);
  ASSERT_EQ(RTNORM, acedGetSym(L"never-set", &out));
  EXPECT_EQ(L"(5019)", dv::rbToString(out));
  acutRelRb(out);

  // Refusals leave the symbol as it was.
  resbuf* one = acutBuildList(RTSHORT, 1, 0);
  EXPECT_EQ(RTERROR, acedPutSym(L"T", one));
  EXPECT_EQ(RTERROR, acedPutSym(L"nil", one));
  EXPECT_EQ(RTERROR, acedPutSym(L"", one));
  acutRelRb(one);
  resbuf* broken = acutBuildList(RTLB, RTSHORT, 1, 0);
  EXPECT_EQ(RTERROR, acedPutSym(L"zeroname", broken));
  acutRelRb(broken);
  EXPECT_EQ(L"\"A12\"", run(L"zeroname"));
  EXPECT_EQ(RTNORM, acedPutSym(L"zeroname", nullptr));
  EXPECT_EQ(L"nil", run(L"zeroname"));
  EXPECT_EQ(RTERROR, acedGetSym(L"x", nullptr));
}
