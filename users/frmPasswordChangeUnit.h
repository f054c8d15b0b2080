#pragma once

#include "shell/core/frmModDialogUnit.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class TUserPassWordOperate;

// Lets the current user change his own password; closes after one try, whatever its outcome.
class TfrmPasswordChange : public TfrmModDialog {
    Q_OBJECT
public:
    explicit TfrmPasswordChange(QWidget* parent = nullptr);
    ~TfrmPasswordChange() override;

    QString UserCode;

protected:
    void CreateOperateObjects() override;
    void FreeOperateObjects() override;

private:
    void btn1Click();

    QLabel* lbl1;
    QLineEdit* edtOldPwd;
    QLabel* lbl2;
    QLineEdit* edtNewPwd;
    QLabel* lbl3;
    QLineEdit* edtNewPwdConfirm;
    QPushButton* btn1;
    QPushButton* btn2;
    std::unique_ptr<TUserPassWordOperate> operate_;
};
