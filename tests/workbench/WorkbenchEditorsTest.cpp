#include "tests/workbench/WorkbenchFixture.h"

#include "customers/DbGridEhAdoCustomerUnit.h"
#include "customers/frmCustomerAddUnit.h"
#include "customers/frmCustomerUpdateUnit.h"
#include "customers/frmEditBusOppUnit.h"
#include "customers/frmSetCustomerStateMoneyUnit.h"
#include "data/DBGridEhUnit.h"
#include "tests/support/ModalDriver.h"
#include "workbench/CustomerPageUnit.h"
#include "workbench/PlanMemoPageUnit.h"
#include "worklog/frmPlanMemoUnit.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <functional>

namespace {

class CustomerEditorsTest : public WorkbenchTest {
protected:
    TCustomerPage& P() { return *W().pnlCustomerListTop; }
    void Select(const QString& code) {
        ClickRowWith(P().dbgrdhCustomerList, QStringLiteral("cCusCode"), code);
    }
    QString Value(const QString& sql) { return db_.Scalar(sql); }
};

// The customer and plan dialogs keep a fixed border and stand in the middle of the desktop, not
// of the workbench that opened them.
TEST_F(CustomerEditorsTest, TheCustomerAndPlanDialogsAreFixedAndCentredOnTheDesktop) {
    LogIn(QStringLiteral("admin"));
    Open();
    // The workbench off the middle of the screen, so that its middle is not the screen's.
    W().move(0, 0);
    W().resize(1100, 760);
    QApplication::processEvents();
    const QPoint desktopMiddle = W().screen()->availableGeometry().center();
    ASSERT_GT((W().geometry().center() - desktopMiddle).manhattanLength(), 50);
    Click(P().btnShowAllCus);
    Select(QStringLiteral("202510001"));
    const struct {
        const char* dialog;
        std::function<void()> open;
    } cases[] = {
        {"TfrmCustomerAdd",
         [this] {
             Click(P().btnAddCustomer);
         }},
        {"TfrmCustomerUpdate",
         [this] {
             Click(P().btnEditCustomer);
         }},
        {"TfrmPlanMemo",
         [this] {
             Trigger(P().N66);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        QString kind;
        QSize opened, afterResize;
        QPoint middle;
        bool grip = true;
        OnNextModal([&](QWidget* dialog) {
            kind = QLatin1String(dialog->metaObject()->className());
            opened = dialog->size();
            middle = dialog->geometry().center();
            grip = qobject_cast<QDialog*>(dialog)->isSizeGripEnabled();
            dialog->resize(opened + QSize(120, 90));
            afterResize = dialog->size();
            qobject_cast<QDialog*>(dialog)->reject();
        });
        c.open();
        EXPECT_EQ(kind, QLatin1String(c.dialog));
        EXPECT_FALSE(grip);
        EXPECT_EQ(afterResize, opened);
        EXPECT_LE((middle - desktopMiddle).manhattanLength(), 2)
            << middle.x() << "," << middle.y() << " not " << desktopMiddle.x() << ","
            << desktopMiddle.y();
    }
}

TEST_F(CustomerEditorsTest, ANewCustomerIsSelectedWithItsMemos) {
    LogIn(QStringLiteral("admin"));
    Open();
    Click(P().btnCusNotDefineCustomer);
    OnNextModalOf<TfrmCustomerAdd>([](TfrmCustomerAdd* dialog) {
        ASSERT_TRUE(dialog);
        dialog->edtCustomerFullName->setText(QStringLiteral("杭州西湖软件有限公司"));
        dialog->edtCustomSimpleName->setText(QStringLiteral("西湖软件"));
        dialog->redtCustomerMemo->setPlainText(QStringLiteral("朋友介绍。"));
        QTest::mouseClick(dialog->btnSave, Qt::LeftButton);
    });
    Click(P().btnAddCustomer);
    const QString code =
        Value(QStringLiteral("SELECT cCusCode FROM Bs_Customer WHERE cCusName = '西湖软件'"));
    ASSERT_EQ(code.size(), 9);
    EXPECT_EQ(P().List()->GetCustomerCode(), code);
    EXPECT_EQ(P().CurCusCode, code);
    EXPECT_TRUE(MemoBox().startsWith(QStringLiteral("朋友介绍。")));
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("保存成功")});
}

TEST_F(CustomerEditorsTest, TheMemoButtonExtendsTheCustomersOwnMemo) {
    LogIn(QStringLiteral("admin"));
    Open();
    Click(P().btnShowAllCus);
    Select(QStringLiteral("202510001"));
    bool namesLocked = false;
    OnNextModalOf<TfrmCustomerUpdate>([&](TfrmCustomerUpdate* dialog) {
        ASSERT_TRUE(dialog);
        namesLocked =
            !dialog->edtCustomerFullName->isEnabled() && !dialog->edtCustomSimpleName->isEnabled();
        EXPECT_EQ(dialog->edtCustomerFullName->text(), QStringLiteral("北京华信科技有限公司"));
        dialog->redtCustomerMemo->setPlainText(dialog->redtCustomerMemo->toPlainText() +
                                               QStringLiteral("新任信息部经理姓李。"));
        QTest::mouseClick(dialog->btnSave, Qt::LeftButton);
    });
    Click(P().btnAddCusMemo);
    EXPECT_TRUE(namesLocked);
    EXPECT_TRUE(
        Value(QStringLiteral("SELECT cCusMemo FROM Bs_Customer WHERE cCusCode = '202510001'"))
            .endsWith(QStringLiteral("新任信息部经理姓李。")));
    EXPECT_EQ(P().List()->GetCustomerCode(), QStringLiteral("202510001"));
    EXPECT_TRUE(MemoBox().contains(QStringLiteral("新任信息部经理姓李。")));
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("补充成功")});
}

TEST_F(CustomerEditorsTest, OpportunityChangesThatAreRefusedOpenNoDialog) {
    LogIn(QStringLiteral("admin"));
    Open();
    Click(P().btnShowAllCus);
    const QString plain = Value(QStringLiteral(
        "SELECT TOP 1 a.cCusCode FROM Bs_Customer a WHERE NOT EXISTS (SELECT 1 FROM "
        "CRM_BusinessOpportunity b WHERE b.cCusCode = a.cCusCode) ORDER BY a.cCusCode"));
    Select(plain);
    Trigger(P().N103);
    Select(QStringLiteral("202607003"));
    ASSERT_EQ(P().List()->GetBusOppState(), QStringLiteral("成交客户"));
    Trigger(P().N56);
    EXPECT_EQ(Messages(), (QStringList{QStringLiteral("请先创建目标客户或商机客户"),
                                       QStringLiteral("成交客户不允许转为其他状态")}));
}

TEST_F(CustomerEditorsTest, AStateChangeThroughTheOpportunityDialog) {
    LogIn(QStringLiteral("admin"));
    Open();
    Click(P().btnShowAllCus);
    Select(QStringLiteral("202601001"));
    QString caption;
    OnNextModalOf<TfrmEditBusOpp>([&](TfrmEditBusOpp* dialog) {
        ASSERT_TRUE(dialog);
        caption = dialog->windowTitle();
        QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    });
    Trigger(P().N57);
    EXPECT_EQ(caption, QStringLiteral("设置商机客户"));
    EXPECT_EQ(Value(QStringLiteral("SELECT cBusOppState FROM CRM_BusinessOpportunity "
                                   "WHERE cCusCode = '202601001'")),
              QStringLiteral("商机客户"));
    EXPECT_TRUE(Column(P().dbgrdhCustomerList, QStringLiteral("cCusCode"))
                    .contains(QStringLiteral("202601001")));
}

TEST_F(CustomerEditorsTest, ANonCustomerKeepsItsForecastAndReturnsToItsRow) {
    LogIn(QStringLiteral("admin"));
    Open();
    Click(P().btnShowAllCus);
    const QString plain = Value(QStringLiteral(
        "SELECT TOP 1 a.cCusCode FROM Bs_Customer a WHERE NOT EXISTS (SELECT 1 FROM "
        "CRM_BusinessOpportunity b WHERE b.cCusCode = a.cCusCode) AND a.cCusState IS NULL "
        "ORDER BY a.cCusCode"));
    Select(plain);
    QString caption;
    OnNextModalOf<TfrmSetCustomerStateMoney>([&](TfrmSetCustomerStateMoney* dialog) {
        ASSERT_TRUE(dialog);
        caption = dialog->windowTitle();
        dialog->edtmforcastmoney->setText(QStringLiteral("12,000"));
        QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    });
    Trigger(P().N64);
    EXPECT_EQ(caption, QStringLiteral("转为:非客户"));
    EXPECT_EQ(
        Value(QStringLiteral("SELECT cCusState FROM Bs_Customer WHERE cCusCode = '%1'").arg(plain)),
        QStringLiteral("非客户"));
    EXPECT_EQ(P().List()->GetCustomerCode(), plain);
    EXPECT_EQ(P().List()->GetBusOppState(), QStringLiteral("非客户"));

    // Cancelled, nothing changes.
    Select(QStringLiteral("202510001"));
    OnNextModalOf<TfrmSetCustomerStateMoney>([](TfrmSetCustomerStateMoney* dialog) {
        ASSERT_TRUE(dialog);
        QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
    });
    Trigger(P().N64);
    EXPECT_EQ(Value(QStringLiteral("SELECT isnull(cCusState, '') FROM Bs_Customer "
                                   "WHERE cCusCode = '202510001'")),
              QString());
}

} // namespace
