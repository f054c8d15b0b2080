/*
 * Helpers shared by the T-SQL runtime functions that run inside SQLite. They raise SQL Server
 * style errors through sqlite3_result_error, read and return UTF-8 text, count and cut text by
 * code point, and fold characters for comparison. They also parse integers, floats and datetimes
 * from text, accepting what SQL Server's conversions accept. The readers that take a context
 * either store a value and return success, or set the error or NULL result on the context
 * themselves, so a caller only has to return when they fail. Register installs a table of these
 * callbacks.
 */
#include "engine/tsql/TsqlRuntimeSupport.h"

#include "engine/tsql/TsqlText.h"

#include <cstdlib>
#include <limits>
#include <string>

namespace kelvo::engine::runtime {

void Fail(sqlite3_context* ctx, int number, const QString& message) {
    // The length passed is the UTF-8 byte count, so SQLite takes exactly the message; number 245
    // with text x gives "Msg 245: x".
    const QByteArray text = QStringLiteral("Msg %1: %2").arg(number).arg(message).toUtf8();
    sqlite3_result_error(ctx, text.constData(), static_cast<int>(text.size()));
}

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const char* TypeNameOf(sqlite3_value* v) {
    // TEXT and NULL both fall to the default and are named varchar.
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

std::string_view Text(sqlite3_value* v) {
    // sqlite3_value_text runs before sqlite3_value_bytes here, so the byte count is that of the
    // UTF-8 form just produced; a NULL value yields an empty view with a null data pointer.
    const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return data == nullptr ? std::string_view()
                           : std::string_view(data, static_cast<size_t>(sqlite3_value_bytes(v)));
}

// SQLITE_TRANSIENT makes SQLite take its own copy, so the view may point into a temporary buffer
// of the caller.
void ResultText(sqlite3_context* ctx, std::string_view text) {
    // SQLite reads a null pointer as NULL; an empty text is ''.
    sqlite3_result_text(ctx, text.data() != nullptr ? text.data() : "",
                        static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string_view TrimTrailingBlanks(std::string_view text) {
    // Only spaces are trimmed, not tabs, unlike TrimBlanks.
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

// Byte offset of code point `count` (0-based), or the text's size.
size_t Utf8Offset(std::string_view text, qint64 count) {
    // Each step passes a lead byte and then its continuation bytes (10xxxxxx). For "héllo" and
    // count 2, 'h' ends at 1 and the two bytes of 'é' end at 3, so 3 is returned; a count of 0 or
    // less returns 0.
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
    // One count per byte that is not a continuation byte, so one per code point of valid UTF-8:
    // "héllo" (6 bytes) gives 5.
    for (char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

char32_t Fold(char32_t c) {
    // ASCII changes only A to Z. Full-width letters come back through this branch, so U+FF21
    // becomes 0x41 and then 'a'.
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    // Full-width forms match their ASCII letters, as the collation is width-insensitive.
    if (c >= 0xFF01 && c <= 0xFF5E)
        return Fold(c - 0xFF01 + 0x21);
    // The ideographic space becomes an ASCII space; it is tested before the CJK range below, which
    // also starts at 0x3000.
    if (c == 0x3000)
        return ' ';
    // CJK ideographs, kana and Hangul syllables have no case.
    if ((c >= 0x3000 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3))
        return c;
    // Every other code point takes Qt's case folding.
    return QChar::toCaseFolded(c);
}

bool ParseIntText(std::string_view text, qint64& out) {
    // Spaces and tabs around the digits are ignored, so ' 12 ' reads as 12. Only an empty
    // remainder becomes 0, while a lone sign fails below.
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
        // Rejects before multiplying when the next digit would pass qint64's maximum. With
        // 922337203685477580 read so far, a final 7 gives the maximum, while an 8 fails.
        if (value > (std::numeric_limits<qint64>::max() - (c - '0')) / 10)
            return false;
        value = value * 10 + (c - '0');
    }
    out = negative ? -value : value;
    return true;
}

bool ParseFloatText(std::string_view text, double& out, bool allowExponent) {
    text = TrimBlanks(text);
    if (text.empty())
        return false;
    // The shape is checked first: an optional sign, digits with an optional fraction and at least
    // one digit in all, then an exponent only when allowExponent is set. '.5' and '5.' pass, while
    // '.' and '1e' fail, as does anything left over.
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
    // strtod needs a NUL-terminated string, which a string_view does not guarantee, so a copy is
    // made.
    out = std::strtod(std::string(text).c_str(), nullptr);
    return true;
}

Number NumberOf(sqlite3_value* v) {
    // Number starts as integer; every other storage class, text included, goes through
    // sqlite3_value_double and SQLite's own conversion.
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
    // Blobs count as text here, so they take the text conversions.
    return type == SQLITE_TEXT || type == SQLITE_BLOB;
}

// A text operand converts to the type of the number it meets, as SQL Server converts by type
// precedence.
bool TextToNumber(sqlite3_context* ctx, sqlite3_value* text, bool integer, Number& out) {
    const std::string_view value = Text(text);
    // The result takes the type asked for, so with integer true a text such as '2.5' fails with
    // 245 rather than becoming a float.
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

bool IntegerArgument(sqlite3_context* ctx, sqlite3_value* v, qint64& out) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        out = sqlite3_value_int64(v);
        return true;
    // The cast truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
    case SQLITE_FLOAT:
        out = static_cast<qint64>(sqlite3_value_double(v));
        return true;
    // Text, blob and NULL go through the integer text conversion; a NULL reaching here reads as an
    // empty text and so as 0.
    default: {
        Number n;
        if (!TextToNumber(ctx, v, true, n))
            return false;
        out = n.i;
        return true;
    }
    }
}

bool AnyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    }
    return false;
}

Read ReadDateTime(sqlite3_context* ctx, sqlite3_value* v, DateTimeValue& out) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return Read::Null;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        // A number is taken as a count of days, handed to DateTimeFromDays and then checked
        // against the datetime range.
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
    bool outOfRange = false;
    // Every other class is parsed as text. outOfRange tells a well-formed but impossible date from
    // text that is no date, which picks 242 or 241.
    if (const auto value = tsql::ParseDateTime(Text(v), 0, &outOfRange)) {
        out = *value;
        return Read::Ok;
    }
    // small is false here, so a 242 message names datetime.
    FailDateText(ctx, outOfRange, false);
    return Read::Failed;
}

void FailDateText(sqlite3_context* ctx, bool outOfRange, bool small) {
    if (outOfRange)
        Fail(ctx, 242,
             QStringLiteral("The conversion of a varchar data type to a %1 data type resulted in "
                            "an out-of-range value.")
                 .arg(small ? QLatin1String("smalldatetime") : QLatin1String("datetime")));
    else
        Fail(ctx, 241,
             QStringLiteral("Conversion failed when converting date and/or time from character "
                            "string."));
}

void ResultDateTime(sqlite3_context* ctx, const DateTimeValue& value) {
    // The value is returned as text in FormatCanonical's form, not as a number.
    const std::string text = tsql::FormatCanonical(value);
    ResultText(ctx, text);
}

void Register(sqlite3* db, const Registration* functions, size_t count) {
    // SQLITE_INNOCUOUS lets the functions be used in views and triggers when SQLite's
    // trusted-schema setting is off.
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    // SQLite keys a function by name and argument count, so one name can be registered twice with
    // different counts, as tsql_charindex is.
    for (size_t i = 0; i < count; ++i)
        sqlite3_create_function_v2(db, functions[i].name, functions[i].arguments, flags, nullptr,
                                   functions[i].function, nullptr, nullptr, nullptr);
}

} // namespace kelvo::engine::runtime
