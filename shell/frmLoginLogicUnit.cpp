#include "shell/frmLoginLogicUnit.h"

#include "data/DataBaseOperateADOUnit.h"
#include "data/PublicMethodUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/core/PasswordHashUnit.h"

namespace {
const QString UserQuery = QStringLiteral("select top 1 * from BS_User where cUserCode=:cUserCode");
}

TfrmLoginLogic::TfrmLoginLogic(bool connect) {
    Connection.LoginPrompt = false;
    if (connect)
        Connect();
    LoginKey = GobalVariable->RegistryRoot + QStringLiteral("Login\\");
}

void TfrmLoginLogic::Connect() {
    ReConnect(Connection, GobalVariable->MasterConnectionString);
}

void TfrmLoginLogic::LoadRemembered() {
    Server = GobalVariable->MasterServer;
    DataBaseIdAndName =
        DecryptText(ReadRegValue(LoginKey, QStringLiteral("DataBaseIdAndName"), true));
    UserCode = DecryptText(ReadRegValue(LoginKey, QStringLiteral("LoginUser"), true));
}

bool TfrmLoginLogic::CheckPassword() {
    const TSqlParams params{{QStringLiteral("cUserCode"), UserCode}};
    if (IsSqlEmpty(Connection, UserQuery, params))
        return false;
    if (!VerifyPassword(GetAQRec(Connection, UserQuery, QStringLiteral("cPwd"), params), Password))
        return false;
    GobalVariable->UserName = GetAQRec(Connection, UserQuery, QStringLiteral("cUserName"), params);
    return true;
}

void TfrmLoginLogic::CommitLogin() {
    TGobalVariable& g = *GobalVariable;
    g.LoginServer = Server;
    g.UserCode = UserCode;
    g.LoginDataBase = DataBase;
    g.LoginDate = LoginDate;
    g.LoginConnectionString = g.GetLoginConnectionString();
}

void TfrmLoginLogic::SaveRemembered() {
    WriteRegValue(LoginKey, QStringLiteral("LoginUser"), true, EncryptText(UserCode));
    WriteRegValue(LoginKey, QStringLiteral("DataBaseIdAndName"), true,
                  EncryptText(DataBaseIdAndName));
    // Only a login that was tried names a database; closing without one keeps the stored value.
    if (!DataBase.isEmpty())
        WriteRegValue(GobalVariable->ServerSetKey, QStringLiteral("LoginDataBase"), true,
                      EncryptText(DataBase));
}
