#pragma once

#include "engine/tsql/TsqlCatalog.h"

#include <QHash>

#include <memory>

typedef struct pg_conn PGconn;

// The tables of a PostgreSQL database as the translator needs them: each column's SQL Server
// type from the comment the translated CREATE TABLE left on it, the identity from the column's
// identity property. Read once per connection and again after this connection's DDL.
namespace kelvo::engine::pg {

class PgCatalog : public tsql::Catalog {
public:
    explicit PgCatalog(PGconn* connection) : connection_(connection) {}

    void Invalidate() { loaded_ = false; }
    const tsql::TableDefinition* Table(const QString& database, const QString& name) const override;
    // The table's name as declared, for messages ("Bs_Customer" for "bs_customer").
    QString DeclaredName(const QString& name) const;

private:
    void Load() const;

    PGconn* connection_;
    mutable bool loaded_ = false;
    mutable quint64 version_ = 0;
    mutable QHash<QString, std::shared_ptr<tsql::TableDefinition>> tables_;
};

} // namespace kelvo::engine::pg
