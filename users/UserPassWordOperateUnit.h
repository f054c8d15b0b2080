#pragma once

#include <QString>

// Changes one user's password after checking the new one and the old one.
class TUserPassWordOperate {
public:
    void SetUserCode(const QString& value) { UserCode = value; }
    void SetNewPwd(const QString& value) { NewPwd = value; }
    void SetNewPwdConfirm(const QString& value) { NewPwdConfirm = value; }
    void SetOldPwd(const QString& value) { OldPwd = value; }

    // True when the new password was written.
    bool ChangePassword();
    bool CheckOldPassword();
    bool UpdatePassword();

    QString UserCode;
    QString NewPwd;
    QString NewPwdConfirm;
    QString OldPwd;
};
