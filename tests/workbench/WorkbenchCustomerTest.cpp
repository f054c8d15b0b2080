#include "tests/workbench/WorkbenchFixture.h"

#include "customers/DbGridEhAdoCustomerUnit.h"
#include "data/DBGridEhUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "workbench/CusMemoPageUnit.h"
#include "workbench/CustomerPageUnit.h"
#include "workbench/PlanMemoPageUnit.h"
#include "worklog/DbGridEhAdoCustomerMemoUnit.h"

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

class CustomerPageTest : public WorkbenchTest {
protected:
    TCustomerPage& P() { return *W().pnlCustomerListTop; }
    QStringList Customers(const char* field = "cCusCode") {
        return Column(P().dbgrdhCustomerList, QLatin1String(field));
    }
    QString MonthCondition() { return P().List()->AdoAQ->SqlWhereDefined2; }
    static QString Range(const QString& lower, const QString& upper) {
        return QStringLiteral("and (isnull(cForcastMonth,'') >='%1' and isnull(cForcastMonth,'') "
                              "<='%2')")
            .arg(lower, upper);
    }
    void Type(const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(P().edtFilter2, c.toLatin1());
    }
};

TEST_F(CustomerPageTest, StartsOnTheOpportunityCustomersWithThePlansStillToDo) {
    LogIn(QStringLiteral("admin"));
    Open();
    const QStringList states = Customers("cCusState");
    EXPECT_EQ(states.size(),
              db_.Scalar(QStringLiteral("SELECT count(*) FROM CRM_BusinessOpportunity "
                                        "WHERE cBusOppState = '商机客户'"))
                  .toInt());
    EXPECT_EQ(states.count(QStringLiteral("商机客户")), states.size());
    EXPECT_FALSE(MonthCondition().contains(QStringLiteral("cForcastMonth")));

    EXPECT_EQ(W().pgcCustomerDetail->currentWidget(), W().tsPlanMemo);
    const QStringList done = Column(W().tsPlanMemo->dbgridPlanMemo, QStringLiteral("bFinished"));
    EXPECT_EQ(done.size(),
              db_.Scalar(QStringLiteral("SELECT count(*) FROM CRM_PlanMemo WHERE bFinished = 0"))
                  .toInt());
    EXPECT_EQ(done.count(QStringLiteral("未完成")), done.size());

    const QString first = P().List()->GetCustomerCode();
    const QStringList memoCustomers =
        Column(W().tsCustomerMemo->dbgrdhCustomerMemoList, QStringLiteral("cCusCode"));
    EXPECT_EQ(
        memoCustomers.size(),
        db_.Scalar(QStringLiteral("SELECT count(*) FROM CRM_CustomerMemo WHERE cCusCode = :c"),
                   {{QStringLiteral(":c"), first}})
            .toInt());
    EXPECT_EQ(memoCustomers.count(first), memoCustomers.size());
    // The merged memo of the first opportunity customer.
    EXPECT_EQ(MemoBox(), QStringLiteral("检测仪器生产，外资背景。\n质量追溯系统，竞争对手两家。"));
    EXPECT_TRUE(P().edtFilter2->hasFocus());
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
}

TEST_F(CustomerPageTest, MonthButtonsStepFromTheLoginMonthAndThisMonthReturns) {
    LogIn(QStringLiteral("admin"));
    Open();
    Click(P().btnShowAllCus);
    for (int back = 1; back <= 3; ++back) {
        Click(P().btnCusLastMonth);
        EXPECT_EQ(MonthCondition(), Range(MonthText(-back), MonthText(-back)));
        for (const QString& month : Customers("cForcastMonth"))
            EXPECT_EQ(month, MonthText(-back));
    }
    Click(P().btnCusThisMonth);
    EXPECT_EQ(MonthCondition(), Range(MonthText(0), MonthText(0)));
    const QStringList months = Customers("cForcastMonth");
    EXPECT_FALSE(months.isEmpty());
    EXPECT_EQ(months.count(MonthText(0)), months.size());
    Click(P().btnCusNextMonth);
    EXPECT_EQ(MonthCondition(), Range(MonthText(1), MonthText(1)));
}

TEST_F(CustomerPageTest, ThreeMonthsAroundSpansSevenMonthsAndKeepsTheStateFilter) {
    LogIn(QStringLiteral("admin"));
    Open();
    Click(P().btnTargetCus);
    Click(P().btnCusThisTreeMonth);
    EXPECT_EQ(MonthCondition(), Range(MonthText(-3), MonthText(3)));
    const QStringList states = Customers("cCusState");
    EXPECT_FALSE(states.isEmpty());
    EXPECT_EQ(states.count(QStringLiteral("目标客户")), states.size());
    Click(P().btnShowAllCus);
    QStringList months = Customers("cForcastMonth");
    EXPECT_TRUE(months.contains(MonthText(3)));
    EXPECT_TRUE(months.contains(MonthText(-2)));
    for (const QString& month : months)
        EXPECT_TRUE(month >= MonthText(-3) && month <= MonthText(3)) << month.toStdString();

    Click(P().btnCusForcusPeriodAll);
    EXPECT_TRUE(MonthCondition().isEmpty());
    EXPECT_TRUE(Customers("cForcastMonth").contains(MonthText(4)));
}

TEST_F(CustomerPageTest, DealViewShowsThisMonthUntilTheNextReload) {
    LogIn(QStringLiteral("admin"));
    Open();
    Click(P().btnDealCustomer);
    EXPECT_EQ(Customers(), QStringList{QStringLiteral("202607003")});
    EXPECT_TRUE(MonthCondition().isEmpty());
    Click(P().btnRefreshCustomer);
    QStringList deals = Customers();
    deals.sort();
    EXPECT_EQ(deals, (QStringList{QStringLiteral("202511002"), QStringLiteral("202602002"),
                                  QStringLiteral("202607003")}));
}

TEST_F(CustomerPageTest, PickedMonthsAndTheToLabel) {
    LogIn(QStringLiteral("admin"));
    Open();
    P().dtpCusForcastMonthStartDate->setDate(QDate(2026, 4, 20));
    QTest::mouseDClick(P().findChild<QWidget*>(QStringLiteral("lblForcastTo")), Qt::LeftButton);
    EXPECT_EQ(P().dtpCusForcastMonthEndDate->date(), QDate(2026, 4, 20));
    EXPECT_TRUE(P().dtpCusForcastMonthEndDate->hasFocus());
    Click(P().btnCusForcastDateFind);
    EXPECT_EQ(MonthCondition(), Range(QStringLiteral("2026.04"), QStringLiteral("2026.04")));
}

TEST_F(CustomerPageTest, SearchesWhileTypingAgainstALocalServer) {
    if (TTempEngineDatabase::OnSharedServer())
        GTEST_SKIP() << "the local server is always the embedded engine";
    qputenv("KELVO_INSTANCE_DIR", db_.Server().toUtf8());
    LogIn(QStringLiteral("admin"), QStringLiteral("localhost"));
    Open();
    P().edtFilter2->setFocus();
    Type(QStringLiteral("hxkj"));
    EXPECT_EQ(Customers(), QStringList{QStringLiteral("202510001")});
    // The search also drops the state filter and shows the found customer's memos.
    EXPECT_EQ(
        MemoBox(),
        QStringLiteral("软件外包与系统集成，年采购预算约五十万。\nERP 升级项目，已提交方案。"));
    EXPECT_EQ(W().tsCustomerMemo->List()->GetCustomerCode(), QStringLiteral("202510001"));
    qunsetenv("KELVO_INSTANCE_DIR");
}

TEST_F(CustomerPageTest, AnotherServerSearchesOnlyOnF3AndEnter) {
    LogIn(QStringLiteral("admin"));
    Open();
    const QStringList before = Customers();
    P().edtFilter2->setFocus();
    Type(QStringLiteral("hxkj"));
    EXPECT_EQ(Customers(), before);
    QTest::keyClick(P().edtFilter2, Qt::Key_F3);
    EXPECT_EQ(Customers(), QStringList{QStringLiteral("202510001")});

    P().edtFilter2->setText(QStringLiteral("北京 科技"));
    QTest::keyClick(P().edtFilter2, Qt::Key_Return);
    EXPECT_EQ(Customers(), QStringList{QStringLiteral("202510001")});
    EXPECT_TRUE(P().edtFilter2->hasFocus());
    // The words keep their order: the second must follow the first.
    P().edtFilter2->setText(QStringLiteral("科技 北京"));
    QTest::keyClick(P().edtFilter2, Qt::Key_Enter);
    EXPECT_TRUE(Customers().isEmpty());
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
}

TEST_F(CustomerPageTest, RestrictedUsersTypeTwoBytesBeforeASearch) {
    if (TTempEngineDatabase::OnSharedServer())
        GTEST_SKIP() << "the local server is always the embedded engine";
    const struct {
        const char* user;
        bool refused;
    } cases[] = {{"liuyang", true}, {"mornbeck", true}, {"tiavesk", false}, {"admin", false}};
    qputenv("KELVO_INSTANCE_DIR", db_.Server().toUtf8());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        recorder_->Clear();
        LogIn(QLatin1String(c.user), QStringLiteral("localhost"));
        Open();
        const QStringList before = Customers();
        P().edtFilter2->setFocus();
        Type(QStringLiteral("j"));
        if (c.refused) {
            EXPECT_EQ(Messages(), QStringList{QStringLiteral("至少输入2个字符")});
            EXPECT_EQ(Customers(), before);
        } else {
            EXPECT_TRUE(Messages().isEmpty());
        }
        Type(QStringLiteral("s"));
        EXPECT_EQ(Messages().size(), c.refused ? 1 : 0);
        Close();
    }
    qunsetenv("KELVO_INSTANCE_DIR");
}

TEST_F(CustomerPageTest, GradesGoToTheOpportunityWhenThereIsOne) {
    LogIn(QStringLiteral("admin"));
    Open();
    Click(P().btnShowAllCus);
    const auto grade = [this](const char* table, const QString& code) {
        return db_.Scalar(QStringLiteral("SELECT isnull(%1, '<null>') FROM %2 WHERE cCusCode = :c")
                              .arg(QLatin1String(table) == QLatin1String("Bs_Customer")
                                       ? QStringLiteral("cCusGrade")
                                       : QStringLiteral("cBusOppType"),
                                   QLatin1String(table)),
                          {{QStringLiteral(":c"), code}});
    };
    const QString plain = db_.Scalar(QStringLiteral(
        "SELECT TOP 1 a.cCusCode FROM Bs_Customer a WHERE NOT EXISTS (SELECT 1 FROM "
        "CRM_BusinessOpportunity b WHERE b.cCusCode = a.cCusCode) AND a.cCusGrade IS NULL "
        "ORDER BY a.cCusCode"));
    const QString withOpp = QStringLiteral("202510001");
    // Without an opportunity: the customer's own grade.
    ClickRowWith(P().dbgrdhCustomerList, QStringLiteral("cCusCode"), plain);
    Trigger(P().N67);
    EXPECT_EQ(grade("Bs_Customer", plain), QStringLiteral("11-重要"));
    EXPECT_EQ(P().List()->GetCustomerCode(), plain);
    EXPECT_EQ(P().List()->GetCusGrade(), QStringLiteral("11-重要"));
    // With one: its type, and the customer's grade stays as it was.
    ClickRowWith(P().dbgrdhCustomerList, QStringLiteral("cCusCode"), withOpp);
    Trigger(P().N70);
    EXPECT_EQ(grade("CRM_BusinessOpportunity", withOpp), QStringLiteral("13-小单"));
    EXPECT_EQ(grade("Bs_Customer", withOpp), QStringLiteral("<null>"));
    EXPECT_EQ(P().List()->GetCusGrade(), QStringLiteral("13-小单"));
    Trigger(P().N72);
    EXPECT_EQ(grade("CRM_BusinessOpportunity", withOpp), QString());

    Trigger(P().N91);
    EXPECT_EQ(P().List()->AdoAQ->SqlWhereDefined3, QStringLiteral("and (cCusGrade='')"));
    Trigger(P().N92);
    EXPECT_TRUE(P().List()->AdoAQ->SqlWhereDefined3.isEmpty());
}

TEST_F(CustomerPageTest, RightsFollowTheRoleAndTheTwoSpecialCodes) {
    const struct {
        const char* user;
        bool add, deal, edit, memoEdit;
    } cases[] = {
        {"admin", true, true, true, true},
        {"tiavesk", false, true, false, false},
        {"mornbeck", false, false, true, false},
        {"liuyang", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        LogIn(QLatin1String(c.user));
        Open();
        EXPECT_EQ(P().btnAddCustomer->isEnabled(), c.add);
        for (QToolButton* b : {P().btnDealCustomer, P().btnShowAllCus, P().btnNotReceiveMoneyCus})
            EXPECT_EQ(b->isEnabled(), c.deal) << b->objectName().toStdString();
        for (QAction* a : {P().N58, P().N81, P().N59, P().N76})
            EXPECT_EQ(a->isEnabled(), c.deal) << a->objectName().toStdString();
        EXPECT_EQ(P().btnEditCustomer->isEnabled(), c.edit);
        EXPECT_EQ(W().tsCustomerMemo->btnEditCusMemo->isEnabled(), c.memoEdit);
        EXPECT_EQ(W().tsCustomerMemo->btnEditCusMemoAdd->isEnabled(), c.memoEdit);
        for (QToolButton* b : {P().btnBusinessCus, P().btnAddCusMemo, P().btnFind2})
            EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        Close();
    }
}

TEST_F(CustomerPageTest, ViewPlansShowsTheCustomersPlansUntilTheNextPeriod) {
    LogIn(QStringLiteral("admin"));
    Open();
    Click(P().btnShowAllCus);
    ClickRowWith(P().dbgrdhCustomerList, QStringLiteral("cCusCode"), QStringLiteral("202510001"));
    Trigger(P().N96);
    EXPECT_EQ(W().pgcCustomerDetail->currentWidget(), W().tsCustomerMemo);
    Trigger(P().N77);
    EXPECT_EQ(W().pgcCustomerDetail->currentWidget(), W().tsPlanMemo);
    QStringList plans = Column(W().tsPlanMemo->dbgridPlanMemo, QStringLiteral("cCusCode"));
    EXPECT_FALSE(plans.isEmpty());
    EXPECT_EQ(plans.count(QStringLiteral("202510001")), plans.size());
    Click(W().tsPlanMemo->btnPlanThisMonth);
    plans = Column(W().tsPlanMemo->dbgridPlanMemo, QStringLiteral("cCusCode"));
    EXPECT_LT(plans.count(QStringLiteral("202510001")), plans.size());
}

TEST_F(CustomerPageTest, FilterByCustomerSearchesItsFullName) {
    LogIn(QStringLiteral("admin"));
    Open();
    ClickRow(P().dbgrdhCustomerList, 0);
    const QString code = P().List()->GetCustomerCode();
    Trigger(P().N71);
    EXPECT_EQ(Customers(), QStringList{code});
    EXPECT_TRUE(P().List()->AdoAQ->SqlWhereDefined1.contains(P().List()->GetCustomerFullName()));
}

TEST_F(CustomerPageTest, SelectingACustomerShowsItsMemosAndTheLatestOne) {
    LogIn(QStringLiteral("admin"));
    Open();
    Click(P().btnShowAllCus);
    ClickRowWith(P().dbgrdhCustomerList, QStringLiteral("cCusCode"), QStringLiteral("202602001"));
    TDbgridEhAdoCustomerMemo* memos = W().tsCustomerMemo->List();
    const QStringList codes =
        Column(W().tsCustomerMemo->dbgrdhCustomerMemoList, QStringLiteral("cCusCode"));
    EXPECT_EQ(codes.count(QStringLiteral("202602001")), codes.size());
    EXPECT_EQ(codes.size(), 3);
    EXPECT_EQ(MemoBox(), QStringLiteral("连锁餐饮二十余家门店。\n系统已上线，尾款两万未付。\n") +
                             QString(30, QLatin1Char('-')) +
                             QStringLiteral("\n最近备注：2026-03-07\n"
                                            "2026-03-07 电话催收尾款，财务答复月底前支付。"));
    EXPECT_EQ(memos->GetCusMemoDate(), Today().addDays(-11).toString(Qt::ISODate));
    // Arrow keys move the selection the same way.
    const QString before = P().List()->GetCustomerCode();
    QTest::keyClick(P().dbgrdhCustomerList, Qt::Key_Down);
    EXPECT_NE(P().List()->GetCustomerCode(), before);
    EXPECT_EQ(memos->CusCode, P().List()->GetCustomerCode());
}

} // namespace
