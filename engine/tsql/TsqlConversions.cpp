#include "engine/tsql/TsqlConversions.h"

#include "engine/tsql/TsqlRuntimeSupport.h"
#include "engine/tsql/TsqlText.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace kelvo::engine::runtime {
namespace {

// Flags of tsql_to_char and tsql_store_text: the target type.
constexpr int kFixed = 1;   // char, nchar
constexpr int kUnicode = 2; // nchar, nvarchar

// The character type a text came as, for messages: tsql_to_int's third argument.
const char* TextTypeName(int code) {
    switch (code) {
    case 1:
        return "nvarchar";
    case 2:
        return "char";
    case 3:
        return "nchar";
    default:
        return "varchar";
    }
}

std::string FormatFixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// A money or decimal value (exact to `scale` places, held as a double) with `decimals` places,
// rounded half away from zero on its exact digits as SQL Server does: 1.005 money gives 1.01.
std::string FormatScaled(double value, int scale, int decimals) {
    if (scale > 15 || decimals > scale || std::fabs(value) >= 9.0e15 / std::pow(10.0, scale))
        return FormatFixed(value, decimals);
    qint64 units = std::llround(value * std::pow(10.0, scale));
    const bool negative = units < 0;
    units = negative ? -units : units;
    qint64 divisor = 1;
    for (int i = decimals; i < scale; ++i)
        divisor *= 10;
    units = (units + divisor / 2) / divisor;
    std::string digits = std::to_string(units);
    if (decimals > 0) {
        if (digits.size() <= static_cast<size_t>(decimals))
            digits.insert(0, static_cast<size_t>(decimals) + 1 - digits.size(), '0');
        digits.insert(digits.size() - static_cast<size_t>(decimals), 1, '.');
    }
    return negative && units != 0 ? "-" + digits : digits;
}

// The name SQL Server gives the source of a failed numeric conversion: a double here stands for
// a decimal or money value.
QString NumericSourceName(sqlite3_value* v) {
    const int type = sqlite3_value_type(v);
    const bool beyondInt = type == SQLITE_INTEGER && (sqlite3_value_int64(v) > 2147483647 ||
                                                      sqlite3_value_int64(v) < -2147483648LL);
    return type == SQLITE_FLOAT || beyondInt ? QStringLiteral("numeric")
                                             : QLatin1String(TypeNameOf(v));
}

// SQL Server's float to text (style 0): six significant digits, exponents with three digits.
std::string FormatFloat(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    std::string text = buffer;
    const size_t e = text.find('e');
    if (e != std::string::npos) {
        const size_t digits = e + 2;
        const size_t count = text.size() - digits;
        if (count < 3)
            text = text.substr(0, digits) + std::string(3 - count, '0') + text.substr(digits);
    }
    return text;
}

std::string WithThousands(const std::string& fixed) {
    const size_t dot = fixed.find('.');
    const size_t end = dot == std::string::npos ? fixed.size() : dot;
    const size_t start = !fixed.empty() && fixed[0] == '-' ? 1 : 0;
    std::string out = fixed.substr(0, start);
    for (size_t i = start; i < end; ++i) {
        out.push_back(fixed[i]);
        const size_t left = end - i - 1;
        if (left > 0 && left % 3 == 0)
            out.push_back(',');
    }
    out.append(fixed.substr(end));
    return out;
}

// The source codes match the emitter: 0 unknown, 1 datetime, 2 money, 3 float, 4 integer,
// 5 text, 100 + scale decimal.
void ToChar(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 length = sqlite3_value_int64(argv[1]);
    const int style = sqlite3_value_int(argv[2]);
    const int source = sqlite3_value_int(argv[3]);
    const int flags = sqlite3_value_int(argv[4]);
    const bool fixed = (flags & kFixed) != 0;
    const bool unicode = (flags & kUnicode) != 0;
    std::string text;
    std::string_view view;
    bool number = false;
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        number = true;
        const double d = sqlite3_value_double(v);
        if (source == 2) {
            text = FormatScaled(d, 4, style == 2 ? 4 : 2);
            if (style == 1)
                text = WithThousands(text);
        } else if (source >= 100) {
            text = FormatScaled(d, source - 100, source - 100);
        } else if (type == SQLITE_INTEGER) {
            text = std::to_string(sqlite3_value_int64(v));
        } else {
            text = FormatFloat(d);
        }
        view = text;
    } else {
        view = Text(v);
        const bool isoDate = view.size() >= 10 && view[4] == '-';
        const bool canonical = tsql::IsCanonicalDateTime(view);
        if (canonical && (source == 0 || source == 1) &&
            (style == 120 || style == 20 || style == 121 || style == 21 || style == 25 ||
             style == 23)) {
            // These styles are leading parts of the stored form.
            view = view.substr(0, style == 23 ? 10 : style == 120 || style == 20 ? 19 : 23);
        } else if (source == 1 || (source == 0 && style >= 0 && isoDate)) {
            if (const auto date = tsql::ParseDateTime(view)) {
                const auto formatted = tsql::FormatDateTimeStyle(*date, style < 0 ? 0 : style);
                if (!formatted) {
                    Fail(ctx, 281,
                         QStringLiteral("%1 is not a valid style number when converting from "
                                        "datetime to a character string.")
                             .arg(style));
                    return;
                }
                text = *formatted;
                view = text;
            }
        }
    }
    if (length >= 0) {
        if (tsql::TextLength(view, unicode) > length) {
            const bool integer = number && type == SQLITE_INTEGER && source != 2 && source < 100;
            if (integer && !unicode) {
                view = "*"; // SQL Server's mark for an integer too long for its text
            } else if (number) {
                Fail(ctx, 8115,
                     QStringLiteral("Arithmetic overflow error converting %1 to data type %2.")
                         .arg(integer ? QLatin1String("expression") : QLatin1String("numeric"),
                              QLatin1String(fixed ? (unicode ? "nchar" : "char")
                                                  : (unicode ? "nvarchar" : "varchar"))));
                return;
            } else {
                view = view.substr(0, tsql::CutOffset(view, length, unicode));
            }
        }
        if (fixed) {
            const qint64 have = tsql::TextLength(view, unicode);
            if (have < length) {
                std::string padded(view);
                padded.append(static_cast<size_t>(length - have), ' ');
                ResultText(ctx, padded);
                return;
            }
        }
    }
    ResultText(ctx, view);
}

void ToInt(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    const int bits = sqlite3_value_int(argv[1]);
    const char* from = TextTypeName(argc > 2 ? sqlite3_value_int(argv[2]) : 0);
    const char* name = bits == 64   ? "bigint"
                       : bits == 32 ? "int"
                       : bits == 16 ? "smallint"
                                    : "tinyint";
    qint64 value = 0;
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER:
        value = sqlite3_value_int64(v);
        break;
    case SQLITE_FLOAT: {
        const double d = std::trunc(sqlite3_value_double(v));
        if (!(d >= -9.2233720368547758e18 && d < 9.2233720368547758e18)) {
            Fail(ctx, 8115,
                 QStringLiteral("Arithmetic overflow error converting expression to data type "
                                "%1.")
                     .arg(QLatin1String(name)));
            return;
        }
        value = static_cast<qint64>(d);
        break;
    }
    default:
        if (!ParseIntText(Text(v), value)) {
            Fail(ctx, 245,
                 QStringLiteral("Conversion failed when converting the %1 value '%2' to data "
                                "type %3.")
                     .arg(QLatin1String(from), FromUtf8(Text(v)), QLatin1String(name)));
            return;
        }
        break;
    }
    const qint64 low = bits == 64  ? std::numeric_limits<qint64>::min()
                       : bits == 8 ? 0
                                   : -(qint64(1) << (bits - 1));
    const qint64 high = bits == 64  ? std::numeric_limits<qint64>::max()
                        : bits == 8 ? 255
                                    : (qint64(1) << (bits - 1)) - 1;
    if (value < low || value > high) {
        Fail(ctx, 8115,
             QStringLiteral("Arithmetic overflow error converting expression to data type %1.")
                 .arg(QLatin1String(name)));
        return;
    }
    sqlite3_result_int64(ctx, value);
}

void ToBit(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        sqlite3_result_int(ctx, sqlite3_value_double(v) != 0);
        return;
    default:
        break;
    }
    const std::string_view text = TrimBlanks(Text(v));
    const QString upper = FromUtf8(text).toUpper();
    double d;
    if (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE")) {
        sqlite3_result_int(ctx, upper == QLatin1String("TRUE"));
    } else if (ParseFloatText(text, d)) {
        sqlite3_result_int(ctx, d != 0);
    } else {
        Fail(ctx, 245,
             QStringLiteral("Conversion failed when converting the varchar value '%1' to data "
                            "type bit.")
                 .arg(FromUtf8(Text(v))));
    }
}

void ResultRounded(sqlite3_context* ctx, double value, int scale) {
    const double factor = std::pow(10.0, scale);
    const double rounded = std::round(value * factor) / factor;
    if (scale == 0 && std::fabs(rounded) < 9.0e18)
        sqlite3_result_int64(ctx, static_cast<qint64>(rounded));
    else
        sqlite3_result_double(ctx, rounded);
}

// tsql_to_decimal(value, precision, scale[, source]): `source` names what overflowed in the
// message when it is not the value's own type ("expression" for a function's result).
void ToDecimal(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    const int precision = sqlite3_value_int(argv[1]);
    const int scale = sqlite3_value_int(argv[2]);
    double value;
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        value = sqlite3_value_double(v);
        break;
    default:
        if (!ParseFloatText(Text(v), value, false)) {
            Fail(ctx, 8114, QStringLiteral("Error converting data type varchar to numeric."));
            return;
        }
        break;
    }
    const double factor = std::pow(10.0, scale);
    if (std::fabs(std::round(value * factor) / factor) >= std::pow(10.0, precision - scale)) {
        Fail(ctx, 8115,
             QStringLiteral("Arithmetic overflow error converting %1 to data type numeric.")
                 .arg(argc > 3 ? FromUtf8(Text(argv[3])) : NumericSourceName(v)));
        return;
    }
    ResultRounded(ctx, value, scale);
}

void ToMoney(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    double value = 0;
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        value = sqlite3_value_double(v);
        break;
    default: {
        QString text = FromUtf8(Text(v)).trimmed();
        if (text.startsWith(QLatin1Char('$')) || text.startsWith(QChar(0xA5)) ||
            text.startsWith(QChar(0xFFE5)))
            text.remove(0, 1);
        text.remove(QLatin1Char(','));
        const QByteArray utf8 = text.toUtf8();
        if (!text.isEmpty() &&
            !ParseFloatText(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())),
                            value, false)) {
            Fail(ctx, 235,
                 QStringLiteral("Cannot convert a char value to money. The char value has "
                                "incorrect syntax."));
            return;
        }
        break;
    }
    }
    const double money = std::round(value * 10000.0) / 10000.0;
    if (!(std::fabs(money) <= 922337203685477.5807)) {
        Fail(ctx, 8115,
             QStringLiteral("Arithmetic overflow error converting %1 to data type money.")
                 .arg(NumericSourceName(v)));
        return;
    }
    sqlite3_result_double(ctx, money);
}

void ToFloat(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        sqlite3_result_double(ctx, sqlite3_value_double(v));
        return;
    default:
        break;
    }
    double value;
    if (!ParseFloatText(Text(v), value)) {
        Fail(ctx, 8114, QStringLiteral("Error converting data type varchar to float."));
        return;
    }
    sqlite3_result_double(ctx, value);
}

void ToDateTime(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    const int style = sqlite3_value_int(argv[1]);
    const bool small = sqlite3_value_int(argv[2]) != 0;
    DateTimeValue value;
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        value = tsql::DateTimeFromDays(sqlite3_value_double(v));
        break;
    default: {
        bool outOfRange = false;
        const auto parsed = tsql::ParseDateTime(Text(v), style, &outOfRange);
        if (!parsed) {
            FailDateText(ctx, outOfRange, small);
            return;
        }
        value = *parsed;
        break;
    }
    }
    if (small)
        value = tsql::RoundDateTime(value, true);
    if (!tsql::InDateTimeRange(value, small)) {
        Fail(ctx, 242,
             QStringLiteral("The conversion of a varchar data type to a %1 data type resulted in "
                            "an out-of-range value.")
                 .arg(small ? QLatin1String("smalldatetime") : QLatin1String("datetime")));
        return;
    }
    ResultDateTime(ctx, value);
}

// A value stored into a character column of the given length: a longer text fails the
// statement, except for blanks past the end, which go silently; char and nchar are padded.
void StoreText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 length = sqlite3_value_int64(argv[1]);
    const int flags = sqlite3_value_int(argv[2]);
    const bool unicode = (flags & kUnicode) != 0;
    std::string number;
    std::string_view text;
    if (type == SQLITE_INTEGER) {
        number = std::to_string(sqlite3_value_int64(v));
        text = number;
    } else if (type == SQLITE_FLOAT) {
        number = FormatFloat(sqlite3_value_double(v));
        text = number;
    } else {
        text = Text(v);
    }
    qint64 have = tsql::TextLength(text, unicode);
    if (have > length) {
        const size_t cut = tsql::CutOffset(text, length, unicode);
        if (TrimTrailingBlanks(text.substr(cut)).size() > 0) {
            Fail(ctx, 8152, QStringLiteral("String or binary data would be truncated."));
            return;
        }
        text = text.substr(0, cut);
        have = tsql::TextLength(text, unicode);
    }
    if ((flags & kFixed) != 0 && have < length) {
        std::string padded(text);
        padded.append(static_cast<size_t>(length - have), ' ');
        ResultText(ctx, padded);
    } else if (type == SQLITE_TEXT && text.size() == static_cast<size_t>(sqlite3_value_bytes(v))) {
        sqlite3_result_value(ctx, v);
    } else {
        ResultText(ctx, text);
    }
}

// DATALENGTH: the bytes a value takes. The second argument is the type's fixed size, or -1 for
// a code-page text, -2 for a Unicode text, 0 when the type is not known.
void DataLength(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const int size = sqlite3_value_int(argv[1]);
    if (size > 0) {
        sqlite3_result_int(ctx, size);
    } else if (type == SQLITE_BLOB) {
        sqlite3_result_int(ctx, sqlite3_value_bytes(v));
    } else if (size == 0 && type == SQLITE_INTEGER) {
        const qint64 value = sqlite3_value_int64(v);
        sqlite3_result_int(ctx, value >= std::numeric_limits<int>::min() &&
                                        value <= std::numeric_limits<int>::max()
                                    ? 4
                                    : 8);
    } else if (size == 0 && type == SQLITE_FLOAT) {
        sqlite3_result_int(ctx, 8);
    } else {
        const qint64 units = tsql::TextLength(Text(v), size == -2);
        sqlite3_result_int64(ctx, size == -2 ? 2 * units : units);
    }
}

} // namespace

void RegisterConversions(sqlite3* db) {
    static const Registration functions[] = {
        {"tsql_to_char", 5, ToChar},         {"tsql_to_int", 2, ToInt},
        {"tsql_to_int", 3, ToInt},           {"tsql_store_text", 3, StoreText},
        {"tsql_datalength", 2, DataLength},  {"tsql_to_bit", 1, ToBit},
        {"tsql_to_decimal", 3, ToDecimal},   {"tsql_to_decimal", 4, ToDecimal},
        {"tsql_to_money", 1, ToMoney},       {"tsql_to_float", 1, ToFloat},
        {"tsql_to_datetime", 3, ToDateTime},
    };
    Register(db, functions, std::size(functions));
}

} // namespace kelvo::engine::runtime
