#pragma once

#include "engine/tsql/TsqlExpressions.h"

// Converting values between SQL Server's types as SQL Server does: CAST and CONVERT, the
// conversions it makes by itself when types meet, and what a column does with a value it stores.
// Literals convert when the statement is translated; everything else converts as it runs.

namespace kelvo::engine::tsql {

Sql Literal(const QString& text, const SqlType& type, const QVariant& value);
Sql TextLiteral(const QString& text, const SqlType& type);
// The type of a character literal: varchar of its code-page length, nvarchar for N'...'.
SqlType TextType(const QString& text, bool unicode);

// CAST and CONVERT: the value as the type; style -1 when not given.
Sql Convert(const Sql& value, const SqlType& type, int style);
// The conversion SQL Server makes by itself when a value meets a type of higher precedence: a
// text becomes a number or a date (failing with 245 or 241 as it runs when it is none).
Sql Implicit(const Sql& value, const SqlType& to);
// The value as a column of the type stores it: a text longer than the column fails with 8152,
// char(n) is padded to n, other types convert as on SQL Server.
Sql Store(const Sql& value, const SqlType& column);

} // namespace kelvo::engine::tsql
