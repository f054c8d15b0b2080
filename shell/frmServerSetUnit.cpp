#include "shell/frmServerSetUnit.h"

#include "shell/core/ClickableLabelUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/core/MessageService.h"
#include "shell/frmServerSetLogicUnit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

TfrmServerSet::TfrmServerSet(QWidget* parent)
    : TfrmModServerSet(parent), logic_(std::make_unique<TfrmServerSetLogic>()) {
    // Opened from a running program, the globals already exist; a stand-alone dialog makes its
    // own, which then live as long as the program.
    if (!GobalVariable)
        GobalVariable = new TGobalVariableApp();
    GuardedConnect(lblAuthor, &TClickableLabel::clicked, this, [this] { lblAuthorClick(); });
    GuardedConnect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    GuardedConnect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
}

TfrmServerSet::~TfrmServerSet() = default;

void TfrmServerSet::showEvent(QShowEvent* event) {
    TfrmModServerSet::showEvent(event);
    if (event->spontaneous())
        return;
    logic_->SetDefaults();
    logic_->FillServer(edtServer);
    logic_->FillUser(edtUser);
    logic_->FillPassword(edtPwd);
    logic_->FillDataBase(edtDataBase);
    logic_->FillSection(edtSection);
}

void TfrmServerSet::lblAuthorClick() {
    ++AuthorClicks;
    const bool show = AuthorClicks % 3 == 0;
    for (QWidget* w : EntryWidgets())
        w->setVisible(show);
}

void TfrmServerSet::btnOKClick() {
    Guard(
        [this] {
            logic_->ReadServer(edtServer);
            logic_->ReadUser(edtUser);
            logic_->ReadPassword(edtPwd);
            logic_->ReadDataBase(edtDataBase);
            logic_->ReadSection(edtSection);
            logic_->TestSettings();
            Accepted = true;
            if (GobalVariable->ConnectOK) {
                logic_->ApplySettings();
                logic_->SaveSettings();
                accept();
            }
        },
        &ShowMsg);
}

void TfrmServerSet::btnCloseClick() {
    GobalVariable->ConnectOK = false;
    reject();
}
