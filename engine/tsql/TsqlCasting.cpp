#include "engine/tsql/TsqlCasting.h"

#include "engine/tsql/PgDefinitions.h"
#include "engine/tsql/TsqlDateTime.h"
#include "engine/tsql/TsqlDialect.h"
#include "engine/tsql/TsqlText.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace kelvo::engine::tsql {
namespace {

QString FitText(QString text, const SqlType& type, int length) {
    const bool unicode = type.IsUnicode();
    if (length >= 0) {
        const QByteArray utf8 = text.toUtf8();
        const std::string_view view(utf8.constData(), static_cast<size_t>(utf8.size()));
        text = QString::fromUtf8(utf8.constData(),
                                 static_cast<qsizetype>(CutOffset(view, length, unicode)));
        if (type.IsFixed())
            text += QString(length - TextLength(text, unicode), QLatin1Char(' '));
    }
    return text;
}

int Bits(TypeKind kind) {
    switch (kind) {
    case TypeKind::BigInt:
        return 64;
    case TypeKind::Int:
        return 32;
    case TypeKind::SmallInt:
        return 16;
    default:
        return 8;
    }
}

int IntegerRank(TypeKind kind) {
    switch (kind) {
    case TypeKind::Bit:
        return 0;
    case TypeKind::TinyInt:
        return 1;
    case TypeKind::SmallInt:
        return 2;
    case TypeKind::Int:
        return 3;
    default:
        return 4;
    }
}

// tsql_to_int's code for the character type a text comes as, for its messages.
int TextCode(const SqlType& type) {
    switch (type.kind) {
    case TypeKind::NVarChar:
    case TypeKind::NText:
        return 1;
    case TypeKind::Char:
        return 2;
    case TypeKind::NChar:
        return 3;
    default:
        return 0;
    }
}

// tsql_to_char's code for the source type: 0 unknown, 1 datetime, 2 money, 3 float, 4 integer,
// 5 text, 100 + scale decimal.
int SourceCode(const SqlType& type) {
    if (type.IsDate())
        return 1;
    if (type.kind == TypeKind::Money || type.kind == TypeKind::SmallMoney)
        return 2;
    if (type.kind == TypeKind::Float || type.kind == TypeKind::Real)
        return 3;
    if (type.IsInteger())
        return 4;
    if (type.IsText())
        return 5;
    if (type.kind == TypeKind::Decimal)
        return 100 + type.scale;
    return 0;
}

// tsql_to_char and tsql_store_text flags for the target type.
int TextFlags(const SqlType& type) {
    return (type.IsFixed() ? 1 : 0) | (type.IsUnicode() ? 2 : 0);
}

// Leading characters of the stored form of a datetime that an ISO style renders; 0 otherwise.
int IsoLength(int style) {
    switch (style) {
    case 23:
        return 10;
    case 20:
    case 120:
        return 19;
    case 21:
    case 25:
    case 121:
        return 23;
    default:
        return 0;
    }
}

// SQL Server's text to integer: blanks around, a sign, digits; '' is 0.
std::optional<qint64> IntegerOfText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    if (!ok || trimmed.contains(QLatin1Char('.')))
        return std::nullopt;
    return value;
}

bool FitsInteger(qint64 value, TypeKind kind) {
    switch (kind) {
    case TypeKind::TinyInt:
        return value >= 0 && value <= 255;
    case TypeKind::SmallInt:
        return value >= -32768 && value <= 32767;
    case TypeKind::Int:
        return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
    default:
        return true;
    }
}

// NULL as written, or as CAST gave it a type: no text to read a value from.
bool IsNullLiteral(const Sql& value) {
    return value.type.kind == TypeKind::Null || (value.literal && value.value.isNull());
}

} // namespace

Sql Literal(const QString& text, const SqlType& type, const QVariant& value) {
    Sql sql{text, type};
    sql.literal = true;
    sql.value = value;
    return sql;
}

Sql TextLiteral(const QString& text, const SqlType& type) {
    Sql sql = Literal(QuoteString(text), type, text);
    sql.ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    return sql;
}

SqlType TextType(const QString& text, bool unicode) {
    return SqlType::Of(unicode ? TypeKind::NVarChar : TypeKind::VarChar,
                       std::max(1, TextLength(text, unicode)));
}

// Text cut to a character type's length and padded when the type is fixed.
namespace {

Sql ConvertToText(const Sql& value, const SqlType& type, int style) {
    auto call = [&](const QString& text) {
        return Sql{text, type, false, value.constant};
    };
    auto retyped = [&]() {
        Sql sql = value;
        sql.type = type;
        sql.column = false;
        return sql;
    };
    {
        const int length = type.IsLarge() || type.length == kMaxLength ? -1 : type.length;
        SqlType result = type;
        result.length = length < 0 ? type.length : length;
        if (value.literal && value.type.IsText()) {
            Sql sql = TextLiteral(FitText(value.value.toString(), type, length), result);
            sql.type = result;
            return sql;
        }
        if (value.literal && value.type.IsInteger()) {
            const QString digits = value.value.toString();
            if (length < 0 || digits.size() <= length) {
                Sql sql = TextLiteral(FitText(digits, type, length), result);
                sql.type = result;
                return sql;
            }
        }
        // A text that fits as it is stays as it is.
        if (value.type.IsText() && !type.IsFixed() && !value.type.IsLarge() &&
            (length < 0 ||
             (value.type.length > 0 && value.type.length != kMaxLength &&
              value.type.length <= length && (type.IsUnicode() || !value.type.IsUnicode())))) {
            Sql sql = retyped();
            sql.type = result;
            return sql;
        }
        // The ISO styles of a datetime are leading characters of its stored form.
        const int iso = IsoLength(style);
        if (value.type.IsDate() && iso > 0 && length > 0 && (length <= iso || !type.IsFixed())) {
            Sql sql = call(QStringLiteral("substr(%1, 1, %2)")
                               .arg(value.text, QString::number(std::min(length, iso))));
            sql.type = result;
            sql.dateForm = std::min(length, iso);
            return sql;
        }
        // Style 112 (yyyymmdd) is the stored date without its dashes: no call for each row.
        if (ForPostgreSql() && value.type.IsDate() && style == 112 && length > 0 &&
            (length <= 8 || !type.IsFixed())) {
            Sql sql = call(QStringLiteral("substr(replace(substr(%1, 1, 10), '-', ''), 1, %2)")
                               .arg(value.text, QString::number(std::min(length, 8))));
            sql.type = result;
            return sql;
        }
        Sql sql = call(QStringLiteral("tsql_to_char(%1, %2, %3, %4, %5)")
                           .arg(value.text, QString::number(length), QString::number(style),
                                QString::number(SourceCode(value.type)),
                                QString::number(TextFlags(type))));
        sql.type = result;
        return sql;
    }
}

Sql ConvertToOther(const Sql& source, const SqlType& type, int style) {
    auto call = [&](const QString& text) {
        return Sql{text, type, false, source.constant};
    };
    // A datetime becomes a number as its days since 1900-01-01; money and datetime round to
    // an integer where other numbers are cut.
    Sql value = source;
    if (source.type.IsDate() && type.IsNumeric() && type.kind != TypeKind::Bit)
        value = Sql{QStringLiteral("tsql_days(%1)").arg(source.text), SqlType::Of(TypeKind::Float),
                    false, source.constant};
    if (type.IsInteger() && type.kind != TypeKind::Bit &&
        (source.type.IsDate() || source.type.kind == TypeKind::Money ||
         source.type.kind == TypeKind::SmallMoney))
        value = Sql{QStringLiteral("round(%1)").arg(value.text), SqlType::Of(TypeKind::Float),
                    false, source.constant};
    auto retyped = [&]() {
        Sql sql = value;
        sql.type = type;
        sql.column = false;
        return sql;
    };
    if (type.IsInteger()) {
        if (value.type.IsInteger() && type.kind != TypeKind::Bit &&
            IntegerRank(value.type.kind) <= IntegerRank(type.kind))
            return retyped();
        if (type.kind == TypeKind::Bit)
            return call(QStringLiteral("tsql_to_bit(%1)").arg(value.text));
        if (value.literal && value.type.IsText()) {
            if (const auto number = IntegerOfText(value.value.toString());
                number && FitsInteger(*number, type.kind))
                return Literal(QString::number(*number), type, *number);
        }
        if (value.type.IsText())
            return call(QStringLiteral("tsql_to_int(%1, %2, %3)")
                            .arg(value.text, QString::number(Bits(type.kind)),
                                 QString::number(TextCode(value.type))));
        return call(QStringLiteral("tsql_to_int(%1, %2)")
                        .arg(value.text, QString::number(Bits(type.kind))));
    }
    if (type.kind == TypeKind::Decimal)
        return call(
            QStringLiteral("tsql_to_decimal(%1, %2, %3)")
                .arg(value.text, QString::number(type.precision), QString::number(type.scale)));
    if (type.kind == TypeKind::Money || type.kind == TypeKind::SmallMoney)
        return call(QStringLiteral("tsql_to_money(%1)").arg(value.text));
    if (type.kind == TypeKind::Float || type.kind == TypeKind::Real) {
        if (value.type.kind == TypeKind::Float || value.type.kind == TypeKind::Real)
            return retyped();
        return call(QStringLiteral("tsql_to_float(%1)").arg(value.text));
    }
    if (type.IsDate()) {
        const bool small = type.kind == TypeKind::SmallDateTime;
        if (value.type.kind == TypeKind::DateTime && !small)
            return retyped();
        if (value.literal && value.type.IsText() && !small && style < 0) {
            const QByteArray utf8 = value.value.toString().toUtf8();
            const auto parsed =
                ParseDateTime(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
            if (parsed && InDateTimeRange(*parsed)) {
                const QString canonical = QString::fromStdString(FormatCanonical(*parsed));
                return Literal(QuoteString(canonical), type, canonical);
            }
        }
        return call(QStringLiteral("tsql_to_datetime(%1, %2, %3)")
                        .arg(value.text, QString::number(style), QString::number(small ? 1 : 0)));
    }
    return retyped();
}

} // namespace

Sql Convert(const Sql& value, const SqlType& type, int style) {
    // PostgreSQL takes an untyped NULL for text wherever nothing else types it (a derived
    // table's column, a CASE branch).
    if (IsNullLiteral(value))
        return Literal(ForPostgreSql() && type.IsKnown()
                           ? QStringLiteral("CAST(NULL AS %1)").arg(PgValueType(type))
                           : QStringLiteral("NULL"),
                       type, QVariant());
    if (!type.IsText()) {
        Sql other = ConvertToOther(value, type, style);
        other.dateForm = 0;
        return other;
    }
    Sql text = ConvertToText(value, type, style);
    text.ascii = text.ascii || value.ascii || value.type.IsNumeric() || value.type.IsDate();
    return text;
}

Sql Implicit(const Sql& value, const SqlType& to) {
    if (SameFamily(value.type, to))
        return value;
    return Convert(value, to, -1);
}

Sql Store(const Sql& value, const SqlType& column) {
    if (value.type.kind == TypeKind::Null || !column.IsKnown())
        return value;
    if (IsNullLiteral(value))
        return Convert(value, column, -1);
    if (column.HasLimit()) {
        const bool unicode = column.IsUnicode();
        if (value.literal && value.type.IsText()) {
            const QString text = value.value.toString();
            if (TextLength(text, unicode) <= column.length)
                return TextLiteral(FitText(text, column, column.length), column);
        }
        // A text that always fits needs no check.
        if (value.type.IsText() && !column.IsFixed() && !value.type.IsLarge() &&
            value.type.length > 0 && value.type.length != kMaxLength &&
            value.type.length <= column.length && (unicode || !value.type.IsUnicode()))
            return value;
        Sql text = value;
        if (value.type.IsKnown() && !value.type.IsText())
            text = Convert(
                value, SqlType::Of(unicode ? TypeKind::NVarChar : TypeKind::VarChar, kMaxLength),
                -1);
        return {
            QStringLiteral("tsql_store_text(%1, %2, %3)")
                .arg(text.text, QString::number(column.length), QString::number(TextFlags(column))),
            column, false, value.constant};
    }
    if (column.IsInteger()) {
        if (value.type.IsInteger() && IntegerRank(value.type.kind) <= IntegerRank(column.kind))
            return value;
        return Convert(value, column, -1);
    }
    if (column.kind == TypeKind::Decimal || column.kind == TypeKind::Money ||
        column.kind == TypeKind::SmallMoney) {
        // A literal or column of the same type fits when neither its integer digits nor its
        // places exceed the column's; what arithmetic gives is checked as it is stored.
        if (value.type.kind == column.kind && (value.literal || value.column) &&
            (column.kind != TypeKind::Decimal ||
             (value.type.scale <= column.scale &&
              value.type.precision - value.type.scale <= column.precision - column.scale)))
            return value;
        return Convert(value, column, -1);
    }
    if (column.kind == TypeKind::Float || column.kind == TypeKind::Real) {
        if (value.type.IsNumeric())
            return value;
        return Convert(value, column, -1);
    }
    // smalldatetime keeps whole minutes, whatever it is given.
    if (column.kind == TypeKind::SmallDateTime && value.type.kind != TypeKind::SmallDateTime)
        return Convert(value, column, -1);
    if (column.IsDate() && value.literal && value.type.IsText())
        return Convert(value, SqlType::Of(TypeKind::DateTime), -1);
    return value;
}

} // namespace kelvo::engine::tsql
