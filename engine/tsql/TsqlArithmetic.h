#pragma once

#include "engine/tsql/TsqlExpressions.h"

// The arithmetic, bitwise and concatenation operators with SQL Server's result types: integers
// fail on overflow instead of widening, money keeps four places, a datetime meets a number as a
// count of days, and division fails on a zero divisor as it runs.

namespace kelvo::engine::tsql {

Sql EmitArithmetic(ExpressionEmitter& emitter, const Expr& e);

} // namespace kelvo::engine::tsql
