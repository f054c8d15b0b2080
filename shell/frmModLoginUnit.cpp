#include "shell/frmModLoginUnit.h"

#include "shell/core/ClickableLabelUnit.h"
#include "shell/core/NamedWidgetUnit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmModLogin::TfrmModLogin(QWidget* parent) : TfrmModNormal(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    grpLogin = Named(new QGroupBox(QStringLiteral("登录设置"), this), "grpLogin");
    lblUser = Named(new QLabel(QStringLiteral("用户名："), grpLogin), "lblUser");
    cmbUser = Named(new QComboBox(grpLogin), "cmbUser");
    cmbUser->setEditable(true);
    lblPwd = Named(new QLabel(QStringLiteral("密码："), grpLogin), "lblPwd");
    edtPwd = Named(new QLineEdit(grpLogin), "edtPwd");
    lblLoginDate = Named(new QLabel(QStringLiteral("日期："), grpLogin), "lblLoginDate");
    dtpLoginDate = Named(new QDateEdit(grpLogin), "dtpLoginDate");
    dtpLoginDate->setCalendarPopup(true);
    dtpLoginDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    lblServer = Named(new QLabel(QStringLiteral("服务器："), grpLogin), "lblServer");
    edtServer = Named(new QLineEdit(grpLogin), "edtServer");
    btnChangeServer = Named(new QPushButton(QStringLiteral("重选"), grpLogin), "btnChangeServer");
    lblDataBase = Named(new QLabel(QStringLiteral("帐套："), grpLogin), "lblDataBase");
    cmbDataBase = Named(new QComboBox(grpLogin), "cmbDataBase");
    cmbDataBase->setEditable(true);
    btnChangePwd = Named(new QPushButton(QStringLiteral("更改密码"), this), "btnChangePwd");
    btnOk = Named(new QPushButton(QStringLiteral("确定"), this), "btnOk");
    btnCancel = Named(new QPushButton(QStringLiteral("退出"), this), "btnCancel");
    lblCompany =
        Named(new TClickableLabel(QStringLiteral("Kelvo软件有限公司"), this), "lblCompany");
    lblVerson = Named(new QLabel(this), "lblVerson");

    for (QWidget* w : {static_cast<QWidget*>(lblServer), static_cast<QWidget*>(edtServer),
                       static_cast<QWidget*>(btnChangeServer), static_cast<QWidget*>(lblDataBase),
                       static_cast<QWidget*>(cmbDataBase)})
        w->setVisible(false);
    btnChangeServer->setEnabled(false);
    btnChangePwd->setEnabled(false);

    auto rows = new QGridLayout(grpLogin);
    rows->addWidget(lblUser, 0, 0);
    rows->addWidget(cmbUser, 0, 1, 1, 2);
    rows->addWidget(lblPwd, 1, 0);
    rows->addWidget(edtPwd, 1, 1, 1, 2);
    rows->addWidget(lblLoginDate, 2, 0);
    rows->addWidget(dtpLoginDate, 2, 1, 1, 2);
    rows->addWidget(lblServer, 3, 0);
    rows->addWidget(edtServer, 3, 1);
    rows->addWidget(btnChangeServer, 3, 2);
    rows->addWidget(lblDataBase, 4, 0);
    rows->addWidget(cmbDataBase, 4, 1, 1, 2);
    rows->setColumnStretch(1, 1);

    auto buttons = new QHBoxLayout;
    buttons->addWidget(btnChangePwd);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto footer = new QHBoxLayout;
    footer->addWidget(lblCompany);
    footer->addStretch();
    footer->addWidget(lblVerson);

    auto layout = new QVBoxLayout(this);
    layout->addWidget(grpLogin);
    layout->addLayout(buttons);
    layout->addLayout(footer);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(340);
    btnOk->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    // Enter moves on instead of pressing a button; new users look for how to log in.
    btnOk->setToolTip(QStringLiteral("回车键移到下一个输入项；焦点在本按钮上时按空格键登录"));
}
