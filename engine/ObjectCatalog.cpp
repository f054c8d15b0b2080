#include "engine/ObjectCatalog.h"

#include "engine/Database.h"
#include "engine/SqliteHandle.h"

#include <sqlite3.h>

namespace kelvo::engine {
namespace {

// Catalog rows are no inserts of the user's: @@IDENTITY stays as it was.
class KeepLastInsert {
public:
    explicit KeepLastInsert(sqlite3* db) : db_(db), id_(sqlite3_last_insert_rowid(db)) {}
    ~KeepLastInsert() { sqlite3_set_last_insert_rowid(db_, id_); }
    KeepLastInsert(const KeepLastInsert&) = delete;
    KeepLastInsert& operator=(const KeepLastInsert&) = delete;

private:
    sqlite3* db_;
    qint64 id_;
};

// Catalogs made before constraints were recorded lack the column that names their table.
void RequireOwnerColumn(sqlite3* db) {
    Statement owner(db, QStringLiteral("SELECT 1 FROM pragma_table_info('sysobjects', 'main') "
                                       "WHERE name = 'parent_obj'"));
    if (!owner.Step())
        Exec(db, QStringLiteral("ALTER TABLE main.sysobjects ADD COLUMN parent_obj INT NOT NULL "
                                "DEFAULT 0"));
}

} // namespace

void RequireFreeName(sqlite3* db, const QString& name, int line) {
    Statement taken(db, QStringLiteral("SELECT 1 FROM main.sysobjects WHERE name = ?"));
    taken.Bind(1, name);
    if (taken.Step())
        throw TsqlError(
            2714,
            QStringLiteral("There is already an object named '%1' in the database.").arg(name),
            line);
}

void RecordTable(sqlite3* db, const QString& table, const QList<KeyConstraint>& constraints) {
    const KeepLastInsert keep(db);
    RequireOwnerColumn(db);
    Statement record(db, QStringLiteral("INSERT INTO main.sysobjects (name, xtype, crdate) "
                                        "VALUES (?, 'U', ?)"));
    record.Bind(1, table).Bind(2, ServerTimestamp());
    record.Step();
    const qint64 id = sqlite3_last_insert_rowid(db);
    for (const KeyConstraint& constraint : constraints) {
        Statement key(db, QStringLiteral("INSERT INTO main.sysobjects (name, xtype, parent_obj, "
                                         "crdate) VALUES (?, ?, ?, ?)"));
        key.Bind(1, constraint.name)
            .Bind(2, constraint.primaryKey ? QStringLiteral("PK") : QStringLiteral("UQ"))
            .Bind(3, id)
            .Bind(4, ServerTimestamp());
        key.Step();
    }
}

void ForgetTable(sqlite3* db, const QString& table) {
    RequireOwnerColumn(db);
    Statement keys(db, QStringLiteral("DELETE FROM main.sysobjects WHERE parent_obj IN (SELECT id "
                                      "FROM main.sysobjects WHERE name = ? AND xtype = 'U')"));
    keys.Bind(1, table);
    keys.Step();
    Statement record(db,
                     QStringLiteral("DELETE FROM main.sysobjects WHERE name = ? AND xtype = 'U'"));
    record.Bind(1, table);
    record.Step();
}

void RecordFunction(sqlite3* db, const QString& name) {
    const KeepLastInsert keep(db);
    Statement record(db, QStringLiteral("INSERT INTO main.sysobjects (name, xtype, crdate) "
                                        "VALUES (?, 'FN', ?)"));
    record.Bind(1, name).Bind(2, ServerTimestamp());
    record.Step();
}

} // namespace kelvo::engine
