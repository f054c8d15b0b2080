#include "data/DateProcessUnit.h"
#include "data/DayCountUnit.h"

#include <gtest/gtest.h>

TEST(AddMonths, MovesAcrossMonthEndsAndYears) {
    const struct {
        QDateTime from;
        double months;
        QDateTime expected;
    } cases[] = {
        {{{2011, 1, 31}, {}}, 1, {{2011, 2, 28}, {}}},
        {{{2012, 1, 31}, {}}, 1, {{2012, 2, 29}, {}}},
        {{{2010, 3, 31}, {}}, 1, {{2010, 4, 30}, {}}},
        {{{2010, 5, 15}, {10, 0}}, 0.5, {{2010, 5, 30}, {10, 0}}},
        {{{2020, 1, 10}, {}}, -1, {{2019, 12, 10}, {}}},
        {{{2020, 1, 10}, {}}, -13, {{2018, 12, 10}, {}}},
        {{{2020, 1, 10}, {}}, 25, {{2022, 2, 10}, {}}},
        {{{2020, 1, 10}, {}}, 12, {{2021, 1, 10}, {}}},
        {{{2020, 1, 10}, {}}, 11, {{2020, 12, 10}, {}}},
        {{{2020, 3, 31}, {8, 15}}, -1.5, {{2020, 2, 14}, {8, 15}}},
        {{{2000, 1, 29}, {}}, 1, {{2000, 2, 29}, {}}},
        {{{1900, 1, 29}, {}}, 1, {{1900, 2, 28}, {}}},
        {{{2010, 8, 31}, {}}, 1, {{2010, 9, 30}, {}}},
        {{{2010, 7, 31}, {}}, 0, {{2010, 7, 31}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString() + " + " + std::to_string(c.months));
        EXPECT_EQ(AddMonths(c.from, c.months), c.expected);
    }
}

TEST(AddMonths, KeepsTheTimeOfDayAcrossADaylightSavingChange) {
    qputenv("TZ", "Europe/Berlin");
    const QDateTime from(QDate(2021, 3, 15), QTime(12, 0));
    EXPECT_EQ(AddMonths(from, 0.5), QDateTime(QDate(2021, 3, 30), QTime(12, 0)));
    qunsetenv("TZ");
}

TEST(DateArithmetic, IsLeapYearAndGetDayCount) {
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(2012));
    EXPECT_FALSE(IsLeapYear(2011));
    const QDate day(2025, 3, 14);
    EXPECT_EQ(GetDayCount(day, day), 1);
    EXPECT_EQ(GetDayCount(day, day.addDays(-1)), 0);
    EXPECT_EQ(GetDayCount(day, day.addDays(-3)), -2);
    EXPECT_EQ(GetDayCount(QDate(2012, 2, 1), QDate(2012, 3, 1)), 30);
}
