/*
 * Shared timing helpers: a forward-only read of a whole result through a QSqlDatabase, a median of
 * samples, and the wall-clock milliseconds a callable takes.
 */
#include "bench/BenchTiming.h"

#include "engine/tsql/TsqlTranslator.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace bench_timing {

qint64 ReadThroughDriver(const QSqlDatabase& db, const QString& tsql) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(tsql))
        throw kelvo::engine::TsqlError(query.lastError().nativeErrorCode().toInt(),
                                       query.lastError().databaseText());
    const int columns = query.record().count();
    qint64 rows = 0;
    // A volatile static store makes every value read observable, so the loop that touches each
    // column is kept.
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
    // The vector must not be empty. With an even count, this returns the upper of the two middle
    // values.
    return values[values.size() / 2];
}

double TimeMs(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    // Converts nanoseconds to fractional milliseconds.
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace bench_timing
