#pragma once

#include "engine/tsql/TsqlParserCore.h"

#include <initializer_list>

// Expressions by SQL Server's precedence. A condition and a value are told apart while
// reading, so a value where a condition belongs (and the reverse) fails as SQL Server fails.
// Subqueries are read by the query parser, which derives from this one.

namespace kelvo::engine::tsql {

class ExpressionParser : public ParserCore {
protected:
    explicit ExpressionParser(TokenStream& stream);
    virtual ~ExpressionParser() = default;

    virtual QueryPtr ParseQuery() = 0;

    ExprPtr ParseCondition() { return Condition(ParseOr()); }
    ExprPtr ParseValue() { return Value(ParseOr()); }
    ExprPtr Value(ExprPtr e);
    // Arithmetic and below, without comparisons or logic.
    ExprPtr ParseAdditive();
    ExprPtr ParsePrimary();

private:
    ExprPtr Condition(ExprPtr e);
    ExprPtr ParseOr();
    ExprPtr ParseAnd();
    ExprPtr ParseNot();
    ExprPtr ParsePredicate();
    ExprPtr ParseChain(const std::initializer_list<const char*>& operators,
                       ExprPtr (ExpressionParser::*operand)());
    ExprPtr ParseMultiplicative();
    ExprPtr ParseUnary();
    ExprPtr ParseWordPrimary();
    ExprPtr ParseNameOrCall();
    ExprPtr ParseCall(const QString& name, int line);
    ExprPtr ParseCase();
};

} // namespace kelvo::engine::tsql
