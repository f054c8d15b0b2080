#include "engine/ServerRoute.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>

namespace kelvo::engine {
namespace {

const QString kPgPrefix = QStringLiteral("pg:");
constexpr int kDefaultLoginTimeout = 15;
constexpr int kSqlServerPort = 1433;

QString SettingsFile() {
    const QString named = qEnvironmentVariable("KELVO_SERVERS_FILE");
    if (!named.isEmpty())
        return named;
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/kelvo/servers.ini");
    if (QFileInfo::exists(user))
        return user;
    return QStringLiteral("/etc/kelvo/servers.ini");
}

QStringList ListSetting(const QSettings& settings, const QString& key) {
    QStringList names;
    for (const QString& name : settings.value(key).toStringList()) {
        for (const QString& part : name.split(QLatin1Char(','))) {
            if (!part.trimmed().isEmpty())
                names << part.trimmed().toLower();
        }
    }
    return names;
}

bool IsLocalName(const QString& server) {
    const QString trimmed = server.trimmed();
    if (!trimmed.isEmpty() && QDir::isAbsolutePath(trimmed))
        return true;
    const QString s = trimmed.toLower();
    return s == QLatin1String(".") || s == QLatin1String("(local)") ||
           s == QLatin1String("localhost") || s == QLatin1String("127.0.0.1") ||
           (!s.isEmpty() && s == QSysInfo::machineHostName().toLower());
}

// A driver name registered with the ODBC driver manager.
bool OdbcDriverRegistered(const QString& name) {
    const QString folder = qEnvironmentVariable("ODBCSYSINI", QStringLiteral("/etc"));
    const QSettings drivers(folder + QStringLiteral("/odbcinst.ini"), QSettings::IniFormat);
    return drivers.childGroups().contains(name);
}

} // namespace

ServerKind RouteOf(const QString& server) {
    const QString s = server.trimmed().toLower();
    const QSettings settings(SettingsFile(), QSettings::IniFormat);
    const QString host = ParseServerAddress(s).host;
    const std::pair<const char*, ServerKind> kinds[] = {{"route/embedded", ServerKind::Embedded},
                                                        {"route/postgres", ServerKind::PostgreSql},
                                                        {"route/sqlserver", ServerKind::SqlServer}};
    for (const auto& [key, kind] : kinds) {
        const QStringList names = ListSetting(settings, QString::fromLatin1(key));
        if (!s.isEmpty() && (names.contains(s) || names.contains(host)))
            return kind;
    }
    if (s.startsWith(kPgPrefix))
        return ServerKind::PostgreSql;
    if (IsLocalName(server))
        return ServerKind::Embedded;
    return ServerKind::SqlServer;
}

ServerAddress ParseServerAddress(const QString& server) {
    QString s = server.trimmed();
    if (s.startsWith(kPgPrefix, Qt::CaseInsensitive))
        s = s.mid(kPgPrefix.size());
    ServerAddress address;
    const qsizetype comma = s.lastIndexOf(QLatin1Char(','));
    if (comma >= 0) {
        bool ok = false;
        const int port = s.mid(comma + 1).trimmed().toInt(&ok);
        if (ok && port > 0 && port < 65536) {
            address.port = port;
            s = s.left(comma).trimmed();
        }
    }
    const qsizetype slash = s.indexOf(QLatin1Char('\\'));
    if (slash > 0) {
        address.instance = s.mid(slash + 1);
        s = s.left(slash);
    }
    address.host = s;
    return address;
}

QString OdbcValue(const QString& value) {
    static const QString kSpecial = QStringLiteral(";{}=[](),?*!@");
    bool plain = !value.isEmpty() && !value.front().isSpace() && !value.back().isSpace();
    for (qsizetype i = 0; plain && i < value.size(); ++i)
        plain = !kSpecial.contains(value[i]);
    if (plain)
        return value;
    QString doubled = value;
    doubled.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + doubled + QLatin1Char('}');
}

QString OdbcConnectionString(const ServerLogin& login, const QString& driver) {
    const ServerAddress address = ParseServerAddress(login.server);
    const bool freeTds = driver.contains(QLatin1String("tds"), Qt::CaseInsensitive);
    QString server = address.host;
    if (!address.instance.isEmpty())
        server += QLatin1Char('\\') + address.instance;
    QStringList parts{QStringLiteral("DRIVER=") + OdbcValue(driver)};
    if (freeTds) {
        // FreeTDS takes the port apart from the host; a named instance finds its own port.
        parts << QStringLiteral("SERVER=") + OdbcValue(server);
        if (address.instance.isEmpty())
            parts << QStringLiteral("PORT=%1").arg(address.port > 0 ? address.port
                                                                    : kSqlServerPort);
        parts << QStringLiteral("TDS_Version=7.1") << QStringLiteral("ClientCharset=UTF-8");
    } else {
        if (address.port > 0)
            server += QStringLiteral(",%1").arg(address.port);
        parts << QStringLiteral("SERVER=") + OdbcValue(server)
              << QStringLiteral("TrustServerCertificate=yes");
    }
    parts << QStringLiteral("DATABASE=") + OdbcValue(login.database)
          << QStringLiteral("UID=") + OdbcValue(login.user)
          << QStringLiteral("PWD=") + OdbcValue(login.password);
    return parts.join(QLatin1Char(';'));
}

QString SqlServerOdbcDriver() {
    const QSettings settings(SettingsFile(), QSettings::IniFormat);
    const QString chosen = settings.value(QStringLiteral("odbc/driver")).toString().trimmed();
    if (!chosen.isEmpty())
        return chosen;
    for (const char* microsoft :
         {"ODBC Driver 18 for SQL Server", "ODBC Driver 17 for SQL Server"}) {
        if (OdbcDriverRegistered(QString::fromLatin1(microsoft)))
            return QString::fromLatin1(microsoft);
    }
    if (OdbcDriverRegistered(QStringLiteral("FreeTDS")))
        return QStringLiteral("FreeTDS");
    // Debian's tdsodbc, when the driver manager does not list it.
    return QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so");
}

int DefaultLoginTimeout() {
    const QSettings settings(SettingsFile(), QSettings::IniFormat);
    bool ok = false;
    const int seconds = settings.value(QStringLiteral("odbc/loginTimeout")).toInt(&ok);
    return ok && seconds > 0 ? seconds : kDefaultLoginTimeout;
}

QSqlDatabase AddServerDatabase(const ServerLogin& login, const QString& connectionName) {
    const int timeout = login.loginTimeout > 0 ? login.loginTimeout : DefaultLoginTimeout();
    QSqlDatabase db;
    switch (RouteOf(login.server)) {
    case ServerKind::Embedded:
        db = QSqlDatabase::addDatabase(QStringLiteral("QKELVO"), connectionName);
        db.setHostName(login.server.trimmed());
        db.setUserName(login.user);
        db.setPassword(login.password);
        db.setDatabaseName(login.database);
        break;
    case ServerKind::PostgreSql: {
        const ServerAddress address = ParseServerAddress(login.server);
        db = QSqlDatabase::addDatabase(QStringLiteral("QKELVOPG"), connectionName);
        db.setHostName(address.host);
        if (address.port > 0)
            db.setPort(address.port);
        db.setUserName(login.user);
        db.setPassword(login.password);
        db.setDatabaseName(login.database);
        db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(timeout));
        break;
    }
    case ServerKind::SqlServer:
        db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
        // The login travels inside the connection string, escaped: Qt would append it unescaped.
        db.setDatabaseName(OdbcConnectionString(login, SqlServerOdbcDriver()));
        // FreeTDS waits forever on a server that accepts and never answers.
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(timeout));
        break;
    }
    return db;
}

} // namespace kelvo::engine
