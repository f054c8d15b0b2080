#include "users/frmPasswordChangeUnit.h"

#include "shell/core/MessageService.h"
#include "shell/core/NamedWidgetUnit.h"
#include "users/UserPassWordOperateUnit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmPasswordChange::TfrmPasswordChange(QWidget* parent) : TfrmModDialog(parent) {
    setObjectName(QStringLiteral("frmPasswordChange"));
    setWindowTitle(QStringLiteral("密码修改"));
    lbl1 = Named(new QLabel(QStringLiteral("原密码："), this), "lbl1");
    edtOldPwd = Named(new QLineEdit(this), "edtOldPwd");
    lbl2 = Named(new QLabel(QStringLiteral("新密码："), this), "lbl2");
    edtNewPwd = Named(new QLineEdit(this), "edtNewPwd");
    lbl3 = Named(new QLabel(QStringLiteral("确认密码："), this), "lbl3");
    edtNewPwdConfirm = Named(new QLineEdit(this), "edtNewPwdConfirm");
    btn1 = Named(new QPushButton(QStringLiteral("确认"), this), "btn1");
    btn2 = Named(new QPushButton(QStringLiteral("取消"), this), "btn2");
    for (QLineEdit* edit : {edtOldPwd, edtNewPwd, edtNewPwdConfirm})
        edit->setEchoMode(QLineEdit::Password);

    auto rows = new QGridLayout(this);
    rows->addWidget(lbl1, 0, 0);
    rows->addWidget(edtOldPwd, 0, 1);
    rows->addWidget(lbl2, 1, 0);
    rows->addWidget(edtNewPwd, 1, 1);
    rows->addWidget(lbl3, 2, 0);
    rows->addWidget(edtNewPwdConfirm, 2, 1);
    auto buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);
    rows->addLayout(buttons, 3, 0, 1, 2);
    resize(270, 160);

    GuardedConnect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    GuardedConnect(btn2, &QPushButton::clicked, this, [this] { reject(); });
}

TfrmPasswordChange::~TfrmPasswordChange() = default;

void TfrmPasswordChange::CreateOperateObjects() {
    operate_ = std::make_unique<TUserPassWordOperate>();
}

void TfrmPasswordChange::FreeOperateObjects() {
    operate_.reset();
}

void TfrmPasswordChange::btn1Click() {
    if (!operate_)
        return;
    operate_->SetUserCode(UserCode);
    operate_->SetOldPwd(edtOldPwd->text().trimmed());
    operate_->SetNewPwd(edtNewPwd->text().trimmed());
    operate_->SetNewPwdConfirm(edtNewPwdConfirm->text().trimmed());
    const bool changed = operate_->ChangePassword();
    if (changed)
        accept();
    else
        reject();
}
