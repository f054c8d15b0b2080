#pragma once

#include "engine/tsql/TsqlTranslator.h"

#include <QString>

struct sqlite3;

namespace kelvo::engine {

// SQL Server's error numbers and texts for what SQLite reports, so that clients written for
// SQL Server see the errors they expect. `statement` is the translated statement that failed:
// its kind picks the wording, its line places the error, and the names it carries (user
// functions as written) appear in the text. Constraint names come from the database's catalog.
TsqlError SqliteError(sqlite3* db, int rc, const TranslatedStatement* statement = nullptr);

// The severity SQL Server gives a message number (sqlcmd prints it as "Level").
int ErrorLevel(int number);

// Errors the engine raises itself.
TsqlError LoginFailed(const QString& login);
TsqlError DatabaseMissing(const QString& name);

} // namespace kelvo::engine
