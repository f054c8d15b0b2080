#pragma once

#include "shell/frmModLoginUnit.h"

#include <memory>

class QTimer;
class TfrmLoginLogic;
class TStartupProof;

// Login: identifies the user and fixes the work date of the run.
class TfrmLogin : public TfrmModLogin {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* parent = nullptr);
    ~TfrmLogin() override;

    // At start-up, while the stored connection is still being proven: the dialog shows at once,
    // OK waits for the proof, and a failed proof closes the dialog with ProofFailed set.
    void AwaitProof(const TStartupProof* proof);

    bool LoginOK = false;
    bool ProofFailed = false;
    int CompanyClicks = 0;

protected:
    void CreateOperateObjects() override;
    void FreeOperateObjects() override;
    void InitFormShow() override;

private:
    void btnOkClick();
    void btnCancelClick();
    void lblCompanyClick();
    void ProofFinished();

    std::unique_ptr<TfrmLoginLogic> logic_;
    const TStartupProof* proof_ = nullptr;
    QTimer* proofTimer_ = nullptr;
    bool okWaiting_ = false;
};
