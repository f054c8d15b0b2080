#include "engine/pg/PgRuntime.h"
#include "engine/ServerRoute.h"
#include "engine/tsql/TsqlTranslator.h"
#include "tests/support/NeedsServer.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <libpq-fe.h>

namespace kelvo::engine::test {
namespace {

// A libpq session with the cluster that KELVO_TEST_SERVER names.
PGconn* Connect(const QString& database) {
    const ServerAddress address = ParseServerAddress(qEnvironmentVariable("KELVO_TEST_SERVER"));
    const QByteArray host = address.host.toUtf8();
    const QByteArray port = QByteArray::number(address.port);
    const QByteArray name = database.toUtf8();
    const QByteArray password = qEnvironmentVariable("KELVO_TEST_PASSWORD").toUtf8();
    const char* keys[] = {"host", "port", "dbname", "user", "password", nullptr};
    const char* values[] = {host.constData(),     port.constData(), name.constData(), "sa",
                            password.constData(), nullptr};
    return PQconnectdbParams(keys, values, 0);
}

// The first value of a query, or the server's message when it fails.
QString Value(PGconn* connection, const char* sql) {
    PGresult* result = PQexec(connection, sql);
    QString value;
    if (PQresultStatus(result) == PGRES_TUPLES_OK)
        value = PQntuples(result) > 0 ? QString::fromUtf8(PQgetvalue(result, 0, 0)) : QString();
    else if (PQresultStatus(result) != PGRES_COMMAND_OK)
        value = QStringLiteral("error: ") + QString::fromUtf8(PQresultErrorMessage(result));
    PQclear(result);
    return value;
}

// A database made by an earlier runtime, whose collation made every blank ignorable, gets this
// runtime's collation on its columns, keys and indexes, with its rows.
TEST(PgRuntime, ANewRuntimeMovesAnOlderDatabaseToItsCollation) {
    if (qEnvironmentVariableIsEmpty("KELVO_TEST_SERVER"))
        GTEST_SKIP() << kNeedsPostgresServer;
    PGconn* admin = Connect(QStringLiteral("postgres"));
    ASSERT_EQ(PQstatus(admin), CONNECTION_OK) << PQerrorMessage(admin);
    Value(admin, "DROP DATABASE IF EXISTS kelvo_runtime_upgrade");
    ASSERT_EQ(Value(admin, "CREATE DATABASE kelvo_runtime_upgrade"), QString());
    PGconn* db = Connect(QStringLiteral("kelvo_runtime_upgrade"));
    ASSERT_EQ(PQstatus(db), CONNECTION_OK) << PQerrorMessage(db);
    ASSERT_EQ(Value(db,
                    "CREATE COLLATION tsql (provider = icu, locale = "
                    "'zh-u-ka-shifted-kv-space-ks-level2', deterministic = false);"
                    "CREATE TABLE codes (id bigint PRIMARY KEY, code text COLLATE tsql NOT NULL "
                    "CONSTRAINT uq_codes UNIQUE, name text COLLATE tsql, note text COLLATE \"C\", "
                    "CHECK (name <> 'x y' COLLATE tsql));"
                    "CREATE INDEX ix_codes_name ON codes (name DESC, id);"
                    "INSERT INTO codes VALUES (1, 'ab', 'Zhang San', 'n1'), "
                    "(2, 'cd  ', '张三', 'n2');"
                    "SELECT 'a b' = 'ab' COLLATE tsql"),
              QStringLiteral("t"));

    engine::pg::EnsureRuntime(db);

    EXPECT_EQ(Value(db, "SELECT count(*) FROM pg_attribute a JOIN pg_collation c ON c.oid = "
                        "a.attcollation WHERE a.attrelid = 'codes'::regclass AND "
                        "c.collname = 'tsql' AND c.colliculocale = 'zh-u-ks-level2'"),
              QStringLiteral("2"));
    EXPECT_EQ(Value(db, "SELECT count(*) FROM pg_collation WHERE collname LIKE 'tsql%' "
                        "AND collname <> 'tsqldate'"),
              QStringLiteral("1"));
    EXPECT_EQ(Value(db, "SELECT string_agg(id || code || name || note, ',' ORDER BY id) "
                        "FROM codes"),
              QString::fromUtf8("1abZhang Sann1,2cd  张三n2"));
    EXPECT_EQ(Value(db, "SELECT pg_get_indexdef('uq_codes'::regclass)"),
              QStringLiteral("CREATE UNIQUE INDEX uq_codes ON public.codes USING btree "
                             "(rtrim(code))"));
    EXPECT_EQ(Value(db, "SELECT pg_get_indexdef('ix_codes_name'::regclass)"),
              QStringLiteral("CREATE INDEX ix_codes_name ON public.codes USING btree "
                             "(rtrim(name) DESC, id)"));
    // A blank inside a text counts now; trailing blanks still do not make a new key.
    EXPECT_EQ(Value(db, "INSERT INTO codes VALUES (3, 'a b', 'x', 'n3')"), QString());
    EXPECT_TRUE(Value(db, "INSERT INTO codes VALUES (4, 'CD', 'y', 'n4')").startsWith("error"));
    EXPECT_TRUE(Value(db, "INSERT INTO codes VALUES (5, 'e', 'X Y', 'n5')").startsWith("error"));
    EXPECT_EQ(Value(db, "INSERT INTO codes VALUES (6, 'f', 'xy', 'n6')"), QString());
    // Connecting again changes nothing.
    engine::pg::EnsureRuntime(db);
    EXPECT_EQ(Value(db, "SELECT count(*) FROM codes"), QStringLiteral("4"));

    PQfinish(db);
    Value(admin, "DROP DATABASE kelvo_runtime_upgrade");
    PQfinish(admin);
}

} // namespace
} // namespace kelvo::engine::test
