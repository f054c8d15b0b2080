// Prints GETDATE() as the engine runtime answers it in a fresh process.

#include "engine/tsql/TsqlTranslator.h"

#include <sqlite3.h>

#include <cstdio>

int main() {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    kelvo::engine::RegisterTsqlRuntime(db);
    const QByteArray sql =
        kelvo::engine::TranslateBatch(QStringLiteral("SELECT GETDATE()"))[0].sqlite.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    int status = 1;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        std::printf("%s\n", reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        status = 0;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return status;
}
