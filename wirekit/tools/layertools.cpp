/*
 * Freezes, thaws, reports, creates and makes current the layers named in comma-separated lists,
 * and sets or removes an Esc-key message filter. The command workers read their text arguments,
 * expand family items with expandedItems, and change layer states through FreezeLayerList and
 * SetLayersOnly, which walk every layer record with forEachLayer under the document lock. A later
 * call overrides an earlier one, so the order of calls inside each worker decides the final state.
 * ListLayers and EnsureLayers open the layer table directly instead. The Esc lock's state lives in
 * gEscLocked, shared by LockEsc and ReleaseEscLock.
 */
#include "layertools.h"

#include "ads/ads.h"
#include "db/acdb.h"
#include "dbservices.h"
#include "editor/editor.h"
#include "entry/lispargs.h"
#include "win/winmsg.h"
#include "workers.h"

namespace {

// The suite's fixed layer groups.
const wchar_t* const kMarkLayer = L"MARK";
// ShowOnlyLayers thaws these last, so its option codes never leave them frozen.
const wchar_t* const kAlwaysVisible = L"MM,GG,MHAT,M2,WIR,BORD";
// The lower case does no harm: expandedItems upper-cases it, and the trailing "*" makes
// FreezeLayerList match every layer beginning with "LOUT".
const wchar_t* const kOutlineLayers = L"lout*";
// The suffixes of a family's companion layers.
const wchar_t* const kFamilySuffixes[] = {L"1", L"DIM", L"DASH"};

// The one text argument of a tool, or false when it is missing or not a
// text.
bool textArg(const resbuf* args, CString& out) { return dv::entry::ArgCursor(args).text(out); }

// The option code and the layer list of the tools that take both.
bool codeAndListArgs(const resbuf* args, CString& code, CString& list) {
  dv::entry::ArgCursor a(args);
  // Only two option characters are required; a third is read only when present.
  return a.text(code) && a.text(list) && code.GetLength() >= 2;
}

// The items of a list, upper-cased, each family item followed (at the end)
// by its companions; empty items are left out, since no layer has that name.
std::vector<CString> expandedItems(const CString& list) {
  std::vector<CString> items;
  SplitString(list, L",", items);
  // Only the items given are scanned, so the companions pushed below are not expanded again.
  // Example: "-ab,cd" gives "-AB", "CD", "-AB1", "-ABDIM", "-ABDASH".
  const std::size_t given = items.size();
  for (std::size_t k = 0; k < given; ++k)
    if (items[k].Left(1) == L"-")
      for (const wchar_t* suffix : kFamilySuffixes) items.push_back(items[k] + suffix);
  std::vector<CString> out;
  for (CString& item : items) {
    if (item.IsEmpty()) continue;
    item.MakeUpper();
    out.push_back(item);
  }
  return out;
}

// Whether a layer's upper-cased name matches an upper-cased item: the whole
// name, or with wildcards a prefix for an item ending in "*".
bool itemMatches(const CString& name, const CString& item, bool prefixes) {
  if (prefixes && item.Right(1) == L"*") {
    CString stem = item;
    // TrimRight removes every trailing "*", so "LOUT**" acts as "LOUT", and "*" alone leaves an
    // empty stem that matches every name.
    stem.TrimRight(L'*');
    return name.Left(stem.GetLength()) == stem;
  }
  return name == item;
}

// Walks the layer records of the working database under the document lock,
// each opened for write; -1 when the table or its iterator cannot be had.
template <class Fn>
int forEachLayer(Fn&& fn) {
  LockCurDocument();
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  AcDbLayerTable* table = nullptr;
  if (!db || db->getLayerTable(table, AcDb::kForRead) != Acad::eOk) {
    UnlockCurDocument();
    return -1;
  }
  AcDbLayerTableIterator* it = nullptr;
  // The iterator starts at the beginning and skips erased records; the table is closed at once and
  // the walk uses the iterator alone.
  const Acad::ErrorStatus es = table->newIterator(it, true, true);
  table->close();
  if (es != Acad::eOk || !it) {
    UnlockCurDocument();
    return -1;
  }
  int count = 0;
  for (it->start(); !it->done(); it->step()) {
    AcDbLayerTableRecord* rec = nullptr;
    // A record that cannot be opened for write is skipped and adds nothing to the count.
    if (it->getRecord(rec, AcDb::kForWrite) != Acad::eOk) continue;
    CString name = rec->name().c_str();
    name.MakeUpper();
    // The count is the sum of fn's answers, so fn decides what counts.
    count += fn(rec, name);
    rec->close();
  }
  delete it;
  UnlockCurDocument();
  return count;
}

// The display follows the new layer states.
void UpdateDisplay() {
  if (AcApDocument* doc = acDocManager->curDocument())
    if (AcTransactionManager* tm = doc->transactionManager()) tm->flushGraphics();
  acedRedraw(nullptr, 1);
}

// Items joined by single commas, empty ones left out.
CString joined(const std::vector<CString>& items) {
  CString out;
  for (const CString& item : items) {
    if (item.IsEmpty()) continue;
    if (!out.IsEmpty()) out += L",";
    out += item;
  }
  return out;
}

// The switch of one group by an option character: '1' thaws, '0' freezes.
void switchByOption(wchar_t option, const CString& list) {
  if (option == L'1') FreezeLayerList(list, false);
  else if (option == L'0') FreezeLayerList(list, true);
}

// ---- the layer reports ----

enum class Report { kFrozen, kOff, kOn };

// The listed layers that pass the test, as the caller wrote them; listed
// layers that do not exist are made.
void ListLayers(const resbuf* args, CString& result, Report test) {
  result.Empty();
  CString list;
  if (!textArg(args, list)) return;
  std::vector<CString> items;
  SplitString(list, L",", items);
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  AcDbLayerTable* table = nullptr;
  if (!db || db->getLayerTable(table, AcDb::kForWrite) != Acad::eOk) return;
  for (const CString& item : items) {
    AcDbLayerTableRecord* rec = nullptr;
    const Acad::ErrorStatus es = table->getAt(item, rec, AcDb::kForWrite);
    if (es == Acad::eOk) {
      // kOn passes a layer that is not off, whether it is frozen or not.
      const bool pass = test == Report::kFrozen ? rec->isFrozen() : test == Report::kOff ? rec->isOff() : !rec->isOff();
      // Built as ",A,B"; the Trim at the end drops the leading comma.
      if (pass) result += L"," + item;
      rec->close();
    } else if (es == Acad::eKeyNotFound) {
      // A layer made here is not reported, even when it would pass the test.
      auto* added = new AcDbLayerTableRecord();
      if (added->setName(item) != Acad::eOk || table->add(added) != Acad::eOk) delete added;
      else added->close();
    }
  }
  table->close();
  result.Trim(L",");
}

// ---- the Esc lock ----

bool gEscLocked = false;

// Discards the Esc key's down and up messages.
bool EscKeyFilter(MSG* msg) {
  return msg && (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) && msg->wParam == VK_ESCAPE;
}

}  // namespace

int SplitString(const CString& text, const CString& sep, std::vector<CString>& items) {
  items.clear();
  if (text.IsEmpty()) return 0;
  int from = 0;
  for (;;) {
    // An empty sep never splits: the whole text becomes one item.
    const int at = sep.IsEmpty() ? -1 : text.Find(sep, from);
    if (at < 0) {
      // The rest after the last separator is always an item, so "a," gives "a" and "", and "a,,b"
      // gives three items.
      items.push_back(text.Mid(from));
      break;
    }
    items.push_back(text.Mid(from, at - from));
    from = at + sep.GetLength();
  }
  return static_cast<int>(items.size());
}

int FreezeLayerList(const CString& list, bool freeze) {
  const std::vector<CString> items = expandedItems(list);
  if (items.empty()) return 0;
  return forEachLayer([&](AcDbLayerTableRecord* rec, const CString& name) {
    for (const CString& item : items) {
      // The first matching item, wildcards included, sets the state, so a layer counts once
      // however many items match it.
      if (!itemMatches(name, item, true)) continue;
      rec->setIsFrozen(freeze);
      return 1;
    }
    return 0;
  });
}

int SetLayersOnly(const CString& list, bool freeze) {
  const std::vector<CString> items = expandedItems(list);
  if (items.empty()) return 0;
  return forEachLayer([&](AcDbLayerTableRecord* rec, const CString& name) {
    for (const CString& item : items) {
      if (!itemMatches(name, item, false)) continue;
      rec->setIsFrozen(freeze);
      // Listed layers get the state but are not counted.
      return 0;
    }
    // Layers neither listed nor beginning with "-" keep their state.
    if (name.Left(1) != L"-") return 0;
    rec->setIsFrozen(!freeze);
    return 1;
  });
}

bool SetCurrentLayer(const CString& name) {
  LockCurDocument();
  bool done = false;
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  AcDbLayerTable* table = nullptr;
  if (db && db->getLayerTable(table, AcDb::kForRead) == Acad::eOk) {
    AcDbObjectId id;
    const Acad::ErrorStatus es = table->getAt(name, id);
    table->close();
    // setClayer runs only when the name was found; otherwise done stays false.
    if (es == Acad::eOk) done = db->setClayer(id) == Acad::eOk;
  }
  UnlockCurDocument();
  return done;
}

void ThawAndFreezeLayers(const resbuf* args) {
  CString code, list;
  if (!codeAndListArgs(args, code, list)) return;
  std::vector<CString> items;
  if (SplitString(list, L",", items) == 0) return;
  std::vector<CString> thaw, freeze, families;
  // Items without "-" are always thawed; family items follow the second option character.
  for (const CString& item : items) (item.Left(1) == L"-" ? families : thaw).push_back(item);
  auto route = [&](wchar_t option, const std::vector<CString>& group) {
    if (option == L'1') thaw.insert(thaw.end(), group.begin(), group.end());
    else if (option == L'0') freeze.insert(freeze.end(), group.begin(), group.end());
  };
  // code[0] decides MARK and code[2] the outline layers; a character other than '1' or '0' leaves
  // that group as it is.
  route(code[0], {kMarkLayer});
  route(code[1], families);
  if (code.GetLength() > 2) route(code[2], {kOutlineLayers});
  // The thaw runs before the freeze, so a layer in both lists ends frozen. Example: code "10" with
  // "A,-B" thaws MARK and A and freezes -B and its companions.
  FreezeLayerList(joined(thaw), false);
  FreezeLayerList(joined(freeze), true);
}

void FreezeLayers(const resbuf* args) {
  CString list;
  if (!textArg(args, list)) return;
  FreezeLayerList(list, true);
  UpdateDisplay();
}

void SetCurrentLayerCmd(const resbuf* args) {
  CString name;
  if (textArg(args, name)) SetCurrentLayer(name);
}

void ShowOnlyLayers(const resbuf* args) {
  CString code, list;
  if (!codeAndListArgs(args, code, list)) return;
  std::vector<CString> items;
  if (SplitString(list, L",", items) == 0) return;
  const CString first = items.front();
  // Thaws the first item (with its companions if it is a family) and freezes every other layer
  // beginning with "-", so the first layer is thawed when it becomes current.
  SetLayersOnly(first, false);
  SetCurrentLayer(first);
  // Thaws the rest of the list, since the call above froze every other listed family.
  SetLayersOnly(list, false);
  switchByOption(code[0], kMarkLayer);
  // The first item's DIM companion; when it begins with "-" FreezeLayerList expands it as a family
  // of its own.
  switchByOption(code[1], first + L"DIM");
  if (code.GetLength() > 2) switchByOption(code[2], kOutlineLayers);
  // Runs after the option switches, so these layers end thawed whatever the code says.
  FreezeLayerList(kAlwaysVisible, false);
  UpdateDisplay();
}

void HideOnlyLayers(const resbuf* args) {
  CString list;
  if (!textArg(args, list)) return;
  SetLayersOnly(list, true);
  UpdateDisplay();
}

void EnsureLayers(const resbuf* args) {
  CString list, current;
  dv::entry::ArgCursor a(args);
  if (!a.text(list)) return;
  // Without a second text argument the current name is empty.
  if (!a.text(current)) current.Empty();
  std::vector<CString> items;
  SplitString(list, L",", items);
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  AcDbLayerTable* table = nullptr;
  if (!db || db->getLayerTable(table, AcDb::kForWrite) != Acad::eOk) return;

  AcDbObjectId currentId;
  // A current layer that does not exist is made; when the name is empty or adding fails, the id is
  // reset to null and the current layer stays unchanged.
  if (table->getAt(current, currentId) != Acad::eOk) {
    currentId = AcDbObjectId();
    auto* rec = new AcDbLayerTableRecord();
    if (rec->setName(current) != Acad::eOk || table->add(currentId, rec) != Acad::eOk) {
      delete rec;
      currentId = AcDbObjectId();
    } else {
      rec->close();
    }
  }
  for (const CString& item : items) {
    AcDbLayerTableRecord* rec = nullptr;
    const Acad::ErrorStatus es = table->getAt(item, rec, AcDb::kForWrite);
    if (es == Acad::eOk) {
      rec->setIsOff(false);
      rec->setIsLocked(false);
      rec->setIsFrozen(false);
      rec->close();
    } else if (es == Acad::eKeyNotFound) {
      auto* added = new AcDbLayerTableRecord();
      if (added->setName(item) != Acad::eOk || table->add(added) != Acad::eOk) delete added;
      else added->close();
    }
  }
  table->close();
  // Set after the table is closed; the new current layer is thawed only if the list names it too.
  if (!currentId.isNull()) db->setClayer(currentId);
}

void ListFrozenLayers(const resbuf* args, CString& result) { ListLayers(args, result, Report::kFrozen); }
void ListOffLayers(const resbuf* args, CString& result) { ListLayers(args, result, Report::kOff); }
void ListOnLayers(const resbuf* args, CString& result) { ListLayers(args, result, Report::kOn); }

void CMyCmd_ESC::LockEsc(bool on) {
  if (on == gEscLocked) return;
  if (on) {
    // The lock counts as set only when the filter was registered, so a failed registration can be
    // tried again.
    gEscLocked = acedRegisterFilterWinMsg(EscKeyFilter);
  } else {
    gEscLocked = false;
    acedRemoveFilterWinMsg(EscKeyFilter);
  }
}

void ReleaseEscLock() {
  if (gEscLocked) CMyCmd_ESC().LockEsc(false);
}
