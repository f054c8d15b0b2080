#pragma once

#include <QString>

struct sqlite3;

// Scalar functions that a database gets through CREATE FUNCTION, implemented natively. A call
// reaches SQLite as udf_<lower-case name>(...).

namespace kelvo::engine {

// True for a function name (without owner, any letter case) the engine implements.
bool HasNativeFunction(const QString& name);

// Makes the function callable on this connection.
void RegisterNativeFunction(sqlite3* db, const QString& name);

} // namespace kelvo::engine
