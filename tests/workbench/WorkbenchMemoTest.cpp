#include "tests/workbench/WorkbenchFixture.h"

#include "customers/DbGridEhAdoCustomerUnit.h"
#include "data/DBGridEhUnit.h"
#include "tests/support/ModalDriver.h"
#include "workbench/CusMemoPageUnit.h"
#include "workbench/CustomerPageUnit.h"
#include "workbench/PlanMemoPageUnit.h"
#include "workbench/WorkbenchWidgetsUnit.h"
#include "worklog/DbGridEhAdoCustomerMemoUnit.h"
#include "worklog/PlanMemoOperateUnit.h"
#include "worklog/frmCustomerMomoEidtUnit.h"
#include "worklog/frmTimeSelctorUnit.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>

namespace {

qsizetype Distinct(const QStringList& values) {
    return QSet<QString>(values.begin(), values.end()).size();
}

class MemoPageTest : public WorkbenchTest {
protected:
    TCusMemoPage& M() { return *W().tsCustomerMemo; }
    QStringList Memos(const char* field = "cCusCode") {
        return Column(M().dbgrdhCustomerMemoList, QLatin1String(field));
    }
    QString DayCondition() { return M().List()->AdoAQ->SqlWhereDefined1; }
    static QString Days(int from, int to) {
        return QStringLiteral("and ((dcreatedate>=CONVERT(CHAR(10),dateadd(day,%1,getdate()),120))"
                              "and (dcreatedate<=CONVERT(CHAR(10),dateadd(day,%2,getdate()),120)))")
            .arg(from)
            .arg(to);
    }
    int MemoCount(const QString& where) {
        return db_.Scalar(QStringLiteral("SELECT count(*) FROM CRM_CustomerMemo WHERE ") + where)
            .toInt();
    }
};

TEST_F(MemoPageTest, AWeekOfEveryCustomerThenOneCustomerOfEveryDay) {
    LogIn(QStringLiteral("admin"));
    Open();
    W().pgcCustomerDetail->setCurrentWidget(&M());
    Click(M().btnCusMemoThisWeek);
    EXPECT_EQ(DayCondition(), Days(-7, 0));
    const QStringList dates = Memos("dCreateDate");
    EXPECT_EQ(dates.size(), MemoCount(QStringLiteral("dCreateDate >= '2026-03-11'")));
    EXPECT_GT(Distinct(Memos()), 1);
    for (const QString& date : dates)
        EXPECT_TRUE(date >= QLatin1String("2026-03-11") && date <= QLatin1String("2026-03-18"));

    Click(W().pnlCustomerListTop->btnShowAllCus);
    ClickRowWith(W().pnlCustomerListTop->dbgrdhCustomerList, QStringLiteral("cCusCode"),
                 QStringLiteral("202511001"));
    const QStringList codes = Memos();
    EXPECT_EQ(codes.size(), MemoCount(QStringLiteral("cCusCode = '202511001'")));
    EXPECT_EQ(codes.count(QStringLiteral("202511001")), codes.size());
}

TEST_F(MemoPageTest, PeriodButtonsAndTheQueryMenu) {
    LogIn(QStringLiteral("admin"));
    Open();
    const std::pair<QToolButton*, QString> buttons[] = {
        {M().btnCusMemoToday, Days(0, 0)},         {M().tbtnCusMemoPriorDay, Days(-1, -1)},
        {M().tbtnCusMemoPriorDay, Days(-2, -2)},   {M().btnCusMemoNextDay, Days(-1, -1)},
        {M().btnCusMemoLastWeek, Days(-14, -8)},   {M().btnCusMemoThisMonth, Days(-30, 0)},
        {M().btnCusMemoLastMonth, Days(-60, -31)},
    };
    for (const auto& [button, condition] : buttons) {
        Click(button);
        EXPECT_EQ(DayCondition(), condition) << button->objectName().toStdString();
    }
    Trigger(M().miMonthPlan);
    const QStringList texts = Memos("cCusMemo");
    EXPECT_FALSE(texts.isEmpty());
    for (const QString& text : texts)
        EXPECT_TRUE(text.contains(QStringLiteral("月")) && text.contains(QStringLiteral("工作")))
            << text.toStdString();
    Trigger(M().miAllCusMemo);
    EXPECT_EQ(Memos().size(), MemoCount(QStringLiteral("1=1")));
}

TEST_F(MemoPageTest, EditButtonsOnlyForAdministratorsButThePopUpForEveryone) {
    LogIn(QStringLiteral("liuyang"));
    Open();
    Click(M().btnCusMemoThisMonth);
    EXPECT_FALSE(M().btnEditCusMemo->isEnabled());
    EXPECT_FALSE(M().btnEditCusMemoAdd->isEnabled());
    ClickRow(M().dbgrdhCustomerMemoList, 0);
    const QString autoId = M().List()->GetAutoId();
    const QString code = M().List()->GetCustomerCode();
    OnNextModalOf<TfrmCustomerMemoEdit>([](TfrmCustomerMemoEdit* dialog) {
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->EditState, QStringLiteral("EditCusMemoAdd"));
        dialog->redtCustomerMemo->setPlainText(dialog->redtCustomerMemo->toPlainText() +
                                               QStringLiteral("补充一句"));
        QTest::mouseClick(dialog->btnSave, Qt::LeftButton);
    });
    Trigger(M().miCusMemoEditAdd);
    EXPECT_TRUE(
        db_.Scalar(QStringLiteral("SELECT cCusMemo FROM CRM_CustomerMemo WHERE AutoId = :a"),
                   {{QStringLiteral(":a"), autoId}})
            .endsWith(QStringLiteral("2026-04-01 补充一句")))
        << "dated by the workstation";
    // The list returns to that memo, and the buttons stay off after the reload.
    EXPECT_EQ(M().List()->GetAutoId(), autoId);
    EXPECT_EQ(M().List()->GetCustomerCode(), code);
    EXPECT_TRUE(MemoBox().endsWith(QStringLiteral("补充一句")));
    EXPECT_FALSE(M().btnEditCusMemo->isEnabled());
}

TEST_F(MemoPageTest, NewMemoWithThePlanGridFocusedIsForThePlansCustomer) {
    LogIn(QStringLiteral("admin"));
    Open();
    // A plan of a customer that the customer list does not show, so that selecting the plan
    // leaves the customer row where it was.
    const QStringList listed =
        Column(W().pnlCustomerListTop->dbgrdhCustomerList, QStringLiteral("cCusCode"));
    TPlanMemoPage& plans = *W().tsPlanMemo;
    const QStringList planCustomers = Column(plans.dbgridPlanMemo, QStringLiteral("cCusCode"));
    const auto other = std::find_if(planCustomers.begin(), planCustomers.end(),
                                    [&](const QString& c) { return !listed.contains(c); });
    ASSERT_NE(other, planCustomers.end());
    ClickRow(plans.dbgridPlanMemo, static_cast<int>(other - planCustomers.begin()));
    ASSERT_TRUE(plans.dbgridPlanMemo->hasFocus());
    ASSERT_NE(W().pnlCustomerListTop->List()->GetCustomerCode(), *other);
    QString shownName;
    OnNextModalOf<TfrmCustomerMemoEdit>([&](TfrmCustomerMemoEdit* dialog) {
        ASSERT_TRUE(dialog);
        shownName = dialog->edtCustomerFullName->text();
        dialog->redtCustomerMemo->setPlainText(dialog->redtCustomerMemo->toPlainText() +
                                               QStringLiteral("电话回访，约下周演示。"));
        QTest::mouseClick(dialog->btnSave, Qt::LeftButton);
    });
    Click(M().btnNewCusMemo);
    EXPECT_EQ(shownName, plans.List()->GetPlanCusFullName());
    EXPECT_EQ(db_.Scalar(QStringLiteral("SELECT TOP 1 cCusCode FROM CRM_CustomerMemo "
                                        "ORDER BY AutoId DESC")),
              *other);
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("保存成功")});
}

TEST_F(MemoPageTest, NoMemoToChangeOrSupplement) {
    LogIn(QStringLiteral("admin"));
    Open();
    Click(W().pnlCustomerListTop->btnShowAllCus);
    ClickRowWith(W().pnlCustomerListTop->dbgrdhCustomerList, QStringLiteral("cCusCode"),
                 QStringLiteral("202612002"));
    ASSERT_TRUE(Memos().isEmpty());
    Click(M().btnEditCusMemo);
    Click(M().btnEditCusMemoAdd);
    EXPECT_EQ(Messages(), (QStringList{QStringLiteral("无任何记录，不能修改"),
                                       QStringLiteral("无任何记录，不能补充")}));
}

TEST_F(MemoPageTest, SelectingAMemoFollowsItsCustomerAndEditReplacesItsText) {
    LogIn(QStringLiteral("admin"));
    Open();
    Click(W().pnlCustomerListTop->btnShowAllCus);
    Click(M().btnCusMemoThisWeek);
    ClickRow(M().dbgrdhCustomerMemoList, 1);
    const QString autoId = M().List()->GetAutoId();
    EXPECT_EQ(MemoBox(), QStringLiteral("2026-03-17 回访上线情况，调度模块反馈良好。"));
    EXPECT_EQ(W().pnlCustomerListTop->List()->GetCustomerCode(), M().List()->GetCustomerCode());
    // Moving with the keys shows the memo of the row moved to.
    QTest::keyClick(M().dbgrdhCustomerMemoList, Qt::Key_Up);
    EXPECT_EQ(MemoBox(), QStringLiteral("2026-03-18 与开发部确认报表需求，预计工期六周。"));
    EXPECT_NE(M().List()->GetAutoId(), autoId);
    QTest::keyClick(M().dbgrdhCustomerMemoList, Qt::Key_Down);
    ASSERT_EQ(M().List()->GetAutoId(), autoId);
    OnNextModalOf<TfrmCustomerMemoEdit>([](TfrmCustomerMemoEdit* dialog) {
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->EditState, QStringLiteral("Edit"));
        dialog->redtCustomerMemo->setPlainText(QStringLiteral("2026-03-18 改写后的备注"));
        QTest::mouseClick(dialog->btnSave, Qt::LeftButton);
    });
    Click(M().btnEditCusMemo);
    EXPECT_EQ(M().List()->GetAutoId(), autoId);
    EXPECT_EQ(MemoBox(), QStringLiteral("2026-03-18 改写后的备注"));
}

TEST_F(MemoPageTest, PersonCustomerAndFindFromThePopUp) {
    LogIn(QStringLiteral("admin"));
    Open();
    Click(M().btnCusMemoThisMonth);
    ClickRow(M().dbgrdhCustomerMemoList, 0);
    const QString writer = M().List()->GetCreatePsnName();
    const QString customer = M().List()->GetCustomerCode();
    const QString name = M().List()->GetCustomerFullName();
    Trigger(M().miCusMemoPsnFilter);
    QStringList writers = Memos("cUserName");
    EXPECT_EQ(writers.count(writer), writers.size());
    EXPECT_EQ(DayCondition(), Days(-30, 0));
    Trigger(M().miCusMemoCusFilter);
    QStringList codes = Memos();
    EXPECT_EQ(codes.count(customer), codes.size());
    Trigger(M().miCusMemoPsnFilterClear);
    Trigger(M().miCusMemoCusFilterClear);
    EXPECT_GT(Distinct(Memos()), 1);

    ClickRowWith(M().dbgrdhCustomerMemoList, QStringLiteral("cCusCode"), customer);
    Trigger(M().miCusMemoFindCustomer);
    EXPECT_EQ(Column(W().pnlCustomerListTop->dbgrdhCustomerList, QStringLiteral("cCusFullName")),
              QStringList{name});
}

TEST_F(MemoPageTest, TheDayBoxStepsFromWhatWasTyped) {
    LogIn(QStringLiteral("admin"));
    Open();
    M().edtCusMemoDay->setText(QStringLiteral("5"));
    QTest::mouseClick(M().udCusMemoDay->UpButton(), Qt::LeftButton);
    EXPECT_EQ(M().edtCusMemoDay->text(), QStringLiteral("6"));
    EXPECT_EQ(DayCondition(), Days(6, 6));
    M().edtCusMemoDay->setFocus();
    QTest::keyClick(M().edtCusMemoDay, Qt::Key_Down);
    QTest::keyClick(M().edtCusMemoDay, Qt::Key_Down);
    EXPECT_EQ(M().edtCusMemoDay->text(), QStringLiteral("4"));
    EXPECT_EQ(DayCondition(), Days(4, 4));
    M().edtCusMemoDay->setText(QStringLiteral("-13"));
    Click(M().btnCusMemoDayOk);
    EXPECT_EQ(DayCondition(), Days(-13, -13));
    const QStringList dates = Memos("dCreateDate");
    EXPECT_FALSE(dates.isEmpty());
    EXPECT_EQ(dates.count(QStringLiteral("2026-03-05")), dates.size());
}

TEST_F(MemoPageTest, AChosenDateOrNothingWhenTheDialogIsCancelled) {
    LogIn(QStringLiteral("admin"));
    Open();
    Click(M().btnCusMemoThisWeek);
    const QStringList before = Memos("AutoId");
    OnNextModalOf<TfrmTimeSelctor>([](TfrmTimeSelctor* dialog) {
        ASSERT_TRUE(dialog);
        QTest::mouseClick(dialog->btnCancle, Qt::LeftButton);
    });
    Click(M().btnCumMemoDateSelect);
    EXPECT_EQ(M().edtCusMemoDay->text(), QStringLiteral("0"));
    EXPECT_EQ(DayCondition(), Days(-7, 0));
    EXPECT_EQ(Memos("AutoId"), before);

    OnNextModalOf<TfrmTimeSelctor>([](TfrmTimeSelctor* dialog) {
        ASSERT_TRUE(dialog);
        QTest::mouseClick(dialog->btnLastWeek, Qt::LeftButton);
        QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    });
    Click(M().btnCumMemoDateSelect);
    EXPECT_EQ(M().edtCusMemoDay->text(), QStringLiteral("-7"));
    EXPECT_EQ(DayCondition(), Days(-7, -7));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
}

} // namespace
