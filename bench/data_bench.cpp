// Speed of the data set and the list grid on a 100,000-row, 10-column result from the engine:
// opening it into the data set shown by a grid (offscreen), the grid's first paint, a client sort
// by a text column and the memory the rows take, each against the limit for this design: a plain
// loop that steps the same query through the engine's Qt driver and copies the values into a
// vector, and std::stable_sort on the same values. Prints one line per figure.

#include "data/AdoQueryUnit.h"
#include "data/DBGridEhOperateUnit.h"
#include "data/DataBaseOperateADOUnit.h"
#include "engine/Instance.h"
#include "engine/QKelvoDriver.h"

#include <QApplication>
#include <QCollator>
#include <QElapsedTimer>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <malloc.h>

namespace {

// Must match the row count that main checks after opening the data set.
constexpr int kRows = 100000;
constexpr int kRounds = 5;
const char* const kPassword = "Bench-pw1";
const char* const kStatement = "select * from Customer";

// glibc-specific: after returning free memory to the system, uordblks gives the bytes in allocated
// chunks. Differences taken before and after a step measure that step's heap growth.
size_t HeapInUse() {
    malloc_trim(0);
    return mallinfo2().uordblks;
}

double Milliseconds(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Ten columns as the customer list has them: codes, Chinese names, states, money, dates, counts.
void Fill(TADOConnection& connection) {
    // The create statement's result is not checked. The inserts run as one prepared statement with
    // named bindings inside a single transaction.
    QSqlDatabase db = connection.Database();
    QSqlQuery query(db);
    query.exec(QStringLiteral(
        "create table Customer (AutoId int, cCusCode varchar(20), cCusFullName varchar(100), "
        "cCusState varchar(20), cCusGrade varchar(10), mForcastMoney money, cForcastMonth "
        "varchar(7), dLastDate datetime, iDays int, cMemo varchar(200))"));
    const char* const surnames[] = {"北京", "上海", "广州", "深圳", "杭州", "成都", "武汉", "南京",
                                    "西安", "重庆", "天津", "苏州", "长沙", "郑州", "青岛"};
    const char* const trades[] = {"远大科技", "东方贸易", "华强电子", "天府软件",      "光谷生物",
                                  "金陵饭店", "长江物流", "黄河机械", "Alpha Systems", "蓝天航空"};
    const char* const states[] = {"目标客户", "商机客户", "成交客户", "尾款客户", "普通客户"};
    db.transaction();
    query.prepare(QStringLiteral("insert into Customer values (:a, :b, :c, :d, :e, :f, :g, :h, "
                                 ":i, :j)"));
    for (int i = 0; i < kRows; ++i) {
        // Unsigned multiplication wraps modulo 2^32, and each column reads different bits of mix.
        // For example, i = 0 gives mix 0, which yields the first name parts, the first state,
        // grade A, a null amount, month 2010.01, date 2010-01-01 and 0 days.
        const unsigned mix = static_cast<unsigned>(i) * 2654435761u;
        query.bindValue(QStringLiteral(":a"), i + 1);
        // The code is 2010 followed by i padded to six digits, so i = 42 gives 2010000042, unique
        // per row.
        query.bindValue(QStringLiteral(":b"),
                        QStringLiteral("2010%1").arg(i, 6, 10, QLatin1Char('0')));
        query.bindValue(QStringLiteral(":c"), QString::fromUtf8(surnames[mix % 15]) +
                                                  QString::fromUtf8(trades[(mix >> 8) % 10]) +
                                                  QStringLiteral("有限公司%1").arg(mix % 997));
        query.bindValue(QStringLiteral(":d"), QString::fromUtf8(states[(mix >> 4) % 5]));
        query.bindValue(QStringLiteral(":e"), QString(QChar(u'A' + (mix >> 12) % 4)));
        // Every mix divisible by 5 gives a NULL amount. All other amounts fall between 0 and
        // 249,999.9.
        query.bindValue(QStringLiteral(":f"),
                        (mix % 5 == 0) ? QVariant() : QVariant((mix % 2500000) / 10.0));
        query.bindValue(QStringLiteral(":g"), QStringLiteral("2010.%1").arg((mix >> 3) % 12 + 1, 2,
                                                                            10, QLatin1Char('0')));
        query.bindValue(QStringLiteral(":h"),
                        QDateTime(QDate(2010, 1, 1).addDays((mix >> 5) % 365), QTime(0, 0)));
        query.bindValue(QStringLiteral(":i"), static_cast<int>((mix >> 7) % 400));
        query.bindValue(QStringLiteral(":j"),
                        QStringLiteral("第%1次回访：客户希望下月再联系").arg(i % 9));
        // Any failed insert ends the program with status 1, before the commit.
        if (!query.exec()) {
            std::fprintf(stderr, "insert failed: %s\n", qPrintable(query.lastError().text()));
            std::exit(1);
        }
    }
    db.commit();
}

// The payload of the values: 8 bytes a number or date, 2 bytes a character of text.
size_t PayloadBytes(const std::vector<QVariant>& values) {
    size_t bytes = 0;
    for (const QVariant& v : values) {
        if (v.isNull())
            continue;
        bytes += v.metaType().id() == QMetaType::QString
                     ? static_cast<size_t>(v.toString().size()) * 2
                     : 8;
    }
    return bytes;
}

// Returns the minimum over kRounds runs. Values a run stores through its captures, such as rawHeap
// or paintMs, come from the last round, not necessarily the fastest one.
template <class F> double Best(F&& run) {
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round)
        best = std::min(best, run());
    return best;
}

} // namespace

int main(int argc, char** argv) {
    // Must be set before QApplication is constructed for the offscreen platform to take effect.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Registers the engine's Qt driver before any connection is opened.
    kelvo::engine::RegisterQtDriver();

    // The instance lives in a temporary directory that is deleted when dir is destroyed at the end
    // of main.
    QTemporaryDir dir;
    const QString server = dir.filePath(QStringLiteral("instance"));
    kelvo::engine::Instance::Create(server, QString::fromLatin1(kPassword));
    {
        TADOConnection master;
        master.ConnectionString = BuildConnectionString(
            server, QStringLiteral("master"), QStringLiteral("sa"), QString::fromLatin1(kPassword));
        master.Open();
        // The result is not checked, so a failed create shows up only when opening or filling the
        // bench database.
        QSqlQuery(master.Database()).exec(QStringLiteral("CREATE DATABASE bench"));
    }
    TADOConnection connection;
    connection.ConnectionString = BuildConnectionString(
        server, QStringLiteral("bench"), QStringLiteral("sa"), QString::fromLatin1(kPassword));
    connection.Open();
    QElapsedTimer fillTimer;
    fillTimer.start();
    Fill(connection);
    std::printf("setup: %d rows written in %.0f ms\n", kRows, Milliseconds(fillTimer));

    // The limit: step the query and copy every value into a vector.
    std::vector<QVariant> raw;
    size_t rawHeap = 0;
    const double loopMs = Best([&] {
        // Swapping with an empty vector releases the previous round's capacity, so each round's
        // heap figure includes the vector's full growth.
        std::vector<QVariant>().swap(raw);
        const size_t before = HeapInUse();
        QElapsedTimer timer;
        timer.start();
        QSqlQuery query(connection.Database());
        query.setForwardOnly(true);
        query.exec(QString::fromLatin1(kStatement));
        const int fields = query.record().count();
        while (query.next()) {
            for (int i = 0; i < fields; ++i)
                raw.push_back(query.value(i));
        }
        // Releases the result set before timing stops and before the heap is sampled.
        query.finish();
        const double ms = Milliseconds(timer);
        // Includes the vector's spare capacity as well as the values themselves.
        rawHeap = HeapInUse() - before;
        return ms;
    });

    TDataSource source;
    TADOQuery dataSet(&connection);
    source.SetDataSet(&dataSet);
    TDBGridEh grid;
    grid.resize(1000, 600);
    grid.SetDataSource(&source);
    // The field names, widths and titles are matched by position, ten of each.
    SetGridColumnsByList(&grid,
                         QStringLiteral("AutoId,cCusCode,cCusFullName,cCusState,cCusGrade,"
                                        "mForcastMoney,cForcastMonth,dLastDate,iDays,cMemo"),
                         QStringLiteral("50,80,220,80,40,90,70,90,50,250"),
                         QStringLiteral("序号,编码,客户名称,状态,级别,预测|金额,预测|月份,最近联系,"
                                        "天数,备注"));
    EnableTitleSort(&grid);
    SetFooterValueType(&grid, QStringLiteral("mForcastMoney"), TFooterValueType::fvtSum);
    SetFooterValueType(&grid, QStringLiteral("AutoId"), TFooterValueType::fvtCount);
    SetColumnDisplayFormat(&grid, QStringLiteral("mForcastMoney"), QStringLiteral("###,###.##"));
    SetFooterDisplayFormat(&grid, QStringLiteral("mForcastMoney"), QStringLiteral("###,###.##"));
    grid.show();
    // Lets the shown grid process its pending events before anything is timed.
    QApplication::processEvents();

    size_t dataSetHeap = 0;
    double paintMs = 0;
    const double openMs = Best([&] {
        // Closing first makes every round a full reopen, measured from an empty data set.
        dataSet.Close();
        const size_t before = HeapInUse();
        QElapsedTimer timer;
        timer.start();
        dataSet.SQL = QStringList{QString::fromLatin1(kStatement)};
        dataSet.Open();
        const double ms = Milliseconds(timer);
        dataSetHeap = HeapInUse() - before;
        timer.restart();
        // Renders the grid into a pixmap; only the open time counts toward the minimum.
        const QPixmap picture = grid.grab();
        paintMs = Milliseconds(timer);
        return ms;
    });
    // Guards the figures: every row written must have been opened.
    if (dataSet.RecordCount() != kRows) {
        std::fprintf(stderr, "opened %d rows\n", dataSet.RecordCount());
        return 1;
    }

    // Sort by the Chinese name column, against std::stable_sort on the same texts with the same
    // comparison, and with a plain comparison of the texts.
    const int nameField = dataSet.FindField(QStringLiteral("cCusFullName"));
    std::vector<QString> names;
    for (int row = 0; row < kRows; ++row)
        names.push_back(dataSet.Value(row, nameField).toString());
    const double sortMs = Best([&] {
        // Clearing the sort first makes each round sort again, rather than reapplying an order
        // that is already set.
        dataSet.SetSort(QString());
        QElapsedTimer timer;
        timer.start();
        dataSet.SetSort(QStringLiteral("cCusFullName ASC "));
        return Milliseconds(timer);
    });
    // A case-insensitive Chinese (China) collator, meant to match the data set's comparison
    // according to the printed label.
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const double stdCollatedMs = Best([&] {
        // Each round sorts a fresh copy of the same order. The copy is made before the timer
        // starts.
        std::vector<QString> copy = names;
        QElapsedTimer timer;
        timer.start();
        std::stable_sort(copy.begin(), copy.end(), [&collator](const QString& a, const QString& b) {
            return collator.compare(a, b) < 0;
        });
        return Milliseconds(timer);
    });
    const double stdPlainMs = Best([&] {
        std::vector<QString> copy = names;
        QElapsedTimer timer;
        timer.start();
        std::stable_sort(copy.begin(), copy.end(), [](const QString& a, const QString& b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        return Milliseconds(timer);
    });
    QElapsedTimer clickTimer;
    clickTimer.start();
    // Timed once rather than through Best, after the name sorts have run.
    DBGridEhTitleBtnClick(&grid, grid.FindColumn(QStringLiteral("mForcastMoney")));
    const double clickMs = Milliseconds(clickTimer);

    // Computed from the vector of the last loop round.
    const size_t payload = PayloadBytes(raw);
    std::printf("loop through the driver into a vector: %.0f ms\n", loopMs);
    // The targets are only printed; nothing here fails when a ratio misses them.
    std::printf("open into data set and grid:          %.0f ms (%.2fx the loop; target 1.5x)\n",
                openMs, openMs / loopMs);
    std::printf("first paint of the grid:              %.1f ms (%.3f of the open; target 0.1)\n",
                paintMs, paintMs / openMs);
    std::printf("sort by a Chinese text column:        %.0f ms\n", sortMs);
    std::printf("  std::stable_sort, same comparison:  %.0f ms (%.2fx; target 2x)\n", stdCollatedMs,
                sortMs / stdCollatedMs);
    std::printf("  std::stable_sort, plain comparison: %.0f ms (%.2fx)\n", stdPlainMs,
                sortMs / stdPlainMs);
    std::printf("title click on a money column:        %.0f ms\n", clickMs);
    std::printf("memory of the data set:               %.1f MB\n", dataSetHeap / 1048576.0);
    std::printf("  the loop's vector of values:        %.1f MB (%.2fx; target 2x)\n",
                rawHeap / 1048576.0, static_cast<double>(dataSetHeap) / rawHeap);
    std::printf("  payload (8 B a number, 2 B a char): %.1f MB (%.2fx)\n", payload / 1048576.0,
                static_cast<double>(dataSetHeap) / payload);
    return 0;
}
