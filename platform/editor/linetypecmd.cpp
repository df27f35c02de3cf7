// -LINETYPE, the command-line form, with its Load option:
//   "-LINETYPE" "L" name file ... ""
// The linetype is read from the named file in the install folder (DORVANE)
// when there is one, otherwise from the platform's own definitions, so that
// it loads without an install folder. A linetype the drawing already has is
// reloaded: its reload question takes the next answer (Enter or "Y" reloads,
// "N" keeps it). Then the option prompt comes back and Enter ends the
// command; the Enter that the prompt for more names takes after a linetype
// that was not there before is taken when it follows, so that the sequence
// "L" name file "" "" ends the command in both cases.
//
// A linetype file holds definitions as a header line "*NAME,description"
// followed by a line "A,dash,gap,..." (positive lengths are dashes,
// negative ones gaps, 0 a dot); ";;" lines are comments. Only plain dashes
// are read; a line with a shape or text element is refused.

#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/strutil.h"
#include "db/acdb.h"
#include "editor/command.h"
#include "editor/inputwords.h"
#include "win/winenv.h"
#include "win/winfile.h"
#include "win/winpath.h"

namespace dv {
namespace {

struct LinetypeDefinition {
  std::wstring name;
  std::wstring description;
  std::vector<double> dashes;
};

// The platform's own definitions, used when no file is found.
const LinetypeDefinition kBuiltInLinetypes[] = {
    {L"DASHED", L"Dashed __ __ __ __ __ __ __ __ __ __ __ __ __ _", {12.7, -6.35}},
};

std::wstring trim(const std::wstring& s) {
  const auto first = s.find_first_not_of(L" \t\r");
  if (first == std::wstring::npos) return L"";
  const auto last = s.find_last_not_of(L" \t\r");
  return s.substr(first, last - first + 1);
}

// The definition of `name` in the file's text, or nothing.
std::optional<LinetypeDefinition> findInText(const std::wstring& text, const std::wstring& name) {
  std::wistringstream in(text);
  std::wstring line;
  std::optional<LinetypeDefinition> found;
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.empty() || line.starts_with(L";;")) continue;
    if (line[0] == L'*') {
      if (found) return std::nullopt;  // a header without its pattern line
      const auto comma = line.find(L',');
      const std::wstring header = trim(line.substr(1, comma == std::wstring::npos ? std::wstring::npos : comma - 1));
      if (toUpper(header) != toUpper(name)) continue;
      found = LinetypeDefinition{toUpper(header), comma == std::wstring::npos ? L"" : trim(line.substr(comma + 1)), {}};
      continue;
    }
    if (!found) continue;
    // The pattern line: "A," and the lengths.
    std::wistringstream fields(line);
    std::wstring field;
    std::getline(fields, field, L',');
    if (toUpper(trim(field)) != L"A") return std::nullopt;
    while (std::getline(fields, field, L',')) {
      const auto value = parseNumberWord(trim(field));
      if (!value || !std::isfinite(*value)) return std::nullopt;
      found->dashes.push_back(*value);
    }
    if (found->dashes.empty() || found->dashes.size() > 12) return std::nullopt;
    return found;
  }
  return std::nullopt;
}

// The install folder's file of that name, read whole; nothing when there is
// no such regular file.
std::optional<std::wstring> readInstallFile(const std::wstring& fileName) {
  std::vector<wchar_t> buffer(32768);
  const DWORD n = GetEnvironmentVariableW(L"DORVANE", buffer.data(), static_cast<DWORD>(buffer.size()));
  if (n == 0 || n >= buffer.size()) return std::nullopt;
  std::wstring folder(buffer.data(), n);
  while (!folder.empty() && (folder.back() == L' ' || folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  if (folder.empty() || fileName.find_first_of(L"\\/:") != std::wstring::npos) return std::nullopt;
  const std::optional<std::string> path = mapPath(folder + L"\\" + fileName);
  if (!path) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return fromUtf8(bytes.str());
}

std::optional<LinetypeDefinition> findDefinition(const std::wstring& name, const std::wstring& fileName) {
  if (const auto text = readInstallFile(fileName)) {
    if (auto found = findInText(*text, name)) return found;
  }
  for (const LinetypeDefinition& d : kBuiltInLinetypes) {
    if (toUpper(d.name) == toUpper(name)) return d;
  }
  return std::nullopt;
}

void writeDefinition(AcDbLinetypeTableRecord* rec, const LinetypeDefinition& def) {
  rec->setComments(def.description.c_str());
  double length = 0.0;
  for (double d : def.dashes) length += std::fabs(d);
  rec->setPatternLength(length);
  rec->setNumDashes(static_cast<int>(def.dashes.size()));
  for (std::size_t i = 0; i < def.dashes.size(); ++i) rec->setDashLengthAt(static_cast<int>(i), def.dashes[i]);
}

int linetype(CommandInput& in) {
  std::wstring option, name, fileName;
  if (!in.keyword(option, L"Load", L"the option Load (L)")) return in.status();
  if (!in.text(name, L"the linetype to load") || !in.text(fileName, L"the linetype file")) return in.status();
  AcDbDatabase* db = acdbCurDwg();
  AcDbLinetypeTable* table = nullptr;
  if (acdbOpenObject(table, db->linetypeTableId(), AcDb::kForRead) != Acad::eOk)
    return in.fail(in.name() + L": the drawing's linetype table cannot be opened.");
  const bool exists = table->has(name.c_str());
  table->close();
  bool reload = true;
  if (exists) {
    if (in.nextIsEnter()) {
      in.enter();
    } else {
      std::wstring answer;
      if (!in.keyword(answer, L"Yes No", L"Y or N to the reload question")) return in.status();
      reload = answer == L"Yes";
    }
  }
  if (!in.enter(L"Enter to end the command")) return in.status();
  if (!exists && in.nextIsEnter()) in.enter();

  const std::optional<LinetypeDefinition> def = findDefinition(name, fileName);
  if (!def) return in.fail(in.name() + L": linetype " + name + L" not found in " + fileName + L".");
  if (exists && !reload) return RTNORM;
  if (acdbOpenObject(table, db->linetypeTableId(), AcDb::kForWrite) != Acad::eOk)
    return in.fail(in.name() + L": the drawing's linetype table cannot be opened.");
  if (exists) {
    AcDbLinetypeTableRecord* rec = nullptr;
    if (table->getAt(def->name.c_str(), rec, AcDb::kForWrite) == Acad::eOk) {
      writeDefinition(rec, *def);
      rec->close();
    }
    table->close();
    return RTNORM;
  }
  auto* rec = new AcDbLinetypeTableRecord();
  rec->setName(def->name.c_str());
  writeDefinition(rec, *def);
  const Acad::ErrorStatus es = table->add(rec);
  table->close();
  if (es != Acad::eOk) {
    delete rec;
    return in.fail(in.name() + L": the linetype " + name + L" is refused.");
  }
  rec->close();
  return RTNORM;
}

const CommandRegistration kLinetype(L"-LINETYPE", linetype);

}  // namespace
}  // namespace dv
