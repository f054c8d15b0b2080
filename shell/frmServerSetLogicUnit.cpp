#include "shell/frmServerSetLogicUnit.h"

#include "data/DataBaseOperateADOUnit.h"
#include "data/PublicMethodUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/core/MessageService.h"

#include <QLineEdit>

void TfrmServerSetLogic::ReadServer(const QLineEdit* edit) {
    Data.Server = edit->text().trimmed();
    if (Data.Server.isEmpty())
        Data.Server = QStringLiteral("localhost");
}

void TfrmServerSetLogic::ReadUser(const QLineEdit* edit) {
    Data.User = edit->text().trimmed();
    if (Data.User.isEmpty())
        throw EKelvoError(QStringLiteral("用户名不能为空"));
}

void TfrmServerSetLogic::ReadPassword(const QLineEdit* edit) {
    Data.Password = edit->text().trimmed();
}

void TfrmServerSetLogic::ReadDataBase(const QLineEdit* edit) {
    Data.DataBase = edit->text().trimmed();
    if (Data.DataBase.isEmpty())
        throw EKelvoError(QStringLiteral("数据库不能为空"));
}

void TfrmServerSetLogic::ReadSection(const QLineEdit* edit) {
    Data.Section = edit->text().trimmed();
}

void TfrmServerSetLogic::TestSettings() {
    GobalVariable->ConnectOK = CanConnectTo(Data.Server, Data.DataBase, Data.User, Data.Password);
    if (!GobalVariable->ConnectOK)
        throw EKelvoError(QStringLiteral("数据库连接失败"));
}

void TfrmServerSetLogic::ApplySettings() {
    TGobalVariable& g = *GobalVariable;
    g.MasterServer = Data.Server;
    g.MasterDataBase = Data.DataBase;
    g.MasterDBUser = Data.User;
    g.MasterDBPwd = Data.Password;
    g.MasterConnectionString =
        BuildConnectionString(g.MasterServer, g.MasterDataBase, g.MasterDBUser, g.MasterDBPwd);
    g.LoginServer = Data.Server;
    g.LoginDataBase = Data.DataBase;
    g.LoginDBUser = Data.User;
    g.LoginDBPwd = Data.Password;
    g.LoginConnectionString =
        BuildConnectionString(g.LoginServer, g.LoginDataBase, g.LoginDBUser, g.LoginDBPwd);
    g.ProductKey = Data.Section;
}

void StoreServerSettings(const QString& key, const TfrmServerSetData& data) {
    const QString server = EncryptText(data.Server);
    const QString user = EncryptText(data.User);
    const QString password = EncryptText(data.Password);
    const QString database = EncryptText(data.DataBase);
    WriteRegValue(key, QStringLiteral("MasterServer"), true, server);
    WriteRegValue(key, QStringLiteral("MasterDBUser"), true, user);
    WriteRegValue(key, QStringLiteral("MasterDBPwd"), true, password);
    WriteRegValue(key, QStringLiteral("MasterDataBase"), true, database);
    WriteRegValue(key, QStringLiteral("Section"), true, data.Section);
    WriteRegValue(key, QStringLiteral("LoginServer"), true, server);
    WriteRegValue(key, QStringLiteral("LoginDataBase"), true, database);
    WriteRegValue(key, QStringLiteral("LoginDBUser"), true, user);
    WriteRegValue(key, QStringLiteral("LoginDBPwd"), true, password);
}

void TfrmServerSetLogic::SaveSettings() {
    StoreServerSettings(GobalVariable->ServerSetKey, Data);
}

void TfrmServerSetLogic::SetDefaults() {
    if (GobalVariable->MasterServer.trimmed().isEmpty())
        GobalVariable->MasterServer = QStringLiteral("localhost");
    if (GobalVariable->MasterDataBase.trimmed().isEmpty())
        GobalVariable->MasterDataBase = QStringLiteral("kelvocrm");
}

void TfrmServerSetLogic::FillServer(QLineEdit* edit) const {
    edit->setText(GobalVariable->MasterServer);
}

void TfrmServerSetLogic::FillUser(QLineEdit* edit) const {
    edit->setText(GobalVariable->MasterDBUser);
}

void TfrmServerSetLogic::FillPassword(QLineEdit* edit) const {
    edit->setText(GobalVariable->MasterDBPwd);
}

void TfrmServerSetLogic::FillDataBase(QLineEdit* edit) const {
    edit->setText(GobalVariable->MasterDataBase);
}

void TfrmServerSetLogic::FillSection(QLineEdit* edit) const {
    edit->setText(GobalVariable->ProductKey);
}
