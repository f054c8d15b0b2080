#pragma once

#include "shell/frmModLoginUnit.h"

#include <memory>

class TfrmLoginLogic;

// Login: identifies the user and fixes the work date of the run.
class TfrmLogin : public TfrmModLogin {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* parent = nullptr);
    ~TfrmLogin() override;

    bool LoginOK = false;
    int CompanyClicks = 0;

protected:
    void CreateOperateObjects() override;
    void FreeOperateObjects() override;
    void InitFormShow() override;

private:
    void btnOkClick();
    void btnCancelClick();
    void lblCompanyClick();

    std::unique_ptr<TfrmLoginLogic> logic_;
};
