#pragma once

#include <QtGlobal>

#include <optional>
#include <string>
#include <string_view>

// SQL Server's datetime as the engine stores it: text "YYYY-MM-DD HH:MM:SS.mmm" (canonical form),
// milliseconds rounded to SQL Server's 1/300 s ticks (.000, .003, .007).

namespace kelvo::engine::tsql {

struct DateTimeValue {
    qint64 day = 0; // days since 1900-01-01 (SQL Server's day 0)
    int ms = 0;     // milliseconds since midnight
};

enum class DatePart {
    Year,
    Quarter,
    Month,
    DayOfYear,
    Day,
    Week,
    Weekday,
    Hour,
    Minute,
    Second,
    Millisecond
};

// A datepart name or abbreviation in any letter case ("dd", "DAY", "mm", "yyyy" ...).
std::optional<DatePart> DatePartFromName(std::string_view name);
const char* DatePartName(DatePart part);

qint64 DayFromCivil(int year, int month, int day);
void CivilFromDay(qint64 day, int& year, int& month, int& dayOfMonth);

bool IsCanonicalDateTime(std::string_view text);
// Accepts, after trimming blanks: YYYYMMDD, YYYY-M-D (also with "/" or "."), an optional time
// H:MM[:SS[.fff]][AM|PM] after a blank or "T", and a time alone (on 1900-01-01). Style 101 reads
// M/D/YYYY and style 103 D/M/YYYY; an empty text is 1900-01-01. Out-of-range fields give
// nullopt and set *outOfRange (SQL Server's 242 rather than 241).
std::optional<DateTimeValue> ParseDateTime(std::string_view text, int style = 0,
                                           bool* outOfRange = nullptr);
// SQL Server's number-to-datetime conversion: days (and fractions of days) since 1900-01-01.
DateTimeValue DateTimeFromDays(double days);
// Rounds to SQL Server's 1/300 s ticks; smalldatetime rounds to the minute.
DateTimeValue RoundDateTime(DateTimeValue value, bool smallDateTime = false);
bool InDateTimeRange(const DateTimeValue& value, bool smallDateTime = false);

std::string FormatCanonical(const DateTimeValue& value);
// CONVERT(varchar, datetime, style); nullopt for a style SQL Server does not define for dates.
std::optional<std::string> FormatDateTimeStyle(const DateTimeValue& value, int style);

qint64 DateDiff(DatePart part, const DateTimeValue& from, const DateTimeValue& to);
// nullopt when the result leaves the datetime range.
std::optional<DateTimeValue> DateAdd(DatePart part, qint64 amount, const DateTimeValue& value);
int DatePartOf(DatePart part, const DateTimeValue& value);

} // namespace kelvo::engine::tsql
