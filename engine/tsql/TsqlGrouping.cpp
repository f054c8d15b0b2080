#include "engine/tsql/TsqlGrouping.h"

#include "engine/tsql/TsqlTranslator.h"

namespace kelvo::engine::tsql {
namespace {

bool SameName(const QStringList& a, const QStringList& b) {
    if (a.isEmpty() || b.isEmpty() || a.last().compare(b.last(), Qt::CaseInsensitive) != 0)
        return false;
    // A qualified and an unqualified reference name the same column when the query resolves.
    return a.size() < 2 || b.size() < 2 ||
           a[a.size() - 2].compare(b[b.size() - 2], Qt::CaseInsensitive) == 0;
}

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

bool ContainsAggregate(const Expr& e) {
    if (IsAggregateCall(e))
        return true;
    for (const ExprPtr& arg : e.args) {
        if (arg && ContainsAggregate(*arg))
            return true;
    }
    return false;
}

// The first column of e that is outside every aggregate and every grouped expression.
const Expr* Ungrouped(const Expr& e, const std::vector<ExprPtr>& groups) {
    if (IsAggregateCall(e) || e.query)
        return nullptr;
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
    if (e.kind != ExprKind::Function || e.userFunction)
        return false;
    return e.text == QLatin1String("COUNT") || e.text == QLatin1String("SUM") ||
           e.text == QLatin1String("MAX") || e.text == QLatin1String("MIN") ||
           e.text == QLatin1String("AVG");
}

void CheckGrouping(const SelectCore& core,
                   const std::function<QString(const Expr& column)>& exposedName) {
    bool grouped = !core.groupBy.empty();
    for (const SelectItem& item : core.items)
        grouped = grouped || (item.expr && ContainsAggregate(*item.expr));
    if (!grouped)
        return;
    for (const SelectItem& item : core.items) {
        if (!item.expr)
            continue;
        if (const Expr* column = Ungrouped(*item.expr, core.groupBy))
            throw TsqlError(8120,
                            QStringLiteral("Column '%1' is invalid in the select list because it "
                                           "is not contained in either an aggregate function or "
                                           "the GROUP BY clause.")
                                .arg(exposedName(*column)),
                            column->line);
    }
}

} // namespace kelvo::engine::tsql
