#include "mfc/cdialog.h"

#include <atomic>
#include <cwctype>
#include <string>

#include "base/session.h"
#include "base/strutil.h"
#include "win/wingdi.h"
#include "win/winsys.h"

namespace {

std::atomic<unsigned long long> gTickLimit{0};

// A line number of at most nine digits (longer ones select nothing).
bool isNumber(const std::wstring& word) {
  if (word.empty() || word.size() > 9) return false;
  for (wchar_t c : word)
    if (!std::iswdigit(c)) return false;
  return true;
}

}  // namespace

namespace dv {
void setDialogTickLimit(unsigned long long ticks) { gTickLimit = ticks; }
}  // namespace dv

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  if (dx == nullptr || dx->m_pDlgWnd == nullptr) return;
  control.m_nID = id;
  control.m_pDialog = dx->m_pDlgWnd;
  control.m_hWnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x3000 + id));
  dx->m_pDlgWnd->attachControl(id, &control);
}

// ---- CListBox ----

int CListBox::AddString(LPCTSTR text) { return InsertString(-1, text); }

int CListBox::InsertString(int index, LPCTSTR text) {
  if (index < 0 || index > GetCount()) index = GetCount();
  lines_.insert(lines_.begin() + index, CString(text ? text : L""));
  if (sel_ >= index) ++sel_;
  return index;
}

int CListBox::DeleteString(UINT index) {
  if (index >= lines_.size()) return LB_ERR;
  lines_.erase(lines_.begin() + index);
  if (sel_ == static_cast<int>(index)) sel_ = LB_ERR;
  else if (sel_ > static_cast<int>(index)) --sel_;
  return GetCount();
}

void CListBox::ResetContent() {
  lines_.clear();
  sel_ = LB_ERR;
}

int CListBox::GetText(int index, CString& text) const {
  if (index < 0 || index >= GetCount()) return LB_ERR;
  text = lines_[static_cast<std::size_t>(index)];
  return text.GetLength();
}

int CListBox::GetTextLen(int index) const {
  if (index < 0 || index >= GetCount()) return LB_ERR;
  return lines_[static_cast<std::size_t>(index)].GetLength();
}

int CListBox::SetCurSel(int index) {
  if (index < 0 || index >= GetCount()) {
    sel_ = LB_ERR;
    return LB_ERR;
  }
  sel_ = index;
  return index;
}

// ---- CStatic ----

HBITMAP CStatic::SetBitmap(HBITMAP bitmap) {
  HBITMAP old = bitmap_;
  bitmap_ = bitmap;
  BITMAP bm{};
  if (bitmap != nullptr && m_pDialog != nullptr && GetObjectW(bitmap, sizeof bm, &bm) != 0)
    m_pDialog->writeTranscript(dv::format(L"picture %d: %s, %d x %d pixels", m_nID, dv::bitmapSource(bitmap).c_str(),
                                          static_cast<int>(bm.bmWidth), static_cast<int>(bm.bmHeight)));
  return old;
}

// ---- CDialog ----

CDialog::CDialog(UINT templateId, CWnd*) : templateId_(templateId) {}

const AFX_MSGMAP* CDialog::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {nullptr, entries};
  return &map;
}

bool CDialog::SendMessageToMap(UINT message, WPARAM wParam, LPARAM lParam) {
  const UINT code = message == WM_COMMAND ? static_cast<UINT>(wParam >> 16) : 0;
  const UINT id = message == WM_COMMAND ? static_cast<UINT>(wParam & 0xFFFF) : 0;
  for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr; map = map->base ? map->base() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->entries; e->handler != nullptr; ++e) {
      if (e->message != message) continue;
      if (message == WM_COMMAND && (e->code != code || e->id != id)) continue;
      e->handler(this, wParam, lParam);
      return true;
    }
  }
  return false;
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return TRUE;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::EndDialog(int result) {
  ended_ = true;
  result_ = result;
}

void CDialog::OnOK() {
  UpdateData(TRUE);
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

UINT_PTR CDialog::SetTimer(UINT_PTR id, UINT elapse, void*) {
  timers_[id] = Timer{elapse, clock_ + elapse};
  return id;
}

BOOL CDialog::KillTimer(UINT_PTR id) { return timers_.erase(id) > 0 ? TRUE : FALSE; }

void CDialog::writeTranscript(const std::wstring& what) const {
  dv::transcriptWrite(L"\n[dialog " + std::to_wstring(templateId_) + L"] " + what);
}

INT_PTR CDialog::DoModal() {
  writeTranscript(L"open");
  m_hWnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x3000));
  ended_ = false;
  result_ = IDCANCEL;
  OnInitDialog();

  unsigned long long ticks = 0;
  while (!ended_ && !timers_.empty()) {
    const unsigned long long limit = gTickLimit.load();
    if (limit != 0 && ticks >= limit) break;
    auto next = timers_.begin();
    for (auto it = timers_.begin(); it != timers_.end(); ++it)
      if (it->second.due < next->second.due) next = it;
    const UINT_PTR id = next->first;
    if (next->second.due > clock_) Sleep(static_cast<DWORD>(next->second.due - clock_));
    clock_ = next->second.due;
    next->second.due = clock_ + (next->second.elapse == 0 ? 1 : next->second.elapse);
    ++ticks;
    SendMessageToMap(WM_TIMER, id, 0);
  }

  while (!ended_) {
    const std::optional<std::wstring> word = dv::popAnswer();
    if (!word) {
      writeTranscript(L"cancel");
      OnCancel();
      break;
    }
    if (isNumber(*word)) {
      writeTranscript(*word);
      CListBox* list = nullptr;
      for (const auto& [ctrlId, control] : controls_) {
        if ((list = dynamic_cast<CListBox*>(control)) != nullptr) break;
      }
      if (list == nullptr) continue;
      list->SetCurSel(std::stoi(*word) - 1);
      SendMessageToMap(WM_COMMAND, (static_cast<WPARAM>(LBN_SELCHANGE) << 16) | static_cast<UINT>(list->GetDlgCtrlID()),
                       0);
    } else if (*word == L"ok") {
      writeTranscript(L"ok");
      OnOK();
    } else if (*word == L"cancel") {
      writeTranscript(L"cancel");
      OnCancel();
    } else {
      writeTranscript(*word + L" (not understood)");
    }
  }
  timers_.clear();
  m_hWnd = nullptr;
  return result_;
}
