#pragma once

#include "engine/tsql/TsqlAst.h"
#include "engine/tsql/TsqlCatalog.h"

namespace kelvo::engine::tsql {

// Writes the SQLite (or PostgreSQL) statement for a parsed statement, keeping SQL Server's
// semantics through the runtime functions of RegisterTsqlRuntime. Throws TsqlError for what SQL
// Server would reject at compile time (unknown functions, wrong argument counts, bad types or
// dateparts). The catalog, when given, types the columns the statement names.
TranslatedStatement EmitStatement(const Statement& statement, const Catalog* catalog = nullptr,
                                  SqlDialect dialect = SqlDialect::Sqlite);

} // namespace kelvo::engine::tsql
