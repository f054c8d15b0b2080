#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <vector>

// Timing helpers the benchmark programs share.
namespace bench_timing {

// Reads a statement through the driver the way the program's data sets do: forward only, every
// value of every row taken as a Qt value. Returns the number of rows.
qint64 ReadThroughDriver(const QSqlDatabase& db, const QString& tsql);
double Median(std::vector<double> values);
double TimeMs(const std::function<void()>& work);

} // namespace bench_timing
