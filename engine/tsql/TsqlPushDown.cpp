#include "engine/tsql/TsqlPushDown.h"

#include "engine/tsql/TsqlComparison.h"
#include "engine/tsql/TsqlDateTime.h"
#include "engine/tsql/TsqlDialect.h"
#include "engine/tsql/TsqlGrouping.h"

namespace kelvo::engine::tsql {
namespace {

void Conjuncts(const Expr& e, std::vector<const Expr*>& out) {
    if (e.kind == ExprKind::And) {
        for (const ExprPtr& term : e.args)
            Conjuncts(*term, out);
    } else {
        out.push_back(&e);
    }
}

bool IsDatePartFunction(const Expr& e) {
    return e.kind == ExprKind::Function && !e.userFunction &&
           (e.text == QLatin1String("DATEADD") || e.text == QLatin1String("DATEDIFF") ||
            e.text == QLatin1String("DATEPART"));
}

// True when test holds for e or a part of it; a subquery always counts.
bool Contains(const Expr& e, const std::function<bool(const Expr&)>& test) {
    if (test(e) || e.query != nullptr)
        return true;
    // The datepart of DATEADD and its kin is a keyword, not a column.
    for (size_t i = IsDatePartFunction(e) ? 1 : 0; i < e.args.size(); ++i) {
        if (Contains(*e.args[i], test))
            return true;
    }
    return false;
}

// A value that is the same for every row and binds no parameter.
bool IsRowConstant(const Expr& e) {
    return !Contains(e, [](const Expr& x) {
        return x.kind == ExprKind::Column || x.kind == ExprKind::NamedParameter ||
               x.kind == ExprKind::Variable || x.kind == ExprKind::PositionalParameter ||
               IsAggregateCall(x) || x.kind == ExprKind::SystemVariable || x.userFunction;
    });
}

// The select item of a plain derived query (one SELECT without grouping, DISTINCT or TOP)
// that the outer query's column names.
const Expr* DerivedColumn(const TableRef& derived, const Expr& column) {
    if (column.kind != ExprKind::Column || column.parts.size() > 2 ||
        (column.parts.size() == 2 &&
         column.parts[0].compare(derived.alias, Qt::CaseInsensitive) != 0))
        return nullptr;
    const Query& query = *derived.query;
    if (query.cores.size() != 1)
        return nullptr;
    const SelectCore& core = query.cores[0];
    if (core.distinct || core.top || !core.groupBy.empty() || core.having)
        return nullptr;
    const Expr* found = nullptr;
    for (const SelectItem& item : core.items) {
        if (!item.expr)
            return nullptr; // a * could bring a column of the same name
        if (Contains(*item.expr, IsAggregateCall))
            return nullptr;
        const QString name = item.hasAlias                         ? item.alias
                             : item.expr->kind == ExprKind::Column ? item.expr->parts.last()
                                                                   : QString();
        if (name.compare(column.parts.last(), Qt::CaseInsensitive) == 0) {
            if (found != nullptr)
                return nullptr;
            found = item.expr.get();
        }
    }
    return found;
}

const Expr* IsoRendering(const Expr& e, int& rendered, bool& overDateAdd) {
    if (e.kind != ExprKind::Cast || e.args.size() != 2 || !TypeOf(e.type).IsText() ||
        e.type.length <= 0 || e.args[1]->kind != ExprKind::Number)
        return nullptr;
    const int style = e.args[1]->text.toInt();
    int length = 0;
    if (style == 23 || style == 126)
        length = 10; // 126 puts a T after the date
    else if (style == 20 || style == 120)
        length = 19;
    else if (style == 21 || style == 121 || style == 25)
        length = 23;
    else
        return nullptr;
    rendered = std::min(length, e.type.length);
    const Expr* value = e.args[0].get();
    overDateAdd = false;
    if (value->kind == ExprKind::Function && !value->userFunction &&
        value->text == QLatin1String("DATEADD") && value->args.size() == 3 &&
        value->args[0]->kind == ExprKind::Column && value->args[0]->parts.size() == 1 &&
        DatePartFromName(value->args[0]->parts[0].toStdString()) == DatePart::Day &&
        value->args[1]->kind == ExprKind::Number && value->args[1]->text == QLatin1String("0")) {
        overDateAdd = true;
        value = value->args[2].get();
    }
    return value->kind == ExprKind::Column ? value : nullptr;
}

// A CASE whose every result is a text literal (or NULL), without subqueries.
bool IsCaseOfTexts(const Expr& e) {
    if (e.kind != ExprKind::Case || Contains(e, [](const Expr&) { return false; }))
        return false;
    const size_t first = e.hasBase ? 1 : 0;
    const size_t pairs = (e.args.size() - first - (e.hasElse ? 1 : 0)) / 2;
    auto isText = [](const Expr& r) {
        return r.kind == ExprKind::String || r.kind == ExprKind::Null;
    };
    for (size_t k = 0; k < pairs; ++k) {
        if (!isText(*e.args[first + 2 * k + 1]))
            return false;
    }
    return !e.hasElse || isText(*e.args.back());
}

} // namespace

// CONVERT(char(n), c, style) of an ISO style, optionally over DATEADD(day, 0, c), renders
// the leading characters of the stored form of c. For a value e that is no longer than that
// rendering, "rendering >= e" implies "c >= e" and "rendering <= e" implies
// "c < e + U+FFFF" in every text and datetime collation (U+FFFF sorts after everything in
// ICU's collations), so these weaker conditions can be added to the derived query, where an
// index on c can answer them. When c is a datetime and e a rendering of the same length, both
// compare byte by byte and the weaker conditions are exact for >=, <= and =.
//
// On PostgreSQL, a comparison of a CASE of text literals with a text literal becomes a CASE of
// the literals' comparisons in the derived query: PostgreSQL works those out once, and
// estimates the rows such a condition keeps far better.
std::vector<PushedCondition> PushedDown(const Expr& where, const TableRef& from,
                                        ExpressionEmitter& emitter) {
    std::vector<PushedCondition> pushed;
    if (from.kind != TableRef::Kind::Derived)
        return pushed;
    std::vector<const Expr*> conjuncts;
    Conjuncts(where, conjuncts);
    for (const Expr* condition : conjuncts) {
        if (condition->kind != ExprKind::Compare)
            continue;
        QString op = condition->text;
        const Expr* column = condition->args[0].get();
        const Expr* value = condition->args[1].get();
        if (column->kind != ExprKind::Column) {
            std::swap(column, value);
            op = op == QLatin1String(">")    ? QStringLiteral("<")
                 : op == QLatin1String("<")  ? QStringLiteral(">")
                 : op == QLatin1String(">=") ? QStringLiteral("<=")
                 : op == QLatin1String("<=") ? QStringLiteral(">=")
                                             : op;
        }
        const Expr* definition = DerivedColumn(from, *column);
        if (definition == nullptr || !IsRowConstant(*value))
            continue;
        if (ForPostgreSql() && value->kind == ExprKind::String && IsCaseOfTexts(*definition)) {
            pushed.push_back([&emitter, condition, definition, value, op] {
                const Sql other = emitter.Emit(*value);
                const Sql mapped = emitter.EmitCase(*definition, [&](const Sql& result) {
                    Sql left = result;
                    Sql right = other;
                    return Compared(left, right, op, condition->line);
                });
                emitter.State().decided.insert(condition);
                return mapped.text;
            });
            continue;
        }
        if (op == QLatin1String("<>"))
            continue;
        bool overDateAdd = false;
        int rendered = 0;
        const Expr* base = IsoRendering(*definition, rendered, overDateAdd);
        if (base == nullptr)
            continue;
        Sql bound = emitter.Emit(*value);
        if (!bound.type.IsText() || !bound.ascii || bound.type.length < 0 ||
            bound.type.length > rendered)
            continue;
        // Worked out once, not for each row PostgreSQL reads.
        if (ForPostgreSql() && !bound.literal)
            bound.text = QLatin1String("(SELECT ") + bound.text + QLatin1Char(')');
        QString target = QuoteName(base->parts.last());
        if (base->parts.size() > 1)
            target.prepend(Qualifier(base->parts.mid(0, base->parts.size() - 1), base->line) +
                           QLatin1Char('.'));
        const QString collate = overDateAdd ? QStringLiteral(" COLLATE TSQLDATE") : QString();
        const bool exactOp =
            op == QLatin1String(">=") || op == QLatin1String("<=") || op == QLatin1String("=");
        // Decided exactly when the derived query renders c as a date form of that length.
        auto decide = [&emitter, condition, definition, bound, rendered, exactOp] {
            if (ForPostgreSql() && exactOp && bound.dateForm == rendered &&
                emitter.Emit(*definition).dateForm == rendered)
                emitter.State().decided.insert(condition);
        };
        if (op != QLatin1String("<") && op != QLatin1String("<="))
            pushed.push_back([target, bound, collate, decide] {
                decide();
                return QLatin1Char('(') + target + QLatin1String(" >= (") + bound.text +
                       QLatin1Char(')') + collate + QLatin1Char(')');
            });
        if (op != QLatin1String(">") && op != QLatin1String(">="))
            pushed.push_back([target, bound, collate, decide] {
                decide();
                return QLatin1Char('(') + target + QLatin1String(" < ((") + bound.text +
                       (ForPostgreSql() ? QLatin1String(") || chr(65535))")
                                        : QLatin1String(") || char(65535))")) +
                       collate + QLatin1Char(')');
            });
    }
    return pushed;
}

} // namespace kelvo::engine::tsql
