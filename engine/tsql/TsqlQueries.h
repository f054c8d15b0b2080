#pragma once

#include "engine/tsql/TsqlCatalog.h"
#include "engine/tsql/TsqlPushDown.h"
#include "engine/tsql/TsqlQueryRules.h"

#include <QStringList>

#include <vector>

// Queries to SQLite (or PostgreSQL) with SQL Server's semantics: the select list, FROM with its
// joins and derived tables, WHERE, grouping, ORDER BY, TOP and UNION. The query emitter is the
// context of every expression of its statement: it resolves their names through the scopes it
// keeps and holds what they have met.

namespace kelvo::engine::tsql {

// A table or derived table in a FROM clause, by the name the query uses for it.
struct Source {
    QString alias;
    std::vector<OutputColumn> columns;
    bool known = false;
};

// The names visible to the expressions of one query, inside those of the query around it.
struct Scope {
    std::vector<Source> sources;
    const std::vector<OutputColumn>* selectList = nullptr; // ORDER BY sees the select list first
    Scope* outer = nullptr;
};

class QueryEmitter : public QueryContext {
public:
    explicit QueryEmitter(const Catalog* catalog)
        : catalog_(catalog), expressions_(*this, state_) {}

    // A query's text and columns; columnNames, when given, gets the names its reader sees.
    QueryOutput EmitQuery(const Query& query, QStringList* columnNames = nullptr,
                          const std::vector<PushedCondition>& extraWhere = {});

    SqlType ColumnType(const Expr& column) override;
    int ColumnDateForm(const Expr& column) override;
    Sql Subquery(const Query& query) override;

    // The catalog's definition of a table; null when it is not known.
    const TableDefinition* Lookup(const ObjectName& table) const;
    // A table as a source of names: its columns when the catalog knows it, under the alias or
    // its own name.
    Source TableSource(const ObjectName& table, const QString& alias = {}) const;
    Sql EmitExpr(const Expr& e) { return expressions_.Emit(e); }

    // Runs work with a scope pushed.
    template <typename Work> auto InScope(Scope& scope, Work work) {
        scope.outer = scope_;
        scope_ = &scope;
        struct Restore {
            Scope*& current;
            Scope* outer;
            ~Restore() { current = outer; }
        } restore{scope_, scope.outer};
        return work();
    }

    EmitState& State() { return state_; }

private:
    const OutputColumn* FindColumn(const Expr& column, bool selectList = true) const;
    void RejectAliases(const SelectCore& core, const Scope& scope) const;
    static const Expr& ListedExpression(const Expr& key, const SelectCore& core);
    QString Limit(const Expr& top);
    QueryOutput EmitCore(const SelectCore& core, Scope& scope, QStringList* columnNames,
                         const std::vector<PushedCondition>& extraWhere);
    bool GroupedTextKeys(const SelectCore& core, std::vector<const Expr*>& keys);
    bool EmitIsConstant(const Expr& e);
    QString GroupKey(const Expr& e);
    QString EmitTableRef(const TableRef& ref, Scope& scope,
                         const std::vector<PushedCondition>& pushed = {});
    QString EmitJoinCondition(const TableRef& join, const Scope& on);

    const Catalog* catalog_;
    std::vector<QueryPtr> rewritten_;
    EmitState state_;
    ExpressionEmitter expressions_;
    Scope* scope_ = nullptr;
    // The FROM item being emitted has a RIGHT or FULL join.
    bool keepsUnmatchedRightRows_ = false;
};

} // namespace kelvo::engine::tsql
