#pragma once

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>

// Chinese lunar calendar arithmetic for the calendar control: lunar dates from the lunar data
// table, the 24 solar terms, the sexagenary (stem-branch) cycle and the Chinese names. Nothing
// here paints or depends on a widget.

namespace Lunar {

inline constexpr int FirstYear = 1900;
inline constexpr int LastYear = 2100;

// Gregorian range the table covers: lunar new year 1900 to the end of 2100.
QDate FirstDate();
QDate LastDate();
bool InRange(const QDate& date);

// The table word of a lunar year (FirstYear..LastYear).
std::uint16_t YearInfo(int year);
// Number of the leap month of a lunar year, 0 when it has none.
int LeapMonth(int year);
int LeapMonthDays(int year);
int MonthDays(int year, int month);
int YearDays(int year);

struct TLunarDate {
    int Year = 0;
    int Month = 0; // 1..12
    bool IsLeap = false;
    int Day = 0; // 1..30
    friend bool operator==(const TLunarDate&, const TLunarDate&) = default;
};

// Empty outside FirstDate()..LastDate().
std::optional<TLunarDate> SolarToLunar(const QDate& date);

// Solar terms, numbered 0 (小寒) to 23 (冬至); Gregorian month M holds terms 2M-2 and 2M-1.
// Milliseconds from 1 January 1900 00:00 to the moment of term n of year.
std::int64_t SolarTermMsecs(int year, int term);
QDate SolarTermDate(int year, int term);
// The term that falls on date, or -1.
int SolarTermOfDay(const QDate& date);

// Sexagenary indices; meaningful for dates from 1 January 1900 on. Name them with
// StemBranchName (index mod 60 picks the pair) and the year index with AnimalName.
int YearStemBranch(const QDate& date);
int MonthStemBranch(const QDate& date);
int DayStemBranch(const QDate& date);

QString StemBranchName(int index);
QString AnimalName(int yearIndex);
QString NumeralName(int n); // 1..10
QString LunarDayName(int day);
QString LunarMonthName(int month, bool leap);
QString SolarTermName(int term);

// What a day cell shows under its day number: the solar term of the day, else (with chineseEar)
// the day's stem-branch name, else the lunar day, or the month's name on its first day. Empty
// outside the table's range.
QString CellText(const QDate& date, bool chineseEar);

// The calendar's title: "2010年2月", or with chineseEar "庚寅(虎)年戊寅月".
QString TitleText(const QDate& date, bool chineseEar);

} // namespace Lunar
