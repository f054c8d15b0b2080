/*
 * Implements the T-SQL string functions as SQLite scalar callbacks over UTF-8 text and registers
 * them under tsql_ names. Most callbacks return NULL as soon as an argument is NULL. Counts are
 * read through the shared integer conversion, so a bad count fails with SQL Server's message.
 * Positions are then taken by code point with Utf8Offset and Utf8Length. Case changes, REPLACE and
 * CHARINDEX work on QString, while the others cut the UTF-8 bytes directly.
 */
#include "engine/tsql/TsqlTextFunctions.h"

#include "engine/tsql/TsqlRuntimeSupport.h"
#include "engine/tsql/TsqlText.h"

#include <sqlite3.h>

#include <QString>

#include <string>
#include <string_view>

namespace kelvo::engine::runtime {
namespace {

void Substring(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // Only text or blob is accepted as the expression; an int or float fails with 8116 naming its
    // type.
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
    // Positions before 1 still use up the length: SUBSTRING('abcdef', -1, 4) has end 3 and first
    // 1, giving 'ab'. A start past the text gives an empty text.
    const qint64 end = start + length; // exclusive, 1-based
    const qint64 first = std::max<qint64>(start, 1);
    if (end <= first) {
        ResultText(ctx, std::string_view());
        return;
    }
    // Offsets are in code points, so a multibyte character is never split.
    const size_t from = Utf8Offset(text, first - 1);
    const std::string_view rest = text.substr(from);
    ResultText(ctx, rest.substr(0, Utf8Offset(rest, end - first)));
}

// The count of LEFT, RIGHT and REPLICATE; false when the function's result is already given
// (NULL for a NULL argument, or the error of a count that is no integer).
bool CountArgument(sqlite3_context* ctx, int argc, sqlite3_value** argv, qint64& count) {
    // Any NULL argument, the text included, gives NULL before the count is read.
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return false;
    }
    return IntegerArgument(ctx, argv[1], count);
}

template <bool left> void LeftRight(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    qint64 count;
    if (!CountArgument(ctx, argc, argv, count))
        return;
    if (count < 0) {
        Fail(ctx, 536,
             QStringLiteral("Invalid length parameter passed to the %1 function.")
                 .arg(left ? QLatin1String("left") : QLatin1String("right")));
        return;
    }
    const std::string_view text = Text(argv[0]);
    if (left) {
        // A count past the end is clamped by Utf8Offset to the whole text.
        ResultText(ctx, text.substr(0, Utf8Offset(text, count)));
    } else {
        const qint64 total = Utf8Length(text);
        // RIGHT('abc', 5) starts at max(3 - 5, 0) = 0 and returns the whole text.
        ResultText(ctx, text.substr(Utf8Offset(text, std::max<qint64>(total - count, 0))));
    }
}

void Len(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // Only trailing spaces are dropped, and code points are counted: LEN('ab  ') is 2 and LEN('
    // ab') is 4.
    sqlite3_result_int64(ctx, Utf8Length(TrimTrailingBlanks(Text(argv[0]))));
}

void Char(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // A text argument is converted by SQLite's own integer reading. Values outside 0 to 255 give
    // NULL, not an error.
    const qint64 code = sqlite3_value_int64(argv[0]);
    if (code < 0 || code > 255) {
        sqlite3_result_null(ctx);
        return;
    }
    // The code is taken as a Latin-1 code point and encoded as UTF-8, so 233 yields the two bytes
    // of U+00E9.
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
    // The fast pass edits the copy in place and stops at the first non-ASCII byte.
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
        // Once a non-ASCII byte is seen, the whole text is redone from the original value through
        // Qt's case mapping, replacing the partly changed copy.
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
    // An empty search text leaves the input unchanged. Matching ignores case through Qt's
    // comparison, not the folding that CHARINDEX uses.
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
    // Only the first two arguments make the result NULL; a NULL start is treated as 1.
    if (argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL &&
        !IntegerArgument(ctx, argv[2], start))
        return;
    // Found as the collation compares: without case and width (each UTF-16 unit folds to one).
    const auto folded = [](sqlite3_value* v) {
        QString text = FromUtf8(Text(v));
        for (QChar& c : text) {
            if (!c.isSurrogate())
                c = QChar(static_cast<char16_t>(Fold(c.unicode())));
        }
        return text;
    };
    const QString find = folded(argv[0]);
    const QString text = folded(argv[1]);
    // An empty search text gives 0.
    if (find.isEmpty()) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    // Starts below 1 search from the beginning. The result is a 1-based UTF-16 position, and
    // indexOf's -1 for no match becomes 0: CHARINDEX('B', 'abc') finds 'b' at index 1 and returns
    // 2.
    const qsizetype from = static_cast<qsizetype>(std::max<qint64>(start, 1) - 1);
    sqlite3_result_int64(ctx, text.indexOf(find, from) + 1);
}

void Replicate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    qint64 count;
    if (!CountArgument(ctx, argc, argv, count))
        return;
    // A negative count gives NULL here, where LEFT and RIGHT fail with 536.
    if (count < 0) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string_view text = Text(argv[0]);
    std::string out;
    // Reserving size times count lets all copies append without growing the buffer again.
    out.reserve(text.size() * static_cast<size_t>(count));
    for (qint64 i = 0; i < count; ++i)
        out.append(text);
    ResultText(ctx, out);
}

} // namespace

void RegisterTextFunctions(sqlite3* db) {
    // tsql_charindex appears twice, once for the two-argument form and once for the three-argument
    // form.
    static const Registration functions[] = {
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
    };
    Register(db, functions, std::size(functions));
}

} // namespace kelvo::engine::runtime
