#pragma once

#include <QDate>
#include <QString>

// The status-bar line: Gregorian date, weekday and the Chinese lunar date with the sexagenary
// name and zodiac animal of the lunar year, e.g.
// "2011年2月3日  星期四  农历辛卯年(兔)正月初一". Dates outside the lunar table (before
// 8 February 1921 or after lunar year 2100) give the Gregorian part only.
QString DateLine(const QDate& date);
