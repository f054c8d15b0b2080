#pragma once

#include "engine/tsql/TsqlAst.h"

namespace kelvo::engine::tsql {

// Writes the SQLite statement for a parsed statement, keeping SQL Server's semantics through the
// runtime functions of RegisterTsqlRuntime. Throws TsqlError for what SQL Server would reject
// at compile time (unknown functions, wrong argument counts, bad types or dateparts).
TranslatedStatement EmitStatement(const Statement& statement);

} // namespace kelvo::engine::tsql
