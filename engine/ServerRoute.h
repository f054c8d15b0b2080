#pragma once

#include <QSqlDatabase>
#include <QString>

// Which server a server name leads to, and the Qt SQL connection that reaches it. The one place
// where kelvocrm, kelvosql and dbattach decide this.
//
// The rule, in this order:
//   1. a name listed in the route settings goes where they say;
//   2. a name beginning with "pg:" is a PostgreSQL server: "pg:host", "pg:host,port", or
//      "pg:/socket/folder,port" for a server on a Unix socket;
//   3. ".", "(local)", "localhost", "127.0.0.1", this machine's name (any letter case) and an
//      absolute path are the embedded engine;
//   4. every other name is a SQL Server reached over ODBC: "host", "host,port" or
//      "host\instance".
//
// Route settings: the INI file "kelvo/servers.ini" in the user's configuration folder, else
// /etc/kelvo/servers.ini (the environment variable KELVO_SERVERS_FILE names another file):
//   [route]
//   postgres=crmdb, crmdb.example.com     (names, comma separated, for each of
//   sqlserver=sales-sql                    embedded, postgres and sqlserver)
//   [odbc]
//   driver=ODBC Driver 18 for SQL Server   (else Microsoft's driver when installed, else FreeTDS)
//   loginTimeout=15                        (seconds; also the PostgreSQL connect timeout)

namespace kelvo::engine {

enum class ServerKind { Embedded, PostgreSql, SqlServer };

ServerKind RouteOf(const QString& server);

// What a connection string names, with the login timeout in seconds (0: the setting's).
struct ServerLogin {
    QString server;
    QString database;
    QString user;
    QString password;
    int loginTimeout = 0;
};

// A host and port out of "host", "host,port" and "pg:host,port"; port 0 when not written.
struct ServerAddress {
    QString host;
    int port = 0;
    QString instance; // "host\instance"
};
ServerAddress ParseServerAddress(const QString& server);

// An ODBC attribute value: bare when nothing in it means anything to the driver manager, else
// in braces with "}" doubled, so that no value can end its attribute or add another.
QString OdbcValue(const QString& value);

// The ODBC connection string of a SQL Server login for the given ODBC driver name.
QString OdbcConnectionString(const ServerLogin& login, const QString& driver);

// The ODBC driver for SQL Server: the setting, else Microsoft's when registered, else FreeTDS.
QString SqlServerOdbcDriver();

// The login timeout of the settings, in seconds.
int DefaultLoginTimeout();

// Adds the Qt connection `connectionName` set up for the login's server; it is not opened. The
// program registers the engine's drivers at its start.
QSqlDatabase AddServerDatabase(const ServerLogin& login, const QString& connectionName);

} // namespace kelvo::engine
