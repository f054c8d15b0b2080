#pragma once

#include <QString>

// The list statements that the benchmarks time, with the where parts their windows set for
// these runs.
namespace bench_statements {

QString CustomerListStatement();
// The memo list with its first list filter.
QString MemoListStatement(const QString& defined1);
// The open plans of the month around today.
QString PlanListStatement();

} // namespace bench_statements
