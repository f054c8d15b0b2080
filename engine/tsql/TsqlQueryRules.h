#pragma once

#include "engine/tsql/TsqlExpressions.h"

#include <vector>

// What a query gives its reader, and the rules SQL Server sets on a query as a whole: what its
// ORDER BY may name, where it may sort at all, and how the members of a UNION meet.

namespace kelvo::engine::tsql {

// A column a query gives its reader, or that a source gives the query.
struct OutputColumn {
    QString name;
    SqlType type;
    int dateForm = 0;         // see Sql
    bool passThrough = false; // a column of the FROM clause under its own name
};

// The text of a query and the columns it gives.
struct QueryOutput {
    QString sql;
    std::vector<OutputColumn> columns;
    bool known = true; // false when a * reaches a source whose columns are not known
    std::vector<const Expr*> groupedTextKeys; // see EmitState
};

// Under DISTINCT or UNION a sort key must be one of the columns shown.
void RequireSelected(const OrderItem& item, const Query& query, bool compound);
// A query inside another sorts only to pick its TOP rows.
void RequireTopForOrder(const Query& query);
// A sort or group key: text, ntext and image have no order.
const Sql& Sortable(const Sql& key, const Expr& e);
// A member of a UNION whose columns convert to the union's types, as SQL Server converts
// them (a text meeting a number becomes that number or fails with 245).
QString UnionMember(const QueryOutput& part, const QueryOutput& whole);
// The distinct rows of a query, texts told apart without their trailing blanks, each shown
// as the least of the values equal to it.
QString DistinctRows(const QString& rows, const std::vector<OutputColumn>& columns);

} // namespace kelvo::engine::tsql
