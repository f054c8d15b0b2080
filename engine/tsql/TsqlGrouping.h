#pragma once

#include "engine/tsql/TsqlAst.h"

#include <QString>

#include <functional>

// SQL Server's rules for grouped queries: once a query groups its rows (GROUP BY, HAVING, or an
// aggregate in its select list), every column it shows must be grouped or inside an aggregate;
// aggregates hold no aggregates and stay out of WHERE.

namespace kelvo::engine::tsql {

// COUNT, SUM, MAX, MIN, AVG and COUNT(*).
bool IsAggregateCall(const Expr& e);

// Whether the query groups its rows: GROUP BY, HAVING, or an aggregate in its select list.
bool IsGrouped(const SelectCore& core);

// Fails with 8120 (8121) for the first column of the select list (HAVING clause) that is
// neither grouped nor aggregated, 130 for an aggregate of an aggregate, 147 for an aggregate in
// WHERE. `exposedName` gives a column's name as the message shows it ("a.cCusCode").
void CheckGrouping(const SelectCore& core,
                   const std::function<QString(const Expr& column)>& exposedName);

// The same expression written twice (names in any letter case).
bool SameExpression(const Expr& a, const Expr& b);

} // namespace kelvo::engine::tsql
