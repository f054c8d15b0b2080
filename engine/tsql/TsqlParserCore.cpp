#include "engine/tsql/TsqlParserCore.h"

namespace kelvo::engine::tsql {
namespace {

struct KnownType {
    const char* name;
    const char* canonical;
    enum { Plain, Length, Precision, Float } params;
};

const KnownType* FindType(const QString& lower) {
    static constexpr KnownType types[] = {
        {"bigint", "bigint", KnownType::Plain},
        {"int", "int", KnownType::Plain},
        {"integer", "int", KnownType::Plain},
        {"smallint", "smallint", KnownType::Plain},
        {"tinyint", "tinyint", KnownType::Plain},
        {"bit", "bit", KnownType::Plain},
        {"decimal", "decimal", KnownType::Precision},
        {"dec", "decimal", KnownType::Precision},
        {"numeric", "numeric", KnownType::Precision},
        {"money", "money", KnownType::Plain},
        {"smallmoney", "smallmoney", KnownType::Plain},
        {"float", "float", KnownType::Float},
        {"real", "real", KnownType::Plain},
        {"datetime", "datetime", KnownType::Plain},
        {"smalldatetime", "smalldatetime", KnownType::Plain},
        {"char", "char", KnownType::Length},
        {"character", "char", KnownType::Length},
        {"nchar", "nchar", KnownType::Length},
        {"varchar", "varchar", KnownType::Length},
        {"nvarchar", "nvarchar", KnownType::Length},
        {"text", "text", KnownType::Plain},
        {"ntext", "ntext", KnownType::Plain},
        {"sysname", "sysname", KnownType::Plain},
    };
    for (const KnownType& type : types) {
        if (lower == QLatin1String(type.name))
            return &type;
    }
    return nullptr;
}

} // namespace

TsqlError NestedTooDeeply(int line) {
    return TsqlError(191,
                     QStringLiteral("Some part of your SQL statement is nested too deeply. "
                                    "Rewrite the query or break it up into smaller queries."),
                     line);
}

void ParserCore::Nesting::Deeper() {
    if (++parser_.nesting_ > kMaxNesting)
        throw NestedTooDeeply(parser_.Peek().line);
}

void ParserCore::Fail(size_t index) const {
    // At the end of the batch SQL Server names the last token it read.
    if (t_[index].kind == TokenKind::End && index > 0)
        --index;
    const Token& token = t_[index];
    throw TsqlError(102, QStringLiteral("Incorrect syntax near '%1'.").arg(token.text), token.line);
}

QString ParserCore::ParseName() {
    if (!IsNameToken())
        Fail();
    return Advance().text;
}

ObjectName ParserCore::ParseObjectName() {
    ObjectName object;
    object.line = Peek().line;
    QStringList parts{ParseName()};
    while (IsSymbol(".")) {
        Advance();
        if (IsSymbol(".")) {
            parts << QString();
            continue;
        }
        parts << ParseName();
    }
    if (parts.size() > 3)
        FailAtPrevious();
    object.name = parts.takeLast();
    if (!parts.isEmpty())
        object.owner = parts.takeLast();
    if (!parts.isEmpty())
        object.database = parts.takeLast();
    if (object.name.isEmpty())
        FailAtPrevious();
    return object;
}

TypeName ParserCore::ParseType(bool declaration) {
    TypeName type;
    type.line = Peek().line;
    const Token& token = Peek();
    if (token.kind != TokenKind::Word && token.kind != TokenKind::QuotedName)
        Fail();
    const KnownType* known = FindType(token.text.toLower());
    if (known == nullptr) {
        if (declaration)
            throw TsqlError(2715,
                            QStringLiteral("Column, parameter, or variable #1: Cannot find "
                                           "data type %1.")
                                .arg(token.text),
                            token.line);
        throw TsqlError(243,
                        QStringLiteral("Type %1 is not a defined system type.").arg(token.text),
                        token.line);
    }
    Advance();
    type.name = QString::fromLatin1(known->canonical);
    if (type.name == QLatin1String("sysname")) {
        type.name = QStringLiteral("nvarchar");
        type.length = 128;
        return type;
    }
    if (!IsSymbol("("))
        return type;
    if (known->params == KnownType::Plain)
        Fail();
    Advance();
    if (known->params == KnownType::Length && IsWord("MAX") &&
        (type.name == QLatin1String("varchar") || type.name == QLatin1String("nvarchar"))) {
        Advance();
        type.length = kMaxLength;
    } else {
        const int first = ParsePositiveInteger();
        if (known->params == KnownType::Length) {
            type.length = first;
        } else {
            type.precision = first;
            if (known->params == KnownType::Precision && AcceptSymbol(","))
                type.scale = ParsePositiveInteger();
        }
    }
    ExpectSymbol(")");
    return type;
}

const TypeName& ParserCore::VariableType(const Token& token) const {
    const auto found = variables_.constFind(token.text.toLower());
    if (token.kind != TokenKind::Variable || found == variables_.constEnd())
        throw TsqlError(137,
                        QStringLiteral("Must declare the scalar variable \"%1\".").arg(token.text),
                        token.line);
    return *found;
}

int ParserCore::ParsePositiveInteger() {
    const Token& token = Peek();
    bool ok = false;
    const int value = token.text.toInt(&ok);
    if (token.kind != TokenKind::Number || !ok || value < 0)
        Fail();
    Advance();
    return value;
}

} // namespace kelvo::engine::tsql
