/*
 * Fills a benchmark database with the same data set on every run: users, customers, opportunities,
 * memos and plans, all inserted through one TWriter between a single begin and commit. The Session
 * overload wraps Execute, BeginTransaction and CommitTransaction in such a writer, so both
 * overloads insert identical rows. Every random value comes from one fixed-seed generator, drawn
 * in a fixed order. Dates are placed relative to the server's current date. Customer codes are
 * produced first and reused as the customer keys of the later tables, so the target tables must
 * already exist, for example from the script LoadSchema runs.
 */
#include "bench/BenchDataSet.h"

#include "engine/tsql/ServerClock.h"
#include "engine/tsql/TsqlTranslator.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>

using kelvo::engine::Session;
using kelvo::engine::TsqlError;

namespace bench_data {

namespace {

// pick draws uniformly over the whole array, so adding or removing an entry changes which value
// every later draw selects.
const char* const kStates[] = {"普通客户", "暂选客户", "目标客户", "商机客户",
                               "成交客户", "尾款客户", "暂停客户", "非客户"};
// The last grade is empty, so some opportunities get an empty cBusOppType; the merged CASE columns
// in the benchmark statements then fall back to the customer's grade.
const char* const kGrades[] = {"01-未跟进", "02-跟进中", "11-重要",   "12-容易",
                               "13-小单",   "16-已签",   "17-已回款", ""};
const char* const kCities[] = {"北京", "上海", "广州", "深圳", "杭州", "南京", "成都", "武汉"};
const char* const kTrades[] = {"科技", "物流", "电子", "金融", "建设", "餐饮", "机械", "医药"};

// The datetime columns receive this text, not a QDateTime. For example, 9:00 on a given day
// becomes "yyyy-MM-dd 09:00:00.000" with that day's date.
QString Stamp(const QDateTime& when) {
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

} // namespace

// Reads the whole file as UTF-8, splits it into batches and runs them in order. An unreadable file
// throws TsqlError with code 0. An error thrown by Execute propagates after the earlier batches
// have already run.
void LoadSchema(Session& session, const QString& schemaScript) {
    QFile file(schemaScript);
    if (!file.open(QIODevice::ReadOnly))
        throw TsqlError(0, QStringLiteral("cannot read the schema script"));
    for (const QString& batch : kelvo::engine::SplitBatches(QString::fromUtf8(file.readAll())))
        session.Execute(batch);
}

void Generate(Session& session) {
    // The lambdas capture session by reference, which holds because the writer is used only during
    // this synchronous call.
    Generate(TWriter{
        [&](const QString& sql, const QVariantList& values) { session.Execute(sql, values); },
        [&] { session.BeginTransaction(); },
        [&] {
            session.CommitTransaction();
        }});
}

void Generate(const TWriter& writer) {
    // Braced value lists are evaluated left to right, so the draws keep a fixed order. Adding or
    // moving one draw shifts every value generated after it.
    QRandomGenerator random(20240601);
    // Dates fall around the server's today, which the lists compare them with.
    const QDateTime now = kelvo::engine::ServerNow();
    const QDate today = now.date();
    // bounded(n) returns 0 to n-1, and std::size takes the array length at compile time.
    auto pick = [&](const auto& list) {
        return QString::fromUtf8(list[random.bounded(static_cast<int>(std::size(list)))]);
    };
    // Codes are zero-padded to two digits: 0 gives u00 and 19 gives u19.
    auto userCode = [](int i) {
        return QStringLiteral("u%1").arg(i, 2, 10, QLatin1Char('0'));
    };

    // If any execute throws, control leaves before commit, and no rollback is issued here.
    writer.begin();
    for (int u = 0; u < kUsers; ++u)
        writer.execute(QStringLiteral("INSERT INTO Bs_User (cUserCode, cUserName, cPwd, "
                                      "cRoleName) VALUES (?, ?, '', ?)"),
                       {userCode(u), QStringLiteral("用户%1").arg(u),
                        u == 0 ? QStringLiteral("admin") : QStringLiteral("user")});

    QStringList customers;
    for (int i = 0; i < kCustomers; ++i) {
        // Customer i is created i % 24 months back. Its code is that month followed by the
        // three-digit counter i / 24 + 1. For example, i = 0 gives this month and 001, and i = 25
        // gives last month and 002. The month and counter pair differs for each i, so codes stay
        // unique.
        const QDate created = today.addMonths(-(i % 24));
        const QString code = created.toString(QStringLiteral("yyyyMM")) +
                             QStringLiteral("%1").arg(i / 24 + 1, 3, 10, QLatin1Char('0'));
        // Kept in insertion order so later tables can reference customers by index.
        customers << code;
        const QString trade = pick(kTrades);
        writer.execute(
            QStringLiteral("INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, "
                           "cCreatePsn, dCreateDate, mForcastMoney, cForcastMonth, cCusState, "
                           "cCusGrade, cCusPhone) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {code, pick(kCities) + trade + QStringLiteral("有限公司%1").arg(i),
             trade + QString::number(i), QStringLiteral("客户备注 %1").arg(i),
             userCode(random.bounded(kUsers)), Stamp(QDateTime(created, QTime(9, 0))),
             random.bounded(100000), today.addMonths(random.bounded(12)).toString("yyyy.MM"),
             pick(kStates), pick(kGrades), QStringLiteral("010-%1").arg(random.bounded(10000000))});
    }
    // Opportunities use the same scheme on a 30-month cycle. Customer i % kCustomers covers every
    // customer once for the first 20,000 rows; the remaining 5,000 go again to customers 0 to
    // 4,999, who end up with two opportunities each.
    for (int i = 0; i < kOpportunities; ++i) {
        const QString code = today.addMonths(-(i % 30)).toString(QStringLiteral("yyyyMM")) +
                             QStringLiteral("%1").arg(i / 30 + 1, 3, 10, QLatin1Char('0'));
        writer.execute(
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
        // The offset is up to 730 days in seconds (63,072,000, within int range), so memos fall
        // within the last two years before now.
        const QDateTime when = now.addSecs(-static_cast<qint64>(random.bounded(730 * 24 * 3600)));
        writer.execute(QStringLiteral("INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, "
                                      "cCusMemo, cCreatePsn, dCreateDate) VALUES (?, ?, ?, ?, ?)"),
                       {customers[random.bounded(kCustomers)], QStringLiteral("拜访记录 %1").arg(i),
                        QStringLiteral("%1 电话沟通了项目进度，客户希望下周安排演示。")
                            .arg(when.date().toString(Qt::ISODate)),
                        userCode(random.bounded(kUsers)), Stamp(when)});
    }
    // Counts plans per day to build codes of the form yyyyMMdd plus a four-digit sequence. 100,000
    // plans over 426 possible days average about 235 per day.
    QHash<QDate, int> perDay;
    for (int i = 0; i < kPlans; ++i) {
        // The upper bound is exclusive, so days range from 365 before today to 60 after.
        const QDate day = today.addDays(random.bounded(-365, 61));
        const int sequence = ++perDay[day];
        // The && short-circuits, so the 70% draw happens only for past days. The number of draws
        // per plan therefore depends on its date.
        const bool finished = day < today && random.bounded(10) < 7;
        writer.execute(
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
    // Commits every inserted row at once.
    writer.commit();
}

} // namespace bench_data
