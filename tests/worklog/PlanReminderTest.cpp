/*
 * Checks the due-plan reminder. TPlanReminderOperate selects the logged-in user's unfinished plans
 * up to the workstation's day. TPlanReminder counts them, shows a clickable notice in the status
 * bar, opens TfrmPlanReminder as an MDI child on demand, and emits PlanChosen for a plan picked in
 * that list. The fixture gives the reminder a shown main window with an MDI area and a status bar
 * to attach to. Tests carry plans out through the customer memo editor and expect the count,
 * notice and list to follow without further calls.
 */
#include "data/DBGridEhUnit.h"
#include "shell/core/ClickableLabelUnit.h"
#include "tests/worklog/WorklogFixture.h"
#include "worklog/PlanReminderOperateUnit.h"
#include "worklog/PlanReminderSettingUnit.h"
#include "worklog/PlanReminderUnit.h"
#include "worklog/frmCustomerMomoEidtUnit.h"
#include "worklog/frmPlanReminderUnit.h"

#include <QCheckBox>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

namespace {

using namespace std::chrono_literals;

const QString Liu1 = QStringLiteral("202405001");
const QString Liu2 = QStringLiteral("202405002");
const QString Wang3 = QStringLiteral("202405003");

class PlanReminderTest : public WorklogFixture {
protected:
    void SetUp() override {
        WorklogFixture::SetUp();
        frame_.resize(900, 600);
        // setCentralWidget hands area_ to the window, and statusBar creates the bar that the
        // reminder puts its notice in.
        frame_.setCentralWidget(area_);
        frame_.statusBar();
        frame_.show();
    }

    // Liu's plans of yesterday, today and tomorrow, one he carried out, and the others' plans.
    void AddWeekOfPlans() {
        // Only yesterday's and today's plans are due for liu: tomorrow's is not yet due, the
        // week-old one is finished, and wang's and admin's belong to other users.
        yesterday_ = AddPlan(QStringLiteral("202405070001"), Liu2, WorkstationToday().addDays(-1),
                             QStringLiteral("送样品"), QStringLiteral("liu"));
        today_ = AddPlan(QStringLiteral("202405080001"), Liu1, WorkstationToday(),
                         QStringLiteral("回访"), QStringLiteral("liu"));
        AddPlan(QStringLiteral("202405090001"), Liu1, WorkstationToday().addDays(1),
                QStringLiteral("报价"), QStringLiteral("liu"));
        AddPlan(QStringLiteral("202405010001"), Liu1, WorkstationToday().addDays(-7),
                QStringLiteral("已做完"), QStringLiteral("liu"), true);
        wang_ = AddPlan(QStringLiteral("202405060001"), Wang3, WorkstationToday().addDays(-2),
                        QStringLiteral("催款"), QStringLiteral("wang"));
        admin_ = AddPlan(QStringLiteral("202405080002"), Liu1, WorkstationToday(),
                         QStringLiteral("审合同"), QStringLiteral("admin"));
    }

    // Reads the dataset as it stands without reopening it, so the caller must open the reminder
    // first.
    static QStringList Rows(TPlanReminderOperate& plans, const char* field) {
        TADOQuery& rows = *plans.DbgridEhAdo->AdoAQ->DataSet;
        QStringList values;
        for (int row = 0; row < rows.RecordCount(); ++row)
            values.append(VariantToText(rows.Value(row, rows.FindField(QLatin1String(field)))));
        return values;
    }

    // Finds the reminder list among the MDI children, or returns null when none is open; the tests
    // use it to check that the list opens only on demand and only once.
    TfrmPlanReminder* OpenList() const {
        for (QMdiSubWindow* sub : area_->subWindowList())
            if (auto list = qobject_cast<TfrmPlanReminder*>(sub->widget()))
                return list;
        return nullptr;
    }

    // Carries the plan out in the memo editor, as the workbench opens it, with a click on 保存.
    void CarryOut(const QString& plan, const QString& cusCode) {
        // The same id is passed as both memo and plan AutoId, and the plan is given as unfinished
        // so that saving carries it out.
        TfrmCustomerMemoEdit dialog;
        dialog.EditState = QStringLiteral("InsertAndFinishPlan");
        dialog.SetCusCode(cusCode);
        dialog.SetCusMemoAutoId(plan);
        dialog.SetPlanMemoAutoId(plan);
        dialog.SetCusMemo(dialog.GetMemoDatePrefix() + QStringLiteral("\r已回访"));
        dialog.SetPlanFinished(QStringLiteral("未完成"));
        dialog.show();
        // The dialog must be exposed before the click can reach Save; an ASSERT here returns only
        // from this helper, so the caller carries on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(dialog.btnSave, Qt::LeftButton);
        ASSERT_EQ(recorder_.Texts().value(0), QStringLiteral("计划执行完毕"));
        // Cleared so that the tests' final checks for no messages ignore this expected one.
        recorder_.Clear();
    }

    QMainWindow frame_;
    QMdiArea* area_ = new QMdiArea;
    QString yesterday_, today_, wang_, admin_;
};

TEST_F(PlanReminderTest, DuePlansAreTheUsersOwnUnfinishedOnesUpToTheWorkstationsDay) {
    AddWeekOfPlans();
    // The server is already two days ahead: the workstation's day counts.
    SetServerNow(Day(2));
    struct Case {
        QString user;
        QStringList plans;
        QStringList overdue;
    };
    // Rows come oldest first, with days overdue counted from the workstation's day; a user with no
    // due plans gets none.
    const Case cases[] = {
        {QStringLiteral("liu"), {yesterday_, today_}, {QStringLiteral("1"), QStringLiteral("0")}},
        {QStringLiteral("wang"), {wang_}, {QStringLiteral("2")}},
        // An administrator is reminded of his own plans only.
        {QStringLiteral("admin"), {admin_}, {QStringLiteral("0")}},
        {QStringLiteral("zhao"), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        LogInAs(c.user);
        TPlanReminderOperate plans;
        plans.SetSqlSelStrReminder(WorkstationToday());
        // OpenReminderQuietly reports whether the query opened, and ReminderCount must agree with
        // the rows read.
        ASSERT_TRUE(plans.OpenReminderQuietly());
        EXPECT_EQ(Rows(plans, "AutoId"), c.plans);
        EXPECT_EQ(Rows(plans, "DaysOverdue"), c.overdue);
        EXPECT_EQ(plans.ReminderCount(), c.plans.size());
    }
    LogInAs(QStringLiteral("liu"));
    TPlanReminderOperate plans;
    plans.SetSqlSelStrReminder(WorkstationToday());
    ASSERT_TRUE(plans.OpenReminderQuietly());
    // Customer full name and plan title come from the same query, in the same row order.
    EXPECT_EQ(Rows(plans, "cCusFullName"), (QStringList{QStringLiteral("上海明达贸易公司"),
                                                        QStringLiteral("北京华信科技有限公司")}));
    EXPECT_EQ(Rows(plans, "cPlanTitle"),
              (QStringList{QStringLiteral("送样品"), QStringLiteral("回访")}));
    EXPECT_TRUE(recorder_.Texts().isEmpty());
}

TEST_F(PlanReminderTest, AFailedCountShowsNoBox) {
    db_.Exec(QStringLiteral("DROP TABLE CRM_PlanMemo"));
    TPlanReminderOperate plans;
    plans.SetSqlSelStrReminder(WorkstationToday());
    // A failing query gives false and a zero count without any message box.
    EXPECT_FALSE(plans.OpenReminderQuietly());
    EXPECT_EQ(plans.ReminderCount(), 0);

    TPlanReminder reminder(frame_.statusBar(), area_);
    // Start with a failing count keeps the notice hidden and opens no list.
    reminder.Start();
    EXPECT_FALSE(reminder.NoticeLabel()->isVisibleTo(&frame_));
    EXPECT_EQ(OpenList(), nullptr);
    EXPECT_TRUE(recorder_.Texts().isEmpty());
}

TEST_F(PlanReminderTest, TheNoticeAndTheListShowTheDuePlansAndLoseOneThatIsCarriedOut) {
    AddWeekOfPlans();
    TPlanReminder reminder(frame_.statusBar(), area_);
    // Start counts at once, so the notice shows before any timer fires.
    reminder.Start();
    EXPECT_EQ(reminder.Count(), 2);
    EXPECT_TRUE(reminder.NoticeLabel()->isVisibleTo(&frame_));
    EXPECT_EQ(reminder.NoticeLabel()->text(), QStringLiteral("今日提醒：2 项计划到期或逾期"));
    // The list waits until the notice is clicked; a second click brings back the same list.
    EXPECT_EQ(OpenList(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame_));
    QTest::mouseClick(reminder.NoticeLabel(), Qt::LeftButton);
    TfrmPlanReminder* list = OpenList();
    ASSERT_NE(list, nullptr);
    // The second click must reuse and activate the open list instead of adding a subwindow.
    QTest::mouseClick(reminder.NoticeLabel(), Qt::LeftButton);
    EXPECT_EQ(area_->subWindowList().size(), 1);
    EXPECT_EQ(area_->activeSubWindow()->widget(), list);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("今日提醒"));
    EXPECT_EQ(list->RowCount(), 2);
    // Column 3 of the first row holds the days overdue of the oldest plan, yesterday's, which is
    // 1.
    EXPECT_EQ(list->dbgridReminder->CellText(0, 3), QStringLiteral("1"));

    // A double click on the second row asks for that plan.
    QSignalSpy chosen(&reminder, &TPlanReminder::PlanChosen);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    TDBGridEh* grid = list->dbgridReminder;
    const QRect cell = grid->visualRect(grid->model()->index(1, 2));
    // A single click first, then the double click on the same cell of row 1, today's plan.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), today_);

    // Carrying the plan out is enough: the count, the list rows and the notice text all drop to
    // one with no refresh call from the test.
    CarryOut(today_, Liu1);
    EXPECT_EQ(reminder.Count(), 1);
    EXPECT_EQ(list->RowCount(), 1);
    EXPECT_EQ(reminder.NoticeLabel()->text(), QStringLiteral("今日提醒：1 项计划到期或逾期"));
    // The button opens the row that is left.
    list->btnOpenPlan->click();
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen.at(1).at(0).toString(), yesterday_);

    CarryOut(yesterday_, Liu2);
    // With nothing due, the notice hides and the open button is disabled for the empty list.
    EXPECT_FALSE(reminder.NoticeLabel()->isVisibleTo(&frame_));
    EXPECT_FALSE(list->btnOpenPlan->isEnabled());
    EXPECT_TRUE(recorder_.Texts().isEmpty());
}

TEST_F(PlanReminderTest, TurnedOffTheUserSeesNothingAndOthersStillDo) {
    AddWeekOfPlans();
    // The setting is per user: it is switched off for the user logged in at this point, while wang
    // keeps it on.
    SetPlanReminderOn(false);
    {
        TPlanReminder reminder(frame_.statusBar(), area_);
        reminder.Start();
        EXPECT_EQ(reminder.Count(), 0);
        EXPECT_FALSE(reminder.NoticeLabel()->isVisibleTo(&frame_));
        EXPECT_EQ(OpenList(), nullptr);
    }
    LogInAs(QStringLiteral("wang"));
    EXPECT_TRUE(IsPlanReminderOn());
    TPlanReminder reminder(frame_.statusBar(), area_);
    reminder.Start();
    EXPECT_EQ(reminder.Count(), 1);
    // ShowList opens the list directly, without a click on the notice.
    reminder.ShowList();
    ASSERT_NE(OpenList(), nullptr);

    // Turned off from the list's check box, then on again.
    OpenList()->chkReminderOn->click();
    EXPECT_FALSE(IsPlanReminderOn());
    EXPECT_FALSE(reminder.NoticeLabel()->isVisibleTo(&frame_));
    OpenList()->chkReminderOn->click();
    EXPECT_TRUE(reminder.NoticeLabel()->isVisibleTo(&frame_));
    LogInAs(QStringLiteral("liu"));
    // wang's toggling leaves liu's setting off.
    EXPECT_FALSE(IsPlanReminderOn());
}

TEST_F(PlanReminderTest, TheCountFollowsTheWorkstationClockEveryInterval) {
    // Built with 15min and 1ms; the checks below require that a plan added meanwhile is counted at
    // 9:45 on the workstation clock but not at 9:44.
    TPlanReminder reminder(frame_.statusBar(), area_, 15min, 1ms);
    reminder.Start();
    EXPECT_EQ(reminder.Count(), 0);
    AddPlan(QStringLiteral("202405080001"), Liu1, WorkstationToday(), QStringLiteral("回访"),
            QStringLiteral("liu"));
    SetWorkstationNow(QDateTime(WorkstationToday(), QTime(9, 44)));
    // Twenty milliseconds let the reminder run many times, so the missing count at 9:44 is not
    // down to timing.
    QTest::qWait(20);
    EXPECT_EQ(reminder.Count(), 0);
    SetWorkstationNow(QDateTime(WorkstationToday(), QTime(9, 45)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return reminder.Count() == 1; }, 2000));
    // Past midnight tomorrow's plan is due as well.
    AddPlan(QStringLiteral("202405090001"), Liu1, WorkstationToday().addDays(1),
            QStringLiteral("报价"), QStringLiteral("liu"));
    // qWaitFor polls for up to two seconds for the new count.
    SetWorkstationNow(QDateTime(WorkstationToday().addDays(1), QTime(0, 5)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return reminder.Count() == 2; }, 2000));
    // A clock set back counts again at once.
    db_.Exec(QStringLiteral("update CRM_PlanMemo set bFinished = 1"));
    SetWorkstationNow(QDateTime(WorkstationToday(), QTime(9, 0)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return reminder.Count() == 0; }, 2000));
}

} // namespace
