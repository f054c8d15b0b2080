/*
 * Enforces SQL Server's grouped-query rules on one parsed SELECT core and decides whether two
 * expressions match. CheckGrouping first scans the select items and HAVING with ContainsAggregate
 * to find nested aggregates and aggregates in WHERE. If the query groups, it then walks each item
 * and HAVING with Ungrouped, which matches subtrees against GROUP BY entries through SameExpr and
 * SameName. IsGrouped repeats the grouping test without raising errors.
 */
#include "engine/tsql/TsqlGrouping.h"

#include "engine/tsql/TsqlTranslator.h"

namespace kelvo::engine::tsql {
namespace {

// Matches on the last name part, and on the part before it only when both names have two or more
// parts: "a.x" matches "x" and "A.X" but not "b.x". An empty name matches nothing.
bool SameName(const QStringList& a, const QStringList& b) {
    if (a.isEmpty() || b.isEmpty() || a.last().compare(b.last(), Qt::CaseInsensitive) != 0)
        return false;
    // A qualified and an unqualified reference name the same column when the query resolves.
    return a.size() < 2 || b.size() < 2 ||
           a[a.size() - 2].compare(b[b.size() - 2], Qt::CaseInsensitive) == 0;
}

// Any subquery makes two expressions differ. Columns compare by name. Other kinds need equal text
// ignoring case, the same count of parts, and pairwise equal arguments, where a null argument
// matches only a null one.
bool SameExpr(const Expr& a, const Expr& b) {
    if (a.kind != b.kind || a.query || b.query || a.args.size() != b.args.size() ||
        a.negated != b.negated || a.distinct != b.distinct)
        return false;
    if (a.kind == ExprKind::Column)
        return SameName(a.parts, b.parts);
    if (a.text.compare(b.text, Qt::CaseInsensitive) != 0 || a.parts.size() != b.parts.size())
        return false;
    for (size_t i = 0; i < a.args.size(); ++i) {
        if ((a.args[i] == nullptr) != (b.args[i] == nullptr) ||
            (a.args[i] && !SameExpr(*a.args[i], *b.args[i])))
            return false;
    }
    return true;
}

// Whether e holds an aggregate outside any subquery; `nested` is set when one aggregate holds
// another or a subquery.
bool ContainsAggregate(const Expr& e, bool* nested = nullptr) {
    // An aggregate returns true without descending further; its arguments are checked only to set
    // nested, through a call that passes no flag.
    if (IsAggregateCall(e)) {
        if (nested != nullptr) {
            for (const ExprPtr& arg : e.args)
                *nested = *nested || (arg && (arg->query || ContainsAggregate(*arg)));
        }
        return true;
    }
    // Aggregates inside a subquery belong to that subquery, not to e.
    if (e.query)
        return false;
    bool found = false;
    for (const ExprPtr& arg : e.args)
        found = (arg && ContainsAggregate(*arg, nested)) || found;
    return found;
}

// The first column of e that is outside every aggregate and every grouped expression.
const Expr* Ungrouped(const Expr& e, const std::vector<ExprPtr>& groups) {
    // Columns under an aggregate or inside a subquery never count as ungrouped.
    if (IsAggregateCall(e) || e.query)
        return nullptr;
    // A subtree equal to a GROUP BY entry is grouped as a whole: with GROUP BY a + b the item a +
    // b passes, while with GROUP BY a it descends and returns b.
    for (const ExprPtr& group : groups) {
        if (SameExpr(e, *group))
            return nullptr;
    }
    if (e.kind == ExprKind::Column)
        return &e;
    for (const ExprPtr& arg : e.args) {
        if (arg) {
            if (const Expr* column = Ungrouped(*arg, groups))
                return column;
        }
    }
    return nullptr;
}

} // namespace

bool IsAggregateCall(const Expr& e) {
    if (e.kind == ExprKind::CountStar)
        return true;
    // Names compare in exact case, and functions marked userFunction never count even when named
    // like an aggregate.
    if (e.kind != ExprKind::Function || e.userFunction)
        return false;
    return e.text == QLatin1String("COUNT") || e.text == QLatin1String("SUM") ||
           e.text == QLatin1String("MAX") || e.text == QLatin1String("MIN") ||
           e.text == QLatin1String("AVG");
}

bool IsGrouped(const SelectCore& core) {
    bool grouped = !core.groupBy.empty() || core.having != nullptr;
    for (const SelectItem& item : core.items)
        grouped = grouped || (item.expr && ContainsAggregate(*item.expr));
    return grouped;
}

void CheckGrouping(const SelectCore& core,
                   const std::function<QString(const Expr& column)>& exposedName) {
    bool nested = false;
    bool grouped = !core.groupBy.empty() || core.having != nullptr;
    for (const SelectItem& item : core.items)
        grouped = (item.expr && ContainsAggregate(*item.expr, &nested)) || grouped;
    if (core.having)
        ContainsAggregate(*core.having, &nested);
    // The checks run in a fixed order: nested aggregates, then aggregates in WHERE, then ungrouped
    // columns, so a query with several faults reports the first of these.
    if (nested)
        throw TsqlError(130,
                        QStringLiteral("Cannot perform an aggregate function on an expression "
                                       "containing an aggregate or a subquery."),
                        0);
    if (core.where && ContainsAggregate(*core.where))
        throw TsqlError(147,
                        QStringLiteral("An aggregate may not appear in the WHERE clause unless it "
                                       "is in a subquery contained in a HAVING clause or a select "
                                       "list, and the column being aggregated is an outer "
                                       "reference."),
                        core.where->line);
    // An ungrouped query may show any column, so only the two checks above apply to it.
    if (!grouped)
        return;
    const auto check = [&](const Expr& e, int number, const char* clause) {
        if (const Expr* column = Ungrouped(e, core.groupBy))
            throw TsqlError(number,
                            QStringLiteral("Column '%1' is invalid in the %2 because it is not "
                                           "contained in either an aggregate function or the "
                                           "GROUP BY clause.")
                                .arg(exposedName(*column), QLatin1String(clause)),
                            column->line);
    };
    for (const SelectItem& item : core.items) {
        if (item.expr)
            check(*item.expr, 8120, "select list");
    }
    if (core.having)
        check(*core.having, 8121, "HAVING clause");
}

bool SameExpression(const Expr& a, const Expr& b) {
    // One expression is itself, subqueries and all: a DISTINCT item is its own key.
    return &a == &b || SameExpr(a, b);
}

} // namespace kelvo::engine::tsql
