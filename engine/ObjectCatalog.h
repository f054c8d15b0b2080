#pragma once

#include "engine/tsql/TsqlTranslator.h"

#include <QList>
#include <QString>

struct sqlite3;

// The objects a database's own catalog (sysobjects) records: its tables, the PRIMARY KEY and
// UNIQUE constraints of each with the table that owns them, and its functions.

namespace kelvo::engine {

// Fails with 2714 when the name is taken: tables, constraints and functions share one namespace.
void RequireFreeName(sqlite3* db, const QString& name, int line);
void RecordTable(sqlite3* db, const QString& table, const QList<KeyConstraint>& constraints);
// Removes a dropped table with its constraints.
void ForgetTable(sqlite3* db, const QString& table);
void RecordFunction(sqlite3* db, const QString& name);

} // namespace kelvo::engine
