#include "dbattach/DateLine.h"

#include "tests/dbattach/QtPrinters.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct DateCase {
    QDate date;
    const char* line;
};

void PrintTo(const DateCase& c, std::ostream* os) {
    *os << c.date.toString(Qt::ISODate).toStdString();
}

class DateLineTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateLineTest, WritesTheLine) {
    EXPECT_EQ(DateLine(GetParam().date).toStdString(), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, DateLineTest,
    ::testing::Values(DateCase{{2011, 1, 2}, "2011年1月2日  星期日  农历庚寅年(虎)十一月廿八"},
                      DateCase{{2011, 2, 3}, "2011年2月3日  星期四  农历辛卯年(兔)正月初一"},
                      DateCase{{2020, 5, 23}, "2020年5月23日  星期六  农历庚子年(鼠)闰四月初一"},
                      // The month after a leap month has its own number and no leap mark.
                      DateCase{{2020, 6, 21}, "2020年6月21日  星期日  农历庚子年(鼠)五月初一"},
                      DateCase{{1921, 2, 8}, "1921年2月8日  星期二  农历辛酉年(鸡)正月初一"},
                      DateCase{{1922, 6, 25}, "1922年6月25日  星期日  农历壬戌年(狗)闰五月初一"},
                      DateCase{{2021, 2, 11}, "2021年2月11日  星期四  农历庚子年(鼠)腊月三十"},
                      // 29 February is counted, and only from March on is the leap day added.
                      DateCase{{2000, 2, 29}, "2000年2月29日  星期二  农历庚辰年(龙)正月廿五"},
                      DateCase{{2000, 3, 1}, "2000年3月1日  星期三  农历庚辰年(龙)正月廿六"},
                      // Beyond the first hundred years of the table.
                      DateCase{{2021, 2, 12}, "2021年2月12日  星期五  农历辛丑年(牛)正月初一"},
                      DateCase{{2025, 1, 29}, "2025年1月29日  星期三  农历乙巳年(蛇)正月初一"},
                      DateCase{{2033, 12, 22},
                               "2033年12月22日  星期四  农历癸丑年(牛)闰十一月初一"},
                      // 2100 is no leap year; the count must not add a day after February.
                      DateCase{{2100, 3, 1}, "2100年3月1日  星期一  农历庚申年(猴)正月廿一"},
                      DateCase{{2101, 1, 28}, "2101年1月28日  星期五  农历庚申年(猴)腊月廿九"},
                      // Outside the table: the Gregorian part only.
                      DateCase{{1921, 2, 7}, "1921年2月7日  星期一"},
                      DateCase{{1900, 1, 1}, "1900年1月1日  星期一"},
                      DateCase{{2101, 1, 29}, "2101年1月29日  星期六"}));

TEST(DateLine, TodayHasItsLunarDate) {
    const QString line = DateLine(QDate::currentDate());
    EXPECT_TRUE(line.startsWith(QDate::currentDate().toString(QStringLiteral("yyyy年M月d日  "))))
        << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("  农历"))) << line.toStdString();
}

} // namespace
