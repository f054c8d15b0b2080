#pragma once

#include "engine/tsql/TsqlAst.h"
#include "engine/tsql/TsqlTypes.h"

#include <QPair>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

// Expressions to SQLite with SQL Server's semantics: every expression gets its SQL Server type,
// and where SQL Server's answer depends on the types (implicit conversions, concatenation,
// comparison rules, ISNULL, COALESCE, CASE) the emitted text says so explicitly.

namespace kelvo::engine::tsql {

struct Sql {
    Sql() = default;
    Sql(QString sqlText, SqlType sqlType, bool isColumn = false, bool isConstant = true)
        : text(std::move(sqlText)), type(sqlType), column(isColumn), constant(isConstant) {}

    QString text;
    SqlType type;
    bool column = false;  // a plain column reference (it carries its column's collation)
    bool constant = true; // the same for every row, binds no parameter
    bool literal = false; // a literal whose value is `value`
    // A text that holds ASCII characters only, whatever the row: in ICU's collations such a
    // prefix orders before all its extensions (no contraction begins in it).
    bool ascii = false;
    // A datetime written in an ISO style: the first n characters of its stored form
    // 'YYYY-MM-DD HH:MM:SS.mmm' (the form n), or that or m blanks (the form n + 100 * (m + 1)).
    // Values of one form order and compare byte by byte as they do in the text collation.
    int dateForm = 0;
    QVariant value;
};

// Joins terms two by two into a balanced tree, so that the result nests by the logarithm of
// their number instead of by their number.
template <typename Join>
Sql Balanced(std::vector<Sql>& terms, const Join& join, size_t begin = 0, size_t end = 0) {
    if (end == 0)
        end = terms.size();
    if (end - begin == 1)
        return std::move(terms[begin]);
    const size_t middle = begin + (end - begin) / 2;
    Sql left = Balanced(terms, join, begin, middle);
    return join(std::move(left), Balanced(terms, join, middle, end));
}

// Where the names of an expression lead: the columns in scope and subqueries.
class QueryContext {
public:
    virtual ~QueryContext() = default;
    // The type of a column reference; unknown when neither the catalog nor the query says.
    virtual SqlType ColumnType(const Expr& column) = 0;
    // The date form (see Sql) of every value of a column reference; 0 when not known.
    virtual int ColumnDateForm(const Expr&) { return 0; }
    // A subquery in the scope of the current query: its text and the type of its first column.
    virtual Sql Subquery(const Query& query) = 0;
    // False where the server takes no subquery (a column's default or check).
    virtual bool TakesSubqueries() const { return true; }
};

// What the expressions of one statement have met so far.
struct EmitState {
    int positional = 0;
    QSet<QString> named;
    bool boundBySession = false; // reads a variable of the batch or a value of the session
    QList<QPair<QString, QString>> userFunctions; // SQLite name, name as written
    bool readsRowCount = false;
    int aggregateDepth = 0; // inside an aggregate's argument
    // The texts the current query groups by without their trailing blanks (PostgreSQL), and its
    // other keys that hold one: outside an aggregate such a key shows one of its group's values.
    const std::vector<const Expr*>* groupedTextKeys = nullptr;
    // Conditions on a derived table that its own WHERE already decides exactly.
    QSet<const Expr*> decided;
};

// Marks the expressions emitted in its lifetime as an aggregate's arguments.
class AggregateArgument {
public:
    explicit AggregateArgument(EmitState& state) : state_(state) { ++state_.aggregateDepth; }
    ~AggregateArgument() { --state_.aggregateDepth; }
    AggregateArgument(const AggregateArgument&) = delete;
    AggregateArgument& operator=(const AggregateArgument&) = delete;

private:
    EmitState& state_;
};

class ExpressionEmitter {
public:
    ExpressionEmitter(QueryContext& context, EmitState& state) : context_(context), state_(state) {}

    Sql Emit(const Expr& e);
    // A CASE whose every result r (and a missing ELSE's NULL, as it is) becomes mapResult(r).
    Sql EmitCase(const Expr& e, const std::function<Sql(const Sql&)>& mapResult = {});

    // A select item or sort key: a character expression compares in the text collation.
    static QString WithCollation(const Sql& sql);
    // A sort key: as WithCollation, but byte order where that is the same order.
    static QString SortKey(const Sql& sql);

    QueryContext& Context() { return context_; }
    EmitState& State() { return state_; }

private:
    static Sql EmitNumber(const Expr& e);
    Sql EmitSystemVariable(const Expr& e);
    Sql EmitLike(const Expr& e);
    Sql EmitCast(const Expr& e);

    QueryContext& context_;
    EmitState& state_;
};

// Built-in and user functions (TsqlFunctions.cpp).
Sql EmitFunctionCall(ExpressionEmitter& emitter, const Expr& e);

} // namespace kelvo::engine::tsql
