#include "tests/workbench/WorkbenchFixture.h"

#include "customers/DbGridEhAdoCustomerUnit.h"
#include "customers/ForecastChartUnit.h"
#include "data/DBGridEhUnit.h"
#include "shell/core/ClickableLabelUnit.h"
#include "shell/frmMainUnit.h"
#include "tests/support/WidgetHelpers.h"
#include "workbench/CustomerPageUnit.h"
#include "workbench/PlanMemoPageUnit.h"
#include "worklog/PlanMemoOperateUnit.h"
#include "worklog/frmPlanReminderUnit.h"

#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSet>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTest>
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

// The legend names every colour the bars use, each state once, and shows them all: every bar
// colour is drawn inside the legend as the user sees it.
TEST_F(WorkbenchExtrasTest, TheLegendNamesEveryColourOfTheBars) {
    LogIn(QStringLiteral("admin"));
    Open();
    W().resize(1280, 720);
    Click(C().btnShowAllCus);
    Click(C().btnCusForcusPeriodAll);
    TForecastChart* view = C().chtForecast;
    QChart* chart = view->chart();
    auto series = qobject_cast<QStackedBarSeries*>(chart->series().value(0));
    ASSERT_NE(series, nullptr);
    QStringList bars;
    QList<QColor> colours;
    for (QBarSet* set : series->barSets()) {
        bool drawn = false;
        for (int month = 0; month < set->count(); ++month)
            drawn = drawn || set->at(month) != 0;
        if (!drawn)
            continue;
        bars << set->label();
        colours << set->color();
    }
    QStringList named;
    for (QLegendMarker* marker : chart->legend()->markers())
        named << marker->label();
    EXPECT_GE(bars.size(), 6) << bars.join(' ').toStdString();
    EXPECT_EQ(named, bars);

    QApplication::processEvents();
    const QImage shown = view->grab().toImage();
    const QRect legend =
        view->mapFromScene(chart->legend()->sceneBoundingRect()).boundingRect() & shown.rect();
    ASSERT_FALSE(legend.isEmpty());
    QSet<QRgb> inLegend;
    for (int y = legend.top(); y <= legend.bottom(); ++y)
        for (int x = legend.left(); x <= legend.right(); ++x)
            inLegend.insert(shown.pixel(x, y) | 0xff000000u);
    for (int i = 0; i < bars.size(); ++i)
        EXPECT_TRUE(inLegend.contains(colours[i].rgb() | 0xff000000u))
            << bars[i].toStdString() << " " << colours[i].name().toStdString();
}

// In the frame of a 1280 × 800 desktop (less the title, menu and status bars) the customer list
// shows a screenful of customers, the chart beside it all the same.
TEST_F(WorkbenchExtrasTest, TheCustomerListShowsThirteenRowsAt1280By800) {
    LogIn(QStringLiteral("admin"));
    Open();
    W().resize(1280, 720);
    QApplication::processEvents();
    Click(C().btnShowAllCus);
    TDBGridEh* grid = C().dbgrdhCustomerList;
    ASSERT_GE(grid->model()->rowCount(), 16);
    int visible = 0;
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        if (cell.isValid() && grid->viewport()->rect().contains(cell))
            ++visible;
    }
    EXPECT_GE(visible, 13);
    EXPECT_GE(C().chtForecast->height(), 150);
    EXPECT_TRUE(C().chtForecast->isVisible());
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

TEST_F(WorkbenchExtrasTest, AtLoginTheRemindersOnlyCountAndTheirListOpensOnceWhenAskedFor) {
    LogIn(QStringLiteral("liuyang"));
    // Due up to the workstation's day, 1 April.
    const int due = db_.Scalar(QStringLiteral("select count(*) from CRM_PlanMemo where "
                                              "cCreatePsn = 'liuyang' and bFinished = 0 "
                                              "and dPlanDate < '2026-04-02'"))
                        .toInt();
    ASSERT_GT(due, 0);
    TfrmMain main;
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QMdiArea* area = main.MdiArea();
    auto workbenchInPlace = [&] {
        QMdiSubWindow* active = area->activeSubWindow();
        return area->subWindowList().size() == 1 && active && active->isMaximized() &&
               qobject_cast<TfrmKelvoCrm2*>(active->widget()) &&
               active->isAncestorOf(QApplication::focusWidget());
    };
    // The count waits in the status bar; the workbench keeps its place and the keyboard.
    EXPECT_TRUE(workbenchInPlace());
    auto notice = Child<TClickableLabel>(&main, "PlanReminderPane");
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), QStringLiteral("今日提醒：%1 项计划到期或逾期").arg(due));
    auto openList = [&] {
        QMdiSubWindow* active = area->activeSubWindow();
        return active ? qobject_cast<TfrmPlanReminder*>(active->widget()) : nullptr;
    };

    // 客户管理 > 今日提醒 from the keyboard: the list, with the keyboard in its rows.
    PressKey(Qt::Key_Alt);
    PressKey(Qt::Key_Right);
    PressKey(Qt::Key_Down);
    PressKey(Qt::Key_Down);
    PressKey(Qt::Key_Return);
    TfrmPlanReminder* list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->RowCount(), due);
    EXPECT_EQ(QApplication::focusWidget(), list->dbgridReminder);
    // Back to the workbench and again to the same list, by the notice this time.
    Trigger(Child<QAction>(&main, "miCustomerList"));
    QTest::mouseClick(notice, Qt::LeftButton);
    EXPECT_EQ(openList(), list);
    EXPECT_EQ(area->subWindowList().size(), 2);
    EXPECT_EQ(QApplication::focusWidget(), list->dbgridReminder);

    // Escape closes the list, frame and all, and the workbench is where it was.
    PressKey(Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(workbenchInPlace());

    // A double click on a reminder shows its plan in the workbench.
    QTest::mouseClick(notice, Qt::LeftButton);
    list = openList();
    ASSERT_NE(list, nullptr);
    TDBGridEh* grid = list->dbgridReminder;
    const QString id = Column(grid, QStringLiteral("AutoId")).value(0);
    const QPoint cell = grid->visualRect(grid->model()->index(0, 1)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
    auto workbench = qobject_cast<TfrmKelvoCrm2*>(area->activeSubWindow()->widget());
    ASSERT_NE(workbench, nullptr);
    EXPECT_TRUE(area->activeSubWindow()->isMaximized());
    EXPECT_EQ(workbench->pgcCustomerDetail->currentWidget(), workbench->tsPlanMemo);
    EXPECT_EQ(workbench->tsPlanMemo->List()->GetPlanAutoId(), id);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
    main.close();
}

} // namespace
