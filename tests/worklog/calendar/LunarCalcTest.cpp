#include "worklog/calendar/LunarCalc.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace Lunar;

namespace {

struct TTableRow {
    int Year;
    std::uint16_t Info;
    int Leap;
    int LeapDays;
};

// Rows of the lunar data table that the calendar must reproduce exactly.
TEST(LunarTable, KnownRows) {
    const TTableRow rows[] = {
        {1900, 0x4BD8, 8, 29}, {1906, 0x5554, 4, 30}, {1907, 0x56AF, 0, 0},   {2000, 0xC960, 0, 0},
        {2001, 0xD954, 4, 29}, {2023, 0x5B52, 2, 29}, {2033, 0x4AFB, 11, 29}, {2100, 0xD520, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Year);
        EXPECT_EQ(YearInfo(row.Year), row.Info);
        EXPECT_EQ(LeapMonth(row.Year), row.Leap);
        EXPECT_EQ(LeapMonthDays(row.Year), row.LeapDays);
    }
}

struct TCellCase {
    QDate Date;
    bool ChineseEar;
    const char* Text;
};

TEST(LunarCellText, ShowsTermStemBranchOrLunarDate) {
    const TCellCase cases[] = {
        {QDate(2010, 2, 14), false, "一月"},      // lunar new year
        {QDate(2023, 3, 22), false, "闰二月"},    // first day of a leap month
        {QDate(2033, 12, 22), false, "闰十一月"}, // leap eleventh month
        {QDate(2010, 11, 1), false, "廿五"},
        {QDate(2010, 2, 15), false, "初二"},
        {QDate(2010, 2, 4), false, "立春"}, // a term wins over the lunar day
        {QDate(2010, 12, 22), false, "冬至"},
        {QDate(2010, 2, 4), true, "立春"}, // and over the stem-branch name
        {QDate(2000, 1, 1), true, "戊午"},
        {QDate(1900, 1, 31), false, "一月"}, // first day of the table
        {QDate(1900, 1, 30), false, ""},     // before the table: day number only
        {QDate(1899, 12, 31), true, ""},
        {QDate(2100, 12, 31), false, "十二月"}, // last day of the table
        {QDate(2101, 1, 1), false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(CellText(c.Date, c.ChineseEar), QString::fromUtf8(c.Text));
    }
}

TEST(LunarNames, DaysAndMonths) {
    const std::pair<int, const char*> days[] = {{1, "初一"},  {10, "初十"}, {11, "十一"},
                                                {19, "十九"}, {20, "二十"}, {21, "廿一"},
                                                {29, "廿九"}, {30, "三十"}};
    for (const auto& [day, name] : days)
        EXPECT_EQ(LunarDayName(day), QString::fromUtf8(name)) << day;
    EXPECT_EQ(LunarMonthName(1, false), QStringLiteral("一月"));
    EXPECT_EQ(LunarMonthName(10, false), QStringLiteral("十月"));
    EXPECT_EQ(LunarMonthName(11, false), QStringLiteral("十一月"));
    EXPECT_EQ(LunarMonthName(12, true), QStringLiteral("闰十二月"));
}

TEST(SolarTerm, MomentOfSpring2010) {
    const QDateTime moment =
        QDateTime(QDate(1900, 1, 1), QTime(0, 0)).addMSecs(SolarTermMsecs(2010, 2));
    EXPECT_EQ(moment.toString(QStringLiteral("yyyy-MM-dd hh:mm")),
              QStringLiteral("2010-02-04 05:16"));
    EXPECT_EQ(SolarTermDate(2010, 23), QDate(2010, 12, 22));
    EXPECT_EQ(SolarTermOfDay(QDate(2010, 2, 3)), -1);
}

struct TStemBranchCase {
    QDate Date;
    const char* Year;
    const char* Animal;
    const char* Month;
};

// Around 立春 2010 (4 February, 05:16): the year turns the day after, the month on the day.
TEST(StemBranch, YearAndMonthAroundStartOfSpring) {
    const TStemBranchCase cases[] = {
        {QDate(2010, 1, 4), "己丑", "牛", "丙子"}, {QDate(2010, 1, 15), "己丑", "牛", "丁丑"},
        {QDate(2010, 2, 1), "己丑", "牛", "丁丑"}, {QDate(2010, 2, 4), "己丑", "牛", "戊寅"},
        {QDate(2010, 2, 5), "庚寅", "虎", "戊寅"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(StemBranchName(YearStemBranch(c.Date)), QString::fromUtf8(c.Year));
        EXPECT_EQ(AnimalName(YearStemBranch(c.Date)), QString::fromUtf8(c.Animal));
        EXPECT_EQ(StemBranchName(MonthStemBranch(c.Date)), QString::fromUtf8(c.Month));
    }
    EXPECT_EQ(StemBranchName(DayStemBranch(QDate(1900, 1, 1))), QStringLiteral("甲戌"));
    EXPECT_EQ(TitleText(QDate(2010, 2, 4), true), QStringLiteral("己丑(牛)年戊寅月"));
    EXPECT_EQ(TitleText(QDate(2010, 2, 5), false), QStringLiteral("2010年2月"));
    EXPECT_EQ(TitleText(QDate(1899, 5, 1), true), QStringLiteral("1899年5月"));
}

// Walks every day of the table's range: each day must follow the one before by the table's month
// lengths, each lunar year must add up to its table length, and new year must fall in its season.
TEST(LunarConversion, EveryDayIsConsistentWithTheTable) {
    TLunarDate previous = *SolarToLunar(FirstDate());
    ASSERT_EQ(previous, (TLunarDate{1900, 1, false, 1}));
    int yearDays = 1;
    int termDays = 0;
    for (QDate date = FirstDate().addDays(1); date <= LastDate(); date = date.addDays(1)) {
        const auto lunar = SolarToLunar(date);
        ASSERT_TRUE(lunar.has_value()) << date.toString(Qt::ISODate).toStdString();
        const int monthLength = previous.IsLeap ? LeapMonthDays(previous.Year)
                                                : MonthDays(previous.Year, previous.Month);
        TLunarDate expected = previous;
        if (previous.Day < monthLength) {
            ++expected.Day;
        } else {
            expected.Day = 1;
            if (!previous.IsLeap && LeapMonth(previous.Year) == previous.Month) {
                expected.IsLeap = true;
            } else if (previous.Month < 12) {
                expected = {previous.Year, previous.Month + 1, false, 1};
            } else {
                expected = {previous.Year + 1, 1, false, 1};
            }
        }
        ASSERT_EQ(*lunar, expected) << date.toString(Qt::ISODate).toStdString();
        if (lunar->Month == 1 && lunar->Day == 1 && !lunar->IsLeap) {
            ASSERT_EQ(yearDays, YearDays(previous.Year)) << previous.Year;
            const QDate low(date.year(), 1, 21);
            const QDate high(date.year(), 2, 20);
            EXPECT_TRUE(date >= low && date <= high) << date.toString(Qt::ISODate).toStdString();
            yearDays = 0;
        }
        ++yearDays;
        const int term = SolarTermOfDay(date);
        if (term >= 0) {
            ++termDays;
            EXPECT_EQ(term / 2 + 1, date.month());
        }
        const QString text = CellText(date, false);
        ASSERT_FALSE(text.isEmpty());
        ASSERT_LE(text.size(), 4);
        previous = *lunar;
    }
    EXPECT_EQ(previous.Year, 2100);
    // Two terms in every month except January 1900, which precedes the range.
    EXPECT_EQ(termDays, 201 * 24 - 2);
}

} // namespace
