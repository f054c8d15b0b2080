#include "customers/frmCustomerAddUnit.h"
#include "customers/frmCustomerUpdateUnit.h"
#include "tests/customers/CustomerFixture.h"
#include "tests/support/ModalDriver.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTextEdit>

namespace {

using CustomerDialogTest = TCustomerFixture;

// Types text as keys would reach the focused control, Chinese included.
void TypeText(QWidget* widget, const QString& text) {
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text, Qt::NoModifier);
}

// Keys and focus need the window active.
void Activate(QWidget* window) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

TEST_F(CustomerDialogTest, ANewCustomerIsSavedOnceAndItsCodeHandedBack) {
    LogInAs("liu");
    TfrmCustomerAdd dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "新增客户");
    dialog.edtCustomerFullName->setText("  北京华信科技有限公司  ");
    dialog.edtCustomSimpleName->setText(" 华信科技 ");
    dialog.redtCustomerMemo->setPlainText("  软件外包与系统集成。\n");
    QTest::mouseClick(dialog.btnSave, Qt::LeftButton);

    EXPECT_EQ(recorder_.Texts(), QStringList{"保存成功"});
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.IsSaveOk);
    EXPECT_FALSE(dialog.btnSave->isEnabled());
    EXPECT_EQ(dialog.GetCusCode(), "202503001");
    EXPECT_EQ(db_.Scalar("select cCusFullName + '|' + cCusName + '|' + cCusMemo + '|' + cCreatePsn "
                         "from Bs_Customer"),
              "北京华信科技有限公司|华信科技|软件外包与系统集成。|liu");
    EXPECT_EQ(db_.Scalar("select cUserCode + '|' + cCusCode from Bs_UserCustomer"),
              "liu|202503001");
}

TEST_F(CustomerDialogTest, ANewCustomerWithoutShortNameStaysOpenAndWritesNothing) {
    TfrmCustomerAdd dialog;
    dialog.show();
    dialog.edtCustomerFullName->setText("北京华信科技有限公司");
    QTest::mouseClick(dialog.btnSave, Qt::LeftButton);
    EXPECT_EQ(recorder_.Texts(), QStringList{"客户简称数据不能为空!"});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.IsSaveOk);
    EXPECT_EQ(dialog.GetCusCode(), "");
    EXPECT_EQ(Count("select count(*) from Bs_Customer"), 0);

    QTest::mouseClick(dialog.btnCancle, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.GetCusCode(), "");
}

// The columns hold GB bytes (a Chinese character takes two): the boxes take as much as fits,
// however much is typed.
TEST_F(CustomerDialogTest, TheBoxesHoldWhatTheirColumnsHold) {
    TfrmCustomerAdd dialog;
    dialog.show();
    Activate(&dialog);
    const QChar hanzi(0x5BA2);
    TypeText(dialog.edtCustomerFullName, QString(101, hanzi));
    TypeText(dialog.edtCustomSimpleName, QString(51, hanzi));
    TypeText(dialog.redtCustomerMemo, QString(2001, hanzi));
    EXPECT_EQ(dialog.edtCustomerFullName->text(), QString(100, hanzi));
    EXPECT_EQ(dialog.edtCustomSimpleName->text(), QString(50, hanzi));
    EXPECT_EQ(dialog.redtCustomerMemo->toPlainText(), QString(2000, hanzi));
    // Typing on at the front keeps the box full and drops what was typed.
    dialog.edtCustomSimpleName->setCursorPosition(0);
    TypeText(dialog.edtCustomSimpleName, "ab");
    EXPECT_EQ(dialog.edtCustomSimpleName->text(), QString(50, hanzi));
    QTest::mouseClick(dialog.btnSave, Qt::LeftButton);
    EXPECT_EQ(recorder_.Texts(), QStringList{"保存成功"});
    EXPECT_EQ(db_.Scalar("select cCusFullName + '|' + cCusName + '|' + cCusMemo from Bs_Customer"),
              QString(100, hanzi) + '|' + QString(50, hanzi) + '|' + QString(2000, hanzi));
}

class CustomerUpdateTest : public CustomerDialogTest {
protected:
    void SetUp() override {
        CustomerDialogTest::SetUp();
        AddCustomer({.code = "202501001",
                     .fullName = "北京华信科技有限公司",
                     .name = "华信科技",
                     .memo = "年采购预算约五十万。"});
    }
    // The dialog as the workbench opens it for the customer.
    void Open(TfrmCustomerUpdate& dialog, const QString& editState) {
        dialog.EditState = editState;
        dialog.CusCode = "202501001";
        dialog.CusFullName = "北京华信科技有限公司";
        dialog.CusName = "华信科技";
        dialog.CusMemo = "年采购预算约五十万。";
        dialog.show();
        Activate(&dialog);
    }
    QString Stored() {
        return db_.Scalar("select cCusFullName + '|' + cCusName + '|' + cCusMemo from Bs_Customer");
    }
};

TEST_F(CustomerUpdateTest, EditSavesNamesAndMemoTrimmed) {
    TfrmCustomerUpdate dialog;
    Open(dialog, "Edit");
    EXPECT_EQ(dialog.windowTitle(), "客户更新");
    EXPECT_EQ(dialog.edtCustomerFullName->text(), "北京华信科技有限公司");
    EXPECT_TRUE(dialog.edtCustomSimpleName->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), dialog.redtCustomerMemo);
    dialog.edtCustomerFullName->setText(" 北京华信 ");
    dialog.edtCustomSimpleName->setText(" 华信 ");
    dialog.redtCustomerMemo->setPlainText(" 新备注 \n");
    QTest::mouseClick(dialog.btnSave, Qt::LeftButton);
    EXPECT_EQ(recorder_.Texts(), QStringList{"修改成功"});
    EXPECT_TRUE(dialog.IsSaveOk);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Stored(), "北京华信|华信|新备注");
}

TEST_F(CustomerUpdateTest, EditCusAddSavesTheMemoOnly) {
    TfrmCustomerUpdate dialog;
    Open(dialog, "EditCusAdd");
    EXPECT_FALSE(dialog.edtCustomerFullName->isEnabled());
    EXPECT_FALSE(dialog.edtCustomSimpleName->isEnabled());
    // The user writes on at the end of the memo.
    TypeText(dialog.redtCustomerMemo, "已签意向书。");
    dialog.edtCustomerFullName->setText("改了的全称");
    QTest::mouseClick(dialog.btnSave, Qt::LeftButton);
    EXPECT_EQ(recorder_.Texts(), QStringList{"补充成功"});
    EXPECT_TRUE(dialog.IsSaveOk);
    EXPECT_EQ(Stored(), "北京华信科技有限公司|华信科技|年采购预算约五十万。已签意向书。");
}

TEST_F(CustomerUpdateTest, AFailedUpdateKeepsTheDialogOpen) {
    for (const char* state : {"Edit", "EditCusAdd"}) {
        recorder_.Clear();
        TfrmCustomerUpdate dialog;
        Open(dialog, state);
        db_.Exec("DROP TABLE Bs_Customer");
        TypeText(dialog.redtCustomerMemo, "已签意向书。");
        QTest::mouseClick(dialog.btnSave, Qt::LeftButton);
        EXPECT_EQ(recorder_.Texts(), QStringList{"SQL语句执行错误"}) << state;
        EXPECT_TRUE(dialog.isVisible()) << state;
        EXPECT_TRUE(dialog.btnSave->isEnabled()) << state;
        EXPECT_FALSE(dialog.IsSaveOk) << state;
        db_.Exec("CREATE TABLE Bs_Customer (cCusCode varchar(20) NOT NULL)");
    }
}

TEST_F(CustomerUpdateTest, GivingUpWritesNothing) {
    for (const char* key : {"btnCancle", "Escape"}) {
        TfrmCustomerUpdate dialog;
        Open(dialog, "Edit");
        dialog.edtCustomSimpleName->setText("不要");
        if (QString(key) == "Escape")
            QTest::keyClick(dialog.edtCustomSimpleName, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog.btnCancle, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible()) << key;
        EXPECT_FALSE(dialog.IsSaveOk) << key;
    }
    EXPECT_EQ(Stored(), "北京华信科技有限公司|华信科技|年采购预算约五十万。");
    EXPECT_TRUE(recorder_.Texts().isEmpty());
}

// The dialog as a user meets it: modal, driven by keys, with the program's real message boxes.
TEST_F(CustomerDialogTest, ANewCustomerByKeysWithRealMessageBoxes) {
    SetMessageSink(nullptr);
    QStringList boxes;
    const auto confirmBox = [&boxes] {
        OnNextModal([&boxes](QWidget* box) {
            boxes.append(static_cast<QMessageBox*>(box)->text());
            QTest::keyClick(box, Qt::Key_Return);
        });
    };
    // A mnemonic clicks its button a moment later, as a mouse click would look.
    const auto pressAndWait = [&boxes](QWidget* focused, int boxCount) {
        QTest::keyClick(focused, Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.size() == boxCount; }));
    };
    auto dialog = std::make_unique<TfrmCustomerAdd>();
    OnNextModal([&](QWidget* shown) {
        // A failed step must not leave the dialog waiting for keys.
        const auto closeAnyway = qScopeGuard([&] {
            if (dialog->isVisible())
                dialog->reject();
        });
        Activate(shown);
        TypeText(QApplication::focusWidget(), "北京华信科技有限公司");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), dialog->edtCustomSimpleName);
        confirmBox();
        pressAndWait(dialog->edtCustomSimpleName, 1); // the short name is missing
        Activate(dialog.get());
        TypeText(dialog->edtCustomSimpleName, "华信科技");
        confirmBox();
        pressAndWait(dialog->edtCustomSimpleName, 2); // saved, and the dialog closes
    });
    dialog->exec();
    SetMessageSink(&recorder_);
    EXPECT_EQ(boxes, (QStringList{"客户简称数据不能为空!", "保存成功"}));
    EXPECT_TRUE(dialog->IsSaveOk);
    EXPECT_EQ(dialog->GetCusCode(), "202503001");
}

} // namespace
