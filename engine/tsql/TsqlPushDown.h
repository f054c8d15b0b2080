#pragma once

#include "engine/tsql/TsqlExpressions.h"

#include <functional>

// Conditions of a query on a derived table that also hold for the derived table's rows, added
// to it so that SQLite can answer them from an index there.

namespace kelvo::engine::tsql {

// The conditions to add to the derived table `from` for the WHERE of the query over it; `emit`
// writes an expression of that query.
QStringList PushedDown(const Expr& where, const TableRef& from,
                       const std::function<Sql(const Expr&)>& emit);

} // namespace kelvo::engine::tsql
