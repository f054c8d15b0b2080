/*
 * Maps SQL Server type names to the translator's SqlType values and combines operand types under
 * data type precedence. The kNames table serves both directions: parsing a name in TypeOf and
 * printing one in SqlType::Name. TypeOfDeclaration reads a column's SQLite declaration text into a
 * TypeName and passes it to TypeOf. Higher uses Precedence to choose the winning kind, and for
 * decimals uses IntegerDigits and AsDecimal to size the result.
 */
#include "engine/tsql/TsqlTypes.h"

namespace kelvo::engine::tsql {
namespace {

struct Named {
    const char* name;
    TypeKind kind;
};

// Order matters: Name returns the first entry of a kind, so "int" and "decimal" come before their
// aliases "integer" and "numeric", which are only ever read, never printed.
constexpr Named kNames[] = {
    {"bit", TypeKind::Bit},
    {"tinyint", TypeKind::TinyInt},
    {"smallint", TypeKind::SmallInt},
    {"int", TypeKind::Int},
    {"integer", TypeKind::Int},
    {"bigint", TypeKind::BigInt},
    {"decimal", TypeKind::Decimal},
    {"numeric", TypeKind::Decimal},
    {"smallmoney", TypeKind::SmallMoney},
    {"money", TypeKind::Money},
    {"real", TypeKind::Real},
    {"float", TypeKind::Float},
    {"smalldatetime", TypeKind::SmallDateTime},
    {"datetime", TypeKind::DateTime},
    {"char", TypeKind::Char},
    {"varchar", TypeKind::VarChar},
    {"text", TypeKind::Text},
    {"nchar", TypeKind::NChar},
    {"nvarchar", TypeKind::NVarChar},
    {"ntext", TypeKind::NText},
    {"binary", TypeKind::Binary},
    {"varbinary", TypeKind::VarBinary},
    {"image", TypeKind::Image},
};

// SQL Server's data type precedence, highest first.
int Precedence(TypeKind kind) {
    // A larger number wins. Unknown and Null return 0, below every real type.
    switch (kind) {
    case TypeKind::DateTime:
        return 21;
    case TypeKind::SmallDateTime:
        return 20;
    case TypeKind::Float:
        return 19;
    case TypeKind::Real:
        return 18;
    case TypeKind::Decimal:
        return 17;
    case TypeKind::Money:
        return 16;
    case TypeKind::SmallMoney:
        return 15;
    case TypeKind::BigInt:
        return 14;
    case TypeKind::Int:
        return 13;
    case TypeKind::SmallInt:
        return 12;
    case TypeKind::TinyInt:
        return 11;
    case TypeKind::Bit:
        return 10;
    case TypeKind::NText:
        return 9;
    case TypeKind::Text:
        return 8;
    case TypeKind::Image:
        return 7;
    case TypeKind::NVarChar:
        return 6;
    case TypeKind::NChar:
        return 5;
    case TypeKind::VarChar:
        return 4;
    case TypeKind::Char:
        return 3;
    case TypeKind::VarBinary:
        return 2;
    case TypeKind::Binary:
        return 1;
    case TypeKind::Unknown:
    case TypeKind::Null:
        break;
    }
    return 0;
}

// Counts the digits left of the decimal point. Money is worth 15 because it converts to
// decimal(19,4), and decimal(10,2) gives 8. Every other kind gives 0.
int IntegerDigits(const SqlType& type) {
    switch (type.kind) {
    case TypeKind::Bit:
        return 1;
    case TypeKind::TinyInt:
        return 3;
    case TypeKind::SmallInt:
        return 5;
    case TypeKind::Int:
        return 10;
    case TypeKind::BigInt:
        return 19;
    case TypeKind::SmallMoney:
        return 6;
    case TypeKind::Money:
        return 15;
    case TypeKind::Decimal:
        return type.precision - type.scale;
    default:
        return 0;
    }
}

} // namespace

// Null prints as "int" and Unknown as "sql_variant", because neither appears in kNames.
QString SqlType::Name() const {
    for (const Named& named : kNames) {
        if (named.kind == kind)
            return QString::fromLatin1(named.name);
    }
    return kind == TypeKind::Null ? QStringLiteral("int") : QStringLiteral("sql_variant");
}

// The match is exact and case-sensitive, so the caller supplies a lower-case name, as
// TypeOfDeclaration does.
SqlType TypeOf(const TypeName& name) {
    if (name.name == QLatin1String("sysname"))
        return SqlType::Of(TypeKind::NVarChar, 128);
    for (const Named& named : kNames) {
        if (name.name != QLatin1String(named.name))
            continue;
        SqlType type = SqlType::Of(named.kind);
        if (type.kind == TypeKind::Decimal) {
            // A bare decimal becomes decimal(18,0).
            type.precision = name.precision < 0 ? 18 : name.precision;
            type.scale = name.scale < 0 ? 0 : name.scale;
        } else if (type.kind == TypeKind::Float && name.precision > 0 && name.precision <= 24) {
            type.kind = TypeKind::Real;
        } else if ((type.IsText() && !type.IsLarge()) || type.kind == TypeKind::Binary ||
                   type.kind == TypeKind::VarBinary) {
            // Covers char, varchar, nchar, nvarchar, binary and varbinary; a missing length means
            // 1. Text, ntext and image keep -1.
            type.length = name.length < 0 ? 1 : name.length;
        }
        return type;
    }
    // An unrecognised name gives the default SqlType, whose kind is Unknown.
    return {};
}

SqlType TypeOfDeclaration(QStringView declared) {
    // The identity column: "INTEGER PRIMARY KEY AUTOINCREMENT" declares "INTEGER".
    if (declared == QLatin1String("INTEGER"))
        return SqlType::Of(TypeKind::Int);
    TypeName name;
    // Example: "decimal(10, 2)" has base "decimal", first "10" and scale 2. "nvarchar(max)" gets
    // kMaxLength.
    const qsizetype open = declared.indexOf(QLatin1Char('('));
    QStringView base = (open < 0 ? declared : declared.left(open)).trimmed();
    // Dates are declared "datetime text": the second word gives SQLite its affinity.
    if (const qsizetype blank = base.indexOf(QLatin1Char(' ')); blank > 0)
        base = base.left(blank);
    name.name = base.toString().toLower();
    if (open >= 0) {
        const qsizetype close = declared.indexOf(QLatin1Char(')'), open);
        // With no ')' the rest of the text is read. A non-numeric first part becomes 0 through
        // toInt.
        const QStringView inside = declared.mid(open + 1, close < 0 ? -1 : close - open - 1);
        const qsizetype comma = inside.indexOf(QLatin1Char(','));
        const QStringView first = (comma < 0 ? inside : inside.left(comma)).trimmed();
        const bool max = first.compare(QLatin1String("max"), Qt::CaseInsensitive) == 0;
        const int number = max ? kMaxLength : first.toInt();
        // The number goes into both length and precision, because TypeOf reads only the field its
        // kind uses.
        name.length = number;
        name.precision = number;
        if (comma >= 0)
            name.scale = inside.mid(comma + 1).trimmed().toInt();
    }
    return TypeOf(name);
}

SqlType AsDecimal(const SqlType& type) {
    if (type.kind == TypeKind::Decimal)
        return type;
    const bool money = type.kind == TypeKind::Money || type.kind == TypeKind::SmallMoney;
    const int scale = money ? 4 : 0;
    // For example, int becomes decimal(10,0), money becomes decimal(19,4) and smallmoney becomes
    // decimal(10,4).
    return SqlType::DecimalOf(IntegerDigits(type) + scale, scale);
}

SqlType Higher(const SqlType& a, const SqlType& b) {
    // When b is Null or Unknown, a is kept unless a is Null. So Null with Unknown gives Unknown,
    // and Null with Null gives Null.
    if (!b.IsKnown())
        return a.kind == TypeKind::Unknown || a.IsKnown() ? a : b;
    if (!a.IsKnown())
        return b;
    if (a.kind != b.kind) {
        const bool aHigher = Precedence(a.kind) > Precedence(b.kind);
        const SqlType& high = aHigher ? a : b;
        const SqlType& low = aHigher ? b : a;
        // A decimal that meets another exact number keeps room for the digits of both.
        if (high.kind != TypeKind::Decimal || !low.IsNumeric())
            return high;
        // For example, decimal(5,2) with int becomes decimal(5,2) with decimal(10,0), which the
        // same-kind branch turns into decimal(12,2). Float over decimal, or money over int,
        // returns the higher type unchanged.
        return Higher(high, AsDecimal(low));
    }
    SqlType type = a;
    if (a.kind == TypeKind::Decimal) {
        type.scale = std::max(a.scale, b.scale);
        // The integer digits of the wider side plus the larger scale, capped at 38.
        type.precision = std::min(38, std::max(IntegerDigits(a), IntegerDigits(b)) + type.scale);
    } else if (a.length != b.length) {
        // Max wins over any length and an unknown length wins over a known one. Otherwise the
        // longer length is kept: varchar(10) with varchar(30) gives varchar(30).
        type.length = a.length == kMaxLength || b.length == kMaxLength ? kMaxLength
                      : a.length < 0 || b.length < 0                   ? -1
                                                     : std::max(a.length, b.length);
    }
    return type;
}

bool SameFamily(const SqlType& a, const SqlType& b) {
    // Null and Unknown always match, so no conversion is reported for them.
    if (!a.IsKnown() || !b.IsKnown())
        return true;
    return (a.IsNumeric() && b.IsNumeric()) || (a.IsText() && b.IsText()) ||
           (a.IsDate() && b.IsDate()) || (a.IsBinary() && b.IsBinary());
}

} // namespace kelvo::engine::tsql
