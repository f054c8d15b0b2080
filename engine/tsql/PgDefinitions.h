#pragma once

#include "engine/tsql/TsqlAst.h"
#include "engine/tsql/TsqlCatalog.h"

// CREATE TABLE and CREATE INDEX for PostgreSQL: integers as bigint, money and decimals as
// numeric, texts in the case-insensitive collation "tsql", datetimes as canonical texts kept so
// by a trigger (as on the embedded engine); the comments keep the table's name as declared and
// each column's SQL Server type and declared name ("varchar(20) cCusCode"), from which the
// catalog reads them back. Keys and indexes hold texts without their trailing blanks, as they
// compare.

namespace kelvo::engine::tsql {

void EmitPgCreateTable(const CreateTableStmt& table, TranslatedStatement& out);
void EmitPgCreateIndex(const CreateIndexStmt& index, const TableDefinition* table,
                       TranslatedStatement& out);

// The PostgreSQL type that holds a value of the type (texts and datetimes as text).
QString PgValueType(const SqlType& type);

// The SQL Server declaration a column's comment keeps ("varchar(20)", "decimal(10,2)").
QString PgColumnComment(const TypeName& type);

} // namespace kelvo::engine::tsql
