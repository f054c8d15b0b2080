#include "engine/tsql/TsqlExpressionParser.h"

#include <algorithm>
#include <optional>

namespace kelvo::engine::tsql {
namespace {

bool IsAggregate(const QString& upper) {
    return upper == QLatin1String("COUNT") || upper == QLatin1String("SUM") ||
           upper == QLatin1String("AVG") || upper == QLatin1String("MIN") ||
           upper == QLatin1String("MAX");
}

// Reserved words that are also built-in function names.
bool IsReservedFunction(const QString& upper) {
    return upper == QLatin1String("LEFT") || upper == QLatin1String("RIGHT") ||
           upper == QLatin1String("COALESCE") || upper == QLatin1String("NULLIF");
}

ExprPtr Make(ExprKind kind, int line) {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->line = line;
    return e;
}

bool IsBoolean(const Expr& e) {
    switch (e.kind) {
    case ExprKind::Compare:
    case ExprKind::And:
    case ExprKind::Or:
    case ExprKind::Not:
    case ExprKind::IsNull:
    case ExprKind::Like:
    case ExprKind::Between:
    case ExprKind::InList:
    case ExprKind::InQuery:
    case ExprKind::Exists:
        return true;
    default:
        return false;
    }
}

// The word of a condition SQL Server names when it finds one where a value belongs.
QString KeywordOf(const Expr& condition) {
    switch (condition.kind) {
    case ExprKind::Compare:
        return condition.text;
    case ExprKind::And:
        return QStringLiteral("AND");
    case ExprKind::Or:
        return QStringLiteral("OR");
    case ExprKind::Not:
        return QStringLiteral("NOT");
    case ExprKind::IsNull:
        return QStringLiteral("IS");
    case ExprKind::Like:
        return QStringLiteral("LIKE");
    case ExprKind::Between:
        return QStringLiteral("BETWEEN");
    case ExprKind::InList:
    case ExprKind::InQuery:
        return QStringLiteral("IN");
    case ExprKind::Exists:
        return QStringLiteral("EXISTS");
    default:
        return {};
    }
}

} // namespace

ExpressionParser::ExpressionParser(TokenStream& stream) : ParserCore(stream) {}

// Where SQL Server expects a condition, a plain value is an error, not a truth value.
ExprPtr ExpressionParser::Condition(ExprPtr e) {
    if (!IsBoolean(*e)) {
        const Token& near = Previous();
        throw TsqlError(4145,
                        QStringLiteral("An expression of non-boolean type specified in a "
                                       "context where a condition is expected, near '%1'.")
                            .arg(near.text),
                        near.line);
    }
    return e;
}

// And a condition is no value.
ExprPtr ExpressionParser::Value(ExprPtr e) {
    if (IsBoolean(*e))
        throw TsqlError(102, QStringLiteral("Incorrect syntax near '%1'.").arg(KeywordOf(*e)),
                        e->line);
    return e;
}

// A chain of ORs (or ANDs) is one node with a term per operand, read without recursion: SQL
// Server takes thousands of terms, and both operators group either way.
ExprPtr ExpressionParser::ParseOr() {
    const Nesting nesting(*this);
    ExprPtr left = ParseAnd();
    if (!IsWord("OR"))
        return left;
    ExprPtr e = Make(ExprKind::Or, Peek().line);
    e->args.push_back(Condition(std::move(left)));
    while (AcceptWord("OR"))
        e->args.push_back(Condition(ParseAnd()));
    return e;
}

ExprPtr ExpressionParser::ParseAnd() {
    ExprPtr left = ParseNot();
    if (!IsWord("AND"))
        return left;
    ExprPtr e = Make(ExprKind::And, Peek().line);
    e->args.push_back(Condition(std::move(left)));
    while (AcceptWord("AND"))
        e->args.push_back(Condition(ParseNot()));
    return e;
}

ExprPtr ExpressionParser::ParseNot() {
    if (IsWord("NOT")) {
        const Nesting nesting(*this);
        const int line = Advance().line;
        ExprPtr e = Make(ExprKind::Not, line);
        e->args.push_back(Condition(ParseNot()));
        return e;
    }
    return ParsePredicate();
}

ExprPtr ExpressionParser::ParsePredicate() {
    const int line = Peek().line;
    if (AcceptWord("EXISTS")) {
        ExprPtr e = Make(ExprKind::Exists, line);
        ExpectSymbol("(");
        e->query = ParseQuery();
        ExpectSymbol(")");
        return e;
    }
    ExprPtr left = ParseAdditive();
    static const char* const comparisons[] = {"=", "<>", "!=", "<", ">", "<=", ">=", "!<", "!>"};
    for (const char* op : comparisons) {
        if (!IsSymbol(op))
            continue;
        Advance();
        if (IsWord("ANY") || IsWord("ALL") || IsWord("SOME"))
            Fail();
        left = Value(std::move(left));
        ExprPtr e = Make(ExprKind::Compare, line);
        const QString text = QString::fromLatin1(op);
        e->text = text == QLatin1String("!=")   ? QStringLiteral("<>")
                  : text == QLatin1String("!<") ? QStringLiteral(">=")
                  : text == QLatin1String("!>") ? QStringLiteral("<=")
                                                : text;
        e->args.push_back(std::move(left));
        e->args.push_back(Value(ParseAdditive()));
        return e;
    }
    bool negated = false;
    if (IsWord("NOT") && (IsWord("LIKE", 1) || IsWord("BETWEEN", 1) || IsWord("IN", 1))) {
        Advance();
        negated = true;
    }
    ExprPtr e;
    if (IsWord("LIKE") || IsWord("BETWEEN") || IsWord("IN") || IsWord("IS"))
        left = Value(std::move(left));
    if (AcceptWord("LIKE")) {
        e = Make(ExprKind::Like, line);
        e->args.push_back(std::move(left));
        e->args.push_back(Value(ParseAdditive()));
        if (AcceptWord("ESCAPE"))
            e->args.push_back(Value(ParseAdditive()));
    } else if (AcceptWord("BETWEEN")) {
        e = Make(ExprKind::Between, line);
        e->args.push_back(std::move(left));
        e->args.push_back(Value(ParseAdditive()));
        ExpectWord("AND");
        e->args.push_back(Value(ParseAdditive()));
    } else if (AcceptWord("IN")) {
        ExpectSymbol("(");
        if (IsWord("SELECT")) {
            e = Make(ExprKind::InQuery, line);
            e->args.push_back(std::move(left));
            e->query = ParseQuery();
        } else {
            e = Make(ExprKind::InList, line);
            e->args.push_back(std::move(left));
            do {
                e->args.push_back(ParseValue());
            } while (AcceptSymbol(","));
        }
        ExpectSymbol(")");
    } else if (AcceptWord("IS")) {
        e = Make(ExprKind::IsNull, line);
        e->negated = AcceptWord("NOT");
        ExpectWord("NULL");
        e->args.push_back(std::move(left));
        return e;
    } else {
        return left;
    }
    e->negated = negated;
    return e;
}

// Operators of one precedence, left to right. A run of the same + or * is one node with a term
// per operand, read without recursion; any other link of the chain nests one level deeper.
ExprPtr ExpressionParser::ParseChain(const std::initializer_list<const char*>& operators,
                                     ExprPtr (ExpressionParser::*operand)()) {
    ExprPtr left = (this->*operand)();
    std::optional<Nesting> links;
    Expr* run = nullptr;
    for (;;) {
        const auto found = std::find_if(operators.begin(), operators.end(),
                                        [this](const char* op) { return IsSymbol(op); });
        if (found == operators.end())
            return left;
        const Token& op = Advance();
        if (run != nullptr && run->text == op.text) {
            run->args.push_back(Value((this->*operand)()));
            continue;
        }
        left = Value(std::move(left));
        if (links)
            links->Deeper();
        else
            links.emplace(*this);
        ExprPtr e = Make(ExprKind::Arithmetic, op.line);
        e->text = op.text;
        e->args.push_back(std::move(left));
        e->args.push_back(Value((this->*operand)()));
        const bool grouping = op.text == QLatin1String("+") || op.text == QLatin1String("*");
        run = grouping ? e.get() : nullptr;
        left = std::move(e);
    }
}

ExprPtr ExpressionParser::ParseAdditive() {
    return ParseChain({"+", "-", "&", "|", "^"}, &ExpressionParser::ParseMultiplicative);
}

ExprPtr ExpressionParser::ParseMultiplicative() {
    return ParseChain({"*", "/", "%"}, &ExpressionParser::ParseUnary);
}

ExprPtr ExpressionParser::ParseUnary() {
    if (IsSymbol("-") || IsSymbol("+") || IsSymbol("~")) {
        const Nesting nesting(*this);
        const Token& op = Advance();
        ExprPtr operand = Value(ParseUnary());
        if (op.text == QLatin1String("-") && operand->kind == ExprKind::Number &&
            !operand->text.startsWith(QLatin1Char('-'))) {
            operand->text.prepend(QLatin1Char('-'));
            return operand;
        }
        if (op.text == QLatin1String("+"))
            return operand;
        ExprPtr e = Make(ExprKind::Unary, op.line);
        e->text = op.text;
        e->args.push_back(std::move(operand));
        return e;
    }
    return ParsePrimary();
}

ExprPtr ExpressionParser::ParsePrimary() {
    const Token& token = Peek();
    const int line = token.line;
    switch (token.kind) {
    case TokenKind::Number: {
        ExprPtr e = Make(ExprKind::Number, line);
        e->text = Advance().text;
        return e;
    }
    case TokenKind::String:
    case TokenKind::NString: {
        ExprPtr e = Make(ExprKind::String, line);
        e->unicode = token.kind == TokenKind::NString;
        e->text = Advance().text;
        return e;
    }
    case TokenKind::Binary: {
        ExprPtr e = Make(ExprKind::Binary, line);
        e->text = Advance().text;
        return e;
    }
    case TokenKind::NamedParameter: {
        ExprPtr e = Make(ExprKind::NamedParameter, line);
        e->text = Advance().text;
        return e;
    }
    case TokenKind::PositionalParameter: {
        Advance();
        return Make(ExprKind::PositionalParameter, line);
    }
    case TokenKind::Variable: {
        if (!token.text.startsWith(QLatin1String("@@"))) {
            ExprPtr e = Make(ExprKind::Variable, line);
            e->type = VariableType(token);
            e->text = Advance().text.toLower();
            return e;
        }
        ExprPtr e = Make(ExprKind::SystemVariable, line);
        e->text = Advance().text.toUpper();
        return e;
    }
    case TokenKind::Symbol:
        if (token.text == QLatin1String("(")) {
            Advance();
            if (IsWord("SELECT")) {
                ExprPtr e = Make(ExprKind::Subquery, line);
                e->query = ParseQuery();
                ExpectSymbol(")");
                return e;
            }
            ExprPtr inner = ParseOr();
            ExpectSymbol(")");
            return inner;
        }
        Fail();
    case TokenKind::Word:
        return ParseWordPrimary();
    case TokenKind::QuotedName:
        return ParseNameOrCall();
    default:
        Fail();
    }
}

ExprPtr ExpressionParser::ParseWordPrimary() {
    const Token& token = Peek();
    const int line = token.line;
    const QString& word = token.upper;
    if (word == QLatin1String("NULL")) {
        Advance();
        return Make(ExprKind::Null, line);
    }
    if (word == QLatin1String("CASE"))
        return ParseCase();
    if (word == QLatin1String("CAST") && IsSymbol("(", 1)) {
        Advance();
        Advance();
        ExprPtr e = Make(ExprKind::Cast, line);
        e->args.push_back(ParseValue());
        ExpectWord("AS");
        e->type = ParseType(false);
        ExpectSymbol(")");
        return e;
    }
    if (word == QLatin1String("CONVERT")) {
        Advance();
        ExpectSymbol("(");
        ExprPtr e = Make(ExprKind::Cast, line);
        e->type = ParseType(false);
        ExpectSymbol(",");
        e->args.push_back(ParseValue());
        if (AcceptSymbol(","))
            e->args.push_back(ParseValue());
        ExpectSymbol(")");
        return e;
    }
    if (word == QLatin1String("CURRENT_TIMESTAMP")) {
        Advance();
        ExprPtr e = Make(ExprKind::Function, line);
        e->text = QStringLiteral("GETDATE");
        return e;
    }
    if (IsReservedFunction(word) && IsSymbol("(", 1)) {
        Advance();
        return ParseCall(word, line);
    }
    if (IsReservedWord(word))
        Fail();
    return ParseNameOrCall();
}

ExprPtr ExpressionParser::ParseNameOrCall() {
    const int line = Peek().line;
    QStringList parts{ParseName()};
    while (IsSymbol(".") && (IsNameToken(1) || IsSymbol(".", 1))) {
        Advance();
        if (IsSymbol(".")) {
            parts << QString();
            continue;
        }
        parts << ParseName();
    }
    if (IsSymbol("(")) {
        if (parts.size() == 1) {
            ExprPtr e = ParseCall(parts.first().toUpper(), line);
            e->parts = parts; // as written, for messages
            return e;
        }
        if (parts.size() != 2 || parts[0].isEmpty())
            Fail();
        ExprPtr e = ParseCall(parts[1].toUpper(), line);
        e->userFunction = true;
        e->parts = parts;
        return e;
    }
    if (parts.size() > 4)
        FailAtPrevious();
    ExprPtr e = Make(ExprKind::Column, line);
    e->parts = parts;
    return e;
}

ExprPtr ExpressionParser::ParseCall(const QString& name, int line) {
    ExpectSymbol("(");
    ExprPtr e = Make(ExprKind::Function, line);
    e->text = name;
    if (name == QLatin1String("COUNT") && IsSymbol("*")) {
        Advance();
        ExpectSymbol(")");
        e->kind = ExprKind::CountStar;
        return e;
    }
    if (IsAggregate(name)) {
        if (AcceptWord("DISTINCT"))
            e->distinct = true;
        else
            AcceptWord("ALL");
    }
    if (!IsSymbol(")")) {
        do {
            e->args.push_back(ParseValue());
        } while (AcceptSymbol(","));
    }
    ExpectSymbol(")");
    return e;
}

ExprPtr ExpressionParser::ParseCase() {
    ExprPtr e = Make(ExprKind::Case, Advance().line);
    if (!IsWord("WHEN")) {
        e->hasBase = true;
        e->args.push_back(ParseValue());
    }
    if (!IsWord("WHEN"))
        Fail();
    while (AcceptWord("WHEN")) {
        e->args.push_back(e->hasBase ? ParseValue() : ParseCondition());
        ExpectWord("THEN");
        e->args.push_back(ParseValue());
    }
    if (AcceptWord("ELSE")) {
        e->hasElse = true;
        e->args.push_back(ParseValue());
    }
    ExpectWord("END");
    return e;
}

} // namespace kelvo::engine::tsql
