#include "win/registry.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "base/strutil.h"
#include "win/codepage.h"

namespace {

struct Value {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

struct Key {
  std::map<std::wstring, std::unique_ptr<Key>> subKeys;  // by upper-cased name
  std::map<std::wstring, Value> values;                  // by upper-cased name
};

struct Handle {
  Key* key = nullptr;
  REGSAM access = 0;
};

constexpr ULONG_PTR kFirstRoot = 0x80000000;
constexpr int kRootCount = 4;

struct Store {
  std::mutex mutex;
  Key roots[kRootCount];
  std::map<ULONG_PTR, Handle> handles;
  ULONG_PTR nextHandle = 0x10000;

  void reset() {
    for (auto& r : roots) r = Key{};
    handles.clear();
  }
  // The key behind a handle with the access it was opened with.
  std::optional<Handle> resolve(HKEY key) {
    const auto v = reinterpret_cast<ULONG_PTR>(key);
    if (v >= kFirstRoot && v < kFirstRoot + kRootCount) return Handle{&roots[v - kFirstRoot], KEY_ALL_ACCESS};
    auto it = handles.find(v);
    if (it == handles.end()) return std::nullopt;
    return it->second;
  }
  HKEY open(Key* key, REGSAM access) {
    const ULONG_PTR v = nextHandle;
    nextHandle += 4;
    handles[v] = Handle{key, access};
    return reinterpret_cast<HKEY>(v);
  }
};

Store& store() {
  static Store s;
  return s;
}

std::wstring fold(std::wstring_view name) { return dv::toUpper(name); }

// Walks `path` below `from`; with `create`, makes missing keys (and tells
// whether one was made). Null when a key is missing and not created.
Key* walk(Key* from, std::wstring_view path, bool create, bool* created = nullptr) {
  if (created) *created = false;
  Key* key = from;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != L'\\') continue;
    if (i > start) {
      const std::wstring name = fold(path.substr(start, i - start));
      auto it = key->subKeys.find(name);
      if (it == key->subKeys.end()) {
        if (!create) return nullptr;
        it = key->subKeys.emplace(name, std::make_unique<Key>()).first;
        if (created) *created = true;
      }
      key = it->second.get();
    }
    start = i + 1;
  }
  return key;
}

bool isStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

std::vector<BYTE> wideBytes(std::wstring_view text) {
  std::vector<BYTE> out(text.size() * sizeof(wchar_t));
  if (!out.empty()) std::memcpy(out.data(), text.data(), out.size());
  return out;
}

std::wstring wideFromBytes(const std::vector<BYTE>& data) {
  std::wstring out(data.size() / sizeof(wchar_t), L'\0');
  if (!out.empty()) std::memcpy(out.data(), data.data(), out.size() * sizeof(wchar_t));
  return out;
}

std::wstring nameW(LPCWSTR name) { return name ? std::wstring(name) : std::wstring(); }
std::wstring nameA(LPCSTR name) { return name ? dv::toWide(name) : std::wstring(); }

LONG openKey(HKEY key, const std::wstring& subKey, REGSAM access, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  Store& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto h = s.resolve(key);
  if (!h) return ERROR_INVALID_HANDLE;
  Key* k = walk(h->key, subKey, false);
  if (!k) return ERROR_FILE_NOT_FOUND;
  *result = s.open(k, access);
  return ERROR_SUCCESS;
}

LONG createKey(HKEY key, const std::wstring& subKey, REGSAM access, PHKEY result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  Store& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto h = s.resolve(key);
  if (!h) return ERROR_INVALID_HANDLE;
  if (!walk(h->key, subKey, false) && !(h->access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
  bool created = false;
  Key* k = walk(h->key, subKey, true, &created);
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = s.open(k, access);
  return ERROR_SUCCESS;
}

LONG setValue(HKEY key, const std::wstring& name, DWORD type, std::vector<BYTE> data) {
  Store& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto h = s.resolve(key);
  if (!h) return ERROR_INVALID_HANDLE;
  if (!(h->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  h->key->values[fold(name)] = Value{type, std::move(data)};
  return ERROR_SUCCESS;
}

// Copies a value's bytes out under the query rules of the header.
LONG answerQuery(DWORD type, const std::vector<BYTE>& bytes, LPDWORD typeOut, LPBYTE data, LPDWORD size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  if (typeOut) *typeOut = type;
  const auto needed = static_cast<DWORD>(bytes.size());
  if (!data) {
    if (size) *size = needed;
    return ERROR_SUCCESS;
  }
  if (*size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (needed) std::memcpy(data, bytes.data(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

std::optional<Value> findValue(HKEY key, const std::wstring& name, LONG& error) {
  Store& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto h = s.resolve(key);
  if (!h) {
    error = ERROR_INVALID_HANDLE;
    return std::nullopt;
  }
  if (!(h->access & KEY_QUERY_VALUE)) {
    error = ERROR_ACCESS_DENIED;
    return std::nullopt;
  }
  auto it = h->key->values.find(fold(name));
  if (it == h->key->values.end()) {
    error = ERROR_FILE_NOT_FOUND;
    return std::nullopt;
  }
  error = ERROR_SUCCESS;
  return it->second;
}

}  // namespace

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM access, PHKEY result) {
  return openKey(key, nameW(subKey), access, result);
}

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
  return openKey(key, nameA(subKey), access, result);
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM access, LPSECURITY_ATTRIBUTES,
                     PHKEY result, LPDWORD disposition) {
  return createKey(key, nameW(subKey), access, result, disposition);
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access, LPSECURITY_ATTRIBUTES,
                     PHKEY result, LPDWORD disposition) {
  return createKey(key, nameA(subKey), access, result, disposition);
}

LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if (!data && size) return ERROR_INVALID_PARAMETER;
  std::vector<BYTE> bytes(data, data + (data ? size : 0));
  return setValue(key, nameW(valueName), type, std::move(bytes));
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if (!data && size) return ERROR_INVALID_PARAMETER;
  std::vector<BYTE> bytes(data, data + (data ? size : 0));
  if (isStringType(type)) {
    bytes = wideBytes(dv::toWide(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
  }
  return setValue(key, nameA(valueName), type, std::move(bytes));
}

LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  LONG error = ERROR_SUCCESS;
  auto value = findValue(key, nameW(valueName), error);
  if (!value) return error;
  return answerQuery(value->type, value->data, type, data, size);
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  LONG error = ERROR_SUCCESS;
  auto value = findValue(key, nameA(valueName), error);
  if (!value) return error;
  if (isStringType(value->type)) {
    const std::string narrow = dv::toNarrow(wideFromBytes(value->data));
    value->data.assign(narrow.begin(), narrow.end());
  }
  return answerQuery(value->type, value->data, type, data, size);
}

LONG RegCloseKey(HKEY key) {
  Store& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  const auto v = reinterpret_cast<ULONG_PTR>(key);
  if (v >= kFirstRoot && v < kFirstRoot + kRootCount) return ERROR_SUCCESS;
  return s.handles.erase(v) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

namespace dv {

namespace {
void seed(HKEY root, std::wstring_view keyPath, std::wstring_view valueName, DWORD type, std::vector<BYTE> data) {
  Store& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto h = s.resolve(root);
  if (!h) return;
  Key* k = walk(h->key, keyPath, true);
  k->values[fold(valueName)] = Value{type, std::move(data)};
}

std::optional<Value> peek(HKEY root, std::wstring_view keyPath, std::wstring_view valueName) {
  Store& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto h = s.resolve(root);
  if (!h) return std::nullopt;
  Key* k = walk(h->key, keyPath, false);
  if (!k) return std::nullopt;
  auto it = k->values.find(fold(valueName));
  if (it == k->values.end()) return std::nullopt;
  return it->second;
}
}  // namespace

void regSetString(HKEY root, std::wstring_view keyPath, std::wstring_view valueName, std::wstring_view value) {
  std::wstring text(value);
  text.push_back(L'\0');
  seed(root, keyPath, valueName, REG_SZ, wideBytes(text));
}

void regSetDword(HKEY root, std::wstring_view keyPath, std::wstring_view valueName, DWORD value) {
  std::vector<BYTE> data(sizeof value);
  std::memcpy(data.data(), &value, sizeof value);
  seed(root, keyPath, valueName, REG_DWORD, std::move(data));
}

std::optional<std::wstring> regGetString(HKEY root, std::wstring_view keyPath, std::wstring_view valueName) {
  auto v = peek(root, keyPath, valueName);
  if (!v || !isStringType(v->type)) return std::nullopt;
  std::wstring text = wideFromBytes(v->data);
  const auto nul = text.find(L'\0');
  if (nul != std::wstring::npos) text.resize(nul);
  return text;
}

std::optional<DWORD> regGetDword(HKEY root, std::wstring_view keyPath, std::wstring_view valueName) {
  auto v = peek(root, keyPath, valueName);
  if (!v || v->type != REG_DWORD || v->data.size() != sizeof(DWORD)) return std::nullopt;
  DWORD value = 0;
  std::memcpy(&value, v->data.data(), sizeof value);
  return value;
}

void regReset() {
  Store& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.reset();
}

std::size_t regOpenHandleCount() {
  Store& s = store();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.handles.size();
}

}  // namespace dv
