#include "tools.h"

#include "ads/ads.h"
#include "db/acdb.h"
#include "editor/command.h"
#include "entry/lispargs.h"
#include "win/winenv.h"
#include "win/winfile.h"

namespace {

// The next argument's text when it is a string, else "" (the argument is
// passed over either way).
CString TextOf(dv::entry::ArgCursor& a) {
  CString text;
  a.optionalText(text);
  return text;
}

// The first argument as a string; reports a wrong type. False when there is
// no string to work on.
bool StringArgument(const resbuf* args, CString& text) {
  dv::entry::ArgCursor a(args);
  if (a.atEnd()) return false;
  if (!a.text(text)) {
    ReportWrongArgument(L"Argument should be an string");
    return false;
  }
  return true;
}

void PutSymbol(const ACHAR* name, const CString& value) {
  resbuf* rb = acutBuildList(RTSTR, value.GetString(), 0);
  acedPutSym(name, rb);
  acutRelRb(rb);
}

int PrintChosenText(const resbuf* args, bool lineBreakFirst) {
  dv::entry::ArgCursor a(args);
  if (a.atEnd()) return RTERROR;
  CString texts[3];
  for (CString& text : texts) {
    if (a.atEnd()) return 0;
    text = TextOf(a);
  }
  ACHAR value[20] = {0};  // stays empty when the variable is missing or too long
  GetEnvironmentVariableW(kHostLetterVariable, value, 20);
  CString letters(value);
  letters.MakeUpper();
  if (lineBreakFirst) acutPrintf(L"\n");
  const CString& chosen = letters.Find(L'B') >= 0 ? texts[2] : letters.Find(L'C') >= 0 ? texts[1] : texts[0];
  acutPrintf(L"%s", chosen.GetString());
  return RTNORM;
}

}  // namespace

int dorvanetype(const resbuf* args) { return PrintChosenText(args, true); }
int dorvanetype2(const resbuf* args) { return PrintChosenText(args, false); }

int remove_zero(const resbuf* args, CString& result) {
  CString text;
  if (!StringArgument(args, text)) return RTERROR;
  result = text;
  const int point = result.Find(L'.');
  if (point < 0) return 1;
  while (result.GetLength() >= point + 1) {
    const ACHAR last = result[result.GetLength() - 1];
    if (last != L'0' && last != L'.') break;
    result = result.Left(result.GetLength() - 1);
  }
  PutSymbol(L"zeroname", result);
  return 1;
}

int sorting_word(const resbuf* args, CString& result) {
  CString text;
  if (!StringArgument(args, text)) return RTERROR;
  result = text;
  result.Trim(L' ');
  PutSymbol(L"wordname", result);
  return 1;
}

int find_layer(const resbuf* args) {
  CString name;
  if (!StringArgument(args, name)) return RTERROR;
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  AcDbLayerTable* table = nullptr;
  if (db && db->getSymbolTable(table, AcDb::kForRead) == Acad::eOk) {
    const bool found = table->has(name);
    table->close();
    if (found) return 1;
  }
  ads_point origin = {0.0, 0.0, 0.0};
  acedCommand(RTSTR, L"_.insert", RTSTR, L"*dorvane.dwg", RTPOINT, origin, RTREAL, 1.0, RTREAL, 0.0, RTNONE);
  acutPrintf(L"");
  return RTERROR;
}

int del_file(const resbuf* args) {
  dv::entry::ArgCursor a(args);
  const CString path = TextOf(a);
  return DeleteFileW(path) ? RTNORM : RTERROR;
}

int copy_file(const resbuf* args) {
  dv::entry::ArgCursor a(args);
  const CString source = TextOf(a);
  const CString target = TextOf(a);
  return CopyFileW(source, target, FALSE) ? RTNORM : RTERROR;
}

void ReportWrongArgument(const ACHAR* text) { acutPrintf(L"\n%s", text); }

std::string ToNarrowString(const CString& text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.GetLength()));
  for (int i = 0; i < text.GetLength(); ++i) bytes.push_back(static_cast<char>(text[i] & 0xFF));
  return bytes;
}

CString GetInstallFolder() {
  ACHAR value[255] = {0};
  GetEnvironmentVariableW(L"DORVANE", value, 255);
  CString folder(value);
  folder.TrimRight(L" \\/");
  return folder;
}

CString InstallFilePath(const ACHAR* fileName) {
  const CString folder = GetInstallFolder();
  if (folder.IsEmpty()) return CString();
  return folder + L"\\" + fileName;
}
