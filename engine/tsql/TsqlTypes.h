#pragma once

#include "engine/tsql/TsqlAst.h"

#include <QString>
#include <QStringView>

// SQL Server's data types as the translator knows them for every expression: from the catalog
// for columns, from the literal for constants, from the function or operator otherwise.

namespace kelvo::engine::tsql {

enum class TypeKind {
    Unknown, // a parameter, a user function, or a column the catalog does not know
    Null,    // the NULL literal
    Bit,
    TinyInt,
    SmallInt,
    Int,
    BigInt,
    Decimal,
    SmallMoney,
    Money,
    Real,
    Float,
    SmallDateTime,
    DateTime,
    Char,
    VarChar,
    Text,
    NChar,
    NVarChar,
    NText,
    Binary,
    VarBinary,
    Image,
};

struct SqlType {
    TypeKind kind = TypeKind::Unknown;
    // Character and binary types: the declared length (bytes for char and varchar, characters
    // for nchar and nvarchar), kMaxLength for max, -1 when not known.
    int length = -1;
    int precision = 0; // Decimal
    int scale = 0;     // Decimal

    static SqlType Of(TypeKind kind, int length = -1) {
        SqlType type;
        type.kind = kind;
        type.length = length;
        return type;
    }
    static SqlType DecimalOf(int precision, int scale) {
        SqlType type = Of(TypeKind::Decimal);
        type.precision = precision;
        type.scale = scale;
        return type;
    }

    bool IsKnown() const { return kind != TypeKind::Unknown && kind != TypeKind::Null; }
    bool IsNumeric() const { return kind >= TypeKind::Bit && kind <= TypeKind::Float; }
    bool IsInteger() const { return kind >= TypeKind::Bit && kind <= TypeKind::BigInt; }
    bool IsDate() const { return kind == TypeKind::SmallDateTime || kind == TypeKind::DateTime; }
    bool IsText() const { return kind >= TypeKind::Char && kind <= TypeKind::NText; }
    bool IsUnicode() const { return kind >= TypeKind::NChar && kind <= TypeKind::NText; }
    bool IsFixed() const { return kind == TypeKind::Char || kind == TypeKind::NChar; }
    // text, ntext and image: no comparison, concatenation or sorting.
    bool IsLarge() const {
        return kind == TypeKind::Text || kind == TypeKind::NText || kind == TypeKind::Image;
    }
    bool IsBinary() const { return kind >= TypeKind::Binary; }
    // A character type with a length a value must fit (not max, text or ntext).
    bool HasLimit() const { return IsText() && !IsLarge() && length > 0; }

    // SQL Server's name of the type ("varchar", "int" ...), as its messages write it.
    QString Name() const;
};

// The type a declaration or CAST names.
SqlType TypeOf(const TypeName& name);
// The type behind a column's SQLite declaration as the translator writes it ("varchar(20)",
// "datetime text", "INTEGER" for an identity) or as the engine's catalogs declare it.
SqlType TypeOfDeclaration(QStringView declared);

// An integer or money type as the decimal it converts to; a decimal as it is.
SqlType AsDecimal(const SqlType& type);
// The type of two operands combined under SQL Server's data type precedence: the operand of
// lower precedence converts to the other's type. NULL and unknown give way to the other.
SqlType Higher(const SqlType& a, const SqlType& b);

// True when values of the two types meet without a conversion that could fail or change them:
// both numbers, both texts, both dates, or either not known.
bool SameFamily(const SqlType& a, const SqlType& b);

} // namespace kelvo::engine::tsql
