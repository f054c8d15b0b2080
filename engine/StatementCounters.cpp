#include "engine/StatementCounters.h"

#include "engine/tsql/TsqlTranslator.h"

#include <sqlite3.h>

namespace kelvo::engine {
namespace {

StatementCounters* CountersOf(sqlite3_context* ctx) {
    return static_cast<StatementCounters*>(sqlite3_user_data(ctx));
}

} // namespace

void StatementCounters::Register(sqlite3* db) {
    // Not deterministic: the values change between the statements of one prepared text.
    constexpr int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(
        db, "tsql_rowcount", 0, flags, this,
        [](sqlite3_context* ctx, int, sqlite3_value**) {
            sqlite3_result_int64(ctx, CountersOf(ctx)->rowCount_);
        },
        nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(
        db, "tsql_identity", 0, flags, this,
        [](sqlite3_context* ctx, int, sqlite3_value**) {
            const StatementCounters* counters = CountersOf(ctx);
            if (counters->hasIdentity_)
                sqlite3_result_int64(ctx, counters->identity_);
            else
                sqlite3_result_null(ctx);
        },
        nullptr, nullptr, nullptr);
}

void StatementCounters::Finished(sqlite3* db, const TranslatedStatement& statement, qint64 rows) {
    switch (statement.kind) {
    case StatementKind::Select:
        rowCount_ = rows;
        break;
    case StatementKind::Insert:
        rowCount_ = rows;
        if (statement.namesIdentity && rows > 0) {
            identity_ = sqlite3_last_insert_rowid(db);
            hasIdentity_ = true;
        }
        break;
    case StatementKind::Update:
    case StatementKind::Delete:
        rowCount_ = rows;
        break;
    default:
        rowCount_ = 0; // SET, BEGIN, COMMIT and the like
        break;
    }
}

} // namespace kelvo::engine
