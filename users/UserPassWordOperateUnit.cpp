#include "users/UserPassWordOperateUnit.h"

#include "data/DataBaseOperateADOUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/core/MessageService.h"
#include "shell/core/PasswordHashUnit.h"
#include "shell/core/TextCodec.h"

namespace {
// GB2312 bytes: three Chinese characters are as long as six Latin letters.
constexpr int MinPasswordBytes = 6;
} // namespace

bool TUserPassWordOperate::ChangePassword() {
    if (NewPwd.isEmpty() || GbByteLength(NewPwd) < MinPasswordBytes) {
        ShowMessage(QStringLiteral("密码不能为空、不能小于6位！"));
        return false;
    }
    if (NewPwd != NewPwdConfirm) {
        ShowMessage(QStringLiteral("确认密码有误，请重新确认！"));
        return false;
    }
    if (!CheckOldPassword())
        return false;
    return UpdatePassword();
}

bool TUserPassWordOperate::CheckOldPassword() {
    const QString sql = QStringLiteral("select top 1 * from BS_User where cUserCode=:cUserCode");
    const TSqlParams params{{QStringLiteral("cUserCode"), UserCode}};
    TADOConnection& connection = GobalVariable->BusinessAC->Connection;
    if (IsSqlEmpty(connection, sql, params))
        return false;
    return VerifyPassword(GetAQRec(connection, sql, QStringLiteral("cPwd"), params), OldPwd);
}

bool TUserPassWordOperate::UpdatePassword() {
    bool written = false;
    Guard([&] {
        ExecuteSql(GobalVariable->BusinessAC->Connection,
                   QStringLiteral("Update BS_User set cPwd=:cPwd where cUserCode =:cUserCode"),
                   false,
                   {{QStringLiteral("cPwd"), HashPassword(NewPwd)},
                    {QStringLiteral("cUserCode"), UserCode}});
        written = true;
    });
    ShowMessage(written ? QStringLiteral("修改成功") : QStringLiteral("修改失败"));
    return written;
}
