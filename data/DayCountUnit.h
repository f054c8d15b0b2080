#pragma once

#include <QDate>

// Calendar days from the first date to the second counting both ends: 1 for the same day, 0 when
// the second is the day before the first.
int GetDayCount(const QDate& from, const QDate& to);
