#include "customers/frmSetCustomerStateMoneyUnit.h"
#include "shell/core/ClickableLabelUnit.h"
#include "tests/customers/CustomerFixture.h"
#include "tests/support/ModalDriver.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <memory>

namespace {

// A customer with a forecast of his own, about to become a non-customer.
class StateMoneyDialogTest : public TCustomerFixture {
protected:
    void SetUp() override {
        TCustomerFixture::SetUp();
        AddCustomer({.code = "202501001",
                     .fullName = "北京华信科技有限公司",
                     .name = "华信科技",
                     .money = 300.0,
                     .month = "2024.12"});
    }
    // The dialog as the workbench opens it.
    void Open(TfrmSetCustomerStateMoney& dialog) {
        dialog.CusFullName = "北京华信科技有限公司";
        dialog.CusCode = "202501001";
        dialog.Caption = "转为:非客户";
        dialog.show();
    }
    QString Forecast() {
        return db_.Scalar("select isnull(convert(varchar(20), mForcastMoney), 'NULL') + '|' + "
                          "isnull(cForcastMonth, 'NULL') from Bs_Customer");
    }
};

TEST_F(StateMoneyDialogTest, TheAmountAndMonthTypedAreStored) {
    TfrmSetCustomerStateMoney dialog;
    Open(dialog);
    EXPECT_EQ(dialog.windowTitle(), "转为:非客户");
    EXPECT_EQ(dialog.edtcCusFullName->text(), "北京华信科技有限公司");
    EXPECT_FALSE(dialog.edtcCusFullName->isEnabled());
    EXPECT_EQ(dialog.edtcforcastmonth->text(), "2025.02");
    dialog.edtmforcastmoney->setText(" 1,200.5 ");
    dialog.edtcforcastmonth->setText(" 2025.05 ");
    QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    EXPECT_TRUE(dialog.IsSaveOk);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.ForcastMoney, 1200.5);
    EXPECT_EQ(Forecast(), "1200.50|2025.05");
    EXPECT_TRUE(recorder_.Texts().isEmpty());
}

TEST_F(StateMoneyDialogTest, AnEmptyAmountStoresNoAmountAndNoMonth) {
    TfrmSetCustomerStateMoney dialog;
    Open(dialog);
    QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    EXPECT_TRUE(dialog.IsSaveOk);
    EXPECT_EQ(dialog.edtcforcastmonth->text(), "2025.02");
    EXPECT_EQ(Forecast(), "NULL|");
}

TEST_F(StateMoneyDialogTest, ADoubleClickOnTheMonthLabelEmptiesTheMonth) {
    TfrmSetCustomerStateMoney dialog;
    Open(dialog);
    QTest::mouseDClick(dialog.lblForcastMonth, Qt::LeftButton);
    EXPECT_EQ(dialog.edtcforcastmonth->text(), "");
    dialog.edtmforcastmoney->setText("50");
    QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    EXPECT_EQ(Forecast(), "50.00|");
}

TEST_F(StateMoneyDialogTest, RefusalsAndFailuresKeepTheDialogOpenAndUnconfirmed) {
    struct Case {
        const char* why;
        QString cusCode, money;
        bool dropTable;
        QString message;
    };
    const Case cases[] = {
        {"no number", "202501001", "12元", false, "金额输入有误，请请重新输入"},
        {"no customer", "", "12", false, "客户编码不能为空"},
        {"failed update", "202501001", "12", true, "SQL语句执行错误"},
    };
    for (const Case& c : cases) {
        recorder_.Clear();
        TfrmSetCustomerStateMoney dialog;
        Open(dialog);
        dialog.CusCode = c.cusCode;
        dialog.edtmforcastmoney->setText(c.money);
        if (c.dropTable)
            db_.Exec("drop table Bs_Customer");
        QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
        EXPECT_EQ(recorder_.Texts(), QStringList{c.message}) << c.why;
        EXPECT_TRUE(dialog.isVisible()) << c.why;
        EXPECT_FALSE(dialog.IsSaveOk) << c.why;
        if (!c.dropTable) {
            EXPECT_EQ(Forecast(), "300.00|2024.12") << c.why;
        }
    }
}

// As a user meets it: modal, by keys, with the program's real message boxes.
TEST_F(StateMoneyDialogTest, ByKeysWithRealMessageBoxes) {
    auto dialog = std::make_unique<TfrmSetCustomerStateMoney>();
    dialog->CusFullName = "北京华信科技有限公司";
    dialog->CusCode = "202501001";
    dialog->Caption = "转为:非客户";
    SetMessageSink(nullptr);
    QStringList boxes;
    OnNextModal([&](QWidget*) {
        const auto closeAnyway = qScopeGuard([&] {
            if (dialog->isVisible())
                dialog->reject();
        });
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        ASSERT_EQ(QApplication::focusWidget(), dialog->edtmforcastmoney);
        QTest::keyClicks(dialog->edtmforcastmoney, "x9");
        OnNextModal([&boxes](QWidget* box) {
            boxes.append(static_cast<QMessageBox*>(box)->text());
            QTest::keyClick(box, Qt::Key_Return);
        });
        QTest::keyClick(dialog->btnOk, Qt::Key_Space);
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        QTest::keyClick(dialog->edtmforcastmoney, Qt::Key_Home);
        QTest::keyClick(dialog->edtmforcastmoney, Qt::Key_Delete);
        QTest::keyClick(dialog->btnOk, Qt::Key_Space);
    });
    dialog->exec();
    SetMessageSink(&recorder_);
    EXPECT_EQ(boxes, QStringList{"金额输入有误，请请重新输入"});
    EXPECT_TRUE(dialog->IsSaveOk);
    EXPECT_EQ(Forecast(), "9.00|2025.02");
}

} // namespace
