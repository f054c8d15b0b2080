#pragma once

#include "engine/tsql/TsqlTypes.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The tables a statement names, as the translator needs them: the SQL Server type of every
// column, which column is the identity, which allow NULL.

namespace kelvo::engine::tsql {

struct ColumnDefinition {
    QString name;
    SqlType type;
    bool notNull = false;
    bool identity = false;
};

struct TableDefinition {
    QString name;
    std::vector<ColumnDefinition> columns;
    // Changes whenever the table's definition changes; a translation that used the table is
    // valid while its version stays.
    quint64 version = 0;

    const ColumnDefinition* Column(const QString& name) const;
};

class Catalog {
public:
    virtual ~Catalog() = default;
    // A table by [database.]name as a statement writes it ("#name" for a temporary table); null
    // when there is none.
    virtual const TableDefinition* Table(const QString& database, const QString& name) const = 0;
};

// The catalog of a SQLite connection: the tables of its main database, of master when attached,
// and its temporary tables. Reads a table's definition once and again after a schema change.
class SqliteCatalog : public Catalog {
public:
    explicit SqliteCatalog(sqlite3* db);
    ~SqliteCatalog() override;
    SqliteCatalog(const SqliteCatalog&) = delete;
    SqliteCatalog& operator=(const SqliteCatalog&) = delete;

    // Forgets what it read when a schema changed since the last call (DDL of this connection or
    // of another). Call before translating.
    void Refresh();

    const TableDefinition* Table(const QString& database, const QString& name) const override;

private:
    sqlite3* db_;
    sqlite3_stmt* mainPragma_;
    sqlite3_stmt* tempPragma_;
    qint64 mainVersion_ = -1;
    qint64 tempVersion_ = -1;
    mutable QHash<QString, std::shared_ptr<const TableDefinition>> tables_; // null: no table
};

} // namespace kelvo::engine::tsql
