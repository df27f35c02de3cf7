#pragma once
// COleDateTime: a date and time of day with a status.
//
// - The value is kept as fields (year 100-9999, month, day, hour, minute,
//   second) and as m_dt, the days since 30 December 1899 with the time as
//   the fraction.
// - GetCurrentTime is the local time of the machine, or the time fixed by
//   dv::setFixedCurrentTime (for tests and repeatable runs).
// - ParseDateTime reads, in the English (United States) form the default
//   user locale gives: a date as "Mmm d yyyy", "d Mmm yyyy", "Month d,
//   yyyy" (month names of three letters or more, any case), "m/d/yyyy" or
//   "yyyy-m-d"; a time as "h:mm" or "h:mm:ss" with an optional AM or PM;
//   either, or both in either order. A two-digit year means 1930-2029. A
//   date alone is at midnight; a time alone is on 30 December 1899.
//   VAR_DATEVALUEONLY and VAR_TIMEVALUEONLY keep only that part. Text that
//   does not read as a valid date and time leaves the value invalid and
//   answers false.
// - Format(fmt) follows strftime: %Y %y %m %d %H %I %M %S %p %b %B %a %A %j
//   %c %x %X %%, and "#" after "%" drops leading zeros (%#d). Other text is
//   copied. Format() gives "m/d/yyyy h:mm:ss AM" (the date alone at
//   midnight, the time alone on 30 December 1899).
// - An invalid value formats as "Invalid DateTime"; a null one as "".

#include <ctime>
#include <optional>

#include "mfc/cstring.h"
#include "win/wintypes.h"

using DATE = double;

constexpr LCID LANG_USER_DEFAULT = 0x400;
constexpr LCID LOCALE_USER_DEFAULT = 0x400;
constexpr DWORD LOCALE_NOUSEROVERRIDE = 0x80000000;
constexpr DWORD VAR_TIMEVALUEONLY = 0x1;
constexpr DWORD VAR_DATEVALUEONLY = 0x2;

class COleDateTime {
 public:
  enum DateTimeStatus { error = -1, valid = 0, invalid = 1, null = 2 };

  COleDateTime() = default;
  COleDateTime(int year, int month, int day, int hour, int minute, int second);

  static COleDateTime GetCurrentTime();

  DateTimeStatus GetStatus() const { return m_status; }
  void SetStatus(DateTimeStatus status) { m_status = status; }
  // 0 when the fields make a valid value; otherwise 1 and the value invalid.
  int SetDateTime(int year, int month, int day, int hour, int minute, int second);
  int SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }

  bool ParseDateTime(LPCTSTR text, DWORD flags = 0, LCID lcid = LANG_USER_DEFAULT);
  CString Format(DWORD flags = 0, LCID lcid = LANG_USER_DEFAULT) const;
  CString Format(LPCTSTR format) const;

  // Fields of a valid value; -1 for any other.
  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 = Sunday
  int GetDayOfYear() const;

  DATE m_dt = 0.0;
  DateTimeStatus m_status = valid;

 private:
  int year_ = 1899, month_ = 12, day_ = 30, hour_ = 0, minute_ = 0, second_ = 0;
};

namespace dv {
// Fixes what COleDateTime::GetCurrentTime answers; nothing goes back to
// the machine's clock.
void setFixedCurrentTime(std::optional<std::tm> localTime);
}  // namespace dv
