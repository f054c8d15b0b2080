#pragma once

#include "engine/tsql/TsqlExpressions.h"

// Comparisons as SQL Server makes them: both operands brought to one type first, and on
// PostgreSQL, whose text collation counts every character, texts compared without the trailing
// blanks SQL Server ignores.

namespace kelvo::engine::tsql {

// Both operands of a comparison brought to one type; fails with 402 for text and ntext.
void Unify(Sql& left, Sql& right, const QString& op, int line);
// left op right, both already emitted, as SQL Server compares them (both operands are
// brought to one type on the way).
Sql Compared(Sql& left, Sql& right, const QString& op, int line);

// PostgreSQL's text collation counts every character, blanks included; SQL Server's comparisons
// do not count trailing blanks. TextComparison: a and b compare as texts on PostgreSQL.
// DropTrailingBlanks: a compared text without its trailing blanks (a literal without any stays
// as it is); the pair form drops them from both when they compare as texts.
bool TextComparison(const Sql& a, const Sql& b);
void DropTrailingBlanks(Sql& value);
void DropTrailingBlanks(Sql& a, Sql& b);

// The comparison predicates: a comparison operator, BETWEEN, IN with a list and IN with a
// subquery.
Sql EmitCompare(ExpressionEmitter& emitter, const Expr& e);
Sql EmitBetween(ExpressionEmitter& emitter, const Expr& e);
Sql EmitInList(ExpressionEmitter& emitter, const Expr& e);
Sql EmitInQuery(ExpressionEmitter& emitter, const Expr& e);

} // namespace kelvo::engine::tsql
