#include "users/roles/UserPowerUnit.h"

#include "data/DataBaseOperateADOUnit.h"
#include "shell/core/GobalVariableAppUnit.h"

QString TUserPower::GetUserRoleName() const {
    return GetAQRec(GobalVariable->BusinessAC->Connection,
                    QStringLiteral("Select * from bs_user where cUserCode =:cUserCode"),
                    QStringLiteral("cRoleName"),
                    {{QStringLiteral("cUserCode"), GobalVariable->UserCode}})
        .trimmed();
}

bool TUserPower::CheckUserPower(const QString& powerCode) const {
    return !IsSqlEmpty(GobalVariable->BusinessAC->Connection,
                       QStringLiteral("Select cUserCode,cPowerCode from BS_UserPower where "
                                      "cUserCode=:cUserCode and cPowerCode =:cPowerCode"),
                       {{QStringLiteral("cUserCode"), GobalVariable->UserCode},
                        {QStringLiteral("cPowerCode"), powerCode}});
}

bool IsAdminRole(const QString& roleName) {
    return roleName.trimmed().compare(QLatin1String("admin"), Qt::CaseInsensitive) == 0;
}

bool IsAdminUser() {
    return IsAdminRole(TUserPower().GetUserRoleName());
}

bool IsUnrestrictedUser() {
    return GobalVariable->UserCode.compare(UnrestrictedUserCode, Qt::CaseInsensitive) == 0;
}

bool IsEditingUser() {
    return GobalVariable->UserCode.compare(EditingUserCode, Qt::CaseInsensitive) == 0;
}
