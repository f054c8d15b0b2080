#pragma once

#include "engine/tsql/TsqlTypes.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The tables a statement names, as the translator needs them: the SQL Server type of every
// column, which column is the identity, which allow NULL, and which columns lead an index.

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
    // The key columns of each index over plain columns in their own collation, in index order.
    std::vector<QStringList> indexes;
    // Changes whenever the table's definition changes; a translation that used the table is
    // valid while its version stays.
    quint64 version = 0;

    const ColumnDefinition* Column(const QString& name) const;
    // Whether an index starts with the given columns (in any order) and then, when it is not
    // empty, the column next.
    bool IndexLeads(const QStringList& columns, const QString& next = {}) const;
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

    // Forgets what it read when the database changed its schema since the last call. A change
    // shows when this connection has seen the database change since (its own writes, or another
    // connection's commits seen by its last transaction); the schema itself is read only then.
    // Call before translating.
    void Refresh();
    // Forgets everything: after this connection's own DDL, whose temporary tables no other
    // connection can change.
    void Invalidate();

    const TableDefinition* Table(const QString& database, const QString& name) const override;

private:
    struct Entry {
        QString schema;
        QString name;
        std::shared_ptr<const TableDefinition> table; // null: there is none
    };

    sqlite3* db_;
    sqlite3_stmt* schemaVersion_;
    unsigned dataVersion_ = 0;
    qint64 schemaSeen_ = -1;
    mutable std::vector<Entry> tables_;
};

} // namespace kelvo::engine::tsql
