#include "engine/tsql/TsqlDecimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kelvo::engine::tsql {
namespace {

using Int = __int128;

Int Power10(int n) {
    Int p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// InRange accepts magnitudes up to 10^38 - 1, the widest 38-digit value; everything in this file
// that can leave 38 digits tests against this bound.
const Int kLimit = Power10(kMaxDecimalDigits); // 10^38, one past the largest 38 digits

bool InRange(Int units) {
    return units < kLimit && units > -kLimit;
}

// units * 10^n, or nothing past 38 digits.
std::optional<Int> Raise(Int units, int n) {
    // The range is tested after each single multiplication, so the loop stops with nullopt at the
    // first power of ten that reaches 38 digits.
    for (int i = 0; i < n; ++i) {
        units *= 10;
        if (!InRange(units))
            return std::nullopt;
    }
    return units;
}

// units / 10^n, rounded half away from zero or cut.
Int Lower(Int units, int n, bool cut) {
    if (n <= 0)
        return units;
    // C++ division truncates toward zero and gives the remainder the dividend's sign, so the two
    // tests below round half away from zero for either sign: 125 at n=1 gives quotient 12, rest 5,
    // and 10 >= 10 makes 13; -125 gives -12, rest -5, and -10 <= -10 makes -13.
    const Int divisor = Power10(std::min(n, kMaxDecimalDigits + 1));
    const Int quotient = units / divisor;
    const Int rest = units % divisor;
    if (cut)
        return quotient;
    if (rest * 2 >= divisor)
        return quotient + 1;
    if (rest * 2 <= -divisor)
        return quotient - 1;
    return quotient;
}

} // namespace

std::optional<Decimal> DecimalOfDouble(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    char buffer[64];
    // With no precision given, fixed notation writes the shortest digits that read back as the
    // same double; a value whose text needs more than 64 characters, such as 1e300, fails here and
    // yields nullopt.
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc())
        return std::nullopt;
    return ParseDecimal(std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

Decimal DecimalOfInteger(qint64 value) {
    return Decimal{value, 0};
}

std::optional<Decimal> ParseDecimal(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    Decimal out;
    bool point = false;
    bool digits = false;
    int significant = 0;
    // Leading zeros are not counted as significant, so "0.00012" counts 2 digits and ends as units
    // 12 at scale 5; a second point or any other character returns nullopt.
    for (const char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (significant > 0 || c != '0')
                ++significant;
            // The zeros a double's fixed form ends with past 38 digits say nothing.
            if (significant > kMaxDecimalDigits)
                return std::nullopt;
            out.units = out.units * 10 + (c - '0');
            if (point)
                ++out.scale;
        } else {
            return std::nullopt;
        }
    }
    // Text with no digits at all, such as "", "-" or ".", is rejected here.
    if (!digits)
        return std::nullopt;
    // Trailing zeros after the point give no digits the value needs.
    while (out.scale > 0 && out.units % 10 == 0) {
        out.units /= 10;
        --out.scale;
    }
    // Zeros right after the point are not significant but still add to the scale, so a value like
    // 10^-40 passes the digit count and is rejected here.
    if (out.scale > kMaxDecimalDigits)
        return std::nullopt;
    if (negative)
        out.units = -out.units;
    return out;
}

std::optional<Decimal> Rescale(const Decimal& value, int scale, bool cut) {
    // Raising the scale multiplies exactly and can only fail on digits; lowering rounds or cuts,
    // and can still leave the range when rounding carries 38 nines up to 10^38.
    if (scale >= value.scale) {
        const auto units = Raise(value.units, scale - value.scale);
        if (!units)
            return std::nullopt;
        return Decimal{*units, scale};
    }
    const Int units = Lower(value.units, value.scale - scale, cut);
    if (!InRange(units))
        return std::nullopt;
    return Decimal{units, scale};
}

std::optional<Decimal> Compute(DecimalOp op, const Decimal& a, const Decimal& b, int scale) {
    switch (op) {
    case DecimalOp::Add:
    case DecimalOp::Subtract:
    case DecimalOp::Modulo: {
        // Both operands are brought to the wider scale exactly, combined, and only then rounded to
        // the requested scale; the % of Modulo takes the sign of a.
        const int common = std::max(a.scale, b.scale);
        const auto x = Rescale(a, common);
        const auto y = Rescale(b, common);
        if (!x || !y)
            return std::nullopt;
        const Int units = op == DecimalOp::Add        ? x->units + y->units
                          : op == DecimalOp::Subtract ? x->units - y->units
                                                      : x->units % y->units;
        if (!InRange(units))
            return std::nullopt;
        return Rescale(Decimal{units, common}, scale);
    }
    case DecimalOp::Multiply: {
        Int units = 0;
        // The raw product is checked against the 128-bit limit only; the 38-digit test waits until
        // the scale comes down, e.g. 1.5 (15, scale 1) times 2.25 (225, scale 2) at scale 2 is
        // 3375 at scale 3, rounded to 338, i.e. 3.38.
        if (__builtin_mul_overflow(a.units, b.units, &units))
            return std::nullopt;
        // The product may pass 38 digits before its scale comes down to the result's.
        const int productScale = a.scale + b.scale;
        if (productScale > scale)
            units = Lower(units, productScale - scale, false);
        else if (const auto raised = Raise(units, scale - productScale))
            units = *raised;
        else
            return std::nullopt;
        if (!InRange(units))
            return std::nullopt;
        return Decimal{units, scale};
    }
    case DecimalOp::Divide: {
        // a / b at `scale` is a * 10^(scale + b.scale - a.scale) / b, cut toward zero; long
        // division digit by digit keeps the dividend within 128 bits.
        const bool negative = (a.units < 0) != (b.units < 0);
        using Unsigned = unsigned __int128;
        // The division runs on magnitudes and the sign is applied at the end, so the quotient is
        // cut toward zero for any signs. For 1 / 3 at scale 6: shift 6, result 0, rest 1, and six
        // steps of long division give 333333, i.e. 0.333333.
        const Unsigned x = static_cast<Unsigned>(a.units < 0 ? -a.units : a.units);
        const Unsigned y = static_cast<Unsigned>(b.units < 0 ? -b.units : b.units);
        const Unsigned limit = static_cast<Unsigned>(kLimit);
        int shift = scale + b.scale - a.scale;
        Unsigned result = x / y;
        Unsigned rest = x % y;
        // Cut twice is cut once: floor(floor(x / y) / 10^k) = floor(x / (y * 10^k)).
        for (; shift < 0; ++shift)
            result /= 10;
        for (; shift > 0; --shift) {
            // Another digit would pass 38, or the remainder would leave 128 bits.
            if (result > (limit - 1) / 10 || rest > (~Unsigned(0)) / 10)
                return std::nullopt;
            rest *= 10;
            result = result * 10 + rest / y;
            rest %= y;
        }
        if (result >= static_cast<Unsigned>(kLimit))
            return std::nullopt;
        const Int units = static_cast<Int>(result);
        return Decimal{negative ? -units : units, scale};
    }
    }
    // Reached only for a DecimalOp outside the five handled enumerators.
    return std::nullopt;
}

bool FitsPrecision(const Decimal& value, int precision) {
    // Precisions above 38 are held to 38 so the power of ten stays within the digits this file
    // allows.
    const Int limit = Power10(std::min(precision, kMaxDecimalDigits));
    return value.units < limit && value.units > -limit;
}

std::string FormatDecimal(const Decimal& value) {
    Int units = value.units < 0 ? -value.units : value.units;
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(units % 10)));
        units /= 10;
    } while (units > 0);
    // Short digit strings are padded with zeros to scale + 1 characters before the point goes in:
    // units 5 at scale 3 becomes "0005", then "0.005"; zero at scale 2 prints as "0.00".
    if (value.scale > 0) {
        if (digits.size() <= static_cast<size_t>(value.scale))
            digits.insert(0, static_cast<size_t>(value.scale) + 1 - digits.size(), '0');
        digits.insert(digits.size() - static_cast<size_t>(value.scale), 1, '.');
    }
    return value.units < 0 ? "-" + digits : digits;
}

double ToDouble(const Decimal& value) {
    const std::string text = FormatDecimal(value);
    double out = 0;
    // If from_chars rejects the text, out keeps its initial 0.
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

int PlacesOf(const SqlType& type) {
    switch (type.kind) {
    case TypeKind::Decimal:
        return type.scale;
    case TypeKind::Money:
    case TypeKind::SmallMoney:
        return 4;
    default:
        return -1;
    }
}

SqlType DecimalResult(DecimalOp op, const SqlType& left, const SqlType& right) {
    const SqlType a = AsDecimal(left);
    const SqlType b = AsDecimal(right);
    // Worked for Divide: decimal(10,2) / decimal(5,1) gives scale max(6, 2 + 5 + 1) = 8 and
    // precision 10 - 2 + 1 + 8 = 17.
    const int p1 = a.precision, s1 = a.scale, p2 = b.precision, s2 = b.scale;
    int precision = 0;
    int scale = 0;
    switch (op) {
    case DecimalOp::Add:
    case DecimalOp::Subtract:
        scale = std::max(s1, s2);
        precision = scale + std::max(p1 - s1, p2 - s2) + 1;
        break;
    case DecimalOp::Multiply:
        precision = p1 + p2 + 1;
        scale = s1 + s2;
        break;
    case DecimalOp::Divide:
        scale = std::max(6, s1 + p2 + 1);
        precision = p1 - s1 + s2 + scale;
        break;
    case DecimalOp::Modulo:
        scale = std::max(s1, s2);
        precision = std::min(p1 - s1, p2 - s2) + scale;
        break;
    }
    if (precision > kMaxDecimalDigits) {
        // The integer digits stay; the scale gives way, to no fewer than 6 places of a product
        // or quotient that had more.
        const int integer = precision - scale;
        // Examples: decimal(38,10) * decimal(38,10) is (77,20) with 57 integer digits, not under
        // 32, so scale becomes 6; decimal(20,10) * decimal(20,10) is (41,20), 21 < 32, so scale
        // becomes 17; decimal(38,10) + decimal(38,2) is (47,10), 37 < 38, so scale becomes 1.
        const bool keepSix = op == DecimalOp::Multiply || op == DecimalOp::Divide;
        if (integer < kMaxDecimalDigits - (keepSix ? 6 : 0))
            scale = std::min(scale, kMaxDecimalDigits - integer);
        else if (keepSix)
            scale = std::min(scale, 6);
        else
            scale = std::max(0, kMaxDecimalDigits - integer);
        precision = kMaxDecimalDigits;
    }
    return SqlType::DecimalOf(precision, scale);
}

} // namespace kelvo::engine::tsql
