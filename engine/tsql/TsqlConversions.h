#pragma once

struct sqlite3;

// The conversion functions of the runtime: CAST and CONVERT, SQL Server's implicit conversions,
// and what storing into a column of a character type checks.

namespace kelvo::engine::runtime {

void RegisterConversions(sqlite3* db);

} // namespace kelvo::engine::runtime
