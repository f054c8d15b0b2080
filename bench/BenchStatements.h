#pragma once

#include <QString>

// The list statements that the benchmarks time, with the where parts their windows set for
// these runs.
namespace bench_statements {

QString CustomerListStatement();
// The columns of the customer list's hand-written twins up to the computed ones, which differ
// by dialect (customers as c, opportunities as b, users as u).
QString CustomerListTwinColumns();
// The opportunity's values over the customer's, as the twins compute them after the memo.
QString CustomerListTwinMergedColumns();
// The twins' joins: the opportunities, their creators and each customer's latest memo date.
QString CustomerListTwinFrom();
// The memo list with its first list filter.
QString MemoListStatement(const QString& defined1);
// The open plans of the month around today.
QString PlanListStatement();

} // namespace bench_statements
