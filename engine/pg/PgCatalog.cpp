#include "engine/pg/PgCatalog.h"

#include <libpq-fe.h>

namespace kelvo::engine::pg {

void PgCatalog::Load() const {
    tables_.clear();
    ++version_;
    loaded_ = true;
    // The table's comment keeps its declared name; each column's comment its declared type.
    PGresult* result = PQexec(
        connection_,
        "SELECT c.relname, coalesce(obj_description(c.oid, 'pg_class'), c.relname), a.attname, "
        "coalesce(col_description(c.oid, a.attnum), ''), a.attnotnull, a.attidentity <> '' "
        "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
        "WHERE c.relkind IN ('r', 'v') AND n.nspname = current_schema() "
        "ORDER BY c.relname, a.attnum");
    if (PQresultStatus(result) == PGRES_TUPLES_OK) {
        for (int row = 0; row < PQntuples(result); ++row) {
            const QString key = QString::fromUtf8(PQgetvalue(result, row, 0));
            std::shared_ptr<tsql::TableDefinition>& table = tables_[key];
            if (!table) {
                table = std::make_shared<tsql::TableDefinition>();
                table->name = QString::fromUtf8(PQgetvalue(result, row, 1));
                table->version = version_;
            }
            tsql::ColumnDefinition column;
            column.name = QString::fromUtf8(PQgetvalue(result, row, 2));
            const QString declared = QString::fromUtf8(PQgetvalue(result, row, 3));
            const qsizetype blank = declared.indexOf(QLatin1Char(' '));
            column.name = blank > 0 ? declared.mid(blank + 1) : column.name;
            column.type = tsql::TypeOfDeclaration(blank > 0 ? declared.left(blank) : declared);
            column.notNull = PQgetvalue(result, row, 4)[0] == 't';
            column.identity = PQgetvalue(result, row, 5)[0] == 't';
            table->columns.push_back(column);
        }
    }
    PQclear(result);
}

const tsql::TableDefinition* PgCatalog::Table(const QString& database, const QString& name) const {
    Q_UNUSED(database);
    if (!loaded_)
        Load();
    const auto it = tables_.constFind(name.toLower());
    return it == tables_.constEnd() ? nullptr : it->get();
}

QString PgCatalog::DeclaredName(const QString& name) const {
    const tsql::TableDefinition* table = Table(QString(), name);
    return table != nullptr ? table->name : name;
}

} // namespace kelvo::engine::pg
