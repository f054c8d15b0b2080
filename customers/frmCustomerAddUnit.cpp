#include "customers/frmCustomerAddUnit.h"

#include "customers/CustomerOperateUnit.h"
#include "shell/core/MessageService.h"

#include <QLineEdit>
#include <QTextEdit>

TfrmCustomerAdd::TfrmCustomerAdd(QWidget* parent) : TfrmCustomerEdit(parent) {
    setObjectName(QStringLiteral("frmCustomerAdd"));
    setWindowTitle(QStringLiteral("新增客户"));
}

void TfrmCustomerAdd::btnSaveClick() {
    TCustomerOperate& operate = Operate();
    operate.SetCusFullName(edtCustomerFullName->text().trimmed());
    operate.SetCusName(edtCustomSimpleName->text().trimmed());
    operate.SetCusMemo(redtCustomerMemo->toPlainText());
    if (!operate.InsertIntoCustomer())
        return;
    savedCusCode_ = operate.GetCusCode();
    ShowMsg(QStringLiteral("保存成功"));
    CloseSaved();
}
