// A module for the host's tests. It writes every message it receives onto
// the transcript ("[probe] ..."), defines a few LISP functions in every
// drawing, and misbehaves on request: environment variables read at its
// init message make it refuse to start (PROBE_REFUSE_INIT), or leave behind
// a window-message filter (PROBE_LEAVE_FILTER), its runtime class
// (PROBE_LEAVE_CLASS) or an open registry key (PROBE_LEAVE_REGKEY).
//
// LISP functions:
//   (probe_echo args...)   the arguments as a list
//   (probe_throw)          throws std::runtime_error
//   (probe_refuse)         answers kRetError to the invoke message
//   (probe_pending)        starts LINE and leaves it waiting for a point
//   (probe_getenv name)    the environment variable's value, or nil
//   (probe_mark)           appends a ProbeMark entity to model space
//   (probe_spin)           locks Esc (a window-message filter that swallows
//                          everything), prints "[probe] spinning" and polls
//                          acedUsrBrk until it answers true ("[probe] broken",
//                          T) or 30 seconds pass (nil)
//   (probe_hang)           prints "[probe] hanging" and waits 30 seconds
//                          without polling anything
//   (probe_leave_open e)   opens the entity for write and leaves it open; T
//   (probe_nest n)         n lists around 1, handed back with acedRetVal as
//                          RTLB ... 1 ... RTLE (made without recursion)

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "ads/ads.h"
#include "ads/lispfuncs.h"
#include "ads/rbutil.h"
#include "db/acdb.h"
#include "editor/editor.h"
#include "host/rxapp.h"
#include "win/registry.h"
#include "win/winenv.h"
#include "win/winmsg.h"

HINSTANCE _hdllInstance = nullptr;

namespace {

class ProbeMark : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(ProbeMark);
};

}  // namespace

ACRX_DXF_DEFINE_MEMBERS(ProbeMark, AcDbEntity, AcDb::kDHL_CURRENT, AcDb::kMReleaseCurrent, AcRx::kEraseAllowed,
                        PROBEMARK, "HOST TEST PROBE")

namespace {

void note(const ACHAR* what) { acutPrintf(L"\n[probe] %s", what); }

bool requested(const char* name) {
  const char* v = std::getenv(name);
  return v && v[0] == '1';
}

bool swallowEverything(MSG*) { return true; }

int echo() {
  resbuf* args = acedGetArgs();
  acedRetList(args);
  acutRelRb(args);
  return RSRSLT;
}

int throwSomething() { throw std::runtime_error("probe failure"); }

int refuse() { return RSRSLT; }  // the handler answers kRetError for it

int leavePending() {
  acedCommand(RTSTR, L"LINE", RTSTR, L"0,0", RTNONE);
  acedRetT();
  return RSRSLT;
}

int getenvValue() {
  resbuf* args = acedGetArgs();
  if (args && args->restype == RTSTR) {
    ACHAR value[256] = {0};
    if (GetEnvironmentVariableW(args->resval.rstring, value, 256) > 0) acedRetStr(value);
    else acedRetNil();
  }
  acutRelRb(args);
  return RSRSLT;
}

int addMark() {
  AcDbBlockTableRecord* ms = nullptr;
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  if (db && acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForWrite) == Acad::eOk) {
    auto* mark = new ProbeMark();
    if (ms->appendAcDbEntity(mark) == Acad::eOk) mark->close();
    else delete mark;
    ms->close();
  }
  acedRetT();
  return RSRSLT;
}

// How long spin and hang last at most, so that a test never waits forever.
constexpr auto kProbeWait = std::chrono::seconds(30);

int spin() {
  acedRegisterFilterWinMsg(swallowEverything);
  note(L"spinning");
  bool broken = false;
  for (const auto end = std::chrono::steady_clock::now() + kProbeWait;
       !broken && std::chrono::steady_clock::now() < end;)
    broken = acedUsrBrk() != 0;
  acedRemoveFilterWinMsg(swallowEverything);
  note(broken ? L"broken" : L"not broken");
  if (broken) acedRetT();
  else acedRetNil();
  return RSRSLT;
}

int hang() {
  note(L"hanging");
  std::this_thread::sleep_for(kProbeWait);
  acedRetNil();
  return RSRSLT;
}

int leaveOpen() {
  resbuf* args = acedGetArgs();
  AcDbObjectId id;
  AcDbEntity* ent = nullptr;
  if (args && args->restype == RTENAME && acdbGetObjectId(id, args->resval.rlname) == Acad::eOk &&
      acdbOpenObject(ent, id, AcDb::kForWrite) == Acad::eOk)
    acedRetT();
  else
    acedRetNil();
  acutRelRb(args);
  return RSRSLT;
}

int nest() {
  resbuf* args = acedGetArgs();
  const int lists = args && args->restype == RTSHORT ? args->resval.rint : 0;
  acutRelRb(args);
  resbuf* head = acutNewRb(RTSHORT);
  head->resval.rint = 1;
  resbuf* tail = head;
  for (int i = 0; i < lists; ++i) {
    resbuf* open = acutNewRb(RTLB);
    open->rbnext = head;
    head = open;
    tail = tail->rbnext = acutNewRb(RTLE);
  }
  acedRetVal(head);
  acutRelRb(head);
  return RSRSLT;
}

struct Func {
  const ACHAR* name;
  int (*fn)();
};
const Func kFuncs[] = {{L"probe_echo", echo},       {L"probe_throw", throwSomething}, {L"probe_refuse", refuse},
                       {L"probe_pending", leavePending}, {L"probe_getenv", getenvValue},   {L"probe_mark", addMark},
                       {L"probe_spin", spin},            {L"probe_hang", hang},            {L"probe_leave_open", leaveOpen},
                       {L"probe_nest", nest}};
constexpr int kRefuseCode = 2;

}  // namespace

class CProbeApp : public AcRxArxApp {
 public:
  AcRx::AppRetCode On_kInitAppMsg(void* pkt) override {
    AcRxArxApp::On_kInitAppMsg(pkt);
    note(L"kInitAppMsg");
    if (requested("PROBE_REFUSE_INIT")) return AcRx::kRetError;
    ProbeMark::rxInit();
    if (requested("PROBE_LEAVE_FILTER")) acedRegisterFilterWinMsg(swallowEverything);
    if (requested("PROBE_LEAVE_REGKEY")) {
      HKEY key = nullptr;
      RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Probe", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    }
    return AcRx::kRetOK;
  }
  AcRx::AppRetCode On_kUnloadAppMsg(void* pkt) override {
    note(L"kUnloadAppMsg");
    if (!requested("PROBE_LEAVE_CLASS")) deleteAcRxClass(ProbeMark::desc());
    return AcRxArxApp::On_kUnloadAppMsg(pkt);
  }
  AcRx::AppRetCode On_kLoadDwgMsg(void*) override {
    note((std::wstring(L"kLoadDwgMsg ") + acDocManager->curDocument()->docTitle()).c_str());
    for (int i = 0; i < static_cast<int>(std::size(kFuncs)); ++i) acedDefun(kFuncs[i].name, i);
    return AcRx::kRetOK;
  }
  AcRx::AppRetCode On_kUnloadDwgMsg(void*) override {
    note((std::wstring(L"kUnloadDwgMsg ") + acDocManager->curDocument()->docTitle()).c_str());
    for (int i = 0; i < static_cast<int>(std::size(kFuncs)); ++i) acedUndef(kFuncs[i].name, i);
    return AcRx::kRetOK;
  }
  AcRx::AppRetCode On_kInvkSubrMsg(void*) override {
    const int code = acedGetFunCode();
    if (code == kRefuseCode) return AcRx::kRetError;
    if (code >= 0 && code < static_cast<int>(std::size(kFuncs))) kFuncs[code].fn();
    return AcRx::kRetOK;
  }
};

IMPLEMENT_ARX_ENTRYPOINT(CProbeApp)

DV_MODULE_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) _hdllInstance = instance;
  note(reason == DLL_PROCESS_ATTACH ? L"DllMain attach" : L"DllMain detach");
  return TRUE;
}
