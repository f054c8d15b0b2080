#include "data/DateProcessUnit.h"

#include <cmath>
#include <cstdlib>

bool IsLeapYear(quint16 year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

QDateTime AddMonths(const QDateTime& dateTime, double months) {
    const QDate date = dateTime.date();
    int year = date.year();
    int month = date.month();
    int day = date.day();

    const double whole = std::trunc(months);
    const int n = month + static_cast<int>(whole);
    if (n > 12) {
        year += (n - 1) / 12;
        month = n % 12 == 0 ? 12 : n % 12;
    } else if (n < 1) {
        year += n / 12 - 1;
        month = 12 - std::abs(n) % 12;
    } else {
        month = n;
    }

    if (month == 2)
        day = std::min(day, IsLeapYear(static_cast<quint16>(year)) ? 29 : 28);
    else if ((month == 4 || month == 6 || month == 9 || month == 11) && day == 31)
        day = 30;

    const auto extraDays = static_cast<qint64>(std::llround(30.0 * (months - whole) * 86400000.0));
    // Wall-clock arithmetic: a daylight-saving change in between must not move the time of day.
    const QDateTime wall =
        QDateTime(QDate(year, month, day), dateTime.time(), Qt::UTC).addMSecs(extraDays);
    return QDateTime(wall.date(), wall.time(), dateTime.timeSpec());
}
