#include "engine/tsql/ServerClock.h"
#include "engine/tsql/TsqlDateTime.h"
#include "engine/tsql/TsqlTranslator.h"

#include <sqlite3.h>

#include <QString>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The functions, collations and LIKE that the emitted SQLite statements rely on. They work on
// SQLite's UTF-8 text directly; the hot ones (collation, conversions, date arithmetic) do not
// allocate for ordinary input.

namespace kelvo::engine {
namespace {

using tsql::DatePart;
using tsql::DateTimeValue;

// ---- errors ----

void Fail(sqlite3_context* ctx, int number, const QString& message) {
    const QByteArray text = QStringLiteral("Msg %1: %2").arg(number).arg(message).toUtf8();
    sqlite3_result_error(ctx, text.constData(), static_cast<int>(text.size()));
}

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const char* TypeNameOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return "int";
    case SQLITE_FLOAT:
        return "float";
    case SQLITE_BLOB:
        return "varbinary";
    default:
        return "varchar";
    }
}

// ---- text ----

std::string_view Text(sqlite3_value* v) {
    const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return data == nullptr ? std::string_view()
                           : std::string_view(data, static_cast<size_t>(sqlite3_value_bytes(v)));
}

void ResultText(sqlite3_context* ctx, std::string_view text) {
    sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string_view TrimTrailingBlanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

char32_t DecodeUtf8(const unsigned char*& p, const unsigned char* end) {
    const unsigned c = *p++;
    if (c < 0x80)
        return c;
    int more;
    char32_t code;
    if ((c & 0xE0) == 0xC0) {
        more = 1;
        code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        more = 2;
        code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        more = 3;
        code = c & 0x07;
    } else {
        return 0xFFFD;
    }
    while (more-- > 0 && p < end && (*p & 0xC0) == 0x80)
        code = (code << 6) | (*p++ & 0x3F);
    return code;
}

// Byte offset of code point `count` (0-based), or the text's size.
size_t Utf8Offset(std::string_view text, qint64 count) {
    size_t i = 0;
    while (i < text.size() && count > 0) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
        --count;
    }
    return i;
}

qint64 Utf8Length(std::string_view text) {
    qint64 count = 0;
    for (char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

char32_t Fold(char32_t c) {
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    // CJK ideographs, kana and Hangul syllables have no case.
    if ((c >= 0x3000 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3))
        return c;
    return QChar::toCaseFolded(c);
}

// SQL Server's text comparison: case-insensitive (ASCII and other letters alike), trailing
// blanks ignored.
int CompareText(std::string_view a, std::string_view b) {
    a = TrimTrailingBlanks(a);
    b = TrimTrailingBlanks(b);
    // Equal bytes are equal characters: start at the character holding the first difference.
    size_t same = 0;
    const size_t common = std::min(a.size(), b.size());
    while (same < common && a[same] == b[same])
        ++same;
    while (same > 0 && same < common && (static_cast<unsigned char>(a[same]) & 0xC0) == 0x80)
        --same;
    auto pa = reinterpret_cast<const unsigned char*>(a.data()) + same;
    auto pb = reinterpret_cast<const unsigned char*>(b.data()) + same;
    const unsigned char* ea = reinterpret_cast<const unsigned char*>(a.data()) + a.size();
    const unsigned char* eb = reinterpret_cast<const unsigned char*>(b.data()) + b.size();
    while (pa < ea && pb < eb) {
        if (*pa < 0x80 && *pb < 0x80) {
            const unsigned x = Fold(*pa++);
            const unsigned y = Fold(*pb++);
            if (x != y)
                return x < y ? -1 : 1;
            continue;
        }
        const char32_t x = Fold(DecodeUtf8(pa, ea));
        const char32_t y = Fold(DecodeUtf8(pb, eb));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (pa < ea)
        return 1;
    return pb < eb ? -1 : 0;
}

int CollateTsql(void*, int n1, const void* p1, int n2, const void* p2) {
    return CompareText(std::string_view(static_cast<const char*>(p1), static_cast<size_t>(n1)),
                       std::string_view(static_cast<const char*>(p2), static_cast<size_t>(n2)));
}

// Datetime columns hold canonical text; other date texts compare as the moment they name.
std::string_view DateKey(std::string_view text, std::string& buffer) {
    text = TrimTrailingBlanks(text);
    if (tsql::IsCanonicalDateTime(text))
        return text;
    if (const auto value = tsql::ParseDateTime(text)) {
        buffer = tsql::FormatCanonical(*value);
        return buffer;
    }
    return text;
}

int CollateDate(void*, int n1, const void* p1, int n2, const void* p2) {
    const std::string_view a(static_cast<const char*>(p1), static_cast<size_t>(n1));
    const std::string_view b(static_cast<const char*>(p2), static_cast<size_t>(n2));
    if (a.size() == 23 && b.size() == 23 && tsql::IsCanonicalDateTime(a) &&
        tsql::IsCanonicalDateTime(b))
        return std::memcmp(a.data(), b.data(), 23);
    std::string bufferA, bufferB;
    return CompareText(DateKey(a, bufferA), DateKey(b, bufferB));
}

// ---- numbers ----

bool ParseIntText(std::string_view text, qint64& out) {
    text = TrimBlanks(text);
    if (text.empty()) {
        out = 0; // SQL Server converts '' to 0
        return true;
    }
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return false;
    qint64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        if (value > (std::numeric_limits<qint64>::max() - (c - '0')) / 10)
            return false;
        value = value * 10 + (c - '0');
    }
    out = negative ? -value : value;
    return true;
}

bool ParseFloatText(std::string_view text, double& out, bool allowExponent = true) {
    text = TrimBlanks(text);
    if (text.empty())
        return false;
    size_t i = 0;
    if (text[i] == '+' || text[i] == '-')
        ++i;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (allowExponent && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        if (i == start)
            return false;
    }
    if (i != text.size())
        return false;
    out = std::strtod(std::string(text).c_str(), nullptr);
    return true;
}

struct Number {
    bool integer = true;
    qint64 i = 0;
    double d = 0;
    double AsDouble() const { return integer ? static_cast<double>(i) : d; }
};

Number NumberOf(sqlite3_value* v) {
    Number n;
    if (sqlite3_value_type(v) == SQLITE_INTEGER) {
        n.i = sqlite3_value_int64(v);
    } else {
        n.integer = false;
        n.d = sqlite3_value_double(v);
    }
    return n;
}

bool IsText(sqlite3_value* v) {
    const int type = sqlite3_value_type(v);
    return type == SQLITE_TEXT || type == SQLITE_BLOB;
}

// A text operand converts to the type of the number it meets, as SQL Server converts by type
// precedence.
bool TextToNumber(sqlite3_context* ctx, sqlite3_value* text, bool integer, Number& out) {
    const std::string_view value = Text(text);
    out.integer = integer;
    if (integer) {
        if (ParseIntText(value, out.i))
            return true;
        Fail(ctx, 245,
             QStringLiteral("Conversion failed when converting the varchar value '%1' to data "
                            "type int.")
                 .arg(FromUtf8(value)));
        return false;
    }
    if (ParseFloatText(value, out.d))
        return true;
    Fail(ctx, 8114, QStringLiteral("Error converting data type varchar to float."));
    return false;
}

enum class Op { Add, Subtract, Multiply, Divide, Modulo };

const char* OpName(Op op) {
    switch (op) {
    case Op::Add:
        return "add";
    case Op::Subtract:
        return "subtract";
    case Op::Multiply:
        return "multiply";
    case Op::Divide:
        return "divide";
    case Op::Modulo:
        return "modulo";
    }
    return "";
}

template <Op op> void Arithmetic(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* a = argv[0];
    sqlite3_value* b = argv[1];
    if (sqlite3_value_type(a) == SQLITE_NULL || sqlite3_value_type(b) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const bool textA = IsText(a);
    const bool textB = IsText(b);
    if (textA && textB) {
        if constexpr (op == Op::Add) {
            const std::string_view x = Text(a);
            const std::string_view y = Text(b);
            std::string joined;
            joined.reserve(x.size() + y.size());
            joined.append(x).append(y);
            ResultText(ctx, joined);
        } else {
            Fail(ctx, 8117,
                 QStringLiteral("Operand data type varchar is invalid for %1 operator.")
                     .arg(QLatin1String(OpName(op))));
        }
        return;
    }
    Number x, y;
    if (textA) {
        y = NumberOf(b);
        if (!TextToNumber(ctx, a, y.integer, x))
            return;
    } else if (textB) {
        x = NumberOf(a);
        if (!TextToNumber(ctx, b, x.integer, y))
            return;
    } else {
        x = NumberOf(a);
        y = NumberOf(b);
    }
    if (x.integer && y.integer) {
        qint64 result = 0;
        bool overflow = false;
        switch (op) {
        case Op::Add:
            overflow = __builtin_add_overflow(x.i, y.i, &result);
            break;
        case Op::Subtract:
            overflow = __builtin_sub_overflow(x.i, y.i, &result);
            break;
        case Op::Multiply:
            overflow = __builtin_mul_overflow(x.i, y.i, &result);
            break;
        case Op::Divide:
        case Op::Modulo:
            if (y.i == 0) {
                Fail(ctx, 8134, QStringLiteral("Divide by zero error encountered."));
                return;
            }
            overflow = y.i == -1 && x.i == std::numeric_limits<qint64>::min();
            result = overflow ? 0 : (op == Op::Divide ? x.i / y.i : x.i % y.i);
            break;
        }
        if (overflow) {
            Fail(ctx, 8115,
                 QStringLiteral("Arithmetic overflow error converting expression to data type "
                                "bigint."));
            return;
        }
        sqlite3_result_int64(ctx, result);
        return;
    }
    const double p = x.AsDouble();
    const double q = y.AsDouble();
    if ((op == Op::Divide || op == Op::Modulo) && q == 0) {
        Fail(ctx, 8134, QStringLiteral("Divide by zero error encountered."));
        return;
    }
    double result = 0;
    switch (op) {
    case Op::Add:
        result = p + q;
        break;
    case Op::Subtract:
        result = p - q;
        break;
    case Op::Multiply:
        result = p * q;
        break;
    case Op::Divide:
        result = p / q;
        break;
    case Op::Modulo:
        result = std::fmod(p, q);
        break;
    }
    sqlite3_result_double(ctx, result);
}

bool IntegerArgument(sqlite3_context* ctx, sqlite3_value* v, qint64& out) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        out = sqlite3_value_int64(v);
        return true;
    case SQLITE_FLOAT:
        out = static_cast<qint64>(sqlite3_value_double(v));
        return true;
    default: {
        Number n;
        if (!TextToNumber(ctx, v, true, n))
            return false;
        out = n.i;
        return true;
    }
    }
}

template <int kind> void Bitwise(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    qint64 a, b;
    if (!IntegerArgument(ctx, argv[0], a) || !IntegerArgument(ctx, argv[1], b))
        return;
    sqlite3_result_int64(ctx, kind == 0 ? (a & b) : kind == 1 ? (a | b) : (a ^ b));
}

bool AnyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    }
    return false;
}

// ---- dates ----

enum class Read { Ok, Null, Failed };

Read ReadDateTime(sqlite3_context* ctx, sqlite3_value* v, DateTimeValue& out) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return Read::Null;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        out = tsql::DateTimeFromDays(sqlite3_value_double(v));
        if (tsql::InDateTimeRange(out))
            return Read::Ok;
        Fail(ctx, 8115,
             QStringLiteral("Arithmetic overflow error converting expression to data type "
                            "datetime."));
        return Read::Failed;
    default:
        break;
    }
    if (const auto value = tsql::ParseDateTime(Text(v))) {
        out = *value;
        return Read::Ok;
    }
    Fail(ctx, 241,
         QStringLiteral("Conversion failed when converting date and/or time from character "
                        "string."));
    return Read::Failed;
}

// The emitter writes the datepart as one of the canonical names, most often "day".
DatePart PartOf(sqlite3_value* v) {
    const std::string_view name = Text(v);
    if (name == "day")
        return DatePart::Day;
    return tsql::DatePartFromName(name).value_or(DatePart::Day);
}

void ResultDateTime(sqlite3_context* ctx, const DateTimeValue& value) {
    const std::string text = tsql::FormatCanonical(value);
    ResultText(ctx, text);
}

void GetDate(sqlite3_context* ctx, int, sqlite3_value**) {
    constexpr qint64 msPerDay = 86400000;
    static const qint64 epochDay = tsql::DayFromCivil(1970, 1, 1);
    const qint64 wall = ServerNowWallMsecs();
    qint64 day = wall / msPerDay;
    qint64 ms = wall % msPerDay;
    if (ms < 0) {
        ms += msPerDay;
        --day;
    }
    ResultDateTime(ctx, tsql::RoundDateTime({epochDay + day, static_cast<int>(ms)}));
}

void DateDiffFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    DateTimeValue from, to;
    if (ReadDateTime(ctx, argv[1], from) != Read::Ok || ReadDateTime(ctx, argv[2], to) != Read::Ok)
        return;
    sqlite3_result_int64(ctx, tsql::DateDiff(PartOf(argv[0]), from, to));
}

void DateAddFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    qint64 amount;
    DateTimeValue value;
    if (!IntegerArgument(ctx, argv[1], amount))
        return;
    if (amount == 0 && sqlite3_value_type(argv[2]) == SQLITE_TEXT &&
        tsql::IsCanonicalDateTime(Text(argv[2]))) {
        sqlite3_result_value(ctx, argv[2]);
        return;
    }
    if (ReadDateTime(ctx, argv[2], value) != Read::Ok)
        return;
    const auto result = tsql::DateAdd(PartOf(argv[0]), amount, value);
    if (!result) {
        Fail(ctx, 517, QStringLiteral("Adding a value to a 'datetime' column caused an overflow."));
        return;
    }
    ResultDateTime(ctx, *result);
}

void DatePartFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    DateTimeValue value;
    if (ReadDateTime(ctx, argv[1], value) != Read::Ok)
        return;
    sqlite3_result_int(ctx, tsql::DatePartOf(PartOf(argv[0]), value));
}

// Trigger helpers: a datetime column holds NULL or canonical text on a 1/300 s tick.
void DateIsCanonical(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    const std::string_view text = Text(argv[0]);
    const char last = text.empty() ? ' ' : text.back();
    sqlite3_result_int(ctx, type == SQLITE_TEXT && tsql::IsCanonicalDateTime(text) &&
                                (last == '0' || last == '3' || last == '7'));
}

void DateCanonical(sqlite3_context* ctx, int, sqlite3_value** argv) {
    DateTimeValue value;
    if (ReadDateTime(ctx, argv[0], value) == Read::Ok)
        ResultDateTime(ctx, value);
}

// ---- conversions ----

std::string FormatFixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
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
    const bool fixed = sqlite3_value_int(argv[4]) != 0;
    std::string text;
    std::string_view view;
    bool number = false;
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        number = true;
        const double d = sqlite3_value_double(v);
        if (source == 2) {
            text = FormatFixed(d, style == 2 ? 4 : 2);
            if (style == 1)
                text = WithThousands(text);
        } else if (source >= 100) {
            text = FormatFixed(d, source - 100);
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
        const qint64 count = Utf8Length(view);
        if (count > length) {
            if (number && type == SQLITE_INTEGER && source != 2 && source < 100) {
                view = "*"; // SQL Server's mark for an integer too long for its text
            } else if (number) {
                Fail(ctx, 8115,
                     QStringLiteral("Arithmetic overflow error converting numeric to data type "
                                    "varchar."));
                return;
            } else {
                view = view.substr(0, Utf8Offset(view, length));
            }
        }
        if (fixed) {
            const qint64 have = Utf8Length(view);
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

void ToInt(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    const int bits = sqlite3_value_int(argv[1]);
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
                 QStringLiteral("Conversion failed when converting the varchar value '%1' to "
                                "data type %2.")
                     .arg(FromUtf8(Text(v)), QLatin1String(name)));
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

void ToDecimal(sqlite3_context* ctx, int, sqlite3_value** argv) {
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
                 .arg(QLatin1String(TypeNameOf(v))));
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
    sqlite3_result_double(ctx, std::round(value * 10000.0) / 10000.0);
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
        const auto parsed = tsql::ParseDateTime(Text(v), style);
        if (!parsed) {
            Fail(ctx, 241,
                 QStringLiteral("Conversion failed when converting date and/or time from "
                                "character string."));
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

// ---- strings ----

void Substring(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!IsText(argv[0])) {
        Fail(ctx, 8116,
             QStringLiteral("Argument data type %1 is invalid for argument 1 of substring "
                            "function.")
                 .arg(QLatin1String(TypeNameOf(argv[0]))));
        return;
    }
    qint64 start, length;
    if (!IntegerArgument(ctx, argv[1], start) || !IntegerArgument(ctx, argv[2], length))
        return;
    if (length < 0) {
        Fail(ctx, 537,
             QStringLiteral("Invalid length parameter passed to the substring function."));
        return;
    }
    const std::string_view text = Text(argv[0]);
    const qint64 end = start + length; // exclusive, 1-based
    const qint64 first = std::max<qint64>(start, 1);
    if (end <= first) {
        ResultText(ctx, std::string_view());
        return;
    }
    const size_t from = Utf8Offset(text, first - 1);
    const std::string_view rest = text.substr(from);
    ResultText(ctx, rest.substr(0, Utf8Offset(rest, end - first)));
}

template <bool left> void LeftRight(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    qint64 count;
    if (!IntegerArgument(ctx, argv[1], count))
        return;
    if (count < 0) {
        Fail(ctx, 536,
             QStringLiteral("Invalid length parameter passed to the %1 function.")
                 .arg(left ? QLatin1String("left") : QLatin1String("right")));
        return;
    }
    const std::string_view text = Text(argv[0]);
    if (left) {
        ResultText(ctx, text.substr(0, Utf8Offset(text, count)));
    } else {
        const qint64 total = Utf8Length(text);
        ResultText(ctx, text.substr(Utf8Offset(text, std::max<qint64>(total - count, 0))));
    }
}

void Len(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int64(ctx, Utf8Length(TrimTrailingBlanks(Text(argv[0]))));
}

void Char(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 code = sqlite3_value_int64(argv[0]);
    if (code < 0 || code > 255) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray utf8 = QString(QChar(static_cast<char16_t>(code))).toUtf8();
    ResultText(ctx, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

template <bool upper> void ChangeCase(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string text(Text(argv[0]));
    bool ascii = true;
    for (char& c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
        if (upper && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
        else if (!upper && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    }
    if (!ascii) {
        const QString value = FromUtf8(Text(argv[0]));
        const QByteArray changed = (upper ? value.toUpper() : value.toLower()).toUtf8();
        text.assign(changed.constData(), static_cast<size_t>(changed.size()));
    }
    ResultText(ctx, text);
}

void Replace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    QString text = FromUtf8(Text(argv[0]));
    const QString find = FromUtf8(Text(argv[1]));
    if (!find.isEmpty())
        text.replace(find, FromUtf8(Text(argv[2])), Qt::CaseInsensitive);
    const QByteArray utf8 = text.toUtf8();
    ResultText(ctx, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

void CharIndex(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    qint64 start = 1;
    if (argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL &&
        !IntegerArgument(ctx, argv[2], start))
        return;
    const QString find = FromUtf8(Text(argv[0]));
    const QString text = FromUtf8(Text(argv[1]));
    if (find.isEmpty()) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const qsizetype from = static_cast<qsizetype>(std::max<qint64>(start, 1) - 1);
    sqlite3_result_int64(ctx, text.indexOf(find, from, Qt::CaseInsensitive) + 1);
}

void Replicate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    qint64 count;
    if (!IntegerArgument(ctx, argv[1], count))
        return;
    if (count < 0) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string_view text = Text(argv[0]);
    std::string out;
    out.reserve(text.size() * static_cast<size_t>(count));
    for (qint64 i = 0; i < count; ++i)
        out.append(text);
    ResultText(ctx, out);
}

bool NumericArgument(sqlite3_context* ctx, sqlite3_value* v, Number& out) {
    if (!IsText(v)) {
        out = NumberOf(v);
        return true;
    }
    return TextToNumber(ctx, v, false, out);
}

void Round(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    Number x;
    qint64 digits;
    if (!NumericArgument(ctx, argv[0], x) || !IntegerArgument(ctx, argv[1], digits))
        return;
    const bool truncate =
        argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL && sqlite3_value_int64(argv[2]) != 0;
    if (x.integer) {
        if (digits >= 0 || digits < -18) {
            sqlite3_result_int64(ctx, digits < -18 ? 0 : x.i);
            return;
        }
        qint64 unit = 1;
        for (qint64 i = 0; i < -digits; ++i)
            unit *= 10;
        qint64 rounded = x.i / unit * unit;
        const qint64 rest = x.i % unit;
        if (!truncate && 2 * (rest < 0 ? -rest : rest) >= unit)
            rounded += x.i < 0 ? -unit : unit;
        sqlite3_result_int64(ctx, rounded);
        return;
    }
    const double factor = std::pow(10.0, static_cast<double>(digits));
    const double scaled = x.d * factor;
    sqlite3_result_double(ctx, (truncate ? std::trunc(scaled) : std::round(scaled)) / factor);
}

template <bool floor> void FloorCeiling(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    Number x;
    if (!NumericArgument(ctx, argv[0], x))
        return;
    if (x.integer)
        sqlite3_result_int64(ctx, x.i);
    else
        sqlite3_result_double(ctx, floor ? std::floor(x.d) : std::ceil(x.d));
}

// AVG of integers is an integer in SQL Server (the sum divided by the count, truncated).
// SQLite hands out the state zero-filled.
struct AverageState {
    qint64 count;
    qint64 integerSum;
    double sum;
    bool sawFloat;
    bool overflow;
};

void AverageStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL)
        return;
    auto* state = static_cast<AverageState*>(sqlite3_aggregate_context(ctx, sizeof(AverageState)));
    if (state == nullptr) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) {
        Fail(ctx, 8117, QStringLiteral("Operand data type varchar is invalid for avg operator."));
        return;
    }
    ++state->count;
    state->sum += sqlite3_value_double(v);
    if (type == SQLITE_INTEGER)
        state->overflow =
            state->overflow ||
            __builtin_add_overflow(state->integerSum, sqlite3_value_int64(v), &state->integerSum);
    else
        state->sawFloat = true;
}

void AverageFinal(sqlite3_context* ctx) {
    auto* state = static_cast<AverageState*>(sqlite3_aggregate_context(ctx, 0));
    if (state == nullptr || state->count == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!state->sawFloat && !state->overflow)
        sqlite3_result_int64(ctx, state->integerSum / state->count);
    else
        sqlite3_result_double(ctx, state->sum / static_cast<double>(state->count));
}

// ---- LIKE ----

// A compiled SQL Server LIKE pattern: %, _, [set], [^set], an optional escape character;
// letters folded so that matching ignores case.
struct LikePattern {
    enum class Kind { Literal, Any, Many, Set };
    struct Item {
        Kind kind = Kind::Literal;
        char32_t c = 0;
        std::vector<std::pair<char32_t, char32_t>> ranges;
        bool negated = false;
    };
    std::string source;
    std::string escape;
    std::vector<Item> items;
};

std::u32string Decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    auto p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end)
        out.push_back(Fold(DecodeUtf8(p, end)));
    return out;
}

LikePattern* CompileLike(std::string_view source, std::string_view escapeText) {
    auto* pattern = new LikePattern;
    pattern->source.assign(source);
    pattern->escape.assign(escapeText);
    const std::u32string p = Decode(source);
    const std::u32string escape = Decode(escapeText);
    const char32_t esc = escape.empty() ? 0 : escape[0];
    for (size_t i = 0; i < p.size(); ++i) {
        const char32_t c = p[i];
        LikePattern::Item item;
        if (esc != 0 && c == esc && i + 1 < p.size()) {
            item.c = p[++i];
        } else if (c == U'%') {
            if (!pattern->items.empty() && pattern->items.back().kind == LikePattern::Kind::Many)
                continue;
            item.kind = LikePattern::Kind::Many;
        } else if (c == U'_') {
            item.kind = LikePattern::Kind::Any;
        } else if (c == U'[' && p.find(U']', i + 1) != std::u32string::npos) {
            const size_t close = p.find(U']', i + 1);
            size_t j = i + 1;
            item.kind = LikePattern::Kind::Set;
            if (j < close && p[j] == U'^' && close - j > 1) {
                item.negated = true;
                ++j;
            }
            for (; j < close; ++j) {
                if (j + 2 < close && p[j + 1] == U'-')
                    item.ranges.emplace_back(p[j], p[j + 2]), j += 2;
                else
                    item.ranges.emplace_back(p[j], p[j]);
            }
            i = close;
        } else {
            item.c = c;
        }
        pattern->items.push_back(std::move(item));
    }
    return pattern;
}

bool MatchesOne(const LikePattern::Item& item, char32_t c) {
    switch (item.kind) {
    case LikePattern::Kind::Literal:
        return item.c == c;
    case LikePattern::Kind::Any:
        return true;
    case LikePattern::Kind::Set: {
        bool inside = false;
        for (const auto& [low, high] : item.ranges) {
            if (c >= low && c <= high) {
                inside = true;
                break;
            }
        }
        return inside != item.negated;
    }
    case LikePattern::Kind::Many:
        break;
    }
    return false;
}

bool MatchLike(const LikePattern& pattern, const std::u32string& text) {
    const auto& items = pattern.items;
    size_t t = 0, p = 0;
    size_t starItem = std::string::npos, starText = 0;
    while (t < text.size()) {
        if (p < items.size() && items[p].kind == LikePattern::Kind::Many) {
            starItem = p++;
            starText = t;
        } else if (p < items.size() && MatchesOne(items[p], text[t])) {
            ++p;
            ++t;
        } else if (starItem != std::string::npos) {
            p = starItem + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (p < items.size() && items[p].kind == LikePattern::Kind::Many)
        ++p;
    return p == items.size();
}

void Like(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string_view source = Text(argv[0]);
    const std::string_view escape = argc > 2 ? Text(argv[2]) : std::string_view();
    if (argc > 2 && Utf8Length(escape) != 1) {
        Fail(ctx, 506,
             QStringLiteral("The invalid escape character \"%1\" was specified in a LIKE "
                            "predicate.")
                 .arg(FromUtf8(escape)));
        return;
    }
    thread_local std::u32string text;
    text = Decode(Text(argv[1]));
    const auto* cached = static_cast<const LikePattern*>(sqlite3_get_auxdata(ctx, 0));
    if (cached != nullptr && cached->source == source && cached->escape == escape) {
        sqlite3_result_int(ctx, MatchLike(*cached, text));
        return;
    }
    // SQLite keeps the compiled pattern while the pattern argument stays the same; it may also
    // drop it at once, so the match is done before handing it over.
    std::unique_ptr<LikePattern> pattern(CompileLike(source, escape));
    const bool matches = MatchLike(*pattern, text);
    sqlite3_set_auxdata(ctx, 0, pattern.release(),
                        [](void* p) { delete static_cast<LikePattern*>(p); });
    sqlite3_result_int(ctx, matches);
}

// ---- registration ----

using Function = void (*)(sqlite3_context*, int, sqlite3_value**);

struct Registration {
    const char* name;
    int arguments;
    Function function;
};

} // namespace

void RegisterTsqlRuntime(sqlite3* db) {
    // Every function is deterministic for SQLite, GETDATE() included: SQLite then evaluates it
    // once per statement execution, which is when SQL Server evaluates it too.
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    static const Registration functions[] = {
        {"tsql_getdate", 0, GetDate},
        {"tsql_datediff", 3, DateDiffFunction},
        {"tsql_dateadd", 3, DateAddFunction},
        {"tsql_datepart", 2, DatePartFunction},
        {"tsql_dt_ok", 1, DateIsCanonical},
        {"tsql_dt_fix", 1, DateCanonical},
        {"tsql_to_char", 5, ToChar},
        {"tsql_to_int", 2, ToInt},
        {"tsql_to_bit", 1, ToBit},
        {"tsql_to_decimal", 3, ToDecimal},
        {"tsql_to_money", 1, ToMoney},
        {"tsql_to_float", 1, ToFloat},
        {"tsql_to_datetime", 3, ToDateTime},
        {"tsql_add", 2, Arithmetic<Op::Add>},
        {"tsql_sub", 2, Arithmetic<Op::Subtract>},
        {"tsql_mul", 2, Arithmetic<Op::Multiply>},
        {"tsql_div", 2, Arithmetic<Op::Divide>},
        {"tsql_mod", 2, Arithmetic<Op::Modulo>},
        {"tsql_bitand", 2, Bitwise<0>},
        {"tsql_bitor", 2, Bitwise<1>},
        {"tsql_bitxor", 2, Bitwise<2>},
        {"tsql_substring", 3, Substring},
        {"tsql_left", 2, LeftRight<true>},
        {"tsql_right", 2, LeftRight<false>},
        {"tsql_len", 1, Len},
        {"tsql_char", 1, Char},
        {"tsql_upper", 1, ChangeCase<true>},
        {"tsql_lower", 1, ChangeCase<false>},
        {"tsql_replace", 3, Replace},
        {"tsql_charindex", 2, CharIndex},
        {"tsql_charindex", 3, CharIndex},
        {"tsql_replicate", 2, Replicate},
        {"tsql_round", 2, Round},
        {"tsql_round", 3, Round},
        {"tsql_floor", 1, FloorCeiling<true>},
        {"tsql_ceiling", 1, FloorCeiling<false>},
        {"like", 2, Like},
        {"like", 3, Like},
    };
    for (const Registration& r : functions)
        sqlite3_create_function_v2(db, r.name, r.arguments, flags, nullptr, r.function, nullptr,
                                   nullptr, nullptr);
    sqlite3_create_function_v2(db, "tsql_avg", 1, flags, nullptr, nullptr, AverageStep,
                               AverageFinal, nullptr);
    sqlite3_create_collation_v2(db, "TSQL", SQLITE_UTF8, nullptr, CollateTsql, nullptr);
    sqlite3_create_collation_v2(db, "TSQLDATE", SQLITE_UTF8, nullptr, CollateDate, nullptr);
    // A double-quoted name is always a name, never a string that happens to match no column.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, static_cast<int*>(nullptr));
}

} // namespace kelvo::engine
