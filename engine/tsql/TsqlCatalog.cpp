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

// The column's own collation, as the translator declares it.
QString CollationOf(const SqlType& type) {
    return type.IsDate()   ? QStringLiteral("TSQLDATE")
           : type.IsText() ? QStringLiteral("TSQL")
                           : QStringLiteral("BINARY");
}

// The table's indexes over whole rows whose keys are plain columns in their own collation; the
// rest (partial indexes, expressions, other collations) answer no lookup by column.
std::vector<QStringList> Indexes(sqlite3* db, const QString& schema, const TableDefinition& table) {
    std::vector<QStringList> indexes;
    CatalogQuery list(db, QStringLiteral("SELECT name FROM pragma_index_list(?, ?) "
                                         "WHERE partial = 0"));
    list.Bind(1, table.name);
    list.Bind(2, schema);
    while (list.Step()) {
        CatalogQuery keys(db, QStringLiteral("SELECT name, coll FROM pragma_index_xinfo(?, ?) "
                                             "WHERE key = 1 ORDER BY seqno"));
        keys.Bind(1, ColumnText(list.stmt, 0));
        keys.Bind(2, schema);
        QStringList columns;
        bool plain = true;
        while (keys.Step()) {
            const ColumnDefinition* column = sqlite3_column_type(keys.stmt, 0) == SQLITE_NULL
                                                 ? nullptr
                                                 : table.Column(ColumnText(keys.stmt, 0));
            plain =
                plain && column != nullptr &&
                ColumnText(keys.stmt, 1).compare(CollationOf(column->type), Qt::CaseInsensitive) ==
                    0;
            if (column != nullptr)
                columns << column->name;
        }
        if (plain && !columns.isEmpty())
            indexes.push_back(columns);
    }
    return indexes;
}

} // namespace

bool TableDefinition::IndexLeads(const QStringList& leading, const QString& next) const {
    const auto n = leading.size();
    for (const QStringList& index : indexes) {
        if (index.size() < n + (next.isEmpty() ? 0 : 1))
            continue;
        bool match = true;
        for (qsizetype i = 0; i < n && match; ++i)
            match = leading.contains(index[i], Qt::CaseInsensitive);
        if (match && (next.isEmpty() || index[n].compare(next, Qt::CaseInsensitive) == 0))
            return true;
    }
    return false;
}

const ColumnDefinition* TableDefinition::Column(const QString& column) const {
    for (const ColumnDefinition& definition : columns) {
        if (definition.name.compare(column, Qt::CaseInsensitive) == 0)
            return &definition;
    }
    return nullptr;
}

SqliteCatalog::SqliteCatalog(sqlite3* db)
    : db_(db), schemaVersion_(Prepare(db, "PRAGMA main.schema_version")) {}

SqliteCatalog::~SqliteCatalog() {
    sqlite3_finalize(schemaVersion_);
}

void SqliteCatalog::Refresh() {
    // Reading the schema version takes a read transaction; the data version costs nothing.
    unsigned dataVersion = 0;
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &dataVersion);
    if (dataVersion == dataVersion_ && schemaSeen_ >= 0)
        return;
    dataVersion_ = dataVersion;
    const qint64 schema = SchemaVersion(schemaVersion_);
    if (schema != schemaSeen_) {
        tables_.clear();
        schemaSeen_ = schema;
    }
}

void SqliteCatalog::Invalidate() {
    tables_.clear();
    schemaSeen_ = -1;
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
    for (const Entry& entry : tables_) {
        if (entry.schema == schema && entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return entry.table.get();
    }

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
            table->indexes = Indexes(db_, schema, *table);
            // A new or dropped index changes what a translation may rely on.
            for (const QStringList& index : table->indexes)
                table->version = qHash(index.join(QLatin1Char(',')), table->version) | 1;
        }
    }
    tables_.push_back({schema, name, table});
    return table.get();
}

} // namespace kelvo::engine::tsql
