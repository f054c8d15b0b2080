#include "data/AdoConnectionUnit.h"
#include "data/DataBaseOperateADOUnit.h"

#include <gtest/gtest.h>

TEST(ConnectionString, WithAndWithoutPassword) {
    EXPECT_EQ(BuildConnectionString(QStringLiteral("localhost"), QStringLiteral("kelvocrm"),
                                    QStringLiteral("sa"), QStringLiteral("secret")),
              QStringLiteral("Provider=SQLOLEDB.1;PassWord=secret;Persist Security Info=True;"
                             "User ID=sa;Initial Catalog=kelvocrm;Data Source=localhost"));
    EXPECT_EQ(BuildConnectionString(QStringLiteral("srv"), QStringLiteral("db"),
                                    QStringLiteral("u"), QString()),
              QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=False;"
                             "User ID=u;Initial Catalog=db;Data Source=srv"));
    EXPECT_EQ(BuildConnectionString({}, {}, {}, {}),
              QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=False;"
                             "User ID=;Initial Catalog=;Data Source="));
}

TEST(ConnectionString, EveryValueSurvivesTheRoundTrip) {
    const QString values[] = {QStringLiteral("plain"),
                              QStringLiteral("a;Data Source=evil"),
                              QStringLiteral("quote\"d"),
                              QStringLiteral("both'\";x"),
                              QStringLiteral(" blank "),
                              QStringLiteral("中文密码"),
                              QString()};
    for (const QString& v : values) {
        SCOPED_TRACE(v.toStdString());
        const TConnectionParams p = ParseConnectionString(
            BuildConnectionString(QStringLiteral("srv"), QStringLiteral("db"), v, v));
        EXPECT_EQ(p.server, QStringLiteral("srv"));
        EXPECT_EQ(p.database, QStringLiteral("db"));
        EXPECT_EQ(p.user, v);
        EXPECT_EQ(p.password, v);
    }
}

TEST(ConnectionString, LocalServerNamesGoToTheEmbeddedEngine) {
    for (const char* name : {".", "(local)", "LocalHost", "127.0.0.1", "/tmp/instance"})
        EXPECT_TRUE(IsEmbeddedServer(QString::fromUtf8(name))) << name;
    for (const char* name : {"sqlserver.example.com", "10.0.0.5", ""})
        EXPECT_FALSE(IsEmbeddedServer(QString::fromUtf8(name))) << name;
}
