#include "shell/frmModServerSetUnit.h"

#include "shell/core/ClickableLabelUnit.h"
#include "shell/core/NamedWidgetUnit.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmModServerSet::TfrmModServerSet(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmServerSet"));
    setWindowTitle(QStringLiteral("服务器设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    grpServerSet = Named(new QGroupBox(QStringLiteral("服务器设置"), this), "grpServerSet");
    lblServer = Named(new QLabel(QStringLiteral("服务器"), grpServerSet), "lblServer");
    edtServer = Named(new QLineEdit(grpServerSet), "edtServer");
    lblUser = Named(new QLabel(QStringLiteral("用户名"), grpServerSet), "lblUser");
    edtUser = Named(new QLineEdit(grpServerSet), "edtUser");
    lblPwd = Named(new QLabel(QStringLiteral("密码"), grpServerSet), "lblPwd");
    edtPwd = Named(new QLineEdit(grpServerSet), "edtPwd");
    lblDataBase = Named(new QLabel(QStringLiteral("数据库"), grpServerSet), "lblDataBase");
    edtDataBase = Named(new QLineEdit(grpServerSet), "edtDataBase");
    lblSection = Named(new QLabel(QStringLiteral("系统名称"), grpServerSet), "lblSection");
    edtSection = Named(new QLineEdit(grpServerSet), "edtSection");
    edtUser->setEchoMode(QLineEdit::Password);
    edtPwd->setEchoMode(QLineEdit::Password);
    edtDataBase->setEchoMode(QLineEdit::Password);
    edtSection->setEnabled(false);

    auto rows = new QGridLayout(grpServerSet);
    const QList<QWidget*> entries = EntryWidgets();
    for (int i = 0; i < entries.size(); i += 2) {
        rows->addWidget(entries[i], i / 2, 0);
        rows->addWidget(entries[i + 1], i / 2, 1);
        entries[i]->setVisible(false);
        entries[i + 1]->setVisible(false);
    }
    rows->setColumnStretch(1, 1);

    lblCreate = Named(new QLabel(QStringLiteral("出品："), this), "lblCreate");
    pnl1 = Named(new QFrame(this), "pnl1");
    pnl1->setFrameShape(QFrame::StyledPanel);
    lblCompany = Named(new QLabel(QStringLiteral("Kelvo软件有限公司"), pnl1), "lblCompany");
    lblAuthor =
        Named(new TClickableLabel(QStringLiteral("技术支持：support@kelvo-crm.example"), pnl1),
              "lblAuthor");
    lblAuthor->setToolTip(QStringLiteral("单击3次，即可更改服务器设置"));
    auto panel = new QVBoxLayout(pnl1);
    panel->addWidget(lblCompany);
    panel->addWidget(lblAuthor);

    btnOK = Named(new QPushButton(QStringLiteral("确定"), this), "btnOK");
    btnClose = Named(new QPushButton(QStringLiteral("退出"), this), "btnClose");
    btnOK->setDefault(true);

    auto maker = new QHBoxLayout;
    maker->addWidget(lblCreate, 0, Qt::AlignTop);
    maker->addWidget(pnl1, 1);
    auto buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnClose);

    auto layout = new QVBoxLayout(this);
    layout->addWidget(grpServerSet);
    layout->addLayout(maker);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(360);
}

QList<QWidget*> TfrmModServerSet::EntryWidgets() const {
    return {lblServer, edtServer,   lblUser,     edtUser,    lblPwd,
            edtPwd,    lblDataBase, edtDataBase, lblSection, edtSection};
}
