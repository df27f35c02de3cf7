#include "mfc/coledatetime.h"

#include <cwctype>
#include <mutex>
#include <string>
#include <vector>

#include "base/strutil.h"

namespace {

const wchar_t* const kMonths[12] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                    L"July",    L"August",   L"September", L"October", L"November", L"December"};
const wchar_t* const kDays[7] = {L"Sunday", L"Monday", L"Tuesday", L"Wednesday", L"Thursday", L"Friday", L"Saturday"};

// Days from 1 January 1970 to a civil date (proleptic Gregorian).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

constexpr long long kOleEpoch = -25569;  // 30 December 1899

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysInMonth(int y, int m) {
  static const int kDaysIn[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : kDaysIn[m - 1];
}

bool validFields(int y, int mo, int d, int h, int mi, int s) {
  return y >= 100 && y <= 9999 && mo >= 1 && mo <= 12 && d >= 1 && d <= daysInMonth(y, mo) && h >= 0 && h <= 23 &&
         mi >= 0 && mi <= 59 && s >= 0 && s <= 59;
}

std::mutex gClockMutex;
std::optional<std::tm> gFixedTime;

// ---- parsing ----------------------------------------------------------
struct Token {
  enum Kind { kNumber, kWord, kColon, kDateSep };
  explicit Token(Kind k) : kind(k) {}
  Kind kind;
  int value = 0;
  int digits = 0;
  std::wstring text;
};

bool tokenize(std::wstring_view s, std::vector<Token>& out) {
  std::size_t i = 0;
  while (i < s.size()) {
    const wchar_t c = s[i];
    if (c >= L'0' && c <= L'9') {
      Token t(Token::kNumber);
      while (i < s.size() && s[i] >= L'0' && s[i] <= L'9') {
        if (t.digits < 6) t.value = t.value * 10 + (s[i] - L'0');
        ++t.digits;
        ++i;
      }
      out.push_back(t);
    } else if (std::iswalpha(static_cast<wint_t>(c))) {
      Token t(Token::kWord);
      while (i < s.size() && std::iswalpha(static_cast<wint_t>(s[i]))) t.text.push_back(s[i++]);
      out.push_back(t);
    } else if (c == L':') {
      out.emplace_back(Token::kColon);
      ++i;
    } else if (c == L'/' || c == L'-') {
      out.emplace_back(Token::kDateSep);
      ++i;
    } else if (c == L' ' || c == L'\t' || c == L',' || c == L'.') {
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

// 1-12 for a month name or an abbreviation of three letters or more.
int monthOf(const std::wstring& word) {
  if (word.size() < 3) return 0;
  const std::wstring w = dv::toUpper(word);
  for (int m = 0; m < 12; ++m) {
    const std::wstring name = dv::toUpper(kMonths[m]);
    if (w.size() <= name.size() && name.compare(0, w.size(), w) == 0) return m + 1;
  }
  return 0;
}

int fullYear(const Token& t) {
  if (t.digits <= 2) return t.value < 30 ? 2000 + t.value : 1900 + t.value;
  return t.value;
}

// ---- formatting -------------------------------------------------------
std::wstring number(int v, int width, bool noPad) {
  std::wstring s = std::to_wstring(v);
  if (!noPad && static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), L'0');
  return s;
}

}  // namespace

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second) {
  SetDateTime(year, month, day, hour, minute, second);
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
  if (!validFields(year, month, day, hour, minute, second)) {
    m_status = invalid;
    m_dt = 0.0;
    return 1;
  }
  year_ = year;
  month_ = month;
  day_ = day;
  hour_ = hour;
  minute_ = minute;
  second_ = second;
  const long long days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kOleEpoch;
  const double frac = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
  m_dt = days < 0 ? static_cast<double>(days) - frac : static_cast<double>(days) + frac;
  m_status = valid;
  return 0;
}

COleDateTime COleDateTime::GetCurrentTime() {
  std::tm tm{};
  {
    std::lock_guard<std::mutex> lock(gClockMutex);
    if (gFixedTime) {
      tm = *gFixedTime;
    } else {
      const std::time_t now = std::time(nullptr);
      localtime_r(&now, &tm);
    }
  }
  return COleDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

bool COleDateTime::ParseDateTime(LPCTSTR text, DWORD flags, LCID) {
  std::vector<Token> tokens;
  const bool ok = text && tokenize(text, tokens) && !tokens.empty();
  int month = 0, hour = -1, minute = 0, second = 0;
  std::vector<Token> dateNumbers;
  bool failed = !ok;
  for (std::size_t i = 0; !failed && i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.kind == Token::kNumber && i + 2 < tokens.size() && tokens[i + 1].kind == Token::kColon &&
        tokens[i + 2].kind == Token::kNumber) {
      if (hour >= 0) {
        failed = true;
        break;
      }
      hour = t.value;
      minute = tokens[i + 2].value;
      i += 2;
      if (i + 2 < tokens.size() && tokens[i + 1].kind == Token::kColon && tokens[i + 2].kind == Token::kNumber) {
        second = tokens[i + 2].value;
        i += 2;
      }
      if (i + 1 < tokens.size() && tokens[i + 1].kind == Token::kWord) {
        const std::wstring w = dv::toUpper(tokens[i + 1].text);
        if (w == L"AM" || w == L"PM") {
          if (hour < 1 || hour > 12) failed = true;
          hour = hour % 12 + (w == L"PM" ? 12 : 0);
          ++i;
        }
      }
    } else if (t.kind == Token::kNumber) {
      dateNumbers.push_back(t);
    } else if (t.kind == Token::kWord) {
      const int m = monthOf(t.text);
      if (!m || month) failed = true;
      month = m;
    } else if (t.kind == Token::kColon) {
      failed = true;
    }
  }

  int year = 1899, day = 30;
  bool hasDate = false;
  if (!failed && month) {
    if (dateNumbers.size() != 2) {
      failed = true;
    } else {
      const bool yearFirst = dateNumbers[0].digits >= 3;
      day = dateNumbers[yearFirst ? 1 : 0].value;
      year = fullYear(dateNumbers[yearFirst ? 0 : 1]);
      hasDate = true;
    }
  } else if (!failed && dateNumbers.size() == 3) {
    if (dateNumbers[0].digits >= 3) {
      year = fullYear(dateNumbers[0]);
      month = dateNumbers[1].value;
      day = dateNumbers[2].value;
    } else {
      month = dateNumbers[0].value;
      day = dateNumbers[1].value;
      year = fullYear(dateNumbers[2]);
    }
    hasDate = true;
  } else if (!failed && !dateNumbers.empty()) {
    failed = true;
  }
  if (!failed && !hasDate && hour < 0) failed = true;
  if (failed) {
    m_status = invalid;
    m_dt = 0.0;
    return false;
  }
  if (!hasDate || (flags & VAR_TIMEVALUEONLY)) {
    year = 1899;
    month = 12;
    day = 30;
  }
  if (hour < 0 || (flags & VAR_DATEVALUEONLY)) hour = minute = second = 0;
  return SetDateTime(year, month, day, hour, minute, second) == 0;
}

CString COleDateTime::Format(LPCTSTR format) const {
  if (m_status == null) return CString();
  if (m_status != valid) return CString(L"Invalid DateTime");
  std::wstring out;
  const std::wstring_view f = format ? format : L"";
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i] != L'%' || i + 1 >= f.size()) {
      out.push_back(f[i]);
      continue;
    }
    std::size_t k = i + 1;
    const bool noPad = f[k] == L'#';
    if (noPad && k + 1 < f.size()) ++k;
    const int hour12 = hour_ % 12 == 0 ? 12 : hour_ % 12;
    switch (f[k]) {
      case L'Y': out += number(year_, 4, noPad); break;
      case L'y': out += number(year_ % 100, 2, noPad); break;
      case L'm': out += number(month_, 2, noPad); break;
      case L'd': out += number(day_, 2, noPad); break;
      case L'H': out += number(hour_, 2, noPad); break;
      case L'I': out += number(hour12, 2, noPad); break;
      case L'M': out += number(minute_, 2, noPad); break;
      case L'S': out += number(second_, 2, noPad); break;
      case L'j': out += number(GetDayOfYear(), 3, noPad); break;
      case L'w': out += number(GetDayOfWeek() - 1, 1, noPad); break;
      case L'p': out += hour_ < 12 ? L"AM" : L"PM"; break;
      case L'b': out += std::wstring(kMonths[month_ - 1], 3); break;
      case L'B': out += kMonths[month_ - 1]; break;
      case L'a': out += std::wstring(kDays[GetDayOfWeek() - 1], 3); break;
      case L'A': out += kDays[GetDayOfWeek() - 1]; break;
      case L'c': out += Format(L"%m/%d/%y %H:%M:%S").str(); break;
      case L'x': out += Format(L"%m/%d/%y").str(); break;
      case L'X': out += Format(L"%H:%M:%S").str(); break;
      case L'%': out.push_back(L'%'); break;
      default: out.append(f.substr(i, k - i + 1)); break;
    }
    i = k;
  }
  return CString(out);
}

CString COleDateTime::Format(DWORD flags, LCID) const {
  if (m_status != valid) return Format(L"");
  const bool zeroDate = year_ == 1899 && month_ == 12 && day_ == 30;
  const bool midnight = hour_ == 0 && minute_ == 0 && second_ == 0;
  const bool showDate = !(flags & VAR_TIMEVALUEONLY) && (!zeroDate || (flags & VAR_DATEVALUEONLY));
  const bool showTime = !(flags & VAR_DATEVALUEONLY) && (!midnight || !showDate);
  std::wstring out;
  if (showDate) out = Format(L"%#m/%#d/%Y").str();
  if (showTime) {
    if (!out.empty()) out += L' ';
    out += Format(L"%#I:%M:%S %p").str();
  }
  return CString(out);
}

int COleDateTime::GetYear() const { return m_status == valid ? year_ : -1; }
int COleDateTime::GetMonth() const { return m_status == valid ? month_ : -1; }
int COleDateTime::GetDay() const { return m_status == valid ? day_ : -1; }
int COleDateTime::GetHour() const { return m_status == valid ? hour_ : -1; }
int COleDateTime::GetMinute() const { return m_status == valid ? minute_ : -1; }
int COleDateTime::GetSecond() const { return m_status == valid ? second_ : -1; }

int COleDateTime::GetDayOfWeek() const {
  if (m_status != valid) return -1;
  const long long days = daysFromCivil(year_, static_cast<unsigned>(month_), static_cast<unsigned>(day_));
  return static_cast<int>(((days + 4) % 7 + 7) % 7) + 1;
}

int COleDateTime::GetDayOfYear() const {
  if (m_status != valid) return -1;
  return static_cast<int>(daysFromCivil(year_, static_cast<unsigned>(month_), static_cast<unsigned>(day_)) -
                          daysFromCivil(year_, 1, 1)) +
         1;
}

namespace dv {
void setFixedCurrentTime(std::optional<std::tm> localTime) {
  std::lock_guard<std::mutex> lock(gClockMutex);
  gFixedTime = localTime;
}
}  // namespace dv
