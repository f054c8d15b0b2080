#include "shell/frmLoginUnit.h"

#include "data/PublicMethodUnit.h"
#include "shell/StartupProofUnit.h"
#include "shell/core/ClickableLabelUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/core/MessageService.h"
#include "shell/core/WorkstationClock.h"
#include "shell/frmLoginLogicUnit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

TfrmLogin::TfrmLogin(QWidget* parent) : TfrmModLogin(parent) {
    setObjectName(QStringLiteral("frmLogin"));
    GuardedConnect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    GuardedConnect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    GuardedConnect(lblCompany, &TClickableLabel::clicked, this, [this] { lblCompanyClick(); });
}

TfrmLogin::~TfrmLogin() = default;

void TfrmLogin::AwaitProof(const TStartupProof* proof) {
    proof_ = proof;
}

void TfrmLogin::InitFormShow() {
    edtServer->setEnabled(false);
    edtPwd->setEchoMode(QLineEdit::Password);
    dtpLoginDate->setDate(WorkstationClock::Today());
    if (GobalVariable->IsFirstLogin) {
        setWindowTitle(QStringLiteral("登录 "));
        btnCancel->setText(QStringLiteral("退出"));
    } else {
        setWindowTitle(QStringLiteral("重新") + QStringLiteral("登录 "));
        btnCancel->setText(QStringLiteral("取消"));
    }
    lblVerson->setText(QStringLiteral("版本") + GetVersionText());
    cmbUser->setFocus();
}

void TfrmLogin::CreateOperateObjects() {
    const bool proving = proof_ != nullptr && !proof_->Finished();
    logic_ = std::make_unique<TfrmLoginLogic>(!proving);
    if (proving) {
        proofTimer_ = new QTimer(this);
        proofTimer_->setInterval(20);
        connect(proofTimer_, &QTimer::timeout, this, [this] {
            if (proof_->Finished()) {
                proofTimer_->stop();
                ProofFinished();
            }
        });
        proofTimer_->start();
    }
    logic_->LoadRemembered();
    edtServer->setText(logic_->Server);
    cmbUser->setEditText(QString());
    edtPwd->clear();
    cmbDataBase->setEditText(QStringLiteral("kelvocrm"));
}

void TfrmLogin::FreeOperateObjects() {
    if (!logic_)
        return;
    logic_->SaveRemembered();
    logic_.reset();
}

void TfrmLogin::btnOkClick() {
    Guard(
        [this] {
            if (cmbUser->currentText().trimmed().isEmpty()) {
                ShowMessage(QStringLiteral("操作员不能为空"));
                return;
            }
            if (!logic_)
                return;
            if (proofTimer_ != nullptr && proofTimer_->isActive()) {
                okWaiting_ = true;
                btnOk->setEnabled(false);
                setCursor(Qt::BusyCursor);
                return;
            }
            logic_->SetServer(edtServer->text().trimmed());
            logic_->SetDataBase(cmbDataBase->currentText().trimmed());
            logic_->SetUserCode(cmbUser->currentText().trimmed());
            logic_->SetPassword(edtPwd->text().trimmed());
            logic_->SetLoginDate(QDateTime(dtpLoginDate->date(), QTime(0, 0)));
            if (logic_->CheckPassword()) {
                LoginOK = true;
                logic_->CommitLogin();
                accept();
                return;
            }
            LoginOK = false;
            ShowMsg(QStringLiteral("密码输入错误，请重新输入"));
            edtPwd->setFocus();
        },
        &ShowMsg);
}

void TfrmLogin::ProofFinished() {
    if (!proof_->Connected()) {
        ProofFailed = true;
        LoginOK = false;
        reject();
        return;
    }
    const bool clicked = okWaiting_;
    okWaiting_ = false;
    btnOk->setEnabled(true);
    unsetCursor();
    Guard(
        [this, clicked] {
            logic_->Connect();
            if (clicked)
                btnOkClick();
        },
        &ShowMsg);
}

void TfrmLogin::btnCancelClick() {
    LoginOK = false;
    reject();
}

void TfrmLogin::lblCompanyClick() {
    ++CompanyClicks;
    const bool show = CompanyClicks % 3 == 0;
    lblServer->setVisible(show);
    edtServer->setVisible(show);
    btnChangeServer->setVisible(show);
}
