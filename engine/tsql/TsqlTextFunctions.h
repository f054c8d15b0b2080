#pragma once

struct sqlite3;

// The string functions of the runtime (SUBSTRING, LEFT, RIGHT, LEN, CHAR, UPPER, LOWER, REPLACE,
// CHARINDEX, REPLICATE) as SQL Server counts and fails them, on SQLite's UTF-8 text.

namespace kelvo::engine::runtime {

void RegisterTextFunctions(sqlite3* db);

} // namespace kelvo::engine::runtime
