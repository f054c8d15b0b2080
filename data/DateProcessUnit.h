#pragma once

#include <QDateTime>

bool IsLeapYear(quint16 year);

// Adds whole months, clamping the day to the new month, then 30 days per unit of the fraction;
// the time of day is kept.
QDateTime AddMonths(const QDateTime& dateTime, double months);
