// The engine's list statements against hand-written SQLite queries on the same file.
//
// Loads the schema, then 20,000 customers, 25,000 opportunities, 500,000 memos and 100,000
// plans, and times each statement three ways:
//   engine   the T-SQL text through the QKELVO driver as the program's data sets read it: a
//            forward-only QSqlQuery, every value of every row taken as a Qt value
//   emitted  the SQLite text the translator emitted, prepared once, stepped through raw sqlite3
//   twin     a hand-written SQLite query returning the same rows, run the same raw way
// and reports medians, the ratios to the twin, and what a cached translation costs.
//
//   engine_bench [--runs N] [--keep DIR] [--only NAME]   (--only: the statements whose name
//   contains NAME)

#include "bench/BenchDataSet.h"
#include "bench/BenchStatements.h"
#include "bench/BenchTiming.h"
#include "engine/Instance.h"
#include "engine/QKelvoDriver.h"
#include "engine/Session.h"
#include "engine/tsql/ServerClock.h"
#include "engine/tsql/TsqlCatalog.h"
#include "engine/tsql/TsqlTranslator.h"
#include "tests/support/ListStatements.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using bench_statements::CustomerListStatement;
using bench_statements::MemoListStatement;
using bench_statements::PlanListStatement;
using bench_timing::Median;
using bench_timing::ReadThroughDriver;
using bench_timing::TimeMs;
using kelvo::engine::Session;
using kelvo::engine::TsqlError;

namespace {

const QString kCustomerListTwin =
    bench_statements::CustomerListTwinColumns() +
    QStringLiteral(
        "ifnull(c.cCusMemo, '') || char(13) || ifnull(b.cBusOppMemo, '') AS cCusMemo, ") +
    bench_statements::CustomerListTwinMergedColumns() +
    QStringLiteral(
        "substr(ifnull(m.maxdate, '2005-01-01'), 1, 10) AS maxdate, "
        "CAST(julianday(?1) - julianday(substr(ifnull(m.maxdate, '2005-01-01'), 1, 10)) AS "
        "INTEGER) "
        "AS daydiff ") +
    bench_statements::CustomerListTwinFrom() +
    QStringLiteral("ORDER BY cCusGrade, maxdate DESC, cForcastMonth DESC, cCusState");

const char* const kMemoTwinColumns =
    "SELECT a.AutoId, b.cCusFullName, a.cCusCode, substr(a.dCreateDate, 1, 10) AS dcreatedate, "
    "a.dCreateDate AS dcreatedate2, a.cCusMemoTitle, a.cCusMemo, a.cCreatePsn, c.cUserName "
    "FROM CRM_CustomerMemo a LEFT JOIN Bs_Customer b ON a.cCusCode = b.cCusCode "
    "LEFT JOIN Bs_User c ON a.cCreatePsn = c.cUserCode ";

const char* const kPlanTwin =
    "SELECT a.AutoId, b.cCusFullName, b.cCusCode, substr(a.dPlanDate, 1, 10) AS dplandate, "
    "CASE WHEN a.bFinished = 0 THEN CAST(julianday(substr(a.dPlanDate, 1, 10)) - julianday(?1) "
    "AS INTEGER) END AS DayDiff, a.cPlanTitle, a.cFinishMemo, a.cPlanMemo, "
    "c.cUserName AS ccreatepsn, substr(a.dCreateDate, 1, 10) AS dcreatedate, "
    "CASE a.bFinished WHEN 0 THEN '未完成' ELSE '已完成' END AS bfinished, "
    "ifnull(d.cUserName, '') AS cfinishpsn, c.cUserCode, "
    "ifnull(substr(a.dFinishDate, 1, 10), '') AS dfinishdate "
    "FROM CRM_PlanMemo a LEFT JOIN Bs_Customer b ON a.cCusCode = b.cCusCode "
    "LEFT JOIN Bs_User c ON a.cCreatePsn = c.cUserCode "
    "LEFT JOIN Bs_User d ON a.cFinishPsn = d.cUserCode "
    "WHERE a.bFinished = 0 AND a.dPlanDate >= ?2 AND a.dPlanDate < ?3 "
    "ORDER BY dfinishdate DESC, dplandate, ccreatepsn";

const char* const kCustomerCodeTwin =
    "SELECT ?1 || substr(CAST(ifnull(max(substr(cCusCode, 7, 3)), 0) + 1 + 1000 AS TEXT), -3) "
    "AS cCusCode FROM Bs_Customer WHERE cCusCode >= ?1 AND cCusCode < ?1 || char(65535)";

// A hand-run SQLite statement, prepared once: each Run binds its parameters and steps it to the
// end, reading every column in its own storage class.
class RawStatement {
public:
    RawStatement(sqlite3* db, const QString& sql, const QStringList& parameters)
        : parameters_(parameters) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &stmt_,
                               nullptr) != SQLITE_OK)
            throw TsqlError(50000, QString::fromUtf8(sqlite3_errmsg(db)));
    }
    ~RawStatement() { sqlite3_finalize(stmt_); }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    qint64 Run() {
        for (int i = 0; i < parameters_.size(); ++i) {
            const QByteArray value = parameters_[i].toUtf8();
            sqlite3_bind_text(stmt_, i + 1, value.constData(), static_cast<int>(value.size()),
                              SQLITE_TRANSIENT);
        }
        qint64 rows = 0;
        static volatile size_t seen = 0;
        const int columns = sqlite3_column_count(stmt_);
        while (sqlite3_step(stmt_) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(stmt_, c)) {
                case SQLITE_INTEGER:
                    seen = seen + static_cast<size_t>(sqlite3_column_int64(stmt_, c) & 1);
                    break;
                case SQLITE_FLOAT:
                    seen = seen + static_cast<size_t>(sqlite3_column_double(stmt_, c) > 0);
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    sqlite3_column_text(stmt_, c);
                    seen = seen + static_cast<size_t>(sqlite3_column_bytes(stmt_, c));
                    break;
                }
            }
        }
        sqlite3_reset(stmt_);
        return rows;
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    QStringList parameters_;
};

struct Case {
    const char* name;
    QString tsql;
    QString twin;
    QStringList twinParameters;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int runs = 11;
    QString keep;
    QString only;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == u"--runs")
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == u"--keep")
            keep = args[++i];
        else if (args[i] == u"--only")
            only = args[++i];
    }
    QTemporaryDir temporary;
    const QString directory =
        keep.isEmpty() ? temporary.path() + QStringLiteral("/instance") : keep;
    const QString password = QStringLiteral("bench-only-password");

    try {
        const bool fresh = !kelvo::engine::Instance(directory).Exists();
        if (fresh) {
            kelvo::engine::Instance::Create(directory, password);
            Session::Open(directory, QStringLiteral("sa"), password, QStringLiteral("master"))
                ->Execute(QStringLiteral("CREATE DATABASE bench"));
        }
        auto session =
            Session::Open(directory, QStringLiteral("sa"), password, QStringLiteral("bench"));
        if (fresh) {
            std::printf("generating %d customers, %d opportunities, %d memos, %d plans...\n",
                        bench_data::kCustomers, bench_data::kOpportunities, bench_data::kMemos,
                        bench_data::kPlans);
            std::fflush(stdout);
            const double loadMs = TimeMs([&] {
                bench_data::LoadSchema(*session,
                                       QStringLiteral(KELVO_SOURCE_DIR "/data/kelvocrm.sql"));
                bench_data::Generate(*session);
            });
            std::printf("loaded in %.1f s\n", loadMs / 1000);
        }
        sqlite3* db = session->Handle();
        // The translations the session makes: typed by the database's catalog.
        kelvo::engine::tsql::SqliteCatalog catalog(db);
        catalog.Refresh();
        kelvo::engine::RegisterQtDriver();
        QSqlDatabase qt = QSqlDatabase::addDatabase(
            QString::fromLatin1(kelvo::engine::kQtDriverName), QStringLiteral("bench"));
        qt.setHostName(directory);
        qt.setUserName(QStringLiteral("sa"));
        qt.setPassword(password);
        qt.setDatabaseName(QStringLiteral("bench"));
        if (!qt.open())
            throw TsqlError(qt.lastError().nativeErrorCode().toInt(),
                            qt.lastError().databaseText());
        const QDate today = kelvo::engine::ServerNow().date();
        const QString day = today.toString(Qt::ISODate);
        // The customer with the most memos, so that its list is not trivially short.
        const QString busy =
            session
                ->Execute(QStringLiteral("SELECT TOP 1 cCusCode FROM CRM_CustomerMemo GROUP BY "
                                         "cCusCode ORDER BY count(*) DESC"))[0]
                .rows[0][0]
                .toString();

        const std::vector<Case> cases = {
            {"customer list", CustomerListStatement(), kCustomerListTwin, {day}},
            {"memos of one customer",
             MemoListStatement(QStringLiteral("and (cCusCode='%1')").arg(busy)),
             QString::fromUtf8(kMemoTwinColumns) +
                 QStringLiteral("WHERE a.cCusCode = ?1 ORDER BY a.dCreateDate DESC, c.cUserName"),
             {busy}},
            {"memos of this month",
             MemoListStatement(QStringLiteral(
                 "and ((dcreatedate>=CONVERT(CHAR(10),dateadd(day,-30,getdate()),120))and "
                 "(dcreatedate<=CONVERT(CHAR(10),dateadd(day,0,getdate()),120)))")),
             QString::fromUtf8(kMemoTwinColumns) +
                 QStringLiteral("WHERE a.dCreateDate >= ?1 AND a.dCreateDate < ?2 "
                                "ORDER BY a.dCreateDate DESC, c.cUserName"),
             {today.addDays(-30).toString(Qt::ISODate), today.addDays(1).toString(Qt::ISODate)}},
            {"plan list",
             PlanListStatement(),
             QString::fromUtf8(kPlanTwin),
             {day, today.addDays(-31).toString(Qt::ISODate),
              today.addDays(32).toString(Qt::ISODate)}},
            {"customer code",
             list_statements::CustomerCode(),
             QString::fromUtf8(kCustomerCodeTwin),
             {today.toString(QStringLiteral("yyyyMM"))}},
        };

        std::printf("\n%-22s %6s %10s %10s %10s %8s %8s %12s %8s\n", "statement", "rows",
                    "engine ms", "emitted ms", "twin ms", "eng/twin", "emit/twin", "translate us",
                    "of stmt");
        for (const Case& c : cases) {
            if (!QString::fromLatin1(c.name).contains(only))
                continue;
            const auto translated = kelvo::engine::TranslateBatchCached(c.tsql, &catalog);
            RawStatement emitted(db, translated->front().sqlite, {});
            RawStatement handWritten(db, c.twin, c.twinParameters);
            qint64 engineRows = 0;
            qint64 emittedRows = 0;
            qint64 twinRows = 0;
            std::vector<double> engine;
            std::vector<double> raw;
            std::vector<double> twin;
            for (int run = 0; run < runs + 1; ++run) {
                const double e = TimeMs([&] { engineRows = ReadThroughDriver(qt, c.tsql); });
                const double r = TimeMs([&] { emittedRows = emitted.Run(); });
                const double t = TimeMs([&] { twinRows = handWritten.Run(); });
                if (run == 0)
                    continue; // warm-up
                engine.push_back(e);
                raw.push_back(r);
                twin.push_back(t);
            }
            constexpr int kLookups = 20000;
            const double translateUs =
                TimeMs([&] {
                    for (int i = 0; i < kLookups; ++i)
                        kelvo::engine::TranslateBatchCached(c.tsql, &catalog);
                }) *
                1000 / kLookups;
            const double engineMs = Median(engine);
            const double twinMs = Median(twin);
            std::printf(
                "%-22s %6lld %10.3f %10.3f %10.3f %8.2f %8.2f %12.2f %7.3f%%%s\n", c.name,
                static_cast<long long>(engineRows), engineMs, Median(raw), twinMs,
                engineMs / twinMs, Median(raw) / twinMs, translateUs, translateUs / 10 / engineMs,
                engineRows == twinRows && emittedRows == twinRows ? "" : "  ROW COUNTS DIFFER");
        }
    } catch (const TsqlError& error) {
        std::fprintf(stderr, "engine_bench: Msg %d: %s\n", error.Number(),
                     error.Message().toUtf8().constData());
        return 1;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return 0;
}
