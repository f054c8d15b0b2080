#pragma once

#include "engine/tsql/TsqlTranslator.h"

#include <QString>

struct sqlite3;

namespace kelvo::engine {

// SQL Server's error numbers and texts for what SQLite reports, so that clients written for
// SQL Server see the errors they expect. `statementText` is the T-SQL the statement came from
// (it names user functions as the user wrote them); `line` is its line in the batch.
TsqlError SqliteError(sqlite3* db, int rc, const QString& statementText = {}, int line = 0);

// The severity SQL Server gives a message number (sqlcmd prints it as "Level").
int ErrorLevel(int number);

// Errors the engine raises itself.
TsqlError LoginFailed(const QString& login);
TsqlError DatabaseMissing(const QString& name);

} // namespace kelvo::engine
