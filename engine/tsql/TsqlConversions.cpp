#include "engine/tsql/TsqlConversions.h"

#include "engine/tsql/TsqlExactNumbers.h"
#include "engine/tsql/TsqlRuntimeSupport.h"
#include "engine/tsql/TsqlText.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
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

// A money or decimal value with `decimals` places, rounded half away from zero on the digits it
// stands for, as SQL Server does: 1.005 money gives 1.01.
std::string FormatScaled(double value, int decimals) {
    const auto exact = tsql::DecimalOfDouble(value);
    const auto rounded = exact ? tsql::Rescale(*exact, decimals) : std::nullopt;
    if (rounded)
        return tsql::FormatDecimal(*rounded);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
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

// The conversion table: each target type is a row saying how it takes a value of each storage
// class (From) and what it makes of the result (Finish); Convert reads the source's class in one
// place, and NULL converts to NULL whatever the target. From returns nothing after failing the
// statement.
struct Call {
    sqlite3_context* ctx;
    int argc;
    sqlite3_value** argv;

    sqlite3_value* Source() const { return argv[0]; }
};

template <typename Target> void Convert(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const Call call{ctx, argc, argv};
    sqlite3_value* v = argv[0];
    std::optional<typename Target::Value> value;
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER:
        value = Target::FromInteger(call, sqlite3_value_int64(v));
        break;
    case SQLITE_FLOAT:
        value = Target::FromFloat(call, sqlite3_value_double(v));
        break;
    default:
        value = Target::FromText(call, Text(v));
        break;
    }
    if (value)
        Target::Finish(call, *value);
}

// A text on its way to a character type: characters of its own (a number's digits, a formatted
// date) or a view of the argument's.
struct TextValue {
    std::string owned;
    std::optional<std::string_view> borrowed;
    bool number = false;  // a number's digits, which may not be cut
    bool integer = false; // an integer's, which become "*" when too long

    static TextValue Own(std::string text, bool number, bool integer) {
        return TextValue{std::move(text), std::nullopt, number, integer};
    }
    static TextValue Borrow(std::string_view text) { return TextValue{{}, text}; }
    std::string_view View() const { return borrowed ? *borrowed : std::string_view(owned); }
};

// tsql_to_char(value, length, style, source, flags). The source codes match the emitter:
// 0 unknown, 1 datetime, 2 money, 3 float, 4 integer, 5 text, 100 + scale decimal.
struct ToChar {
    using Value = TextValue;

    static int Style(const Call& call) { return sqlite3_value_int(call.argv[2]); }
    static int SourceCode(const Call& call) { return sqlite3_value_int(call.argv[3]); }

    // Money and decimals keep their places; other numbers as SQL Server writes them.
    static std::optional<Value> FromNumber(const Call& call, double d,
                                           std::optional<qint64> integer) {
        const int source = SourceCode(call);
        const int style = Style(call);
        if (source == 2) {
            std::string text = FormatScaled(d, style == 2 ? 4 : 2);
            return TextValue::Own(style == 1 ? WithThousands(text) : text, true, false);
        }
        if (source >= 100)
            return TextValue::Own(FormatScaled(d, source - 100), true, false);
        if (integer)
            return TextValue::Own(std::to_string(*integer), true, true);
        return TextValue::Own(FormatFloat(d), true, false);
    }
    static std::optional<Value> FromInteger(const Call& call, qint64 value) {
        return FromNumber(call, static_cast<double>(value), value);
    }
    static std::optional<Value> FromFloat(const Call& call, double value) {
        return FromNumber(call, value, std::nullopt);
    }
    static std::optional<Value> FromText(const Call& call, std::string_view view) {
        const int style = Style(call);
        const int source = SourceCode(call);
        const bool isoDate = view.size() >= 10 && view[4] == '-';
        const bool canonical = tsql::IsCanonicalDateTime(view);
        if (canonical && (source == 0 || source == 1) &&
            (style == 120 || style == 20 || style == 121 || style == 21 || style == 25 ||
             style == 23)) {
            // These styles are leading parts of the stored form.
            return TextValue::Borrow(view.substr(0, style == 23                   ? 10
                                                    : style == 120 || style == 20 ? 19
                                                                                  : 23));
        }
        if (source == 1 || (source == 0 && style >= 0 && isoDate)) {
            if (const auto date = tsql::ParseDateTime(view)) {
                const auto formatted = tsql::FormatDateTimeStyle(*date, style < 0 ? 0 : style);
                if (!formatted) {
                    Fail(call.ctx, 281,
                         QStringLiteral("%1 is not a valid style number when converting from "
                                        "datetime to a character string.")
                             .arg(style));
                    return std::nullopt;
                }
                return TextValue::Own(*formatted, false, false);
            }
        }
        return TextValue::Borrow(view);
    }
    static void Finish(const Call& call, const Value& value) {
        const qint64 length = sqlite3_value_int64(call.argv[1]);
        const int flags = sqlite3_value_int(call.argv[4]);
        const bool fixed = (flags & kFixed) != 0;
        const bool unicode = (flags & kUnicode) != 0;
        std::string_view view = value.View();
        if (length >= 0) {
            if (tsql::TextLength(view, unicode) > length) {
                if (value.integer && !unicode) {
                    view = "*"; // SQL Server's mark for an integer too long for its text
                } else if (value.number) {
                    Fail(call.ctx, 8115,
                         QStringLiteral("Arithmetic overflow error converting %1 to data type %2.")
                             .arg(value.integer ? QLatin1String("expression")
                                                : QLatin1String("numeric"),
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
                    ResultText(call.ctx, padded);
                    return;
                }
            }
        }
        ResultText(call.ctx, view);
    }
};

// tsql_to_int(value, bits[, text type code]).
struct ToInt {
    using Value = qint64;

    static const char* Name(const Call& call) {
        const int bits = sqlite3_value_int(call.argv[1]);
        return bits == 64 ? "bigint" : bits == 32 ? "int" : bits == 16 ? "smallint" : "tinyint";
    }
    static void Overflow(const Call& call) {
        Fail(call.ctx, 8115,
             QStringLiteral("Arithmetic overflow error converting expression to data type %1.")
                 .arg(QLatin1String(Name(call))));
    }
    static std::optional<Value> FromInteger(const Call&, qint64 value) { return value; }
    static std::optional<Value> FromFloat(const Call& call, double value) {
        const double d = std::trunc(value);
        if (!(d >= -9.2233720368547758e18 && d < 9.2233720368547758e18)) {
            Overflow(call);
            return std::nullopt;
        }
        return static_cast<qint64>(d);
    }
    static std::optional<Value> FromText(const Call& call, std::string_view text) {
        qint64 value = 0;
        if (ParseIntText(text, value))
            return value;
        const char* from = TextTypeName(call.argc > 2 ? sqlite3_value_int(call.argv[2]) : 0);
        Fail(call.ctx, 245,
             QStringLiteral("Conversion failed when converting the %1 value '%2' to data type "
                            "%3.")
                 .arg(QLatin1String(from), FromUtf8(text), QLatin1String(Name(call))));
        return std::nullopt;
    }
    static void Finish(const Call& call, qint64 value) {
        const int bits = sqlite3_value_int(call.argv[1]);
        const qint64 low = bits == 64  ? std::numeric_limits<qint64>::min()
                           : bits == 8 ? 0
                                       : -(qint64(1) << (bits - 1));
        const qint64 high = bits == 64  ? std::numeric_limits<qint64>::max()
                            : bits == 8 ? 255
                                        : (qint64(1) << (bits - 1)) - 1;
        if (value < low || value > high) {
            Overflow(call);
            return;
        }
        sqlite3_result_int64(call.ctx, value);
    }
};

struct ToBit {
    using Value = bool;

    static std::optional<Value> FromInteger(const Call&, qint64 value) { return value != 0; }
    static std::optional<Value> FromFloat(const Call&, double value) { return value != 0; }
    static std::optional<Value> FromText(const Call& call, std::string_view source) {
        const std::string_view text = TrimBlanks(source);
        const QString upper = FromUtf8(text).toUpper();
        double d;
        if (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE"))
            return upper == QLatin1String("TRUE");
        if (ParseFloatText(text, d))
            return d != 0;
        Fail(call.ctx, 245,
             QStringLiteral("Conversion failed when converting the varchar value '%1' to data "
                            "type bit.")
                 .arg(FromUtf8(source)));
        return std::nullopt;
    }
    static void Finish(const Call& call, bool value) { sqlite3_result_int(call.ctx, value); }
};

// The exact targets read every value as the decimal it stands for.
struct ExactTarget {
    using Value = tsql::Decimal;

    static std::optional<Value> FromInteger(const Call&, qint64 value) {
        return tsql::DecimalOfInteger(value);
    }
    static std::optional<Value> FromFloat(const Call& call, double) {
        return ReadDecimal(call.ctx, call.Source());
    }
};

// tsql_to_decimal(value, precision, scale[, source]): `source` names what overflowed in the
// message when it is not the value's own type ("expression" for a function's result).
struct ToDecimal : ExactTarget {
    static std::optional<Value> FromText(const Call& call, std::string_view text) {
        const auto value = tsql::ParseDecimal(text);
        if (!value)
            Fail(call.ctx, 8114, QStringLiteral("Error converting data type varchar to numeric."));
        return value;
    }
    static void Finish(const Call& call, const Value& value) {
        const int precision = sqlite3_value_int(call.argv[1]);
        const auto rounded = tsql::Rescale(value, sqlite3_value_int(call.argv[2]));
        if (!rounded || !tsql::FitsPrecision(*rounded, precision)) {
            Fail(call.ctx, 8115,
                 QStringLiteral("Arithmetic overflow error converting %1 to data type numeric.")
                     .arg(call.argc > 3 ? FromUtf8(Text(call.argv[3]))
                                        : NumericSourceName(call.Source())));
            return;
        }
        ResultDecimal(call.ctx, *rounded);
    }
};

struct ToMoney : ExactTarget {
    static std::optional<Value> FromText(const Call& call, std::string_view source) {
        QString text = FromUtf8(source).trimmed();
        if (text.startsWith(QLatin1Char('$')) || text.startsWith(QChar(0xA5)) ||
            text.startsWith(QChar(0xFFE5)))
            text.remove(0, 1);
        text.remove(QLatin1Char(','));
        if (text.isEmpty())
            return tsql::Decimal{};
        const QByteArray utf8 = text.toUtf8();
        const auto value = tsql::ParseDecimal(
            std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
        if (!value)
            Fail(call.ctx, 235,
                 QStringLiteral("Cannot convert a char value to money. The char value has "
                                "incorrect syntax."));
        return value;
    }
    static void Finish(const Call& call, const Value& value) {
        // 922,337,203,685,477.5807 either way, in units of 1/10000.
        constexpr qint64 limit = std::numeric_limits<qint64>::max();
        const auto money = tsql::Rescale(value, 4);
        if (!money || money->units > limit || money->units < -limit) {
            Fail(call.ctx, 8115,
                 QStringLiteral("Arithmetic overflow error converting %1 to data type money.")
                     .arg(NumericSourceName(call.Source())));
            return;
        }
        ResultDecimal(call.ctx, *money);
    }
};

struct ToFloat {
    using Value = double;

    static std::optional<Value> FromInteger(const Call&, qint64 value) {
        return static_cast<double>(value);
    }
    static std::optional<Value> FromFloat(const Call&, double value) { return value; }
    static std::optional<Value> FromText(const Call& call, std::string_view text) {
        double value;
        if (ParseFloatText(text, value))
            return value;
        Fail(call.ctx, 8114, QStringLiteral("Error converting data type varchar to float."));
        return std::nullopt;
    }
    static void Finish(const Call& call, double value) { sqlite3_result_double(call.ctx, value); }
};

// tsql_to_datetime(value, style, small): a number counts days from 1900-01-01.
struct ToDateTime {
    using Value = DateTimeValue;

    static bool Small(const Call& call) { return sqlite3_value_int(call.argv[2]) != 0; }
    static std::optional<Value> FromInteger(const Call&, qint64 value) {
        return tsql::DateTimeFromDays(static_cast<double>(value));
    }
    static std::optional<Value> FromFloat(const Call&, double value) {
        return tsql::DateTimeFromDays(value);
    }
    static std::optional<Value> FromText(const Call& call, std::string_view text) {
        bool outOfRange = false;
        const auto parsed = tsql::ParseDateTime(text, sqlite3_value_int(call.argv[1]), &outOfRange);
        if (!parsed)
            FailDateText(call.ctx, outOfRange, Small(call));
        return parsed;
    }
    static void Finish(const Call& call, DateTimeValue value) {
        const bool small = Small(call);
        if (small)
            value = tsql::RoundDateTime(value, true);
        if (!tsql::InDateTimeRange(value, small)) {
            Fail(call.ctx, 242,
                 QStringLiteral("The conversion of a varchar data type to a %1 data type "
                                "resulted in an out-of-range value.")
                     .arg(small ? QLatin1String("smalldatetime") : QLatin1String("datetime")));
            return;
        }
        ResultDateTime(call.ctx, value);
    }
};

// tsql_store_text(value, length, flags): a value stored into a character column of the given
// length. A longer text fails the statement, except for blanks past the end, which go silently;
// char and nchar are padded.
struct StoreText {
    using Value = TextValue;

    static std::optional<Value> FromInteger(const Call&, qint64 value) {
        return TextValue::Own(std::to_string(value), true, true);
    }
    static std::optional<Value> FromFloat(const Call&, double value) {
        return TextValue::Own(FormatFloat(value), true, false);
    }
    static std::optional<Value> FromText(const Call&, std::string_view text) {
        return TextValue::Borrow(text);
    }
    static void Finish(const Call& call, const Value& value) {
        const qint64 length = sqlite3_value_int64(call.argv[1]);
        const int flags = sqlite3_value_int(call.argv[2]);
        const bool unicode = (flags & kUnicode) != 0;
        std::string_view text = value.View();
        qint64 have = tsql::TextLength(text, unicode);
        if (have > length) {
            const size_t cut = tsql::CutOffset(text, length, unicode);
            if (TrimTrailingBlanks(text.substr(cut)).size() > 0) {
                Fail(call.ctx, 8152, QStringLiteral("String or binary data would be truncated."));
                return;
            }
            text = text.substr(0, cut);
            have = tsql::TextLength(text, unicode);
        }
        sqlite3_value* v = call.Source();
        if ((flags & kFixed) != 0 && have < length) {
            std::string padded(text);
            padded.append(static_cast<size_t>(length - have), ' ');
            ResultText(call.ctx, padded);
        } else if (sqlite3_value_type(v) == SQLITE_TEXT &&
                   text.size() == static_cast<size_t>(sqlite3_value_bytes(v))) {
            sqlite3_result_value(call.ctx, v);
        } else {
            ResultText(call.ctx, text);
        }
    }
};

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
        {"tsql_to_char", 5, Convert<ToChar>},       {"tsql_to_int", 2, Convert<ToInt>},
        {"tsql_to_int", 3, Convert<ToInt>},         {"tsql_store_text", 3, Convert<StoreText>},
        {"tsql_to_bit", 1, Convert<ToBit>},         {"tsql_to_decimal", 3, Convert<ToDecimal>},
        {"tsql_to_decimal", 4, Convert<ToDecimal>}, {"tsql_to_money", 1, Convert<ToMoney>},
        {"tsql_to_float", 1, Convert<ToFloat>},     {"tsql_to_datetime", 3, Convert<ToDateTime>},
        {"tsql_datalength", 2, DataLength},
    };
    Register(db, functions, std::size(functions));
}

} // namespace kelvo::engine::runtime
