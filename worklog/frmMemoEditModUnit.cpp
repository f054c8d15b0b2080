#include "worklog/frmMemoEditModUnit.h"

#include "shell/core/MessageService.h"
#include "shell/core/NamedWidgetUnit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

constexpr int kTopHeight = 65;
constexpr int kBottomHeight = 41;
constexpr int kLeftWidth = 89;
constexpr int kRightWidth = 20;

QFrame* Panel(QWidget* parent, const char* name) {
    return Named(new QFrame(parent), name);
}

} // namespace

TfrmMemoEditMod::TfrmMemoEditMod(QWidget* parent)
    : TfrmModNormal(parent), pnlTop(Panel(this, "pnlTop")),
      lbl1(Named(new QLabel(QStringLiteral("客户全称："), pnlTop), "lbl1")),
      edtCustomerFullName(Named(new QLineEdit(pnlTop), "edtCustomerFullName")),
      pnlMidlle(Panel(this, "pnlMidlle")), pnlMidLeft(Panel(pnlMidlle, "pnlMidLeft")),
      lbl4(Named(new QLabel(QStringLiteral("客户备注："), pnlMidLeft), "lbl4")),
      pnlMidClient(Panel(pnlMidlle, "pnlMidClient")),
      redtCustomerMemo(Named(new QTextEdit(pnlMidClient), "redtCustomerMemo")),
      pnlMidCBottom(Panel(pnlMidClient, "pnlMidCBottom")),
      pnlMidRight(Panel(pnlMidlle, "pnlMidRight")), pnlBottom(Panel(this, "pnlBottom")),
      btnSave(Named(new QPushButton(QStringLiteral("保存"), pnlBottom), "btnSave")),
      btnCancle(Named(new QPushButton(QStringLiteral("放弃"), pnlBottom), "btnCancle")) {
    setObjectName(QStringLiteral("frmMemoEditMod"));

    // The name and the memo line up in one column right of the captions.
    pnlTop->setFixedHeight(kTopHeight);
    lbl1->setFixedWidth(kLeftWidth);
    lbl1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, kRightWidth, 0);
    top->setSpacing(0);
    top->addWidget(lbl1);
    top->addWidget(edtCustomerFullName);

    pnlMidLeft->setFixedWidth(kLeftWidth);
    lbl4->setAlignment(Qt::AlignRight | Qt::AlignTop);
    auto left = new QVBoxLayout(pnlMidLeft);
    left->setContentsMargins(0, 4, 0, 0);
    left->addWidget(lbl4);
    left->addStretch();

    redtCustomerMemo->setAcceptRichText(false);
    redtCustomerMemo->setTabChangesFocus(true);
    redtCustomerMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pnlMidCBottom->setFixedHeight(kBottomHeight);
    auto client = new QVBoxLayout(pnlMidClient);
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);
    client->addWidget(redtCustomerMemo);
    client->addWidget(pnlMidCBottom);

    pnlMidRight->setFixedWidth(kRightWidth);
    auto middle = new QHBoxLayout(pnlMidlle);
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    middle->addWidget(pnlMidLeft);
    middle->addWidget(pnlMidClient);
    middle->addWidget(pnlMidRight);

    pnlBottom->setFixedHeight(kBottomHeight);
    for (QPushButton* button : {btnSave, btnCancle}) {
        button->setAutoDefault(false);
        button->setFixedWidth(75);
    }
    auto bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(0, 0, kRightWidth, 0);
    bottom->addStretch();
    bottom->addWidget(btnSave);
    bottom->addWidget(btnCancle);

    auto form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    form->addWidget(pnlTop);
    form->addWidget(pnlMidlle, 1);
    form->addWidget(pnlBottom);

    GuardedConnect(btnCancle, &QPushButton::clicked, this, [this] { btnCancleClick(); });
}

void TfrmMemoEditMod::btnCancleClick() {
    SetIsSelectOk(false);
    reject();
}
