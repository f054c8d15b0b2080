#pragma once

struct sqlite3;

// SQL Server's LIKE: %, _, [set], [^set] and ESCAPE, letters without regard to case. Code-page
// texts match without their trailing blanks, Unicode texts with them. The LIKE operator calls
// like(pattern, value[, escape]) with the code-page rules; tsql_like(value, pattern[, escape],
// unicode) chooses.

namespace kelvo::engine::runtime {

void RegisterLike(sqlite3* db);

} // namespace kelvo::engine::runtime
