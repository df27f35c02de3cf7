#include <gtest/gtest.h>

#include <cstring>

#include "win/codepage.h"
#include "win/registry.h"

class Registry : public ::testing::Test {
 protected:
  void SetUp() override { dv::regReset(); }
  void TearDown() override { dv::regReset(); }
};

TEST_F(Registry, SeededValueIsFoundIgnoringCaseUnderTheBufferRules) {
  const wchar_t* path = L"Software\\Dorvane\\Profiles\\<<Unnamed>>\\General";
  dv::regSetString(HKEY_CURRENT_USER, path, L"NewStyleSheet", L"monochrome.ctb");

  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS,
            RegOpenKeyExW(HKEY_CURRENT_USER, L"software\\DORVANE\\profiles\\<<unnamed>>", 0, KEY_READ, &key));
  HKEY general = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(key, L"General", 0, KEY_READ, &general));
  EXPECT_EQ(2u, dv::regOpenHandleCount());

  const DWORD needed = 15 * sizeof(wchar_t);  // with the NUL
  DWORD type = 0, size = 0;
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(general, L"newstylesheet", nullptr, &type, nullptr, &size));
  EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
  EXPECT_EQ(needed, size);

  wchar_t small[4] = L"abc";
  size = sizeof small;
  EXPECT_EQ(ERROR_MORE_DATA,
            RegQueryValueExW(general, L"NewStyleSheet", nullptr, &type, reinterpret_cast<BYTE*>(small), &size));
  EXPECT_EQ(needed, size);
  EXPECT_STREQ(L"abc", small);

  wchar_t buf[64] = {};
  size = sizeof buf;
  EXPECT_EQ(ERROR_SUCCESS,
            RegQueryValueExW(general, L"NewStyleSheet", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size));
  EXPECT_STREQ(L"monochrome.ctb", buf);
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExW(general, L"Other", nullptr, &type, nullptr, &size));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(key, L"Missing", 0, KEY_READ, &general));

  EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(general));
  EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(key));
  EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(key));
  EXPECT_EQ(ERROR_INVALID_HANDLE, RegQueryValueExW(key, L"x", nullptr, &type, nullptr, &size));
  EXPECT_EQ(0u, dv::regOpenHandleCount());
}

TEST_F(Registry, NarrowCallsConvertStringsAndAccessIsChecked) {
  const char* envKey = "SYSTEM\\ControlSet001\\Control\\Session Manager\\Environment";
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, envKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                                           nullptr, &key, &disposition));
  EXPECT_EQ(static_cast<DWORD>(REG_CREATED_NEW_KEY), disposition);
  const char value[] = "C:\\Dorvane \xE9";  // Windows-1252 e-acute
  ASSERT_EQ(ERROR_SUCCESS,
            RegSetValueExA(key, "DORVANE", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value));
  DWORD size = 0;
  // A write-only handle cannot read.
  EXPECT_EQ(ERROR_ACCESS_DENIED, RegQueryValueExA(key, "DORVANE", nullptr, nullptr, nullptr, &size));
  RegCloseKey(key);

  EXPECT_EQ(L"C:\\Dorvane \u00e9",
            dv::regGetString(HKEY_LOCAL_MACHINE,
                             L"system\\controlset001\\control\\session manager\\environment", L"dorvane")
                .value_or(L"-"));

  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, envKey, 0, nullptr, 0, KEY_READ, nullptr, &key,
                                           &disposition));
  EXPECT_EQ(static_cast<DWORD>(REG_OPENED_EXISTING_KEY), disposition);
  char buf[256] = {};
  size = 255;
  DWORD type = 0;
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "Dorvane", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size));
  EXPECT_EQ(static_cast<DWORD>(sizeof value), size);
  EXPECT_STREQ(value, buf);
  // A read-only handle cannot write or create keys.
  const DWORD one = 1;
  EXPECT_EQ(ERROR_ACCESS_DENIED,
            RegSetValueExW(key, L"x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one));
  HKEY sub = nullptr;
  EXPECT_EQ(ERROR_ACCESS_DENIED, RegCreateKeyExW(key, L"Sub", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr));
  RegCloseKey(key);

  dv::regSetDword(HKEY_CURRENT_USER, L"A\\B", L"", 7);
  EXPECT_EQ(7u, dv::regGetDword(HKEY_CURRENT_USER, L"a\\b", L"").value_or(0));
}
