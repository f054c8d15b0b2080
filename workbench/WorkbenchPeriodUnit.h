#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The periods of the workbench's buttons: forecast months counted from the login month, and day
// ranges counted from today. No window and no database: the buttons only hand these bounds on.

// A forecast-month range; both bounds inclusive, "YYYY.MM" texts.
struct TMonthPeriod {
    QString Lower;
    QString Upper;
    friend bool operator==(const TMonthPeriod&, const TMonthPeriod&) = default;
};

enum class TForcastButton {
    Past,        // "过往", and "上班", "下班"
    Future,      // "未来"
    ThisMonth,   // "本月"
    LastMonth,   // "上月"
    NextMonth,   // "下月"
    ThreeBefore, // "前3月"
    SixBefore,   // "前6月"
    ThreeAround, // "近3月"
    ThreeAfter,  // "后3月"
    SixAfter,    // "后6月"
};

// The month of `date` moved by whole months, as "YYYY.MM".
QString ForcastMonthText(const QDateTime& date, int months);

// The range of a forecast button. "本月", "上月" and "下月" first move `forcastMonthDate` (to the
// login month, one month back, one month on) and then give that single month; the others count
// from the login month and leave it alone.
TMonthPeriod ForcastPeriod(TForcastButton button, const QDateTime& loginDate,
                           QDateTime& forcastMonthDate);

// The month range between two picked dates ("查找" of the forecast group).
TMonthPeriod PickedForcastPeriod(const QDate& from, const QDate& to);

// A day range; offsets from today, both inclusive, negative in the past.
struct TDayRange {
    int From = 0;
    int To = 0;
    friend bool operator==(const TDayRange&, const TDayRange&) = default;
};

enum class TPlanPeriod {
    Past,
    Future,
    LastWeek,
    ThisWeek,
    NextWeek,
    LastMonth,
    ThisMonth,
    NextMonth
};

TDayRange PlanPeriodDays(TPlanPeriod period);

// The range of the memo day box and its up-down control.
inline constexpr int MemoDayMin = -10000;
inline constexpr int MemoDayMax = 10000;

// The day the memo day box names: the number it holds, 0 when it holds none.
int MemoDayFromBox(const QString& boxText);
// The day after a click on the up-down control: the number the box holds moved by the step, kept
// in the control's range.
int SteppedMemoDay(const QString& boxText, int step);

// Days from the workstation's today to the date: 0 for today, -1 for yesterday.
int DayOffsetFromToday(const QDate& date);
