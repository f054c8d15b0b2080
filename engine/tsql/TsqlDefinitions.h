#pragma once

#include "engine/tsql/TsqlAst.h"
#include "engine/tsql/TsqlCatalog.h"

// CREATE TABLE and CREATE INDEX to SQLite: SQL Server's type names declared (they give SQLite
// its affinities and the catalog its types), keys as unique indexes named after their
// constraints, triggers that keep datetime columns in their canonical form.

namespace kelvo::engine::tsql {

void EmitCreateTable(const CreateTableStmt& table, TranslatedStatement& out);
// `table` is the indexed table as the catalog knows it (null when it does not).
void EmitCreateIndex(const CreateIndexStmt& index, const TableDefinition* table,
                     TranslatedStatement& out);

} // namespace kelvo::engine::tsql
