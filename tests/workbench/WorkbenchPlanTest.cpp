#include "tests/workbench/WorkbenchFixture.h"

#include "customers/DbGridEhAdoCustomerUnit.h"
#include "data/DBGridEhUnit.h"
#include "tests/support/ModalDriver.h"
#include "workbench/CusMemoPageUnit.h"
#include "workbench/CustomerPageUnit.h"
#include "workbench/PlanMemoPageUnit.h"
#include "worklog/PlanMemoOperateUnit.h"
#include "worklog/frmCustomerMomoEidtUnit.h"
#include "worklog/frmPlanMemoUnit.h"
#include "worklog/frmTimeSelctorUnit.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

namespace {

class PlanPageTest : public WorkbenchTest {
protected:
    TPlanMemoPage& P() { return *W().tsPlanMemo; }
    QStringList Plans(const char* field = "AutoId") {
        return Column(P().dbgridPlanMemo, QLatin1String(field));
    }
    QString DayCondition() { return P().List()->DbgridEhAdo->AdoAQ->SqlWhereDefined1; }
    static QString Days(int from, int to) {
        return QStringLiteral("and ((dPlanDate>=CONVERT(CHAR(10),dateadd(day,%1,getdate()),120))"
                              "and (dPlanDate<=CONVERT(CHAR(10),dateadd(day,%2,getdate()),120)))")
            .arg(from)
            .arg(to);
    }
    static QString Day(int offset) { return Today().addDays(offset).toString(Qt::ISODate); }
    void SelectPlan(const char* state) {
        ClickRowWith(P().dbgridPlanMemo, QStringLiteral("bFinished"), QString::fromUtf8(state));
    }
};

TEST_F(PlanPageTest, PriorDayTwiceThenNextDayShowsYesterday) {
    LogIn(QStringLiteral("admin"));
    Open();
    Click(P().btnPlanAllPlan);
    Click(P().btnPlanTomorrow);
    Click(P().btnPlanTomorrow);
    EXPECT_EQ(DayCondition(), Days(-2, -2));
    Click(P().btnPlanDayAfterTomorrow);
    EXPECT_EQ(P().PlanDayOffset, -1);
    EXPECT_EQ(DayCondition(), Days(-1, -1));
    const QStringList dates = Plans("dPlanDate");
    EXPECT_FALSE(dates.isEmpty());
    EXPECT_EQ(dates.count(Day(-1)), dates.size());
    Click(P().btnPlanToday);
    EXPECT_EQ(P().PlanDayOffset, 0);
    EXPECT_EQ(DayCondition(), Days(0, 0));
    Click(P().btnPlanDayAfterTomorrow);
    EXPECT_EQ(DayCondition(), Days(1, 1));
}

TEST_F(PlanPageTest, PeriodButtonsAndTheirSpans) {
    LogIn(QStringLiteral("admin"));
    Open();
    const std::pair<QToolButton*, QString> buttons[] = {
        {P().btnPlanPast, Days(-3000, -1)},    {P().btnPlanFuture, Days(0, 3000)},
        {P().btnPlanLastWeek, Days(-14, -7)},  {P().btnPlanThisWeek, Days(-7, 7)},
        {P().btnPlanNextWeek, Days(7, 14)},    {P().btnPlanLastMonth, Days(-62, -31)},
        {P().btnPlanThisMonth, Days(-31, 31)}, {P().btnPlanNextMonth, Days(31, 62)},
    };
    for (const auto& [button, condition] : buttons) {
        Click(button);
        EXPECT_EQ(DayCondition(), condition) << button->objectName().toStdString();
    }
    Click(P().btnPlanThisWeek);
    for (const QString& date : Plans("dPlanDate"))
        EXPECT_TRUE(date >= Day(-7) && date <= Day(7)) << date.toStdString();
}

TEST_F(PlanPageTest, DoneStateKeepsThePeriodUntilAllRemovesIt) {
    LogIn(QStringLiteral("admin"));
    Open();
    Click(P().btnPlanFininshed);
    QStringList states = Plans("bFinished");
    EXPECT_FALSE(states.isEmpty());
    EXPECT_EQ(states.count(QStringLiteral("已完成")), states.size());
    Click(P().btnPlanThisMonth);
    states = Plans("bFinished");
    EXPECT_EQ(states.count(QStringLiteral("已完成")), states.size());
    for (const QString& date : Plans("dPlanDate"))
        EXPECT_TRUE(date >= Day(-31) && date <= Day(31)) << date.toStdString();
    Click(P().btnPlanAllPlan);
    EXPECT_EQ(DayCondition(), QStringLiteral("and (1=1)"));
    EXPECT_EQ(Plans().size(),
              db_.Scalar(QStringLiteral("SELECT count(*) FROM CRM_PlanMemo")).toInt());
    // Carried out first, the latest first; then the rest by date.
    states = Plans("bFinished");
    EXPECT_EQ(states.first(), QStringLiteral("已完成"));
    EXPECT_EQ(states.last(), QStringLiteral("未完成"));
}

TEST_F(PlanPageTest, AChosenDayOrNothingWhenTheDialogIsCancelled) {
    LogIn(QStringLiteral("admin"));
    Open();
    Click(P().btnPlanThisWeek);
    const QStringList before = Plans();
    OnNextModalOf<TfrmTimeSelctor>([](TfrmTimeSelctor* dialog) {
        ASSERT_TRUE(dialog);
        QTest::mouseClick(dialog->btnCancle, Qt::LeftButton);
    });
    Click(P().btnPlanMemoSelectDate);
    EXPECT_EQ(DayCondition(), Days(-7, 7));
    EXPECT_EQ(Plans(), before);
    OnNextModalOf<TfrmTimeSelctor>([](TfrmTimeSelctor* dialog) {
        ASSERT_TRUE(dialog);
        QTest::mouseClick(dialog->btnNextWeek, Qt::LeftButton);
        QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    });
    Click(P().btnPlanMemoSelectDate);
    EXPECT_EQ(DayCondition(), Days(7, 7));
    EXPECT_EQ(P().PlanDayOffset, 0);
}

TEST_F(PlanPageTest, ButtonsFollowTheLists) {
    LogIn(QStringLiteral("admin"));
    Open();
    EXPECT_TRUE(P().btnPlanEdit->isEnabled());
    Click(P().btnPlanPast);
    Click(P().btnPlanNotFinished);
    Click(P().btnPlanLastMonth);
    Click(P().btnPlanTomorrow);
    Click(P().btnPlanTomorrow);
    Click(P().btnPlanTomorrow);
    ASSERT_TRUE(Plans().isEmpty());
    for (QToolButton* b : {P().btnPlanEdit, P().btnPlanEditAdd, P().btnPlanMemoFinish})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    for (QAction* a : {P().miPlanExecute, P().miPlanEdit, P().miPlanEditAdd})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(P().btnPlanAdd->isEnabled());
    P().EditPlanMemo(QStringLiteral("EditAdd"));
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("无客户或无计划,无法编辑")});

    // No customer: no new plan either.
    W().pnlCustomerListTop->edtFilter2->setText(QStringLiteral("没有这个客户"));
    Click(W().pnlCustomerListTop->btnFind2);
    EXPECT_FALSE(P().btnPlanAdd->isEnabled());
    EXPECT_FALSE(P().miPlanNew->isEnabled());
    P().EditPlanMemo(QStringLiteral("Insert"));
    EXPECT_EQ(Messages().size(), 2);
    EXPECT_EQ(Messages().last(), QStringLiteral("无客户或无计划,无法编辑"));
}

TEST_F(PlanPageTest, FinishedPlansAreNeitherChangedNorCarriedOutAgain) {
    LogIn(QStringLiteral("admin"));
    Open();
    Click(P().btnPlanFininshed);
    SelectPlan("已完成");
    Click(P().btnPlanEdit);
    Trigger(P().miPlanExecute);
    EXPECT_EQ(Messages(), (QStringList{QStringLiteral("已完成计划不允许修改"),
                                       QStringLiteral("已执行，无需重复执行")}));
}

TEST_F(PlanPageTest, SelectingAPlanShowsItsTextAndExecutionNote) {
    LogIn(QStringLiteral("admin"));
    Open();
    Click(W().pnlCustomerListTop->btnShowAllCus);
    Click(P().btnPlanAllPlan);
    TPlanMemoOperate& plans = *P().List();
    SelectPlan("已完成");
    ASSERT_FALSE(plans.GetFinishMemo().isEmpty());
    // The execution note, a rule, then the plan's date and text.
    EXPECT_EQ(MemoBox(), QStringLiteral("两名实施顾问已进场。\n\n") +
                             QString(31, QLatin1Char('-')) +
                             QStringLiteral("\n计划时间：2026-03-14 \n协调实施人员进场。"));
    EXPECT_EQ(W().pnlCustomerListTop->List()->GetCustomerCode(), plans.GetPlanCusCode());
    SelectPlan("未完成");
    EXPECT_EQ(MemoBox(), AsShown(QStringLiteral("计划时间：") + plans.GetPlanDate() +
                                 QStringLiteral(" \r") + plans.GetPlanMemo()));
}

TEST_F(PlanPageTest, CarryingOutAPlanWritesItsMemoAndMarksItDone) {
    LogIn(QStringLiteral("admin"));
    Open();
    SelectPlan("未完成");
    const QString autoId = P().List()->GetPlanAutoId();
    const QString customer = P().List()->GetPlanCusCode();
    const QString plan = P().List()->GetPlanMemo();
    OnNextModalOf<TfrmCustomerMemoEdit>([&](TfrmCustomerMemoEdit* dialog) {
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->EditState, QStringLiteral("InsertAndFinishPlan"));
        EXPECT_EQ(dialog->redtCustomerMemo->toPlainText(),
                  QStringLiteral("2026-04-01 \n") + AsShown(plan));
        dialog->redtCustomerMemo->append(QStringLiteral("已上门，客户确认方案。"));
        QTest::mouseClick(dialog->btnSave, Qt::LeftButton);
    });
    Click(P().btnPlanMemoFinish);
    EXPECT_EQ(db_.Scalar(QStringLiteral("SELECT bFinished FROM CRM_PlanMemo WHERE AutoId = :a"),
                         {{QStringLiteral(":a"), autoId}}),
              QStringLiteral("1"));
    EXPECT_EQ(db_.Scalar(QStringLiteral("SELECT cCusCode FROM CRM_CustomerMemo "
                                        "WHERE cPlanMemoAutoId = :a"),
                         {{QStringLiteral(":a"), autoId}}),
              customer);
    EXPECT_FALSE(Plans().contains(autoId));
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("计划执行完毕")});
}

TEST_F(PlanPageTest, EditingAPlanReturnsToIt) {
    LogIn(QStringLiteral("admin"));
    Open();
    SelectPlan("未完成");
    const QString autoId = P().List()->GetPlanAutoId();
    OnNextModalOf<TfrmPlanMemo>([](TfrmPlanMemo* dialog) {
        ASSERT_TRUE(dialog);
        QTest::mouseClick(dialog->btnTomorrow, Qt::LeftButton);
        dialog->redtPlanMemo->setPlainText(QStringLiteral("改到明天上午电话确认。"));
        QTest::mouseClick(dialog->btnSave, Qt::LeftButton);
    });
    Click(P().btnPlanEdit);
    // Tomorrow of the workstation.
    EXPECT_EQ(P().List()->GetPlanAutoId(), autoId);
    EXPECT_EQ(P().List()->GetPlanDate(), QStringLiteral("2026-04-02"));
    EXPECT_EQ(MemoBox(), AsShown(QStringLiteral("计划时间：2026-04-02 \r改到明天上午电话确认。")));
}

TEST_F(PlanPageTest, NewPlanFromTheCustomerPopUpIsForThatCustomer) {
    LogIn(QStringLiteral("admin"));
    Open();
    ClickRow(W().pnlCustomerListTop->dbgrdhCustomerList, 0);
    const QString customer = W().pnlCustomerListTop->List()->GetCustomerCode();
    OnNextModalOf<TfrmPlanMemo>([](TfrmPlanMemo* dialog) {
        ASSERT_TRUE(dialog);
        QTest::mouseClick(dialog->btnDayAfterTomorrow, Qt::LeftButton);
        dialog->redtPlanMemo->setPlainText(QStringLiteral("上门演示。"));
        QTest::mouseClick(dialog->btnSave, Qt::LeftButton);
    });
    Trigger(W().pnlCustomerListTop->N66);
    EXPECT_EQ(db_.Scalar(QStringLiteral("SELECT TOP 1 cCusCode FROM CRM_PlanMemo "
                                        "ORDER BY AutoId DESC")),
              customer);
}

TEST_F(PlanPageTest, PersonAndCustomerFilters) {
    LogIn(QStringLiteral("admin"));
    Open();
    Click(P().btnPlanAllPlan);
    ClickRow(P().dbgridPlanMemo, 0);
    const QString planner = P().List()->GetPlanCreatePsn();
    const QString customer = P().List()->GetPlanCusCode();
    Trigger(P().miPlanPsnFilter);
    QStringList planners = Plans("cCreatePsn");
    EXPECT_EQ(planners.count(planner), planners.size());
    Trigger(P().miPlanCusFilter);
    QStringList customers = Plans("cCusCode");
    EXPECT_EQ(customers.count(customer), customers.size());
    Trigger(P().miPlanPsnFilterClear);
    Trigger(P().miPlanCusFilterClear);
    EXPECT_EQ(Plans().size(),
              db_.Scalar(QStringLiteral("SELECT count(*) FROM CRM_PlanMemo")).toInt());
    ClickRowWith(P().dbgridPlanMemo, QStringLiteral("cCusCode"), customer);
    Trigger(P().miPlanFindCustomer);
    EXPECT_EQ(Column(W().pnlCustomerListTop->dbgrdhCustomerList, QStringLiteral("cCusCode"))
                  .count(customer),
              1);
}

} // namespace
