#include "data/DayCountUnit.h"

int GetDayCount(const QDate& from, const QDate& to) {
    return static_cast<int>(from.daysTo(to)) + 1;
}
