#pragma once

#include <QtGlobal>

struct sqlite3;

namespace kelvo::engine {

struct TranslatedStatement;

// What @@ROWCOUNT, @@IDENTITY and SCOPE_IDENTITY() read on a connection: the rows the last
// statement touched or returned, and the last identity value an insert took (NULL before the
// first). SQLite's own counters would count inserts into tables without an identity and never
// rows that a SELECT returned.
class StatementCounters {
public:
    // Makes tsql_rowcount() and tsql_identity() on this connection read these counters.
    void Register(sqlite3* db);

    // After a statement: `rows` it returned (a SELECT) or changed (INSERT, UPDATE, DELETE).
    void Finished(sqlite3* db, const TranslatedStatement& statement, qint64 rows);

private:
    qint64 rowCount_ = 0;
    qint64 identity_ = 0;
    bool hasIdentity_ = false;
};

} // namespace kelvo::engine
