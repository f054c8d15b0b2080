#include "tests/workbench/WorkbenchFixture.h"

#include "customers/DbGridEhAdoCustomerUnit.h"
#include "customers/ForecastChartUnit.h"
#include "data/DBGridEhUnit.h"
#include "workbench/CustomerPageUnit.h"
#include "workbench/PlanMemoPageUnit.h"
#include "worklog/PlanMemoOperateUnit.h"

#include <QBarSet>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QToolButton>

namespace {

class WorkbenchExtrasTest : public WorkbenchTest {
protected:
    TCustomerPage& C() { return *W().pnlCustomerListTop; }
    const TADOQuery& Rows() { return *C().List()->AdoAQ->DataSet; }
};

TEST_F(WorkbenchExtrasTest, TheChartFollowsTheListAndABarFiltersItToItsMonth) {
    LogIn(QStringLiteral("admin"));
    Open();
    Click(C().btnShowAllCus);
    Click(C().btnCusForcusPeriodAll);
    const TForecastByMonth& data = C().chtForecast->Data();
    ASSERT_GE(data.Months.size(), 2);
    // The chart's money is the list's money, short only of the rows without a month.
    double chartTotal = 0;
    for (int month = 0; month < data.Months.size(); ++month)
        chartTotal += data.MonthTotal(month);
    double withoutMonth = 0;
    const int money = Rows().FindField(QStringLiteral("mForcastMoney"));
    const int monthField = Rows().FindField(QStringLiteral("cForcastMonth"));
    for (int row = 0; row < Rows().RecordCount(); ++row)
        if (Rows().Value(row, monthField).toString().trimmed().isEmpty())
            withoutMonth += Rows().Value(row, money).toDouble();
    EXPECT_NEAR(chartTotal + withoutMonth, Rows().Sum(money), 0.005);

    // A click on a month's bar leaves the list with that month alone.
    int busiest = 0;
    for (int month = 1; month < data.Months.size(); ++month)
        if (data.MonthTotal(month) > data.MonthTotal(busiest))
            busiest = month;
    const QString month = data.Months[busiest];
    const double total = data.MonthTotal(busiest);
    auto series = qobject_cast<QStackedBarSeries*>(C().chtForecast->chart()->series().value(0));
    ASSERT_NE(series, nullptr);
    Q_EMIT series->clicked(busiest, series->barSets().value(0));
    const QStringList months = Column(C().dbgrdhCustomerList, QStringLiteral("cForcastMonth"));
    ASSERT_FALSE(months.isEmpty());
    EXPECT_EQ(months.count(month), months.size());
    EXPECT_NEAR(Rows().Sum(money), total, 0.005);
    EXPECT_EQ(C().chtForecast->Data().Months, QStringList{month});
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(WorkbenchExtrasTest, APlanChosenFromTheRemindersIsShownOnThePlanPage) {
    LogIn(QStringLiteral("liuyang"));
    Open();
    TPlanMemoPage& plans = *W().tsPlanMemo;
    // Another day and the done plans first, as the user may have left the page.
    Click(plans.btnPlanAllPlan);
    Click(plans.btnPlanTomorrow);
    const QString id = db_.Scalar(QStringLiteral(
        "select min(AutoId) from CRM_PlanMemo where cCreatePsn = 'liuyang' and bFinished = 0 "
        "and dPlanDate < '2026-03-18'"));
    ASSERT_FALSE(id.isEmpty());
    W().ShowPlan(id);
    EXPECT_EQ(W().pgcCustomerDetail->currentWidget(), W().tsPlanMemo);
    EXPECT_EQ(plans.List()->GetPlanAutoId(), id);
    EXPECT_EQ(plans.List()->GetPlanFinished(), QStringLiteral("未完成"));
    EXPECT_TRUE(plans.dbgridPlanMemo->hasFocus());
    EXPECT_TRUE(MemoBox().contains(plans.List()->GetPlanMemo().left(4)));
    EXPECT_TRUE(Messages().isEmpty());
}

} // namespace
