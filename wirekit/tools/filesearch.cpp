#include "filesearch.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ads/ads.h"
#include "base/pathtext.h"
#include "base/strutil.h"
#include "db/dbpreview.h"
#include "editor/display.h"
#include "editor/sysvars.h"
#include "editor/userinput.h"
#include "mfc/afxmsgbox.h"
#include "mfc/afxthread.h"
#include "mfc/cfilefind.h"
#include "win/wingdi.h"
#include "entry/lispargs.h"
#include "toolfiles.h"
#include "win/winenv.h"
#include "win/winpath.h"
#include "win/winsys.h"
#include "workers.h"

namespace {

constexpr const wchar_t* kWaiting = L"Waiting...";
constexpr int kWaitingShort = 10;  // "Waiting..."
constexpr int kWaitingLong = 20;   // the dots grow up to this length
constexpr UINT_PTR kListTimer = 1;
constexpr UINT kListTimerMs = 500;
constexpr DWORD kWaitStepMs = 100;
constexpr int kListId = 200;
constexpr int kPictureId = 201;

// What the search shares between the command thread and its own.
struct SearchState {
  std::mutex mutex;  // guards last, found and seen
  stOpenFileParam last;
  std::vector<CString> found;
  std::unordered_set<std::wstring> seen;
  int calls = 0;                  // calls since the name last changed (command thread)
  std::atomic<bool> running{false};
  std::atomic<bool> stop{false};
  CWinThread* thread = nullptr;  // command thread only
};

SearchState& state() {
  static SearchState s;
  return s;
}

bool stopRequested(const stOpenFileParam& args) { return args.stop || state().stop.load(); }

// Only drawings are listed and opened: .dwg or .dxf, any case.
bool isDrawingName(const CString& name) {
  const int dot = name.ReverseFind(L'.');
  if (dot < 0) return false;
  CString ext = name.Mid(dot + 1);
  ext.MakeLower();
  return ext == L"dwg" || ext == L"dxf";
}

void addFound(const CString& path) {
  SearchState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.seen.insert(std::wstring(static_cast<const wchar_t*>(path))).second) s.found.push_back(path);
}

std::size_t foundCount() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().found.size();
}

CString foundAt(std::size_t index) {
  std::lock_guard<std::mutex> lock(state().mutex);
  return index < state().found.size() ? state().found[index] : CString();
}

stOpenFileParam lastArgs() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().last;
}

void setSearchPriority(int priority) {
  SearchState& s = state();
  if (s.thread != nullptr && s.running) s.thread->SetThreadPriority(priority);
}

// What one run of the search has walked: each folder is searched once,
// however links lead to it again (a link back to a parent would otherwise
// never end), and a drive search keeps to one filesystem.
struct SearchWalk {
  std::set<std::pair<dev_t, ino_t>> visited;
  std::optional<dev_t> device;  // a drive search: the drawing's filesystem
};

// The folder's device and node (links followed); none when it is not a
// folder that exists.
std::optional<struct stat> folderStat(const CString& folder) {
  const std::optional<std::string> path = dv::mapPath(folder.GetString());
  struct stat st {};
  if (!path || ::stat(path->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return st;
}

// Whether a folder is written as a path of this machine ("/home/x/dies",
// "dies/2024"): no drive letter and no "\". Such a folder goes on with "/";
// any other with "\", so that a path found below it never mixes the two.
bool isMachinePath(const CString& folder) {
  return folder.Find(L'\\') < 0 && !(folder.GetLength() >= 2 && folder[1] == L':');
}

// `name` in `folder`, with the folder's own separator.
CString inFolder(const CString& folder, const CString& name) {
  if (!isMachinePath(folder)) return folder + L"\\" + name;
  return folder.IsEmpty() || folder[folder.GetLength() - 1] != L'/' ? folder + L"/" + name : folder + name;
}

int SearchFolder(const stOpenFileParam& args, SearchWalk& walk) {
  if (stopRequested(args)) return -1;
  // No file name holds a NUL: such a folder is not there (its C string, cut
  // at the NUL, would name another).
  if (args.folder.Find(L'\0') >= 0) return 1;
  if (const std::optional<struct stat> st = folderStat(args.folder)) {
    if (walk.device && st->st_dev != *walk.device) return 1;
    if (!walk.visited.emplace(st->st_dev, st->st_ino).second) return 1;
  }
  CFileFind find;
  BOOL more = find.FindFile(inFolder(args.folder, args.pattern));
  while (more) {
    more = find.FindNextFile();
    if (stopRequested(args)) return -1;
    if (find.IsDirectory() || !isDrawingName(find.GetFileName())) continue;
    addFound(find.GetFilePath());
  }
  more = find.FindFile(inFolder(args.folder, L"*.*"));
  while (more) {
    more = find.FindNextFile();
    if (stopRequested(args)) return -1;
    if (!find.IsDirectory() || find.IsDots()) continue;
    stOpenFileParam sub = args;
    sub.folder = find.GetFilePath();
    if (SearchFolder(sub, walk) < 0) return -1;
  }
  return 1;
}

// Searches from `start` (the name the found paths go on with) on the file
// system `device` only.
int SearchOneFilesystem(const stOpenFileParam& args, const CString& start, dev_t device, SearchWalk& walk) {
  stOpenFileParam each = args;
  each.folder = start;
  const std::optional<dev_t> saved = walk.device;
  walk.device = device;
  const int result = SearchFolder(each, walk);
  walk.device = saved;
  return result;
}

// The search of the file system that the machine folder `folder` lies on,
// from its top (dv::fileSystemTop, no higher than `limit`), the found paths
// going on from the name `named` gives the top. Nothing when the folder
// does not exist here.
template <typename Named>
int SearchFromFilesystemTop(const stOpenFileParam& args, const std::string& folder, const std::string& limit,
                            Named named, SearchWalk& walk) {
  const std::optional<dv::FileSystemTop> top = dv::fileSystemTop(folder, limit);
  if (!top) return 1;
  const std::optional<CString> start = named(std::filesystem::path(top->path));
  if (!start) return 1;
  return SearchOneFilesystem(args, *start, static_cast<dev_t>(top->device), walk);
}

// The search of drive "X:" (X the letter): its mapped root, on the
// drawing's own filesystem only. Where the drawing's folder lies under the
// root, the search starts at the top of its filesystem, no higher than the
// root; otherwise at the root, when that is on the drawing's filesystem
// (or, with no drawing folder to go by, on its own). Nothing when the drive
// has no root or lies wholly on other filesystems.
int SearchDrive(const stOpenFileParam& args, wchar_t letter, const CString& drawingFolder, SearchWalk& walk) {
  namespace fs = std::filesystem;
  const std::optional<std::string> root = dv::driveRoot(letter);
  struct stat rootStat {};
  if (!root || ::stat(root->c_str(), &rootStat) != 0) return 1;
  const CString drive = CString(letter) + L":";
  dev_t device = rootStat.st_dev;
  if (const std::optional<struct stat> drawing = folderStat(drawingFolder)) {
    device = drawing->st_dev;
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(*root, ec);
    const std::optional<std::string> mapped = dv::mapPath(drawingFolder.GetString());
    const fs::path inside = fs::weakly_canonical(*mapped, ec).lexically_relative(base);
    if (!inside.empty() && *inside.begin() != "..") {
      // The top as a name on the drive: "X:" and the folders below the root.
      const auto onDrive = [&](const fs::path& top) -> std::optional<CString> {
        CString start = drive;
        for (const fs::path& part : top.lexically_relative(base))
          if (part != ".") start += L"\\" + CString(dv::fromUtf8(part.string()).c_str());
        return start;
      };
      return SearchFromFilesystemTop(args, *mapped, base.string(), onDrive, walk);
    }
    if (rootStat.st_dev != device) return 1;
  }
  return SearchOneFilesystem(args, drive, device, walk);
}

// The whole-drive search of a drawing whose folder is a path of this
// machine: its drive is the filesystem the folder lies on, searched from
// the top of that filesystem ("/" for the root's own) and on it only, as a
// drive search keeps to the drawing's filesystem. Nothing when the folder
// does not exist here.
int SearchFilesystem(const stOpenFileParam& args, SearchWalk& walk) {
  const std::optional<std::string> mapped = dv::mapPath(args.folder.IsEmpty() ? L"/" : args.folder.GetString());
  if (!mapped) return 1;
  const auto asText = [](const std::filesystem::path& top) -> std::optional<CString> {
    const std::optional<std::wstring> text = dv::pathText(top);
    if (!text) return std::nullopt;
    return CString(text->c_str());
  };
  return SearchFromFilesystemTop(args, *mapped, std::string(), asText, walk);
}

}  // namespace

int SearchFolder(const stOpenFileParam& args) {
  SearchWalk walk;
  return SearchFolder(args, walk);
}

UINT FileSearchThreadProc(LPVOID param) {
  const std::unique_ptr<stOpenFileParam> args(static_cast<stOpenFileParam*>(param));
  SearchState& s = state();
  SearchWalk walk;
  bool stopped = SearchFolder(*args, walk) < 0;

  const CString install = [] {
    wchar_t value[256] = {0};
    GetEnvironmentVariableW(L"DORVANE", value, 255);
    CString folder(value);
    folder.TrimRight(L" \\/");
    return folder;
  }();
  std::vector<std::wstring> listed;
  // A line is a folder's name whole: one holding a NUL byte names no folder
  // (SearchFolder), as a line naming a folder that is not there.
  if (!stopped && !install.IsEmpty() &&
      dv::wktools::ReadTextLines(install + L"\\OPENDIR.XN", listed, false, dv::NulLines::kKeep)) {
    for (const std::wstring& line : listed) {
      CString folder(line);
      folder.Trim();
      if (folder.IsEmpty()) continue;
      stOpenFileParam each = lastArgs();
      each.folder = folder;
      if ((stopped = SearchFolder(each, walk) < 0)) break;
    }
  }
  const stOpenFileParam last = lastArgs();
  const int backslash = args->folder.Find(L'\\', 1);
  if (!stopped && last.root == L"Y" && isMachinePath(args->folder)) {
    stopped = SearchFilesystem(*args, walk) < 0;
  } else if (!stopped && last.root == L"Y" && backslash > 0) {
    const CString part = args->folder.Left(backslash);
    if (part.GetLength() == 2 && part[1] == L':') {
      stopped = SearchDrive(*args, part[0], args->folder, walk) < 0;
    } else {
      stOpenFileParam drive = *args;
      drive.folder = part;
      stopped = SearchFolder(drive, walk) < 0;
    }
  }
  if (!stopped && last.drives == L"Y") {
    for (wchar_t letter = L'C'; letter <= L'Z' && !stopped; ++letter)
      stopped = SearchDrive(*args, letter, args->folder, walk) < 0;
  }
  s.running = false;
  return 0;
}

namespace {

// Stops a running search and waits for its thread; the found list stays.
void stopSearch() {
  SearchState& s = state();
  if (s.thread == nullptr) return;
  s.stop = true;
  delete s.thread;  // waits for the procedure to return
  s.thread = nullptr;
  s.running = false;
  s.stop = false;
}

void startSearch(const stOpenFileParam& args) {
  SearchState& s = state();
  stopSearch();  // a finished thread is still to be waited for
  s.running = true;
  auto param = std::make_unique<stOpenFileParam>(args);  // the thread's own copy
  CWinThread* thread =
      AfxBeginThread(FileSearchThreadProc, param.get(), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  if (thread == nullptr) {
    s.running = false;
    return;
  }
  param.release();
  thread->m_bAutoDelete = FALSE;
  s.thread = thread;
  thread->ResumeThread();
}

void openMatch(std::size_t n) { ShellOpenFile(foundAt(n - 1)); }

}  // namespace

void StopFileSearch() { stopSearch(); }

CString GetDrawingFolder() {
  resbuf rb;
  if (acedGetVar(L"DWGPREFIX", &rb) != RTNORM || rb.restype != RTSTR) return CString(L"C:");
  CString folder(rb.resval.rstring ? rb.resval.rstring : L"");
  free(rb.resval.rstring);
  folder.TrimRight(L"\\/");
  return folder;
}

bool ShellOpenFile(const CString& path) {
  if (!isDrawingName(path)) return false;
  CFileFind find;
  if (!find.FindFile(path)) return false;
  find.FindNextFile();
  if (find.IsDirectory()) return false;
  CView* view = acedGetAcadDwgView();
  const HINSTANCE h = ShellExecuteW(view ? view->GetSafeHwnd() : nullptr, L"open", path, nullptr, nullptr,
                                    SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(h) > 32;
}

void FindAndOpenFile(const resbuf* args, CString& result) {
  result = L"N";
  stOpenFileParam p;
  dv::entry::ArgCursor a(args);
  if (!a.text(p.pattern) || !a.upperText(p.mode) || !a.upperText(p.root) || !a.upperText(p.drives)) {
    acutPrintf(L"\nParam(ads_name) error!");
    return;
  }
  p.folder = GetDrawingFolder();

  SearchState& s = state();
  const stOpenFileParam last = lastArgs();
  if (p.pattern != last.pattern) {
    stopSearch();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.found.clear();
    s.seen.clear();
    s.calls = 0;
  } else if (p == last) {
    stopSearch();  // the same call again: the search starts over
  }
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.last = p;
  }
  if (!s.running) startSearch(p);
  const std::size_t n = static_cast<std::size_t>(++s.calls);

  if (p.mode == L"A") {
    if (foundCount() >= n) {
      setSearchPriority(THREAD_PRIORITY_IDLE);
      openMatch(n);
      result = L"Y";
      return;
    }
    acedSetStatusBarProgressMeter(L"Waiting...", 0, 100);
    setSearchPriority(THREAD_PRIORITY_NORMAL);
    int pos = 1;
    while (s.running) {
      pos = (pos + 1) % 100;
      acedSetStatusBarProgressMeterPos(pos);
      Sleep(kWaitStepMs);
      if (foundCount() >= n) {
        setSearchPriority(THREAD_PRIORITY_IDLE);
        openMatch(n);
        acedSetStatusBarProgressMeterPos(100);
        acedRestoreStatusBar();
        result = L"Y";
        return;
      }
      if (acedUsrBrk()) {  // Esc ends the wait and the search
        stopSearch();
        acedSetStatusBarProgressMeterPos(100);
        acedRestoreStatusBar();
        return;
      }
    }
    acedSetStatusBarProgressMeterPos(100);
    acedRestoreStatusBar();
    const std::size_t count = foundCount();
    if (count >= n) {
      openMatch(n);
    } else if (count == 0) {
      AfxMessageBox(L"!!! File Not Found !!!  ", MB_OK | MB_ICONINFORMATION);
    } else {
      s.calls = 1;
      openMatch(1);
    }
    return;
  }

  {
    CDia_OpenFile dialog;
    dialog.DoModal();
  }
  stopSearch();
  acedRestoreStatusBar();
  result = foundCount() > 0 ? L"Y" : L"N";
}

// ---- the file list dialog ----

BEGIN_MESSAGE_MAP(CDia_OpenFile, CDialog)
ON_WM_TIMER()
ON_LBN_SELCHANGE(kListId, OnSelchangeList)
END_MESSAGE_MAP()

CDia_OpenFile::CDia_OpenFile(CWnd* parent) : CDialog(IDD, parent) {}
// The picture control shows a bitmap but does not own it: the last one
// shown goes with the dialog.
CDia_OpenFile::~CDia_OpenFile() {
  if (HBITMAP shown = m_picture.GetBitmap()) DeleteObject(shown);
}

void CDia_OpenFile::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kPictureId, m_picture);
  DDX_Control(dx, kListId, m_list);
}

BOOL CDia_OpenFile::OnInitDialog() {
  CDialog::OnInitDialog();
  if (state().running) {
    m_list.AddString(kWaiting);
    m_bWaitingLine = true;
    setSearchPriority(THREAD_PRIORITY_NORMAL);
  }
  m_nTimer = SetTimer(kListTimer, kListTimerMs, nullptr);
  return TRUE;
}

void CDia_OpenFile::OnTimer(UINT_PTR) {
  const std::size_t shown = static_cast<std::size_t>(m_list.GetCount() - (m_bWaitingLine ? 1 : 0));
  const bool running = state().running;  // read before the list: nothing found after it is missed
  for (std::size_t i = shown, count = foundCount(); i < count; ++i)
    m_list.InsertString(m_bWaitingLine ? m_list.GetCount() - 1 : -1, foundAt(i));
  if (running) {
    if (!m_bWaitingLine) return;
    CString line;
    m_list.GetText(m_list.GetCount() - 1, line);
    line += L".";
    if (line.GetLength() >= kWaitingLong) line = line.Left(kWaitingShort);
    m_list.DeleteString(static_cast<UINT>(m_list.GetCount() - 1));
    m_list.AddString(line);
    return;
  }
  if (m_bWaitingLine) {
    m_list.DeleteString(static_cast<UINT>(m_list.GetCount() - 1));
    m_bWaitingLine = false;
  }
  KillTimer(m_nTimer);
  if (foundCount() == 0) {
    AfxMessageBox(L"!!! File Not Found !!!", MB_OK | MB_ICONINFORMATION);
    OnCancel();
  }
}

void CDia_OpenFile::OnSelchangeList() {
  const int sel = m_list.GetCurSel();
  if (sel < 0 || (m_bWaitingLine && sel == m_list.GetCount() - 1)) return;
  CString path;
  m_list.GetText(sel, path);
  HBITMAP bitmap = nullptr;
  HPALETTE palette = nullptr;
  if (!acdbGetPreviewBitmapFromDwg(path, &bitmap, &palette) || bitmap == nullptr) return;
  if (HBITMAP before = m_picture.SetBitmap(bitmap)) DeleteObject(before);
  if (palette != nullptr) DeleteObject(palette);
}

void CDia_OpenFile::OnOK() {
  const int sel = m_list.GetCurSel();
  CString path;
  if (sel >= 0 && !(m_bWaitingLine && sel == m_list.GetCount() - 1)) m_list.GetText(sel, path);
  CDialog::OnOK();
  setSearchPriority(THREAD_PRIORITY_IDLE);
  if (!path.IsEmpty()) ShellOpenFile(path);
}

void CDia_OpenFile::OnCancel() {
  CDialog::OnCancel();
  setSearchPriority(THREAD_PRIORITY_IDLE);
}
