#include "engine/tsql/TsqlCatalog.h"

#include <sqlite3.h>

namespace kelvo::engine::tsql {
namespace {

QString ColumnText(sqlite3_stmt* stmt, int column) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                             sqlite3_column_bytes(stmt, column));
}

struct CatalogQuery {
    CatalogQuery(sqlite3* db, const QString& sql) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &stmt,
                               nullptr) != SQLITE_OK)
            stmt = nullptr;
    }
    ~CatalogQuery() { sqlite3_finalize(stmt); }
    void Bind(int index, const QString& value) {
        const QByteArray text = value.toUtf8();
        sqlite3_bind_text(stmt, index, text.constData(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    bool Step() { return stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW; }
    sqlite3_stmt* stmt = nullptr;
};

qint64 SchemaVersion(sqlite3_stmt* pragma) {
    qint64 version = -1;
    if (pragma != nullptr && sqlite3_step(pragma) == SQLITE_ROW)
        version = sqlite3_column_int64(pragma, 0);
    sqlite3_reset(pragma);
    return version;
}

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
        return nullptr;
    return stmt;
}

} // namespace

const ColumnDefinition* TableDefinition::Column(const QString& column) const {
    for (const ColumnDefinition& definition : columns) {
        if (definition.name.compare(column, Qt::CaseInsensitive) == 0)
            return &definition;
    }
    return nullptr;
}

SqliteCatalog::SqliteCatalog(sqlite3* db)
    : db_(db), mainPragma_(Prepare(db, "PRAGMA main.schema_version")),
      tempPragma_(Prepare(db, "PRAGMA temp.schema_version")) {}

SqliteCatalog::~SqliteCatalog() {
    sqlite3_finalize(mainPragma_);
    sqlite3_finalize(tempPragma_);
}

void SqliteCatalog::Refresh() {
    const qint64 main = SchemaVersion(mainPragma_);
    const qint64 temp = SchemaVersion(tempPragma_);
    if (main != mainVersion_ || temp != tempVersion_) {
        tables_.clear();
        mainVersion_ = main;
        tempVersion_ = temp;
    }
}

const TableDefinition* SqliteCatalog::Table(const QString& database, const QString& name) const {
    QString schema;
    if (name.startsWith(QLatin1Char('#')))
        schema = QStringLiteral("temp");
    else if (database.isEmpty())
        schema = QStringLiteral("main");
    else if (database.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0)
        schema = QStringLiteral("master");
    else
        return nullptr; // other databases are not reachable from this connection
    const QString key = schema + QLatin1Char('.') + name.toLower();
    if (const auto it = tables_.constFind(key); it != tables_.constEnd())
        return it->get();

    std::shared_ptr<TableDefinition> table;
    CatalogQuery definition(db_,
                            QStringLiteral("SELECT name, sql FROM %1.sqlite_master WHERE type IN "
                                           "('table', 'view') AND name = ? COLLATE NOCASE")
                                .arg(schema));
    if (definition.stmt != nullptr) {
        definition.Bind(1, name);
        if (definition.Step()) {
            table = std::make_shared<TableDefinition>();
            table->name = ColumnText(definition.stmt, 0);
            table->version = qHash(schema + ColumnText(definition.stmt, 1)) | 1;
            CatalogQuery columns(db_, QStringLiteral("SELECT name, type, \"notnull\", pk FROM "
                                                     "pragma_table_info(?, ?)"));
            columns.Bind(1, table->name);
            columns.Bind(2, schema);
            while (columns.Step()) {
                ColumnDefinition column;
                column.name = ColumnText(columns.stmt, 0);
                const QString declared = ColumnText(columns.stmt, 1);
                column.type = TypeOfDeclaration(declared);
                column.notNull = sqlite3_column_int(columns.stmt, 2) != 0;
                // Only an identity is declared INTEGER PRIMARY KEY (the translator writes the
                // SQL Server type of every other column).
                column.identity = declared == QLatin1String("INTEGER") &&
                                  sqlite3_column_int(columns.stmt, 3) == 1;
                column.notNull = column.notNull || column.identity;
                table->columns.push_back(column);
            }
        }
    }
    tables_.insert(key, table);
    return table.get();
}

} // namespace kelvo::engine::tsql
