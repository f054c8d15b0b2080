/*
 * Tests how a server string is routed and turned into a connection. RouteOf picks the embedded
 * engine, PostgreSQL or SQL Server from a server name by a built-in rule, which an ini file named
 * through KELVO_SERVERS_FILE can override. OdbcConnectionString builds the ODBC string for a login
 * and driver. AddServerDatabase registers a Qt connection with the driver that belongs to the
 * route. RouteSettings writes each test's settings to a temporary directory and points the
 * variable at them for the object's lifetime, so no settings file already on the machine leaks in.
 */
#include "engine/ServerRoute.h"

#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using kelvo::engine::ServerKind;

// Route settings of the test's own, named through the environment as an administrator's file is.
class RouteSettings {
public:
    // dir_ is declared before path_, so the temporary directory exists before filePath() is
    // called. setenv overwrites any value already there.
    explicit RouteSettings(const QByteArray& text) {
        path_ = dir_.filePath(QStringLiteral("servers.ini"));
        QFile file(path_);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        setenv("KELVO_SERVERS_FILE", path_.toLocal8Bit().constData(), 1);
    }
    // The variable is unset before the members are destroyed. QTemporaryDir then deletes the
    // directory and its file.
    ~RouteSettings() { unsetenv("KELVO_SERVERS_FILE"); }
    // Copies are disallowed because each object owns one directory and unsets the variable when it
    // goes away.
    RouteSettings(const RouteSettings&) = delete;
    RouteSettings& operator=(const RouteSettings&) = delete;

private:
    QTemporaryDir dir_;
    QString path_;
};

struct RouteCase {
    const char* server;
    ServerKind kind;
};

TEST(ServerRoute, NamesGoWhereTheRuleSays) {
    // An empty settings file means only the built-in rule applies.
    const RouteSettings none("");
    const RouteCase cases[] = {
        {".", ServerKind::Embedded},
        {"(LOCAL)", ServerKind::Embedded},
        {"LocalHost", ServerKind::Embedded},
        {"127.0.0.1", ServerKind::Embedded},
        {" localhost ", ServerKind::Embedded},
        {"/srv/kelvo/instance", ServerKind::Embedded},
        {"pg:dbhost", ServerKind::PostgreSql},
        {"PG:dbhost,5433", ServerKind::PostgreSql},
        {"pg:/run/kelvo,5432", ServerKind::PostgreSql},
        {"sales-sql", ServerKind::SqlServer},
        {"sales-sql,1500", ServerKind::SqlServer},
        {"sales-sql\\CRM", ServerKind::SqlServer},
        {"127.0.0.2", ServerKind::SqlServer},
        {"10.0.0.5", ServerKind::SqlServer},
    };
    for (const RouteCase& c : cases)
        EXPECT_EQ(kelvo::engine::RouteOf(QString::fromUtf8(c.server)), c.kind) << c.server;
    // The machine's own host name counts as local even in upper case.
    EXPECT_EQ(kelvo::engine::RouteOf(QSysInfo::machineHostName().toUpper()), ServerKind::Embedded);
}

TEST(ServerRoute, TheSettingsOverrideTheRule) {
    // Lists are comma-separated, and spaces around entries are ignored. An explicit entry beats
    // the rule: localhost goes to SQL Server and pg:kept stays embedded. Names are matched without
    // case and without a ,port suffix, as CRMDB,5433 shows. Unlisted names such as pg:other and
    // (local) still follow the rule.
    const RouteSettings settings("[route]\n"
                                 "postgres=crmdb, CRM.example.com\n"
                                 "sqlserver=localhost\n"
                                 "embedded=pg:kept\n");
    const RouteCase cases[] = {
        {"crmdb", ServerKind::PostgreSql},           {"CRMDB,5433", ServerKind::PostgreSql},
        {"crm.example.com", ServerKind::PostgreSql}, {"localhost", ServerKind::SqlServer},
        {"pg:kept", ServerKind::Embedded},           {"pg:other", ServerKind::PostgreSql},
        {"(local)", ServerKind::Embedded},           {"elsewhere", ServerKind::SqlServer},
    };
    for (const RouteCase& c : cases)
        EXPECT_EQ(kelvo::engine::RouteOf(QString::fromUtf8(c.server)), c.kind) << c.server;
}

// One expected ODBC string for a login and driver. Every field is UTF-8 text.
struct OdbcCase {
    const char* server;
    const char* database;
    const char* user;
    const char* password;
    const char* driver;
    const char* expected;
};

// The cases show three layouts. For FreeTDS a ,port suffix becomes a separate PORT, 1433 when none
// is given. A backslash instance name gets no PORT. Other drivers keep server,port whole in braces
// and add TrustServerCertificate.
TEST(ServerRoute, LoginsMapToOdbcConnectionStrings) {
    const OdbcCase cases[] = {
        {"sales-sql", "kelvocrm", "sa", "secret", "FreeTDS",
         "DRIVER=FreeTDS;SERVER=sales-sql;PORT=1433;TDS_Version=7.1;ClientCharset=UTF-8;"
         "DATABASE=kelvocrm;UID=sa;PWD=secret"},
        {"sales-sql,1500", "crm", "u", "p", "FreeTDS",
         "DRIVER=FreeTDS;SERVER=sales-sql;PORT=1500;TDS_Version=7.1;ClientCharset=UTF-8;"
         "DATABASE=crm;UID=u;PWD=p"},
        {"sales-sql\\CRM", "crm", "u", "p", "FreeTDS",
         "DRIVER=FreeTDS;SERVER=sales-sql\\CRM;TDS_Version=7.1;ClientCharset=UTF-8;"
         "DATABASE=crm;UID=u;PWD=p"},
        {"sales-sql,1500", "crm", "u", "p", "ODBC Driver 18 for SQL Server",
         "DRIVER=ODBC Driver 18 for SQL Server;SERVER={sales-sql,1500};"
         "TrustServerCertificate=yes;DATABASE=crm;UID=u;PWD=p"},
        // Nothing in a value can end its attribute or add another.
        {"h", "db", "sa", "x;UID=evil", "FreeTDS",
         "DRIVER=FreeTDS;SERVER=h;PORT=1433;TDS_Version=7.1;ClientCharset=UTF-8;"
         "DATABASE=db;UID=sa;PWD={x;UID=evil}"},
        {"h", "db", "sa", "a}b;{c", "FreeTDS",
         "DRIVER=FreeTDS;SERVER=h;PORT=1433;TDS_Version=7.1;ClientCharset=UTF-8;"
         "DATABASE=db;UID=sa;PWD={a}}b;{c}"},
        {"h", "my db", "o'brien", " blank ", "FreeTDS",
         "DRIVER=FreeTDS;SERVER=h;PORT=1433;TDS_Version=7.1;ClientCharset=UTF-8;"
         "DATABASE=my db;UID=o'brien;PWD={ blank }"},
        {"h", "客户", "用户", "", "FreeTDS",
         "DRIVER=FreeTDS;SERVER=h;PORT=1433;TDS_Version=7.1;ClientCharset=UTF-8;"
         "DATABASE=客户;UID=用户;PWD={}"},
    };
    // Values with ; or braces, leading or trailing spaces, or no text at all are wrapped in
    // braces, with each } doubled: a}b;{c becomes {a}}b;{c}. Values with inner spaces or
    // apostrophes stay bare.
    for (const OdbcCase& c : cases) {
        kelvo::engine::ServerLogin login;
        login.server = QString::fromUtf8(c.server);
        login.database = QString::fromUtf8(c.database);
        login.user = QString::fromUtf8(c.user);
        login.password = QString::fromUtf8(c.password);
        EXPECT_EQ(
            kelvo::engine::OdbcConnectionString(login, QString::fromUtf8(c.driver)).toStdString(),
            c.expected)
            << c.server << " " << c.password;
    }
}

// The inner scope destroys the first RouteSettings, unsetting the variable, before the empty one
// is made. Without a loginTimeout entry the default is 15.
TEST(ServerRoute, TheDriverAndTimeoutComeFromTheSettings) {
    {
        const RouteSettings settings("[odbc]\ndriver=ODBC Driver 18 for SQL Server\n"
                                     "loginTimeout=4\n");
        EXPECT_EQ(kelvo::engine::SqlServerOdbcDriver(),
                  QStringLiteral("ODBC Driver 18 for SQL Server"));
        EXPECT_EQ(kelvo::engine::DefaultLoginTimeout(), 4);
    }
    const RouteSettings none("");
    EXPECT_EQ(kelvo::engine::DefaultLoginTimeout(), 15);
}

TEST(ServerRoute, EachKindGetsItsDriverAndTheLoginTravelsEscaped) {
    const RouteSettings none("");
    struct {
        const char* server;
        const char* driver;
    } cases[] = {{"(local)", "QKELVO"}, {"pg:dbhost,5433", "QKELVOPG"}, {"sales-sql", "QODBC"}};
    for (const auto& c : cases) {
        const QString name = QStringLiteral("route-") + QString::fromUtf8(c.driver);
        {
            // The aggregate fills server, database, user, password and a login timeout of 3. The
            // password p;w needs braces once it sits in an ODBC string.
            const QSqlDatabase db = kelvo::engine::AddServerDatabase(
                {QString::fromUtf8(c.server), QStringLiteral("crm"), QStringLiteral("sa"),
                 QStringLiteral("p;w"), 3},
                name);
            EXPECT_EQ(db.driverName().toStdString(), c.driver);
            // For ODBC the whole connection string goes into databaseName, and the timeout goes
            // into connect options.
            if (db.driverName() == QLatin1String("QODBC")) {
                // Qt would append its own user and password without escaping them.
                EXPECT_TRUE(db.userName().isEmpty());
                EXPECT_TRUE(db.password().isEmpty());
                EXPECT_TRUE(db.databaseName().endsWith(QStringLiteral("PWD={p;w}")));
                EXPECT_EQ(db.connectOptions(), QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=3"));
            }
        }
        // The inner scope has already destroyed db, so the named connection is not in use when it
        // is removed.
        QSqlDatabase::removeDatabase(name);
    }
}

} // namespace
