#include "workbench/WorkbenchPeriodUnit.h"

#include "data/DateProcessUnit.h"
#include "data/DayCountUnit.h"
#include "data/PublicMethodUnit.h"
#include "shell/core/WorkstationClock.h"

#include <algorithm>

namespace {

// Far enough back or ahead to take in every stored month.
constexpr int kOpenEnd = 1000;

TMonthPeriod Around(const QDateTime& loginDate, int lower, int upper) {
    return {ForcastMonthText(loginDate, lower), ForcastMonthText(loginDate, upper)};
}

} // namespace

QString ForcastMonthText(const QDateTime& date, int months) {
    return FormatDateText(QStringLiteral("YYYY.MM"), AddMonths(date, months));
}

TMonthPeriod ForcastPeriod(TForcastButton button, const QDateTime& loginDate,
                           QDateTime& forcastMonthDate) {
    switch (button) {
    case TForcastButton::Past:
        return Around(loginDate, -kOpenEnd, -1);
    case TForcastButton::Future:
        return Around(loginDate, 0, kOpenEnd);
    case TForcastButton::ThisMonth:
        forcastMonthDate = loginDate;
        break;
    case TForcastButton::LastMonth:
        forcastMonthDate = AddMonths(forcastMonthDate, -1);
        break;
    case TForcastButton::NextMonth:
        forcastMonthDate = AddMonths(forcastMonthDate, 1);
        break;
    case TForcastButton::ThreeBefore:
        return Around(loginDate, -3, -1);
    case TForcastButton::SixBefore:
        return Around(loginDate, -6, -1);
    case TForcastButton::ThreeAround:
        return Around(loginDate, -3, 3);
    case TForcastButton::ThreeAfter:
        return Around(loginDate, 1, 3);
    case TForcastButton::SixAfter:
        return Around(loginDate, 1, 6);
    }
    const QString month = ForcastMonthText(forcastMonthDate, 0);
    return {month, month};
}

TMonthPeriod PickedForcastPeriod(const QDate& from, const QDate& to) {
    return {FormatDateText(QStringLiteral("YYYY.MM"), from),
            FormatDateText(QStringLiteral("YYYY.MM"), to)};
}

TDayRange PlanPeriodDays(TPlanPeriod period) {
    switch (period) {
    case TPlanPeriod::Past:
        return {-3000, -1};
    case TPlanPeriod::Future:
        return {0, 3000};
    case TPlanPeriod::LastWeek:
        return {-14, -7};
    case TPlanPeriod::ThisWeek:
        return {-7, 7};
    case TPlanPeriod::NextWeek:
        return {7, 14};
    case TPlanPeriod::LastMonth:
        return {-62, -31};
    case TPlanPeriod::ThisMonth:
        return {-31, 31};
    case TPlanPeriod::NextMonth:
        return {31, 62};
    }
    return {};
}

int MemoDayFromBox(const QString& boxText) {
    return StrToIntOrZero(boxText);
}

int SteppedMemoDay(const QString& boxText, int step) {
    return std::clamp(MemoDayFromBox(boxText) + step, MemoDayMin, MemoDayMax);
}

int DayOffsetFromToday(const QDate& date) {
    return GetDayCount(WorkstationClock::Today(), date) - 1;
}
