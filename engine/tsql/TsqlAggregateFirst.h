#pragma once

#include "engine/tsql/TsqlAst.h"
#include "engine/tsql/TsqlCatalog.h"

// A grouped query over `p LEFT JOIN q ON p.x = q.y [AND ...]` that takes only the greatest or
// least of expressions over q's columns joins every row of q before it groups. Joined to q
// already grouped by its join columns it gives the same values from one row per key: the join
// and the grouping then read q's rows once instead of twice. On PostgreSQL, where text keys
// compare in a nondeterministic collation and each comparison or hash of one costs a sort key,
// that halves the work of the customer list. On SQLite, where an index leads with q's join
// columns, each row of p instead probes q for its greatest or least value: with the index going
// on to the aggregated column that is one step in the index per row.

namespace kelvo::engine::tsql {

// The query with each select of that form read so; null when none is, or when the catalog does
// not know q's columns.
QueryPtr AggregatedFirst(const Query& query, const Catalog& catalog);
// The query with each select of that form read by probes; null when none is, or when no index
// of q leads with its join columns.
QueryPtr ProbedAggregates(const Query& query, const Catalog& catalog);

} // namespace kelvo::engine::tsql
