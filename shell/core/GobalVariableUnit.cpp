#include "shell/core/GobalVariableUnit.h"

#include "data/AdoACUnit.h"
#include "data/DataBaseOperateADOUnit.h"
#include "data/PublicMethodUnit.h"

TGobalVariable::~TGobalVariable() = default;

void TGobalVariable::CreateConnections() {
    BusinessAC = std::make_unique<TAdoAC>();
    MasterAC = std::make_unique<TAdoAC>();
}

void TGobalVariable::FreeConnections() {
    BusinessAC.reset();
    MasterAC.reset();
}

QString TGobalVariable::GetLoginConnectionString() const {
    return BuildConnectionString(LoginServer, LoginDataBase, LoginDBUser, LoginDBPwd);
}

namespace {

void OpenWith(TADOConnection& connection, const QString& connectionString) {
    connection.Close();
    connection.LoginPrompt = false;
    connection.ConnectionString = connectionString;
    connection.Open();
}

} // namespace

void TGobalVariable::OpenLoginConnection(TADOConnection& connection) const {
    OpenWith(connection, LoginConnectionString);
}

void TGobalVariable::OpenMasterConnection(TADOConnection& connection) const {
    OpenWith(connection, MasterConnectionString);
}

void TGobalVariable::LoadServerSettings() {
    QString* const fields[] = {&MasterServer, &MasterDataBase, &MasterDBUser, &MasterDBPwd,
                               &LoginServer,  &LoginDataBase,  &LoginDBUser,  &LoginDBPwd};
    const char* const names[] = {"MasterServer", "MasterDataBase", "MasterDBUser", "MasterDBPwd",
                                 "LoginServer",  "LoginDataBase",  "LoginDBUser",  "LoginDBPwd"};
    for (int i = 0; i < 8; ++i)
        *fields[i] = ReadRegValue(ServerSetKey, QLatin1String(names[i]), true);
    for (QString* field : fields)
        *field = DecryptText(*field);
    MasterConnectionString =
        BuildConnectionString(MasterServer, MasterDataBase, MasterDBUser, MasterDBPwd);
    LoginConnectionString =
        BuildConnectionString(LoginServer, LoginDataBase, LoginDBUser, LoginDBPwd);
}
