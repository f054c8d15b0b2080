#pragma once

#include "engine/tsql/TsqlDecimal.h"

#include <sqlite3.h>

#include <optional>

// The runtime of exact numbers: decimal and money arithmetic, SUM and AVG, on the decimals the
// values stand for. SQLite keeps such a value as an integer or a double that reads back as its
// digits; the work is never done on doubles.

namespace kelvo::engine::runtime {

// The decimal a value stands for; nothing for NULL, or after failing the statement (8114) for a
// text that is no number.
std::optional<tsql::Decimal> ReadDecimal(sqlite3_context* ctx, sqlite3_value* v);
// Gives a decimal to SQLite: an integer when it has no places, else the nearest double.
void ResultDecimal(sqlite3_context* ctx, const tsql::Decimal& value);

void RegisterExactNumbers(sqlite3* db);

} // namespace kelvo::engine::runtime
