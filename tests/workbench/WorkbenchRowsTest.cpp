#include "tests/workbench/WorkbenchFixture.h"

#include "customers/DbGridEhAdoCustomerUnit.h"
#include "data/DBGridEhUnit.h"
#include "workbench/CusMemoPageUnit.h"
#include "workbench/CustomerPageUnit.h"
#include "workbench/PlanMemoPageUnit.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace {

// Every button and pop-up item judged by the rows it shows, on a small set of customers, memos
// and plans placed around the login month and the server's day, so that two buttons that were
// swapped show different rows.
class WorkbenchRowsTest : public WorkbenchTest {
protected:
    WorkbenchRowsTest() {
        for (const char* table : {"CRM_BusinessOpportunity", "CRM_PlanMemo", "CRM_CustomerMemo",
                                  "Bs_UserCustomer", "Bs_Customer"})
            db_.Exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        // The login month is 2026.03. Opportunity states and months win over the customer's own.
        struct Customer {
            const char* code;
            const char* state;
            const char* month;
            bool opportunity;
        };
        const Customer customers[] = {
            {"C01", "普通客户", "2025.03", true}, {"C02", "暂选客户", "2025.12", true},
            {"C03", "目标客户", "2026.01", true}, {"C04", "商机客户", "2026.02", true},
            {"C05", "成交客户", "2026.03", true}, {"C06", "尾款客户", "2026.04", true},
            {"C07", "暂停客户", "2026.06", true}, {"C08", "非客户", "2026.09", false},
            {"C09", nullptr, "2025.09", false},   {"C10", nullptr, "2026.07", false},
            {"C11", "", nullptr, false},
        };
        int opportunity = 0;
        for (const Customer& c : customers) {
            const QString code = QLatin1String(c.code);
            const QVariant state = c.state ? QVariant(QString::fromUtf8(c.state)) : QVariant();
            const QVariant month = c.month ? QVariant(QLatin1String(c.month)) : QVariant();
            db_.Exec(QStringLiteral("INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, "
                                    "cCusState, cForcastMonth) VALUES (:c, :f, :n, :s, :m)"),
                     {{QStringLiteral(":c"), code},
                      {QStringLiteral(":f"), QStringLiteral("客户") + code},
                      {QStringLiteral(":n"), code},
                      {QStringLiteral(":s"), c.opportunity ? QVariant() : state},
                      {QStringLiteral(":m"), c.opportunity ? QVariant() : month}});
            if (c.opportunity)
                db_.Exec(QStringLiteral("INSERT INTO CRM_BusinessOpportunity (cBusOppCode, "
                                        "cCusCode, cBusOppState, cForcastMonth, mForcastMoney) "
                                        "VALUES (:o, :c, :s, :m, 100)"),
                         {{QStringLiteral(":o"),
                           QStringLiteral("202601%1").arg(++opportunity, 3, 10, QLatin1Char('0'))},
                          {QStringLiteral(":c"), code},
                          {QStringLiteral(":s"), state},
                          {QStringLiteral(":m"), month}});
        }
        // Memos named by their day from the server's today.
        for (int day : {0, -1, -2, -7, -8, -14, -15, -30, -31, -60, -61})
            AddMemo(QStringLiteral("C01"), QStringLiteral("M%1").arg(day), day);
        AddMemo(QStringLiteral("C02"), QStringLiteral("2026年工作计划"), -100);
        AddMemo(QStringLiteral("C02"), QStringLiteral("一季度工作总结"), -101);
        AddMemo(QStringLiteral("C02"), QStringLiteral("三月工作目标"), -102);
        // Plans named by their day from the server's today.
        for (int day : {-62, -40, -31, -14, -8, -7, -2, -1, 0, 1, 3, 7, 8, 14, 31, 40, 62, 70})
            AddPlan(QStringLiteral("P%1").arg(day), day, false);
        AddPlan(QStringLiteral("F0"), 0, true);
    }

    void AddMemo(const QString& cusCode, const QString& text, int day) {
        db_.Exec(QStringLiteral("INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, "
                                "cCreatePsn, dCreateDate) VALUES (:c, :t, :t, 'admin', :d)"),
                 {{QStringLiteral(":c"), cusCode},
                  {QStringLiteral(":t"), text},
                  {QStringLiteral(":d"), Now().addDays(day).toString(Qt::ISODate)}});
    }
    void AddPlan(const QString& title, int day, bool finished) {
        db_.Exec(QStringLiteral("INSERT INTO CRM_PlanMemo (cPlanCode, cCusCode, dPlanDate, "
                                "cPlanTitle, cPlanMemo, cCreatePsn, bFinished, dFinishDate) VALUES "
                                "(:p, 'C03', :d, :t, :t, 'admin', :f, :fd)"),
                 {{QStringLiteral(":p"), QStringLiteral("PLAN") + title},
                  {QStringLiteral(":d"), Today().addDays(day).toString(Qt::ISODate)},
                  {QStringLiteral(":t"), title},
                  {QStringLiteral(":f"), finished ? 1 : 0},
                  {QStringLiteral(":fd"),
                   finished ? QVariant(Now().toString(Qt::ISODate)) : QVariant()}});
    }

    TCustomerPage& C() { return *W().pnlCustomerListTop; }
    TCusMemoPage& M() { return *W().tsCustomerMemo; }
    TPlanMemoPage& P() { return *W().tsPlanMemo; }
    QStringList Customers() {
        QStringList codes = Column(C().dbgrdhCustomerList, QStringLiteral("cCusCode"));
        codes.sort();
        return codes;
    }
    QStringList Memos() { return Column(M().dbgrdhCustomerMemoList, QStringLiteral("cCusMemo")); }
    QStringList Plans() { return Column(P().dbgridPlanMemo, QStringLiteral("cPlanTitle")); }

    // The names of the dialogs the action opened; each is closed at once.
    static QStringList DialogsOpenedBy(const std::function<void()>& action) {
        QStringList opened;
        QTimer closer;
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [&opened] {
            if (auto dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                opened << dialog->objectName() + QLatin1Char(':') + dialog->windowTitle();
                dialog->reject();
            }
        });
        closer.start();
        action();
        return opened;
    }
};

QStringList Codes(std::initializer_list<const char*> codes) {
    QStringList list;
    for (const char* code : codes)
        list << QLatin1String(code);
    return list;
}

TEST_F(WorkbenchRowsTest, EachStateButtonShowsItsCustomers) {
    LogIn(QStringLiteral("admin"));
    Open();
    EXPECT_EQ(Customers(), Codes({"C04"})) << "the window opens on the opportunity customers";
    const std::pair<QToolButton*, QStringList> buttons[] = {
        {C().btnShowAllCus,
         Codes({"C01", "C02", "C03", "C04", "C05", "C06", "C07", "C08", "C09", "C10", "C11"})},
        {C().btnNormalCusotmer, Codes({"C01"})},
        {C().btnCusStandBy, Codes({"C02"})},
        {C().btnTargetCus, Codes({"C03"})},
        {C().btnBusinessCus, Codes({"C04"})},
        {C().btnDealCustomer, Codes({"C05"})},
        {C().btnNotReceiveMoneyCus, Codes({"C06"})},
        {C().btnPauseCustomer, Codes({"C07"})},
        {C().btnCusNotCustomer, Codes({"C08"})},
        {C().btnCusNotDefineCustomer, Codes({"C09", "C10", "C11"})},
    };
    for (const auto& [button, rows] : buttons) {
        Click(button);
        EXPECT_EQ(Customers(), rows) << button->objectName().toStdString();
    }
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
}

TEST_F(WorkbenchRowsTest, EachForecastButtonShowsTheCustomersOfItsMonths) {
    LogIn(QStringLiteral("admin"));
    Open();
    Click(C().btnShowAllCus);
    const QStringList past = Codes({"C01", "C02", "C03", "C04", "C09"});
    const std::pair<QPushButton*, QStringList> buttons[] = {
        {C().btnPastPeriod, past},
        {C().btnCusForcusFuture, Codes({"C05", "C06", "C07", "C08", "C10"})},
        {C().btnCusThisMonth, Codes({"C05"})},
        {C().btnCusLastMonth, Codes({"C04"})},
        {C().btnCusLastMonth, Codes({"C03"})},
        {C().btnCusNextMonth, Codes({"C04"})},
        {C().btnCusThisMonth, Codes({"C05"})},
        {C().btnCusNextMonth, Codes({"C06"})},
        {C().btnThisSeason, Codes({"C02", "C03", "C04"})},
        {C().btnCusFirsPartYear, Codes({"C02", "C03", "C04", "C09"})},
        {C().btnCusThisTreeMonth, Codes({"C02", "C03", "C04", "C05", "C06", "C07"})},
        {C().btnNextSeason, Codes({"C06", "C07"})},
        {C().btnSecondPardYear, Codes({"C06", "C07", "C08", "C10"})},
        {C().btnCusForcusPeriodAll,
         Codes({"C01", "C02", "C03", "C04", "C05", "C06", "C07", "C08", "C09", "C10", "C11"})},
        {C().btnStartWork, past},
        {C().btnCusForcusPeriodAll,
         Codes({"C01", "C02", "C03", "C04", "C05", "C06", "C07", "C08", "C09", "C10", "C11"})},
        {C().btnGetOffWork, past},
    };
    for (const auto& [button, rows] : buttons) {
        Click(button);
        EXPECT_EQ(Customers(), rows) << button->objectName().toStdString();
    }
    // A period keeps the state filter.
    Click(C().btnTargetCus);
    EXPECT_EQ(Customers(), Codes({"C03"}));
    Click(C().btnCusForcusFuture);
    EXPECT_TRUE(Customers().isEmpty());
}

TEST_F(WorkbenchRowsTest, EachGradeItemShowsItsGradeAndTheGradeFilterItsCustomers) {
    LogIn(QStringLiteral("admin"));
    Open();
    Click(C().btnShowAllCus);
    TDBGridEh* grid = C().dbgrdhCustomerList;
    auto gradeOf = [&](const QString& code) {
        const QStringList codes = Column(grid, QStringLiteral("cCusCode"));
        return Column(grid, QStringLiteral("cCusGrade")).value(codes.indexOf(code));
    };
    const std::pair<QAction*, QString> items[] = {
        {C().N87, QStringLiteral("02-跟进中")}, {C().N88, QStringLiteral("01-未跟进")},
        {C().N67, QStringLiteral("11-重要")},   {C().N68, QStringLiteral("12-容易")},
        {C().N70, QStringLiteral("13-小单")},   {C().N73, QStringLiteral("16-已签")},
        {C().N74, QStringLiteral("17-已回款")}, {C().N72, QString()},
    };
    // One customer with an opportunity, one without.
    for (const char* code : {"C03", "C09"}) {
        for (const auto& [item, grade] : items) {
            ClickRowWith(grid, QStringLiteral("cCusCode"), QLatin1String(code));
            Trigger(item);
            EXPECT_EQ(gradeOf(QLatin1String(code)), grade)
                << code << ' ' << item->objectName().toStdString();
        }
    }
    ClickRowWith(grid, QStringLiteral("cCusCode"), QStringLiteral("C03"));
    Trigger(C().N67);
    ClickRowWith(grid, QStringLiteral("cCusCode"), QStringLiteral("C09"));
    Trigger(C().N67);
    Trigger(C().N91);
    EXPECT_EQ(Customers(), Codes({"C03", "C09"}));
    Trigger(C().N92);
    EXPECT_EQ(Customers().size(), 11);
}

TEST_F(WorkbenchRowsTest, EachStateItemOpensItsDialog) {
    LogIn(QStringLiteral("admin"));
    Open();
    ClickRowWith(C().dbgrdhCustomerList, QStringLiteral("cCusCode"), QStringLiteral("C04"));
    const std::pair<QAction*, QString> items[] = {
        {C().N103, QStringLiteral("frmEditBusOpp:设置商机客户")},
        {C().N104, QStringLiteral("frmEditBusOpp:设置商机客户")},
        {C().N69, QStringLiteral("frmEditBusOpp:设置普通客户")},
        {C().N101, QStringLiteral("frmEditBusOpp:设置暂选客户")},
        {C().N56, QStringLiteral("frmEditBusOpp:设置目标客户")},
        {C().N57, QStringLiteral("frmEditBusOpp:设置商机客户")},
        {C().N58, QStringLiteral("frmEditBusOpp:设置成交客户")},
        {C().N59, QStringLiteral("frmEditBusOpp:设置尾款客户")},
        {C().N62, QStringLiteral("frmEditBusOpp:设置暂停客户")},
        {C().N64, QStringLiteral("frmSetCustomerStateMoney:转为:非客户")},
        {C().N65, QStringLiteral("frmEditBusOpp:创建普通客户")},
        {C().N102, QStringLiteral("frmEditBusOpp:创建暂选客户")},
        {C().N54, QStringLiteral("frmEditBusOpp:创建目标客户")},
        {C().N63, QStringLiteral("frmEditBusOpp:创建商机客户")},
        {C().N81, QStringLiteral("frmEditBusOpp:创建成交客户")},
        {C().N76, QStringLiteral("frmEditBusOpp:创建尾款客户")},
    };
    for (const auto& [item, dialog] : items)
        EXPECT_EQ(DialogsOpenedBy([item = item] { Trigger(item); }), QStringList{dialog})
            << item->objectName().toStdString();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
}

TEST_F(WorkbenchRowsTest, EachMemoPeriodAndQueryShowsItsMemos) {
    LogIn(QStringLiteral("admin"));
    Open();
    const auto memos = [](std::initializer_list<int> days) {
        QStringList list;
        for (int day : days)
            list << QStringLiteral("M%1").arg(day);
        return list;
    };
    const std::pair<QToolButton*, QStringList> buttons[] = {
        {M().btnCusMemoToday, memos({0})},
        {M().tbtnCusMemoPriorDay, memos({-1})},
        {M().tbtnCusMemoPriorDay, memos({-2})},
        {M().btnCusMemoNextDay, memos({-1})},
        {M().btnCusMemoThisWeek, memos({0, -1, -2, -7})},
        {M().btnCusMemoLastWeek, memos({-8, -14})},
        {M().btnCusMemoThisMonth, memos({0, -1, -2, -7, -8, -14, -15, -30})},
        {M().btnCusMemoLastMonth, memos({-31, -60})},
    };
    for (const auto& [button, rows] : buttons) {
        Click(button);
        EXPECT_EQ(Memos(), rows) << button->objectName().toStdString();
    }
    const std::pair<QAction*, QStringList> items[] = {
        {M().miYearPlan, {QStringLiteral("2026年工作计划")}},
        {M().miQuarterPlan, {QStringLiteral("一季度工作总结")}},
        {M().miMonthPlan, {QStringLiteral("三月工作目标")}},
    };
    for (const auto& [item, rows] : items) {
        Trigger(item);
        EXPECT_EQ(Memos(), rows) << item->objectName().toStdString();
    }
    Trigger(M().miAllCusMemo);
    EXPECT_EQ(Memos().size(), 14);
}

TEST_F(WorkbenchRowsTest, EachPlanPeriodAndStateShowsItsPlans) {
    LogIn(QStringLiteral("admin"));
    Open();
    const auto plans = [](std::initializer_list<int> days) {
        QStringList list;
        for (int day : days)
            list << QStringLiteral("P%1").arg(day);
        return list;
    };
    const std::pair<QToolButton*, QStringList> buttons[] = {
        {P().btnPlanPast, plans({-62, -40, -31, -14, -8, -7, -2, -1})},
        {P().btnPlanFuture, plans({0, 1, 3, 7, 8, 14, 31, 40, 62, 70})},
        {P().btnPlanToday, plans({0})},
        {P().btnPlanTomorrow, plans({-1})},
        {P().btnPlanTomorrow, plans({-2})},
        {P().btnPlanDayAfterTomorrow, plans({-1})},
        {P().btnPlanLastWeek, plans({-14, -8, -7})},
        {P().btnPlanThisWeek, plans({-7, -2, -1, 0, 1, 3, 7})},
        {P().btnPlanNextWeek, plans({7, 8, 14})},
        {P().btnPlanLastMonth, plans({-62, -40, -31})},
        {P().btnPlanThisMonth, plans({-31, -14, -8, -7, -2, -1, 0, 1, 3, 7, 8, 14, 31})},
        {P().btnPlanNextMonth, plans({31, 40, 62})},
        {P().btnPlanFininshed, {QStringLiteral("F0")}},
        {P().btnPlanToday, {QStringLiteral("F0")}},
        {P().btnPlanNotFinished,
         plans({-62, -40, -31, -14, -8, -7, -2, -1, 0, 1, 3, 7, 8, 14, 31, 40, 62, 70})},
        {P().btnPlanAllPlan,
         QStringList{QStringLiteral("F0")} +
             plans({-62, -40, -31, -14, -8, -7, -2, -1, 0, 1, 3, 7, 8, 14, 31, 40, 62, 70})},
    };
    for (const auto& [button, rows] : buttons) {
        Click(button);
        EXPECT_EQ(Plans(), rows) << button->objectName().toStdString();
    }
}

// After a search that finds nobody, nothing that works on a customer opens an editor.
TEST_F(WorkbenchRowsTest, WithoutACustomerEveryCustomerActionAsksForOne) {
    LogIn(QStringLiteral("admin"));
    Open();
    C().edtFilter2->setText(QStringLiteral("没有这个客户"));
    Click(C().btnFind2);
    ASSERT_TRUE(Customers().isEmpty());
    M().edtCusMemoDay->setText(QStringLiteral("5"));
    Click(M().btnCusMemoDayOk);
    ASSERT_TRUE(Memos().isEmpty());
    Click(P().btnPlanFininshed);
    Click(P().btnPlanTomorrow);
    ASSERT_TRUE(Plans().isEmpty());
    const std::pair<QString, std::function<void()>> actions[] = {
        {QStringLiteral("新增(&Q)"),
         [this] {
             Click(M().btnNewCusMemo);
         }},
        {QStringLiteral("新增备注 of the memo list"),
         [this] {
             M().miCusMemoNew->trigger();
         }},
        {QStringLiteral("新增备注 of the plan list"),
         [this] {
             P().miPlanNewMemo->trigger();
         }},
        {QStringLiteral("创建客户备注"),
         [this] {
             C().N95->trigger();
         }},
        {QStringLiteral("修改"),
         [this] {
             Click(C().btnEditCustomer);
         }},
        {QStringLiteral("备注"),
         [this] {
             Click(C().btnAddCusMemo);
         }},
        {QStringLiteral("设置项目金额"),
         [this] {
             C().N103->trigger();
         }},
        {QStringLiteral("转为目标客户"),
         [this] {
             C().N56->trigger();
         }},
        {QStringLiteral("创建商机客户"),
         [this] {
             C().N63->trigger();
         }},
        {QStringLiteral("转为非客户"),
         [this] {
             C().N64->trigger();
         }},
        {QStringLiteral("设为重点"),
         [this] {
             C().N67->trigger();
         }},
        {QStringLiteral("查看计划"),
         [this] {
             C().N77->trigger();
         }},
        {QStringLiteral("按客户筛选 of the customer list"),
         [this] {
             C().N71->trigger();
         }},
        {QStringLiteral("按客户筛选 of the memo list"),
         [this] {
             M().miCusMemoCusFilter->trigger();
         }},
        {QStringLiteral("查找客户 of the memo list"),
         [this] {
             M().miCusMemoFindCustomer->trigger();
         }},
        {QStringLiteral("按客户筛选 of the plan list"),
         [this] {
             P().miPlanCusFilter->trigger();
         }},
        {QStringLiteral("查找客户 of the plan list"),
         [this] {
             P().miPlanFindCustomer->trigger();
         }},
    };
    for (const auto& [name, action] : actions) {
        recorder_->Clear();
        EXPECT_TRUE(DialogsOpenedBy(action).isEmpty()) << name.toStdString();
        EXPECT_EQ(Messages(), QStringList{QStringLiteral("请先选择一个客户")})
            << name.toStdString();
    }
    // A plan needs a customer row too, as its own message says.
    recorder_->Clear();
    EXPECT_TRUE(DialogsOpenedBy([this] { C().N66->trigger(); }).isEmpty());
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("无客户或无计划,无法编辑")});
}

} // namespace
