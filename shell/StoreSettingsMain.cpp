// Stores the connection settings exactly as the server settings dialog does, for set-up scripts:
//   kelvo-store-settings --server S --database D --user U   (the password is read from stdin)
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/frmServerSetLogicUnit.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Stores kelvocrm's connection settings; reads the password from stdin."));
    parser.addHelpOption();
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("Server name."),
                                    QStringLiteral("name"));
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("Database."),
                                      QStringLiteral("name"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Login."),
                                  QStringLiteral("name"));
    parser.addOptions({server, database, user});
    parser.process(app);
    if (!parser.isSet(server) || !parser.isSet(database) || !parser.isSet(user)) {
        std::fputs("kelvo-store-settings: --server, --database and --user are required\n", stderr);
        return 2;
    }

    QTextStream in(stdin);
    const QString password = in.readLine();

    TGobalVariableApp globals;
    TfrmServerSetData data;
    data.Server = parser.value(server).trimmed();
    data.DataBase = parser.value(database).trimmed();
    data.User = parser.value(user).trimmed();
    data.Password = password.trimmed();
    data.Section = globals.ProductKey;
    StoreServerSettings(globals.ServerSetKey, data);
    return 0;
}
