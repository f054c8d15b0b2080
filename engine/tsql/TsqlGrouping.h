#pragma once

#include "engine/tsql/TsqlAst.h"

#include <QString>

#include <functional>

// SQL Server's rule for grouped queries: once a query groups its rows (GROUP BY, or an aggregate
// in its select list), every column it shows must be grouped or inside an aggregate.

namespace kelvo::engine::tsql {

// COUNT, SUM, MAX, MIN, AVG and COUNT(*).
bool IsAggregateCall(const Expr& e);

// Fails with 8120 for the first column of the select list that is neither grouped nor
// aggregated. `exposedName` gives a column's name as the message shows it ("a.cCusCode").
void CheckGrouping(const SelectCore& core,
                   const std::function<QString(const Expr& column)>& exposedName);

} // namespace kelvo::engine::tsql
