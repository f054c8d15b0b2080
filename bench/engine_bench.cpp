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
//   engine_bench [--runs N] [--keep DIR]

#include "engine/Instance.h"
#include "engine/QKelvoDriver.h"
#include "engine/Session.h"
#include "engine/tsql/TsqlTranslator.h"
#include "tests/support/ListStatements.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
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

using kelvo::engine::Session;
using kelvo::engine::TsqlError;

namespace {

constexpr int kCustomers = 20000;
constexpr int kOpportunities = 25000;
constexpr int kMemos = 500000;
constexpr int kPlans = 100000;
constexpr int kUsers = 20;

const char* const kStates[] = {"普通客户", "暂选客户", "目标客户", "商机客户",
                               "成交客户", "尾款客户", "暂停客户", "非客户"};
const char* const kGrades[] = {"01-未跟进", "02-跟进中", "11-重要",   "12-容易",
                               "13-小单",   "16-已签",   "17-已回款", ""};
const char* const kCities[] = {"北京", "上海", "广州", "深圳", "杭州", "南京", "成都", "武汉"};
const char* const kTrades[] = {"科技", "物流", "电子", "金融", "建设", "餐饮", "机械", "医药"};

QString Stamp(const QDateTime& when) {
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// The list statements with the where parts their windows set for these runs.
QStringList WhereParts(int index, const QString& part) {
    QStringList parts = list_statements::DefaultWhereParts();
    parts[index] = part;
    return parts;
}

QString CustomerListStatement() {
    return list_statements::AssembleStatement(list_statements::CustomerSelect(),
                                              WhereParts(0, QStringLiteral("and(")),
                                              list_statements::CustomerOrder());
}

const char* const kCustomerListTwin =
    "SELECT c.AutoId AS AutoId_Cus, c.cCusCode, c.cCusFullName, c.cCusName, "
    "c.mForcastMoney AS mForcastMoney_Cus, c.cForcastMonth AS cForcastMonth_Cus, "
    "c.cCusState AS cCusState_Cus, c.cCusGrade AS cCusGrade_Cus, c.cCreatePsn, c.dCreateDate, "
    "c.cCusMemo AS cCusMemo_Cus, c.cCusAddRessMx, c.cCusMainPerson, c.cMainPersonZw, c.cCusPhone, "
    "c.cCusMobile, c.cCusFax, c.cCusEmail, c.cEntType, c.cCreaName, c.cLastName, c.cXsCusStatus, "
    "c.cSourcePerson, c.cUserStatus, c.iFzSalerId, c.cFzSalerName, c.iTelStaffId, c.cTelStaffName, "
    "c.iFwZrId, c.cFwZrName, c.iFwJyId, c.cFwJyName, c.cGradeName, c.cTelGrade, c.cFwGradeName, "
    "c.cIndustryCode, c.cIndustryName, b.AutoId AS AutoId_BusOpp, b.cBusOppCode, b.cBusOppState, "
    "b.cBusOppType, b.mForcastMoney AS mForcastMoney_BusOpp, "
    "b.cForcastMonth AS cForcastMonth_BusOpp, b.cBusOppMemo, "
    "b.cForcastTypeName AS cBusOppForcastTypeName, b.cCreatePsnCode AS cBusOppCreatePsnCode, "
    "u.cUserName AS cBusOppCreatePsnName, "
    "ifnull(c.cCusMemo, '') || char(13) || ifnull(b.cBusOppMemo, '') AS cCusMemo, "
    "CASE WHEN b.cBusOppCode IS NOT NULL THEN b.mForcastMoney ELSE c.mForcastMoney END "
    "AS mForcastMoney, "
    "CASE WHEN b.cBusOppCode IS NOT NULL THEN b.cForcastMonth ELSE c.cForcastMonth END "
    "AS cForcastMonth, "
    "CASE WHEN b.cBusOppCode IS NOT NULL AND b.cBusOppState <> '' THEN b.cBusOppState "
    "ELSE c.cCusState END AS cCusState, "
    "CASE WHEN b.cBusOppCode IS NOT NULL AND b.cBusOppType <> '' THEN b.cBusOppType "
    "ELSE c.cCusGrade END AS cCusGrade, "
    "substr(ifnull(m.maxdate, '2005-01-01'), 1, 10) AS maxdate, "
    "CAST(julianday(?1) - julianday(substr(ifnull(m.maxdate, '2005-01-01'), 1, 10)) AS INTEGER) "
    "AS daydiff "
    "FROM Bs_Customer c "
    "LEFT JOIN CRM_BusinessOpportunity b ON c.cCusCode = b.cCusCode "
    "LEFT JOIN Bs_User u ON b.cCreatePsnCode = u.cUserCode "
    "LEFT JOIN (SELECT cCusCode, max(dCreateDate) AS maxdate FROM CRM_CustomerMemo "
    "GROUP BY cCusCode) m ON m.cCusCode = c.cCusCode "
    "ORDER BY cCusGrade, maxdate DESC, cForcastMonth DESC, cCusState";

QString MemoListStatement(const QString& defined1) {
    return list_statements::AssembleStatement(
        list_statements::MemoSelect(), WhereParts(3, defined1), list_statements::MemoOrder());
}

const char* const kMemoTwinColumns =
    "SELECT a.AutoId, b.cCusFullName, a.cCusCode, substr(a.dCreateDate, 1, 10) AS dcreatedate, "
    "a.dCreateDate AS dcreatedate2, a.cCusMemoTitle, a.cCusMemo, a.cCreatePsn, c.cUserName "
    "FROM CRM_CustomerMemo a LEFT JOIN Bs_Customer b ON a.cCusCode = b.cCusCode "
    "LEFT JOIN Bs_User c ON a.cCreatePsn = c.cUserCode ";

QString PlanListStatement() {
    QStringList parts = WhereParts(
        3, QStringLiteral("and ((dPlanDate>=CONVERT(CHAR(10),dateadd(day,-31,getdate()),120))and "
                          "(dPlanDate<=CONVERT(CHAR(10),dateadd(day,31,getdate()),120)))"));
    parts[1] = QStringLiteral("(bFinished='未完成')");
    return list_statements::AssembleStatement(list_statements::PlanSelect(), parts,
                                              list_statements::PlanOrder());
}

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
    "AS cCusCode FROM Bs_Customer WHERE cCusCode >= ?1 AND cCusCode < ?1 || ':'";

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

// Reads a statement through the driver the way the program's data sets do.
qint64 ReadThroughDriver(const QSqlDatabase& db, const QString& tsql) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(tsql))
        throw TsqlError(query.lastError().nativeErrorCode().toInt(),
                        query.lastError().databaseText());
    const int columns = query.record().count();
    qint64 rows = 0;
    static volatile int seen = 0;
    while (query.next()) {
        ++rows;
        for (int c = 0; c < columns; ++c)
            seen = seen + (query.value(c).isNull() ? 0 : 1);
    }
    return rows;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double TimeMs(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void LoadSchema(Session& session) {
    QFile file(QStringLiteral(KELVO_SOURCE_DIR "/data/kelvocrm.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw TsqlError(0, QStringLiteral("cannot read the schema script"));
    for (const QString& batch : kelvo::engine::SplitBatches(QString::fromUtf8(file.readAll())))
        session.Execute(batch);
}

void Generate(Session& session) {
    QRandomGenerator random(20240601);
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.date();
    auto pick = [&](const auto& list) {
        return QString::fromUtf8(list[random.bounded(static_cast<int>(std::size(list)))]);
    };
    auto userCode = [](int i) {
        return QStringLiteral("u%1").arg(i, 2, 10, QLatin1Char('0'));
    };

    session.BeginTransaction();
    for (int u = 0; u < kUsers; ++u)
        session.Execute(QStringLiteral("INSERT INTO Bs_User (cUserCode, cUserName, cPwd, "
                                       "cRoleName) VALUES (?, ?, '', ?)"),
                        {userCode(u), QStringLiteral("用户%1").arg(u),
                         u == 0 ? QStringLiteral("admin") : QStringLiteral("user")});

    QStringList customers;
    for (int i = 0; i < kCustomers; ++i) {
        const QDate created = today.addMonths(-(i % 24));
        const QString code = created.toString(QStringLiteral("yyyyMM")) +
                             QStringLiteral("%1").arg(i / 24 + 1, 3, 10, QLatin1Char('0'));
        customers << code;
        const QString trade = pick(kTrades);
        session.Execute(
            QStringLiteral("INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, "
                           "cCreatePsn, dCreateDate, mForcastMoney, cForcastMonth, cCusState, "
                           "cCusGrade, cCusPhone) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {code, pick(kCities) + trade + QStringLiteral("有限公司%1").arg(i),
             trade + QString::number(i), QStringLiteral("客户备注 %1").arg(i),
             userCode(random.bounded(kUsers)), Stamp(QDateTime(created, QTime(9, 0))),
             random.bounded(100000), today.addMonths(random.bounded(12)).toString("yyyy.MM"),
             pick(kStates), pick(kGrades), QStringLiteral("010-%1").arg(random.bounded(10000000))});
    }
    for (int i = 0; i < kOpportunities; ++i) {
        const QString code = today.addMonths(-(i % 30)).toString(QStringLiteral("yyyyMM")) +
                             QStringLiteral("%1").arg(i / 30 + 1, 3, 10, QLatin1Char('0'));
        session.Execute(
            QStringLiteral("INSERT INTO CRM_BusinessOpportunity (cBusOppCode, cCusCode, "
                           "cBusOppState, cBusOppType, mForcastMoney, cForcastMonth, cBusOppMemo, "
                           "cForcastTypeName, cCreatePsnCode, dEditDate) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {code, customers[i % kCustomers], pick(kStates), pick(kGrades), random.bounded(200000),
             today.addMonths(random.bounded(12)).toString("yyyy.MM"),
             QStringLiteral("商机备注 %1").arg(i), QStringLiteral("软件"),
             userCode(random.bounded(kUsers)), today.toString(Qt::ISODate)});
    }
    for (int i = 0; i < kMemos; ++i) {
        const QDateTime when = now.addSecs(-static_cast<qint64>(random.bounded(730 * 24 * 3600)));
        session.Execute(QStringLiteral("INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, "
                                       "cCusMemo, cCreatePsn, dCreateDate) VALUES (?, ?, ?, ?, ?)"),
                        {customers[random.bounded(kCustomers)],
                         QStringLiteral("拜访记录 %1").arg(i),
                         QStringLiteral("%1 电话沟通了项目进度，客户希望下周安排演示。")
                             .arg(when.date().toString(Qt::ISODate)),
                         userCode(random.bounded(kUsers)), Stamp(when)});
    }
    QHash<QDate, int> perDay;
    for (int i = 0; i < kPlans; ++i) {
        const QDate day = today.addDays(random.bounded(-365, 61));
        const int sequence = ++perDay[day];
        const bool finished = day < today && random.bounded(10) < 7;
        session.Execute(
            QStringLiteral("INSERT INTO CRM_PlanMemo (cPlanCode, cCusCode, dPlanDate, cPlanTitle, "
                           "cPlanMemo, cCreatePsn, bFinished, cFinishPsn, dFinishDate, "
                           "cFinishMemo, dCreateDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {day.toString(QStringLiteral("yyyyMMdd")) +
                 QStringLiteral("%1").arg(sequence, 4, 10, QLatin1Char('0')),
             customers[random.bounded(kCustomers)], Stamp(QDateTime(day, QTime(0, 0))),
             QStringLiteral("计划 %1").arg(i), QStringLiteral("回访并确认需求"),
             userCode(random.bounded(kUsers)), finished ? 1 : 0,
             finished ? QVariant(userCode(random.bounded(kUsers))) : QVariant(),
             finished ? QVariant(Stamp(QDateTime(day, QTime(17, 0)))) : QVariant(),
             finished ? QVariant(QStringLiteral("已完成")) : QVariant(),
             Stamp(QDateTime(day.addDays(-3), QTime(8, 30)))});
    }
    session.CommitTransaction();
}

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
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == u"--runs")
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == u"--keep")
            keep = args[++i];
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
                        kCustomers, kOpportunities, kMemos, kPlans);
            std::fflush(stdout);
            const double loadMs = TimeMs([&] {
                LoadSchema(*session);
                Generate(*session);
            });
            std::printf("loaded in %.1f s\n", loadMs / 1000);
        }
        sqlite3* db = session->Handle();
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
        const QDate today = QDate::currentDate();
        const QString day = today.toString(Qt::ISODate);
        // The customer with the most memos, so that its list is not trivially short.
        const QString busy =
            session
                ->Execute(QStringLiteral("SELECT TOP 1 cCusCode FROM CRM_CustomerMemo GROUP BY "
                                         "cCusCode ORDER BY count(*) DESC"))[0]
                .rows[0][0]
                .toString();

        const std::vector<Case> cases = {
            {"customer list", CustomerListStatement(), QString::fromUtf8(kCustomerListTwin), {day}},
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
            const auto translated = kelvo::engine::TranslateBatchCached(c.tsql);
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
            const double translateUs = TimeMs([&] {
                                           for (int i = 0; i < kLookups; ++i)
                                               kelvo::engine::TranslateBatchCached(c.tsql);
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
