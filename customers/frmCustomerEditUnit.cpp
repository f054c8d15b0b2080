#include "customers/frmCustomerEditUnit.h"

#include "customers/CustomerOperateUnit.h"
#include "shell/core/MessageService.h"
#include "shell/core/NamedWidgetUnit.h"
#include "shell/core/TextLimitUnit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

TfrmCustomerEdit::TfrmCustomerEdit(QWidget* parent) : TfrmModDialog(parent) {
    setObjectName(QStringLiteral("frmCustomerEdit"));
    setWindowTitle(QStringLiteral("客户编辑"));
    lblCustomerFullName =
        Named(new QLabel(QStringLiteral("客户全称："), this), "lblCustomerFullName");
    edtCustomerFullName = Named(new QLineEdit(this), "edtCustomerFullName");
    lblCustomSimpleName =
        Named(new QLabel(QStringLiteral("客户简称："), this), "lblCustomSimpleName");
    edtCustomSimpleName = Named(new QLineEdit(this), "edtCustomSimpleName");
    lblCustomerMemo = Named(new QLabel(QStringLiteral("客户备注："), this), "lblCustomerMemo");
    redtCustomerMemo = Named(new QTextEdit(this), "redtCustomerMemo");
    btnSave = Named(new QPushButton(QStringLiteral("保存(&S)"), this), "btnSave");
    btnCancle = Named(new QPushButton(QStringLiteral("放弃(&Q)"), this), "btnCancle");
    redtCustomerMemo->setAcceptRichText(false);
    redtCustomerMemo->setTabChangesFocus(true);
    lblCustomerFullName->setBuddy(edtCustomerFullName);
    lblCustomSimpleName->setBuddy(edtCustomSimpleName);
    lblCustomerMemo->setBuddy(redtCustomerMemo);
    LimitGbBytes(edtCustomerFullName, TCustomerOperate::FullNameBytes);
    LimitGbBytes(edtCustomSimpleName, TCustomerOperate::NameBytes);
    LimitGbBytes(redtCustomerMemo, TCustomerOperate::MemoBytes, TLineBreakBytes::One);

    auto rows = new QGridLayout(this);
    rows->addWidget(lblCustomerFullName, 0, 0);
    rows->addWidget(edtCustomerFullName, 0, 1);
    rows->addWidget(lblCustomSimpleName, 1, 0);
    rows->addWidget(edtCustomSimpleName, 1, 1);
    rows->addWidget(lblCustomerMemo, 2, 0, Qt::AlignTop);
    rows->addWidget(redtCustomerMemo, 2, 1);
    rows->setRowStretch(2, 1);
    auto buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancle);
    rows->addLayout(buttons, 3, 0, 1, 2);
    resize(480, 340);

    GuardedConnect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    GuardedConnect(btnCancle, &QPushButton::clicked, this, [this] { btnCancleClick(); });
}

TfrmCustomerEdit::~TfrmCustomerEdit() = default;

void TfrmCustomerEdit::InitFormShow() {
    edtCustomerFullName->setText(CusFullName);
    edtCustomSimpleName->setText(CusName);
    redtCustomerMemo->setPlainText(CusMemo);
}

void TfrmCustomerEdit::CreateOperateObjects() {
    Operate();
}

void TfrmCustomerEdit::FreeOperateObjects() {
    operate_.reset();
}

TCustomerOperate& TfrmCustomerEdit::Operate() {
    if (!operate_)
        operate_ = std::make_unique<TCustomerOperate>();
    return *operate_;
}

void TfrmCustomerEdit::btnCancleClick() {
    reject();
}

void TfrmCustomerEdit::CloseSaved() {
    btnSave->setEnabled(false);
    btnCancle->setFocus();
    IsSaveOk = true;
    accept();
}
