#pragma once

#include "engine/tsql/TsqlTypes.h"

#include <QtGlobal>

#include <optional>
#include <string>
#include <string_view>

// SQL Server's exact numbers: decimal and numeric of up to 38 digits and money, computed on
// 128-bit integers with a scale, never on doubles, and the precision and scale each operator
// gives.

namespace kelvo::engine::tsql {

inline constexpr int kMaxDecimalDigits = 38;

struct Decimal {
    __int128 units = 0; // the value times 10^scale
    int scale = 0;
};

enum class DecimalOp { Add, Subtract, Multiply, Divide, Modulo };

// The decimal a double holds: the shortest text that reads back as the same double, which is
// the literal or stored value it came from.
std::optional<Decimal> DecimalOfDouble(double value);
Decimal DecimalOfInteger(qint64 value);
// Blanks, a sign, digits with one point, no exponent; nothing past 38 digits.
std::optional<Decimal> ParseDecimal(std::string_view text);

// The value at another scale: rounded half away from zero, or cut toward zero; nothing when its
// digits pass 38.
std::optional<Decimal> Rescale(const Decimal& value, int scale, bool cut = false);
// An exact result at `scale` (a quotient cut, other results rounded); nothing when its digits
// pass 38. The divisor is not zero.
std::optional<Decimal> Compute(DecimalOp op, const Decimal& a, const Decimal& b, int scale);
// Whether the value has at most `precision` digits at its scale.
bool FitsPrecision(const Decimal& value, int precision);

std::string FormatDecimal(const Decimal& value);
// The nearest double, which reads back as the same digits while there are at most 15.
double ToDouble(const Decimal& value);

// The type of an operator's result on two exact numbers, by SQL Server's rules: an integer is
// decimal(10,0) (bigint 19, smallint 5, tinyint 3); past 38 digits the scale gives way.
SqlType DecimalResult(DecimalOp op, const SqlType& a, const SqlType& b);
// The places a value of the type shows: a decimal's scale, money's 4; -1 for other types.
int PlacesOf(const SqlType& type);

} // namespace kelvo::engine::tsql
