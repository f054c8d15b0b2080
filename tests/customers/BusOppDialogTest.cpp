#include "customers/DbGridEhAdoCustomerUnit.h"
#include "customers/frmEditBusOppUnit.h"
#include "shell/core/ClickableLabelUnit.h"
#include "tests/customers/CustomerFixture.h"
#include "tests/support/ModalDriver.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace {

// A customer with a target opportunity, and one without any.
class BusOppDialogTest : public TCustomerFixture {
protected:
    void SetUp() override {
        TCustomerFixture::SetUp();
        AddCustomer({.code = "202501001",
                     .fullName = "北京华信科技有限公司",
                     .name = "华信科技",
                     .grade = "01-未跟进"});
        AddBusOpp({.code = "202501007",
                   .cusCode = "202501001",
                   .state = "目标客户",
                   .type = "11-重要",
                   .money = 5000.0,
                   .month = "2025.06",
                   .memo = "年底上线",
                   .forcastTypeName = "服务",
                   .createPsnCode = "liu"});
        AddCustomer({.code = "202501002", .fullName = "上海远航物流有限公司", .name = "远航物流"});
        list_ = std::make_unique<TDbgridEhAdoCustomer>();
        list_->SetSqlSelStrCustomer();
    }

    // The dialog as the workbench opens it on the customer's row; nullptr when the checks refuse.
    std::unique_ptr<TfrmEditBusOpp> Open(const QString& cusCode, const QString& editState) {
        list_->OpenData();
        EXPECT_TRUE(list_->LocalWithCusCode(cusCode));
        auto dialog = std::make_unique<TfrmEditBusOpp>();
        dialog->CusFullName = list_->GetCustomerFullName();
        dialog->CusCode = list_->GetCustomerCode();
        dialog->BusOppCode = list_->GetBusOppCode();
        dialog->CusState = dialog->BusOppState = list_->GetBusOppState();
        dialog->ForcastMoney = list_->GetForcastMoney();
        dialog->ForcastMonth = list_->GetForcastMonth();
        dialog->BusOppMemo = list_->GetBusOppMemo();
        dialog->ForcastTypeName = list_->GetBusOppForcastTypeName();
        dialog->SetEditState(editState);
        if (!dialog->CheckHasBusOpp() || !dialog->CheckStateChange())
            return nullptr;
        dialog->show();
        return dialog;
    }

    QString Opportunity(const QString& code) {
        return db_.Scalar("select cBusOppState + '|' + isnull(cBusOppType, 'NULL') + '|' + "
                          "convert(varchar(20), mForcastMoney) + '|' + cForcastMonth + '|' + "
                          "cBusOppMemo + '|' + cForcastTypeName + '|' + cCreatePsnCode from "
                          "CRM_BusinessOpportunity where cBusOppCode = :code",
                          {{":code", code}});
    }

    std::unique_ptr<TDbgridEhAdoCustomer> list_;
};

TEST_F(BusOppDialogTest, EachEditStateFixesModeTargetAndCaption) {
    struct Case {
        QString editState, mode, target;
    };
    const Case cases[] = {
        {"CreateNormalCus", "Insert", "普通客户"},
        {"CreateStandByCus", "Insert", "暂选客户"},
        {"CreateTargetCus", "Insert", "目标客户"},
        {"CreateBusOppCus", "Insert", "商机客户"},
        {"CreateDealCus", "Insert", "成交客户"},
        {"CreateNotReceiveMoneyCus", "Insert", "尾款客户"},
        {"SetAsNormalCus", "Edit", "普通客户"},
        {"SetAsStandByCus", "Edit", "暂选客户"},
        {"SetAsTargetCus", "Edit", "目标客户"},
        {"SetAsBusOppCus", "Edit", "商机客户"},
        {"SetAsDealCus", "Edit", "成交客户"},
        {"SetAsNotReceiveMoneyCus", "Edit", "尾款客户"},
        {"SetAsStopCus", "Edit", "暂停客户"},
        {"SetBusOppMemo", "Edit", "目标客户"},
        {"SetBusOppForcastMoney", "Edit", "目标客户"},
    };
    for (const Case& c : cases) {
        auto dialog = Open("202501001", c.editState);
        ASSERT_NE(dialog, nullptr) << c.editState.toStdString();
        EXPECT_EQ(dialog->Mode, c.mode) << c.editState.toStdString();
        EXPECT_EQ(dialog->BusOppState, c.target) << c.editState.toStdString();
        EXPECT_EQ(dialog->windowTitle(), (c.mode == "Insert" ? "创建" : "设置") + c.target);
    }
}

TEST_F(BusOppDialogTest, TheDialogShowsTheRowsValues) {
    auto dialog = Open("202501001", "SetBusOppForcastMoney");
    EXPECT_EQ(dialog->edtcCusFullName->text(), "北京华信科技有限公司");
    EXPECT_FALSE(dialog->edtcCusFullName->isEnabled());
    EXPECT_EQ(dialog->edtmForcastMoney->text(), "5000");
    EXPECT_EQ(dialog->edtcForcastMonth->text(), "2025.06");
    EXPECT_EQ(dialog->redtBusOppMemo->toPlainText(), "年底上线");
    EXPECT_EQ(dialog->ForcastTypeIndex(), 2);

    // Without an opportunity: no amount, the workstation's month, no project type.
    dialog = Open("202501002", "CreateTargetCus");
    EXPECT_EQ(dialog->edtmForcastMoney->text(), "0");
    EXPECT_EQ(dialog->edtcForcastMonth->text(), "2025.02");
    EXPECT_EQ(dialog->ForcastTypeIndex(), 5);

    struct Case {
        QString name;
        int index;
    };
    for (const Case& c : {Case{"销售q7", 0}, Case{"销售R5", 1}, Case{"开发", 4}, Case{"其他", 5}}) {
        TfrmEditBusOpp typed;
        typed.ForcastTypeName = c.name;
        typed.SetEditState("CreateTargetCus");
        typed.show();
        EXPECT_EQ(typed.ForcastTypeIndex(), c.index) << c.name.toStdString();
    }
}

TEST_F(BusOppDialogTest, ChangesNeedAnOpportunityAndADealStaysADeal) {
    db_.Exec("update CRM_BusinessOpportunity set cBusOppState = '成交客户'");
    struct Case {
        QString cusCode, editState;
        bool hasBusOpp, stateChange;
    };
    const Case cases[] = {
        {"202501002", "SetAsTargetCus", false, true},
        {"202501002", "SetBusOppMemo", false, true},
        {"202501002", "CreateTargetCus", true, true},
        {"202501001", "SetAsTargetCus", true, false},
        {"202501001", "SetAsStopCus", true, false},
        {"202501001", "SetAsDealCus", true, true},
        {"202501001", "CreateTargetCus", true, true},
        {"202501001", "SetBusOppMemo", true, true},
        {"202501001", "SetBusOppForcastMoney", true, true},
    };
    for (const Case& c : cases) {
        list_->OpenData();
        ASSERT_TRUE(list_->LocalWithCusCode(c.cusCode));
        TfrmEditBusOpp dialog;
        dialog.BusOppCode = list_->GetBusOppCode();
        dialog.CusState = dialog.BusOppState = list_->GetBusOppState();
        dialog.SetEditState(c.editState);
        EXPECT_EQ(dialog.CheckHasBusOpp(), c.hasBusOpp) << c.editState.toStdString();
        EXPECT_EQ(dialog.CheckStateChange(), c.stateChange) << c.editState.toStdString();
    }
}

TEST_F(BusOppDialogTest, ACreateAddsAnotherOpportunityAndTheCustomerShowsTwice) {
    auto dialog = Open("202501001", "CreateBusOppCus");
    dialog->edtmForcastMoney->setText("1,234.5");
    dialog->edtcForcastMonth->setText(" 2025.09 ");
    dialog->findChild<QRadioButton*>("rgForcastType0")->click();
    dialog->redtBusOppMemo->setPlainText("第二期");
    QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    EXPECT_EQ(recorder_.Texts(), QStringList{"保存成功"});
    EXPECT_TRUE(dialog->IsSaveOk);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Opportunity("202503008"), "商机客户||1234.50|2025.09|第二期|销售Q7|admin");
    EXPECT_EQ(db_.Scalar("select convert(char(10), dEditDate, 120) from CRM_BusinessOpportunity "
                         "where cBusOppCode = '202503008'"),
              "2025-02-28");
    list_->OpenData();
    EXPECT_EQ(list_->AdoAQ->DataSet->RecordCount(), 3);
}

TEST_F(BusOppDialogTest, SettingTheMemoKeepsStateAmountAndMonthAndClearsTheGrade) {
    auto dialog = Open("202501001", "SetBusOppMemo");
    EXPECT_FALSE(dialog->edtmForcastMoney->isEnabled());
    EXPECT_FALSE(dialog->edtcForcastMonth->isEnabled());
    QTest::mouseDClick(dialog->lblForcastMonth, Qt::LeftButton);
    dialog->redtBusOppMemo->setPlainText("年底上线，已确认预算");
    QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    EXPECT_TRUE(dialog->IsSaveOk);
    EXPECT_EQ(Opportunity("202501007"),
              "目标客户||5000.00|2025.06|年底上线，已确认预算|服务|admin");
}

// The memo column holds 4000 GB bytes: 2000 Chinese characters, whatever is typed or pasted.
TEST_F(BusOppDialogTest, TheMemoHoldsWhatItsColumnHolds) {
    auto dialog = Open("202501001", "SetBusOppMemo");
    dialog->redtBusOppMemo->clear();
    QTest::sendKeyEvent(QTest::Click, dialog->redtBusOppMemo, Qt::Key_unknown,
                        QString(2001, QChar(0x5BA2)), Qt::NoModifier);
    EXPECT_EQ(dialog->redtBusOppMemo->toPlainText(), QString(2000, QChar(0x5BA2)));
    QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    EXPECT_TRUE(dialog->IsSaveOk);
    EXPECT_EQ(db_.Scalar("select cBusOppMemo from CRM_BusinessOpportunity where cBusOppCode = "
                         "'202501007'"),
              QString(2000, QChar(0x5BA2)));
}

TEST_F(BusOppDialogTest, DoubleClicksOnTheLabelsEmptyTheBoxes) {
    auto dialog = Open("202501001", "SetBusOppForcastMoney");
    QTest::mouseDClick(dialog->lblForcastMoney, Qt::LeftButton);
    EXPECT_EQ(dialog->edtmForcastMoney->text(), "");
    EXPECT_EQ(dialog->edtcForcastMonth->text(), "2025.06");
    dialog->edtmForcastMoney->setText("10");
    QTest::mouseDClick(dialog->lblForcastMonth, Qt::LeftButton);
    EXPECT_EQ(dialog->edtmForcastMoney->text(), "");
    EXPECT_EQ(dialog->edtcForcastMonth->text(), "");
}

TEST_F(BusOppDialogTest, RefusalsKeepTheDialogOpenAndTheDataAsItWas) {
    const QString before = Opportunity("202501007");
    struct Case {
        QString editState, money, month;
        QStringList messages;
    };
    const Case cases[] = {
        {"SetAsDealCus", "", "2025.06", {"成交客户预测金额或者预测时间不能为空"}},
        {"SetAsDealCus", "8000", "", {"成交客户预测金额或者预测时间不能为空"}},
        {"SetAsDealCus",
         "八千",
         "2025.06",
         {"八千:无法转换为数字,默认设置为0", "成交客户预测金额或者预测时间不能为空"}},
        {"SetAsTargetCus", "8000", "2025.13", {"预测时间不正确"}},
        {"NoSuchState", "8000", "2025.06", {"无编辑状态"}},
    };
    for (const Case& c : cases) {
        recorder_.Clear();
        TfrmEditBusOpp dialog;
        dialog.CusCode = "202501001";
        dialog.BusOppCode = "202501007";
        dialog.CusState = dialog.BusOppState = "目标客户";
        dialog.SetEditState(c.editState);
        dialog.show();
        dialog.edtmForcastMoney->setText(c.money);
        dialog.edtcForcastMonth->setText(c.month);
        QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
        EXPECT_EQ(recorder_.Texts(), c.messages) << c.editState.toStdString();
        EXPECT_TRUE(dialog.isVisible()) << c.editState.toStdString();
        EXPECT_FALSE(dialog.IsSaveOk) << c.editState.toStdString();
    }
    EXPECT_EQ(Opportunity("202501007"), before);
    EXPECT_EQ(Count("select count(*) from CRM_BusinessOpportunity"), 1);
}

TEST_F(BusOppDialogTest, AnAmountThatIsNoNumberCountsAsZeroAfterAMessage) {
    auto dialog = Open("202501001", "SetAsBusOppCus");
    dialog->edtmForcastMoney->setText("abc");
    QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
    EXPECT_EQ(recorder_.Texts(), (QStringList{"abc:无法转换为数字,默认设置为0", "保存成功"}));
    EXPECT_EQ(Opportunity("202501007"), "商机客户||0.00|2025.06|年底上线|服务|admin");
}

TEST_F(BusOppDialogTest, CancelWritesNothing) {
    const QString before = Opportunity("202501007");
    auto dialog = Open("202501001", "SetAsBusOppCus");
    dialog->edtmForcastMoney->setText("9");
    QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
    EXPECT_FALSE(dialog->IsSaveOk);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Opportunity("202501007"), before);
}

// A deal as a user sets it: modal, by keys, with the program's real message boxes.
TEST_F(BusOppDialogTest, ADealByKeysWithRealMessageBoxes) {
    auto dialog = Open("202501001", "SetAsDealCus");
    dialog->hide();
    SetMessageSink(nullptr);
    QStringList boxes;
    const auto confirmBox = [&boxes] {
        OnNextModal([&boxes](QWidget* box) {
            boxes.append(static_cast<QMessageBox*>(box)->text());
            QTest::keyClick(box, Qt::Key_Return);
        });
    };
    const auto activate = [&] {
        dialog->activateWindow();
        return QTest::qWaitForWindowActive(dialog.get());
    };
    OnNextModal([&](QWidget*) {
        // A failed step must not leave the dialog waiting for keys.
        const auto closeAnyway = qScopeGuard([&] {
            if (dialog->isVisible())
                dialog->reject();
        });
        ASSERT_TRUE(activate());
        ASSERT_EQ(QApplication::focusWidget(), dialog->edtmForcastMoney);
        QTest::mouseDClick(dialog->lblForcastMonth, Qt::LeftButton);
        confirmBox(); // neither amount nor month
        QTest::keyClick(dialog->btnOk, Qt::Key_Space);
        ASSERT_TRUE(activate());
        QTest::sendKeyEvent(QTest::Click, dialog->edtmForcastMoney, Qt::Key_unknown, "12,000",
                            Qt::NoModifier);
        QTest::keyClick(dialog->edtmForcastMoney, Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), dialog->edtcForcastMonth);
        QTest::keyClicks(dialog->edtcForcastMonth, "2025.04");
        confirmBox(); // saved
        QTest::keyClick(dialog->btnOk, Qt::Key_Space);
    });
    dialog->exec();
    SetMessageSink(&recorder_);
    EXPECT_EQ(boxes, (QStringList{"成交客户预测金额或者预测时间不能为空", "保存成功"}));
    EXPECT_TRUE(dialog->IsSaveOk);
    EXPECT_EQ(Opportunity("202501007"), "成交客户||12000.00|2025.04|年底上线|服务|admin");
}

} // namespace
