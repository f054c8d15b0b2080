#include "shell/frmAboutUnit.h"

#include "data/PublicMethodUnit.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

TfrmAbout::TfrmAbout(QWidget* parent) : TfrmModDialog(parent), memo_(new QTextEdit(this)) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于"));
    memo_->setObjectName(QStringLiteral("RichEdit1"));
    memo_->setReadOnly(true);
    memo_->setPlainText(
        QStringLiteral("Kelvo客户管理系统 %1\n\n"
                       "面向销售团队的客户管理与工作日志软件：客户与销售状态、等级和预测，"
                       "按日期记录的客户备注，工作计划及其完成情况。\n\n"
                       "管理员维护用户、角色以及每位用户可见的客户。\n\n"
                       "数据保存在 SQL Server 数据库中；本机使用内置数据库引擎。")
            .arg(GetVersionText()));
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto layout = new QVBoxLayout(this);
    layout->addWidget(memo_);
    layout->addWidget(buttons);
    resize(420, 300);
}
