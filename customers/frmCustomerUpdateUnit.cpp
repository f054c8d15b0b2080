#include "customers/frmCustomerUpdateUnit.h"

#include "customers/CustomerOperateUnit.h"
#include "shell/core/MessageService.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>

namespace {

const QString kEditState = QStringLiteral("Edit");
const QString kEditCusAddState = QStringLiteral("EditCusAdd");

} // namespace

TfrmCustomerUpdate::TfrmCustomerUpdate(QWidget* parent) : TfrmCustomerEdit(parent) {
    setObjectName(QStringLiteral("frmCustomerUpdate"));
    setWindowTitle(QStringLiteral("客户更新"));
    redtCustomerMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void TfrmCustomerUpdate::InitFormShow() {
    TfrmCustomerEdit::InitFormShow();
    FormShow();
}

void TfrmCustomerUpdate::FormShow() {
    const bool memoOnly = EditState == kEditCusAddState;
    edtCustomerFullName->setEnabled(!memoOnly);
    edtCustomSimpleName->setEnabled(!memoOnly);
    // The user goes on writing where the memo ends.
    redtCustomerMemo->moveCursor(QTextCursor::End);
    redtCustomerMemo->setFocus();
}

void TfrmCustomerUpdate::btnSaveClick() {
    TCustomerOperate& operate = Operate();
    operate.SetCusCode(CusCode);
    operate.SetCusFullName(edtCustomerFullName->text().trimmed());
    operate.SetCusName(edtCustomSimpleName->text().trimmed());
    operate.SetCusMemo(redtCustomerMemo->toPlainText().trimmed());
    if (EditState == kEditState) {
        if (!operate.UpdateCustomerMemo())
            return;
        ShowMsg(QStringLiteral("修改成功"));
    } else {
        if (!operate.UpdateCustomerMemoAdd())
            return;
        ShowMsg(QStringLiteral("补充成功"));
    }
    CloseSaved();
}

void TfrmCustomerUpdate::btnCancleClick() {
    IsSaveOk = false;
    reject();
}
