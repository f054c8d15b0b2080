#pragma once

#include "engine/tsql/TsqlAst.h"

#include <QString>
#include <QStringList>

// The dialect a statement is written in, and the names of tables and columns in its spelling:
// queries, definitions and expressions all write them.

namespace kelvo::engine::tsql {

// The dialect of the statement being written on this thread, set for the time of one statement.
SqlDialect Dialect();
inline bool ForPostgreSql() {
    return Dialect() == SqlDialect::PostgreSql;
}
class DialectScope {
public:
    explicit DialectScope(SqlDialect dialect);
    ~DialectScope();
    DialectScope(const DialectScope&) = delete;
    DialectScope& operator=(const DialectScope&) = delete;

private:
    SqlDialect previous_;
};

// What a PostgreSQL server refuses that the embedded engine runs: the batch's variables and
// flow, which the session interprets.
TsqlError NotOnPostgreSql(int line);

// Names in the dialect's spelling, shared by the emitters. PostgreSQL gets every name in lower
// case, so that names compare without regard to case as on SQL Server.
QString QuoteName(const QString& name);
QString QuoteString(const QString& text);
bool IsDbo(const QString& owner);
// "master." for master (attached under its own name), empty for the current database; an owner
// other than dbo fails with 208.
QString SchemaPrefix(const ObjectName& object);
QString TableName(const ObjectName& object);
// The qualifier parts of a column or t.*: [[database.]owner.]table.
QString Qualifier(const QStringList& parts, int line);

} // namespace kelvo::engine::tsql
