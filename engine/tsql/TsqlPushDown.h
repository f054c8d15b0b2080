#pragma once

#include "engine/tsql/TsqlExpressions.h"

#include <functional>

// Conditions of a query on a derived table that also hold for the derived table's rows, added
// to it so that the server can answer them from an index there, or once per row of the table
// instead of for a computed value.

namespace kelvo::engine::tsql {

// A condition for the derived table's own WHERE, written in the derived query's scope.
using PushedCondition = std::function<QString()>;

// The conditions to add to the derived table `from` for the WHERE of the query over it. On
// PostgreSQL, a condition of that WHERE that one of them decides exactly is noted in the
// emitter's state when the derived query is written, and is not written again.
std::vector<PushedCondition> PushedDown(const Expr& where, const TableRef& from,
                                        ExpressionEmitter& emitter);

} // namespace kelvo::engine::tsql
