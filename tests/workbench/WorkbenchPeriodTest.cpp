#include "shell/core/WorkstationClock.h"
#include "workbench/WorkbenchPeriodUnit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

QDateTime At(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(10, 30));
}

struct FixedButtonCase {
    TForcastButton button;
    const char* lower;
    const char* upper;
};

TEST(ForcastPeriodTest, ButtonsCountFromTheLoginMonth) {
    const std::vector<FixedButtonCase> cases = {
        {TForcastButton::Past, "1942.11", "2026.02"},
        {TForcastButton::Future, "2026.03", "2109.07"},
        {TForcastButton::ThisMonth, "2026.03", "2026.03"},
        {TForcastButton::ThreeBefore, "2025.12", "2026.02"},
        {TForcastButton::SixBefore, "2025.09", "2026.02"},
        {TForcastButton::ThreeAround, "2025.12", "2026.06"},
        {TForcastButton::ThreeAfter, "2026.04", "2026.06"},
        {TForcastButton::SixAfter, "2026.04", "2026.09"},
    };
    for (const auto& c : cases) {
        // A forecast month stepped away from the login month changes none of these.
        QDateTime forcastMonth = At(2025, 7, 1);
        const TMonthPeriod period = ForcastPeriod(c.button, At(2026, 3, 15), forcastMonth);
        EXPECT_EQ(period.Lower, QLatin1String(c.lower)) << static_cast<int>(c.button);
        EXPECT_EQ(period.Upper, QLatin1String(c.upper)) << static_cast<int>(c.button);
    }
}

TEST(ForcastPeriodTest, AroundTheLoginMonthSpansSevenMonthsOverAYearEnd) {
    QDateTime forcastMonth = At(2026, 1, 10);
    EXPECT_EQ(ForcastPeriod(TForcastButton::ThreeAround, At(2026, 1, 10), forcastMonth),
              (TMonthPeriod{QStringLiteral("2025.10"), QStringLiteral("2026.04")}));
}

struct StepCase {
    const char* name;
    QDateTime login;
    std::vector<TForcastButton> clicks;
    std::vector<const char*> months; // the single month shown after each click
};

TEST(ForcastPeriodTest, MonthButtonsWalkFromTheLastShownMonth) {
    using B = TForcastButton;
    const std::vector<StepCase> cases = {
        {"three back, then this month",
         At(2026, 3, 15),
         {B::LastMonth, B::LastMonth, B::LastMonth, B::ThisMonth},
         {"2026.02", "2026.01", "2025.12", "2026.03"}},
        {"forward over the year end and back",
         At(2026, 11, 2),
         {B::NextMonth, B::NextMonth, B::LastMonth},
         {"2026.12", "2027.01", "2026.12"}},
        {"a login on the 31st keeps whole months",
         At(2026, 1, 31),
         {B::NextMonth, B::NextMonth, B::LastMonth, B::LastMonth, B::LastMonth, B::LastMonth},
         {"2026.02", "2026.03", "2026.02", "2026.01", "2025.12", "2025.11"}},
        {"other buttons in between do not move the month",
         At(2026, 3, 15),
         {B::LastMonth, B::SixAfter, B::LastMonth},
         {"2026.02", nullptr, "2026.01"}},
    };
    for (const auto& c : cases) {
        QDateTime forcastMonth = c.login;
        for (size_t i = 0; i < c.clicks.size(); ++i) {
            const TMonthPeriod period = ForcastPeriod(c.clicks[i], c.login, forcastMonth);
            if (!c.months[i])
                continue;
            EXPECT_EQ(period.Lower, QLatin1String(c.months[i])) << c.name << ", click " << i;
            EXPECT_EQ(period.Upper, period.Lower) << c.name << ", click " << i;
        }
    }
}

TEST(ForcastPeriodTest, PickedDatesGiveTheirMonths) {
    EXPECT_EQ(PickedForcastPeriod(QDate(2025, 12, 31), QDate(2026, 2, 1)),
              (TMonthPeriod{QStringLiteral("2025.12"), QStringLiteral("2026.02")}));
}

TEST(PlanPeriodTest, DayRangesOfThePlanButtons) {
    struct Row {
        TPlanPeriod period;
        TDayRange days;
        int length;
    };
    const std::vector<Row> rows = {
        {TPlanPeriod::Past, {-3000, -1}, 3000},  {TPlanPeriod::Future, {0, 3000}, 3001},
        {TPlanPeriod::LastWeek, {-14, -7}, 8},   {TPlanPeriod::ThisWeek, {-7, 7}, 15},
        {TPlanPeriod::NextWeek, {7, 14}, 8},     {TPlanPeriod::LastMonth, {-62, -31}, 32},
        {TPlanPeriod::ThisMonth, {-31, 31}, 63}, {TPlanPeriod::NextMonth, {31, 62}, 32},
    };
    for (const auto& row : rows) {
        const TDayRange days = PlanPeriodDays(row.period);
        EXPECT_EQ(days, row.days) << static_cast<int>(row.period);
        EXPECT_EQ(days.To - days.From + 1, row.length) << static_cast<int>(row.period);
    }
}

TEST(MemoDayBoxTest, StepsFromWhateverTheBoxHolds) {
    struct Row {
        const char* box;
        int step;
        int day;
    };
    const std::vector<Row> rows = {
        {"5", 1, 6},        {" 5 ", 1, 6}, {"-3", -1, -4},      {"0", 0, 0},
        {"abc", 1, 1},      {"", -1, -1},  {"10000", 1, 10000}, {"-10000", -1, -10000},
        {"9999", 1, 10000}, {"12x", 0, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(SteppedMemoDay(QString::fromUtf8(row.box), row.step), row.day)
            << "box \"" << row.box << "\" step " << row.step;
    EXPECT_EQ(MemoDayFromBox(QStringLiteral(" 20000 ")), 20000);
}

TEST(MemoDayBoxTest, ChosenDatesCountFromTheWorkstationsToday) {
    TFixedWorkstationClock clock(QDateTime(QDate(2026, 3, 1), QTime(23, 59)));
    const std::vector<std::pair<QDate, int>> rows = {
        {QDate(2026, 3, 1), 0},    {QDate(2026, 2, 28), -1},   {QDate(2026, 3, 8), 7},
        {QDate(2025, 3, 1), -365}, {QDate(2026, 12, 31), 305},
    };
    for (const auto& [date, offset] : rows)
        EXPECT_EQ(DayOffsetFromToday(date), offset) << date.toString(Qt::ISODate).toStdString();
}

} // namespace
