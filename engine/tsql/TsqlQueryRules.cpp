#include "engine/tsql/TsqlQueryRules.h"

#include "engine/tsql/TsqlCasting.h"
#include "engine/tsql/TsqlDialect.h"
#include "engine/tsql/TsqlGrouping.h"
#include "engine/tsql/TsqlTranslator.h"

namespace kelvo::engine::tsql {

void RequireSelected(const OrderItem& item, const Query& query, bool compound) {
    const Expr& key = *item.expr;
    if (key.kind == ExprKind::Number)
        return;
    for (const SelectItem& selected : query.cores[0].items) {
        if (!selected.expr ||
            (selected.hasAlias && key.kind == ExprKind::Column && key.parts.size() == 1 &&
             key.parts[0].compare(selected.alias, Qt::CaseInsensitive) == 0) ||
            SameExpression(key, *selected.expr))
            return;
    }
    throw TsqlError(compound ? 104 : 145,
                    compound ? QStringLiteral("ORDER BY items must appear in the select list if "
                                              "the statement contains a UNION, INTERSECT or "
                                              "EXCEPT operator.")
                             : QStringLiteral("ORDER BY items must appear in the select list if "
                                              "SELECT DISTINCT is specified."),
                    key.line);
}

void RequireTopForOrder(const Query& query) {
    if (!query.orderBy.empty() && query.cores.size() == 1 && !query.cores[0].top)
        throw TsqlError(1033,
                        QStringLiteral("The ORDER BY clause is invalid in views, inline "
                                       "functions, derived tables, subqueries, and common table "
                                       "expressions, unless TOP or FOR XML is also specified."),
                        query.orderBy.front().expr->line);
}

const Sql& Sortable(const Sql& key, const Expr& e) {
    if (key.type.IsLarge())
        throw TsqlError(306,
                        QStringLiteral("The text, ntext, and image data types cannot be compared "
                                       "or sorted, except when using IS NULL or LIKE operator."),
                        e.line);
    return key;
}

QString UnionMember(const QueryOutput& part, const QueryOutput& whole) {
    if (!part.known || !whole.known || part.columns.size() != whole.columns.size())
        return part.sql;
    QStringList names;
    QStringList values;
    bool converted = false;
    for (size_t c = 0; c < part.columns.size(); ++c) {
        const QString name = QStringLiteral("u%1").arg(c + 1);
        const SqlType& type = whole.columns[c].type;
        Sql value{name, part.columns[c].type, true, false};
        if (!SameFamily(value.type, type)) {
            value = Implicit(value, type);
            converted = true;
        }
        names << name;
        values << value.text + QLatin1String(" AS ") +
                      QuoteName(whole.columns[c].name.isEmpty() ? name : whole.columns[c].name);
    }
    if (!converted)
        return part.sql;
    return QLatin1String("SELECT * FROM (WITH kelvo_union(") + names.join(QLatin1String(", ")) +
           QLatin1String(") AS (") + part.sql + QLatin1String(") SELECT ") +
           values.join(QLatin1String(", ")) + QLatin1String(" FROM kelvo_union) AS kelvo_member");
}

QString DistinctRows(const QString& rows, const std::vector<OutputColumn>& columns) {
    QStringList names;
    QStringList shown;
    QStringList groups;
    for (size_t c = 0; c < columns.size(); ++c) {
        const QString name = QStringLiteral("u%1").arg(c + 1);
        const QString alias =
            QLatin1String(" AS ") + (columns[c].name.isEmpty() ? name : QuoteName(columns[c].name));
        names << name;
        if (columns[c].type.IsText()) {
            shown << QLatin1String("min(") +
                         ExpressionEmitter::WithCollation({name, columns[c].type}) +
                         QLatin1Char(')') + alias;
            groups << ExpressionEmitter::WithCollation(
                {QLatin1String("rtrim(") + name + QLatin1Char(')'), columns[c].type});
        } else {
            shown << name + alias;
            groups << name;
        }
    }
    return QLatin1String("SELECT ") + shown.join(QLatin1String(", ")) + QLatin1String(" FROM (") +
           rows + QLatin1String(") AS kelvo_distinct(") + names.join(QLatin1String(", ")) +
           QLatin1String(") GROUP BY ") + groups.join(QLatin1String(", "));
}

} // namespace kelvo::engine::tsql
