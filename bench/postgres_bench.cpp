// The engine's list statements on a PostgreSQL server against hand-written PostgreSQL queries on
// the same data (the engine benchmark's data set, loaded through the driver). The schema indexes
// text keys without their trailing blanks (rtrim), so the hand-written queries look keys up so.
//
// Times each statement three ways:
//   driver   the T-SQL text through the QKELVOPG driver as the program's data sets read it
//   emitted  the PostgreSQL text the translator emitted, run through libpq
//   twin     a hand-written PostgreSQL query returning the same rows, run through libpq
// and reports medians and the ratios to the twin.
//
//   postgres_bench --server pg:<host or socket folder>,<port> --user U --password P
//                  [--database kelvo_bench] [--runs N] [--reload] [--explain] [--only NAME]
// The database is created and loaded when it does not exist (or with --reload). --only times one
// statement by its name ("plan list"), as for a profiler. --explain prints
// each statement's emitted text and the plans PostgreSQL ran for it and for its twin.

#include "bench/BenchDataSet.h"
#include "bench/BenchStatements.h"
#include "bench/BenchTiming.h"
#include "engine/ServerRoute.h"
#include "engine/pg/PgCatalog.h"
#include "engine/pg/PgDriver.h"
#include "engine/tsql/ServerClock.h"
#include "engine/tsql/TsqlTranslator.h"
#include "tests/support/ListStatements.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

using bench_timing::Median;
using bench_timing::ReadThroughDriver;
using bench_timing::TimeMs;

namespace {

const QString kCustomerListTwin =
    bench_statements::CustomerListTwinColumns() +
    QStringLiteral(
        "coalesce(c.cCusMemo, '') || chr(13) || coalesce(b.cBusOppMemo, '') AS cCusMemo, ") +
    bench_statements::CustomerListTwinMergedColumns() +
    QStringLiteral(
        "substr(coalesce(m.maxdate, '2005-01-01'), 1, 10) AS maxdate, "
        "CAST($1 AS date) - CAST(substr(coalesce(m.maxdate, '2005-01-01'), 1, 10) AS date) "
        "AS daydiff ") +
    bench_statements::CustomerListTwinFrom() +
    QStringLiteral("ORDER BY cCusGrade NULLS FIRST, maxdate DESC, cForcastMonth DESC NULLS LAST, "
                   "cCusState NULLS FIRST");

const char* const kMemoTwinColumns =
    "SELECT a.AutoId, b.cCusFullName, a.cCusCode, substr(a.dCreateDate, 1, 10) AS dcreatedate, "
    "a.dCreateDate AS dcreatedate2, a.cCusMemoTitle, a.cCusMemo, a.cCreatePsn, c.cUserName "
    "FROM CRM_CustomerMemo a LEFT JOIN Bs_Customer b ON %1 "
    "LEFT JOIN Bs_User c ON a.cCreatePsn = c.cUserCode ";

const char* const kPlanTwin =
    "SELECT a.AutoId, b.cCusFullName, b.cCusCode, substr(a.dPlanDate, 1, 10) AS dplandate, "
    "CASE WHEN a.bFinished = 0 THEN CAST(substr(a.dPlanDate, 1, 10) AS date) - CAST($1 AS date) "
    "END AS DayDiff, a.cPlanTitle, a.cFinishMemo, a.cPlanMemo, "
    "c.cUserName AS ccreatepsn, substr(a.dCreateDate, 1, 10) AS dcreatedate, "
    "CASE a.bFinished WHEN 0 THEN '未完成' ELSE '已完成' END AS bfinished, "
    "coalesce(d.cUserName, '') AS cfinishpsn, c.cUserCode, "
    "coalesce(substr(a.dFinishDate, 1, 10), '') AS dfinishdate "
    "FROM CRM_PlanMemo a LEFT JOIN Bs_Customer b ON a.cCusCode = b.cCusCode "
    "LEFT JOIN Bs_User c ON a.cCreatePsn = c.cUserCode "
    "LEFT JOIN Bs_User d ON a.cFinishPsn = d.cUserCode "
    "WHERE a.bFinished = 0 AND a.dPlanDate >= $2 AND a.dPlanDate < $3 "
    "ORDER BY dfinishdate DESC, dplandate, ccreatepsn NULLS FIRST";

const char* const kCustomerCodeTwin =
    "SELECT $1 || right(CAST(coalesce(CAST(max(substr(cCusCode, 7, 3)) AS integer), 0) + 1001 "
    "AS text), 3) AS cCusCode FROM Bs_Customer WHERE rtrim(cCusCode) >= $1 AND rtrim(cCusCode) < "
    "$1 || chr(65535)";

struct Case {
    const char* name;
    QString tsql;
    QString twin;
    QStringList twinParameters;
};

// A statement through libpq with its parameters as text.
PGresult* ExecText(PGconn* connection, const QString& sql, const QStringList& parameters) {
    const QByteArray text = sql.toUtf8();
    std::vector<QByteArray> values;
    std::vector<const char*> pointers;
    for (const QString& p : parameters)
        values.push_back(p.toUtf8());
    for (const QByteArray& v : values)
        pointers.push_back(v.constData());
    return PQexecParams(connection, text.constData(), static_cast<int>(pointers.size()), nullptr,
                        pointers.data(), nullptr, nullptr, 0);
}

// A statement run through libpq as it is: parameters as text, every value read.
qint64 RunRaw(PGconn* connection, const QString& sql, const QStringList& parameters) {
    PGresult* result = ExecText(connection, sql, parameters);
    if (PQresultStatus(result) != PGRES_TUPLES_OK) {
        const std::string message = PQresultErrorMessage(result);
        PQclear(result);
        throw std::runtime_error(message);
    }
    static volatile size_t seen = 0;
    const int rows = PQntuples(result);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < PQnfields(result); ++c)
            seen = seen + static_cast<size_t>(PQgetlength(result, r, c));
    }
    PQclear(result);
    return rows;
}

void Exec(QSqlDatabase& db, const QString& sql, const QVariantList& values = {}) {
    QSqlQuery query(db);
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw std::runtime_error(query.lastError().text().toStdString());
}

// The plan PostgreSQL ran for a statement, with its timings.
void PrintPlan(PGconn* connection, const char* title, const QString& sql,
               const QStringList& parameters) {
    PGresult* result =
        ExecText(connection, QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) ") + sql, parameters);
    std::printf("--- %s\n", title);
    if (PQresultStatus(result) != PGRES_TUPLES_OK)
        std::printf("%s", PQresultErrorMessage(result));
    for (int r = 0; r < PQntuples(result); ++r)
        std::printf("%s\n", PQgetvalue(result, r, 0));
    PQclear(result);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString server;
    QString user = QStringLiteral("sa");
    QString password;
    QString database = QStringLiteral("kelvo_bench");
    int runs = 11;
    bool reload = false;
    bool explain = false;
    QString only;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == u"--reload")
            reload = true;
        else if (args[i] == u"--explain")
            explain = true;
        else if (i + 1 < args.size() && args[i] == u"--only")
            only = args[++i];
        else if (i + 1 < args.size() && args[i] == u"--server")
            server = args[++i];
        else if (i + 1 < args.size() && args[i] == u"--user")
            user = args[++i];
        else if (i + 1 < args.size() && args[i] == u"--password")
            password = args[++i];
        else if (i + 1 < args.size() && args[i] == u"--database")
            database = args[++i];
        else if (i + 1 < args.size() && args[i] == u"--runs")
            runs = std::max(1, args[++i].toInt());
    }
    if (kelvo::engine::RouteOf(server) != kelvo::engine::ServerKind::PostgreSql) {
        std::fprintf(stderr, "postgres_bench: --server must name a PostgreSQL server (pg:...)\n");
        return 2;
    }
    kelvo::engine::RegisterPgDriver();
    try {
        bool load = reload;
        {
            QSqlDatabase admin = kelvo::engine::AddServerDatabase(
                {server, QStringLiteral("postgres"), user, password, 0}, QStringLiteral("admin"));
            if (!admin.open())
                throw std::runtime_error(admin.lastError().text().toStdString());
            if (reload)
                Exec(admin, QStringLiteral("DROP DATABASE ") + database);
            QSqlQuery create(admin);
            if (create.exec(QStringLiteral("CREATE DATABASE ") + database))
                load = true;
            admin.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("admin"));
        QSqlDatabase db = kelvo::engine::AddServerDatabase({server, database, user, password, 0},
                                                           QStringLiteral("bench"));
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        if (load) {
            std::printf("generating %d customers, %d opportunities, %d memos, %d plans...\n",
                        bench_data::kCustomers, bench_data::kOpportunities, bench_data::kMemos,
                        bench_data::kPlans);
            std::fflush(stdout);
            const double loadMs = TimeMs([&] {
                QFile script(QStringLiteral(KELVO_SOURCE_DIR "/data/kelvocrm.sql"));
                if (!script.open(QIODevice::ReadOnly))
                    throw std::runtime_error("cannot read the schema script");
                for (const QString& batch :
                     kelvo::engine::SplitBatches(QString::fromUtf8(script.readAll())))
                    Exec(db, batch);
                bench_data::Generate(bench_data::TWriter{
                    [&](const QString& sql, const QVariantList& values) { Exec(db, sql, values); },
                    [&] { db.transaction(); },
                    [&] {
                        db.commit();
                    }});
            });
            std::printf("loaded in %.1f s\n", loadMs / 1000);
        }
        auto* connection = static_cast<PGconn*>(db.driver()->handle().value<void*>());
        PQclear(PQexec(connection, "ANALYZE"));
        const kelvo::engine::pg::PgCatalog catalog(connection);

        const QDate today = kelvo::engine::ServerNow().date();
        const QString day = today.toString(Qt::ISODate);
        QSqlQuery busyQuery(db);
        busyQuery.exec(QStringLiteral("SELECT TOP 1 cCusCode FROM CRM_CustomerMemo GROUP BY "
                                      "cCusCode ORDER BY count(*) DESC"));
        busyQuery.next();
        const QString busy = busyQuery.value(0).toString();
        busyQuery.finish();

        const std::vector<Case> cases = {
            {"customer list", bench_statements::CustomerListStatement(), kCustomerListTwin, {day}},
            {"memos of one customer",
             bench_statements::MemoListStatement(QStringLiteral("and (cCusCode='%1')").arg(busy)),
             // One customer's memos find it by the index on its code.
             QString::fromUtf8(kMemoTwinColumns)
                     .arg(QStringLiteral("rtrim(a.cCusCode) = rtrim(b.cCusCode)")) +
                 QStringLiteral("WHERE rtrim(a.cCusCode) = $1 ORDER BY a.dCreateDate DESC, "
                                "c.cUserName NULLS FIRST"),
             {busy}},
            {"memos of this month",
             bench_statements::MemoListStatement(QStringLiteral(
                 "and ((dcreatedate>=CONVERT(CHAR(10),dateadd(day,-30,getdate()),120))and "
                 "(dcreatedate<=CONVERT(CHAR(10),dateadd(day,0,getdate()),120)))")),
             QString::fromUtf8(kMemoTwinColumns).arg(QStringLiteral("a.cCusCode = b.cCusCode")) +
                 QStringLiteral("WHERE a.dCreateDate >= $1 AND a.dCreateDate < $2 "
                                "ORDER BY a.dCreateDate DESC, c.cUserName NULLS FIRST"),
             {today.addDays(-30).toString(Qt::ISODate), today.addDays(1).toString(Qt::ISODate)}},
            {"plan list",
             bench_statements::PlanListStatement(),
             QString::fromUtf8(kPlanTwin),
             {day, today.addDays(-31).toString(Qt::ISODate),
              today.addDays(32).toString(Qt::ISODate)}},
            {"customer code",
             list_statements::CustomerCode(),
             QString::fromUtf8(kCustomerCodeTwin),
             {today.toString(QStringLiteral("yyyyMM"))}},
        };

        std::printf("\n%-22s %6s %10s %10s %10s %8s %9s\n", "statement", "rows", "driver ms",
                    "emitted ms", "twin ms", "drv/twin", "emit/twin");
        for (const Case& c : cases) {
            if (!only.isEmpty() && only != QLatin1String(c.name))
                continue;
            // The text the driver sends: translated with the server's catalog.
            const QString emittedSql = kelvo::engine::TranslateBatch(
                                           c.tsql, &catalog, kelvo::engine::SqlDialect::PostgreSql)
                                           .front()
                                           .sqlite;
            if (explain) {
                std::printf("\n=== %s\n%s\n", c.name, emittedSql.toUtf8().constData());
                PrintPlan(connection, "emitted", emittedSql, {});
                PrintPlan(connection, "twin", c.twin, c.twinParameters);
                continue;
            }
            qint64 driverRows = 0;
            qint64 emittedRows = 0;
            qint64 twinRows = 0;
            std::vector<double> driver;
            std::vector<double> emitted;
            std::vector<double> twin;
            for (int run = 0; run < runs + 1; ++run) {
                const double d = TimeMs([&] { driverRows = ReadThroughDriver(db, c.tsql); });
                const double e = TimeMs([&] { emittedRows = RunRaw(connection, emittedSql, {}); });
                const double t =
                    TimeMs([&] { twinRows = RunRaw(connection, c.twin, c.twinParameters); });
                if (run == 0)
                    continue; // warm-up
                driver.push_back(d);
                emitted.push_back(e);
                twin.push_back(t);
            }
            const double twinMs = Median(twin);
            std::printf("%-22s %6lld %10.3f %10.3f %10.3f %8.2f %9.2f%s\n", c.name,
                        static_cast<long long>(driverRows), Median(driver), Median(emitted), twinMs,
                        Median(driver) / twinMs, Median(emitted) / twinMs,
                        driverRows == twinRows ? "" : "  ROW COUNTS DIFFER");
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "postgres_bench: %s\n", error.what());
        return 1;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return 0;
}
