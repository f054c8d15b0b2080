#include "engine/tsql/TsqlQueries.h"

#include "engine/tsql/TsqlAggregateFirst.h"
#include "engine/tsql/TsqlComparison.h"
#include "engine/tsql/TsqlDialect.h"
#include "engine/tsql/TsqlGrouping.h"
#include "engine/tsql/TsqlTranslator.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace kelvo::engine::tsql {
namespace {

// Sets the texts the expressions emitted in its lifetime are grouped by.
class GroupingOf {
public:
    GroupingOf(EmitState& state, const std::vector<const Expr*>* keys)
        : state_(state), keys_(state.groupedTextKeys), depth_(state.aggregateDepth) {
        state_.groupedTextKeys = keys;
        state_.aggregateDepth = 0;
    }
    ~GroupingOf() {
        state_.groupedTextKeys = keys_;
        state_.aggregateDepth = depth_;
    }
    GroupingOf(const GroupingOf&) = delete;
    GroupingOf& operator=(const GroupingOf&) = delete;

private:
    EmitState& state_;
    const std::vector<const Expr*>* keys_;
    int depth_;
};

// The columns a * or t.* brings.
void Expand(const Scope& scope, const QStringList& qualifier, QueryOutput& output) {
    for (const Source& source : scope.sources) {
        if (!qualifier.isEmpty() &&
            source.alias.compare(qualifier.last(), Qt::CaseInsensitive) != 0)
            continue;
        if (!source.known)
            output.known = false;
        for (OutputColumn column : source.columns) {
            column.passThrough = true;
            output.columns.push_back(std::move(column));
        }
    }
}

bool KeepsUnmatchedRightRows(const TableRef& ref) {
    if (ref.kind != TableRef::Kind::Join)
        return false;
    return ref.join == JoinKind::Right || ref.join == JoinKind::Full ||
           KeepsUnmatchedRightRows(*ref.left) || KeepsUnmatchedRightRows(*ref.right);
}

void Conjuncts(const Expr& e, std::vector<const Expr*>& terms) {
    if (e.kind != ExprKind::And) {
        terms.push_back(&e);
        return;
    }
    for (const ExprPtr& arg : e.args)
        Conjuncts(*arg, terms);
}

// Whether an expression reads a column of the sources. A subquery counts as reading them: SQLite
// never takes one for a constant.
bool ReadsSources(const Expr& e, const std::vector<Source>& sources) {
    if (e.query)
        return true;
    if (e.kind == ExprKind::Column) {
        const QString& name = e.parts.last();
        const QString qualifier = e.parts.size() >= 2 ? e.parts[e.parts.size() - 2] : QString();
        for (const Source& source : sources) {
            if (!qualifier.isEmpty()) {
                if (source.alias.compare(qualifier, Qt::CaseInsensitive) == 0)
                    return true;
                continue;
            }
            if (!source.known)
                return true;
            for (const OutputColumn& column : source.columns) {
                if (column.name.compare(name, Qt::CaseInsensitive) == 0)
                    return true;
            }
        }
        return false;
    }
    for (const ExprPtr& arg : e.args) {
        if (arg && ReadsSources(*arg, sources))
            return true;
    }
    return false;
}

} // namespace

Source QueryEmitter::TableSource(const ObjectName& table, const QString& alias) const {
    Source source;
    source.alias = alias.isEmpty() ? table.name : alias;
    if (const TableDefinition* definition = Lookup(table)) {
        source.known = true;
        for (const ColumnDefinition& column : definition->columns)
            source.columns.push_back({column.name, column.type});
    }
    return source;
}

const TableDefinition* QueryEmitter::Lookup(const ObjectName& table) const {
    return catalog_ != nullptr ? catalog_->Table(table.database, table.name) : nullptr;
}

SqlType QueryEmitter::ColumnType(const Expr& column) {
    const OutputColumn* found = FindColumn(column);
    return found != nullptr ? found->type : SqlType();
}

// A sort key may name the select list, but PostgreSQL reads a name inside an expression
// (a COLLATE) as a column of the FROM clause: the form counts only when both are one.
int QueryEmitter::ColumnDateForm(const Expr& column) {
    const OutputColumn* source = FindColumn(column, false);
    if (source == nullptr)
        return 0;
    const OutputColumn* listed = FindColumn(column, true);
    if (listed != source && !listed->passThrough)
        return 0;
    return listed->dateForm == source->dateForm ? source->dateForm : 0;
}

Sql QueryEmitter::Subquery(const Query& query) {
    RequireTopForOrder(query);
    const QueryOutput output = EmitQuery(query);
    return {QLatin1Char('(') + output.sql + QLatin1Char(')'),
            output.columns.empty() ? SqlType() : output.columns.front().type, false, false};
}

// The one column a reference names; none when the name is unknown or ambiguous.
const OutputColumn* QueryEmitter::FindColumn(const Expr& column, bool selectList) const {
    const QString& name = column.parts.last();
    const QString qualifier =
        column.parts.size() >= 2 ? column.parts[column.parts.size() - 2] : QString();
    for (const Scope* scope = scope_; scope != nullptr; scope = scope->outer) {
        if (selectList && qualifier.isEmpty() && scope->selectList != nullptr) {
            for (const OutputColumn& output : *scope->selectList) {
                if (output.name.compare(name, Qt::CaseInsensitive) == 0)
                    return &output;
            }
        }
        int found = 0;
        bool unknown = false;
        const OutputColumn* match = nullptr;
        for (const Source& source : scope->sources) {
            if (!qualifier.isEmpty() && source.alias.compare(qualifier, Qt::CaseInsensitive))
                continue;
            if (!source.known) {
                unknown = true;
                continue;
            }
            for (const OutputColumn& output : source.columns) {
                if (output.name.compare(name, Qt::CaseInsensitive) == 0) {
                    ++found;
                    match = &output;
                }
            }
        }
        if (found > 0 || unknown)
            return found == 1 && !unknown ? match : nullptr;
    }
    return nullptr;
}

QueryOutput QueryEmitter::EmitQuery(const Query& query, QStringList* columnNames,
                                    const std::vector<PushedCondition>& extraWhere) {
    if (catalog_ != nullptr) {
        if (QueryPtr rewritten = ForPostgreSql() ? AggregatedFirst(query, *catalog_)
                                                 : ProbedAggregates(query, *catalog_)) {
            // Kept while the emitter lives: the emitted state points into it.
            rewritten_.push_back(std::move(rewritten));
            return EmitQuery(*rewritten_.back(), columnNames, extraWhere);
        }
    }
    // A query inside another sees none of the grouping of the query around it.
    const GroupingOf outerGrouping(state_, nullptr);
    QueryOutput output;
    const bool compound = query.cores.size() > 1;
    Scope first;
    std::vector<QueryOutput> parts;
    for (size_t i = 0; i < query.cores.size(); ++i) {
        const SelectCore& core = query.cores[i];
        Scope later;
        parts.push_back(
            EmitCore(core, i == 0 ? first : later, i == 0 ? columnNames : nullptr, extraWhere));
        QueryOutput& part = parts.back();
        if (compound && core.top)
            part.sql = QLatin1String("SELECT * FROM (") + part.sql + QLatin1String(" LIMIT ") +
                       Limit(*core.top) + QLatin1Char(')');
        if (i == 0) {
            output.columns = part.columns;
            output.known = part.known;
        } else if (output.known && part.known && part.columns.size() != output.columns.size()) {
            throw TsqlError(205,
                            QStringLiteral("All queries combined using a UNION, INTERSECT or "
                                           "EXCEPT operator must have an equal number of "
                                           "expressions in their target lists."),
                            0);
        } else if (part.columns.size() == output.columns.size()) {
            for (size_t c = 0; c < part.columns.size(); ++c)
                output.columns[c].type = Higher(output.columns[c].type, part.columns[c].type);
        }
        // The members of a UNION are brought to one type: no date form survives that.
        if (compound) {
            for (OutputColumn& column : output.columns)
                column.dateForm = 0;
        }
    }
    // PostgreSQL's UNION tells texts apart by their trailing blanks: such a union keeps all
    // rows and groups them as SQL Server compares them.
    const bool regrouped =
        ForPostgreSql() && compound && output.known &&
        std::find(query.unionAll.begin(), query.unionAll.end(), false) != query.unionAll.end() &&
        std::any_of(output.columns.begin(), output.columns.end(),
                    [](const OutputColumn& column) { return column.type.IsText(); });
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            output.sql += query.unionAll[i - 1] || regrouped ? QLatin1String(" UNION ALL ")
                                                             : QLatin1String(" UNION ");
        output.sql += compound ? UnionMember(parts[i], output) : parts[i].sql;
        if (regrouped && i > 0 && !query.unionAll[i - 1])
            output.sql = DistinctRows(output.sql, output.columns);
    }
    if (!query.orderBy.empty()) {
        // ORDER BY names the select list first; a single query's FROM after that.
        Scope order;
        if (!compound)
            order = first;
        order.selectList = &output.columns;
        const GroupingOf grouping(state_, compound ? nullptr : &parts[0].groupedTextKeys);
        QStringList keys;
        InScope(order, [&] {
            for (const OrderItem& item : query.orderBy) {
                if (compound || query.cores[0].distinct)
                    RequireSelected(item, query, compound);
                if (item.expr->kind == ExprKind::Number && output.known &&
                    (item.expr->text.toLongLong() < 1 ||
                     item.expr->text.toLongLong() > static_cast<qint64>(output.columns.size())))
                    throw TsqlError(108,
                                    QStringLiteral("The ORDER BY position number %1 is out of "
                                                   "range of the number of items in the select "
                                                   "list.")
                                        .arg(item.expr->text),
                                    item.expr->line);
                Sql key = Sortable(EmitExpr(*item.expr), *item.expr);
                // A name or position of the select list is sorted by its expression on
                // PostgreSQL, which would read a name inside an expression (a grouped text's
                // min, a trimmed text) as a column of the FROM clause; a constant there orders
                // nothing and is left out, as PostgreSQL would read it as a position. Its text
                // order counts trailing blanks, where SQL Server's ties the texts for the next
                // key to decide: a text key is sorted without them.
                if (ForPostgreSql() && !compound) {
                    const Expr& listed = ListedExpression(*item.expr, query.cores[0]);
                    Sql sorted =
                        &listed == item.expr.get() ? key : Sortable(EmitExpr(listed), listed);
                    if (sorted.constant && &listed != item.expr.get())
                        continue;
                    if (!sorted.constant) {
                        if (sorted.type.IsText())
                            DropTrailingBlanks(sorted);
                        key = sorted;
                    }
                }
                // SQL Server sorts NULL below every value; PostgreSQL above.
                keys << ExpressionEmitter::SortKey(key) +
                            (item.descending ? QLatin1String(" DESC") : QLatin1String("")) +
                            (!ForPostgreSql()  ? QLatin1String("")
                             : item.descending ? QLatin1String(" NULLS LAST")
                                               : QLatin1String(" NULLS FIRST"));
            }
            return 0;
        });
        if (!keys.isEmpty())
            output.sql += QLatin1String(" ORDER BY ") + keys.join(QLatin1String(", "));
    }
    if (!compound && query.cores[0].top)
        output.sql += QLatin1String(" LIMIT ") + Limit(*query.cores[0].top);
    return output;
}

// The expression of the select list that an ORDER BY key names by alias or position; else the
// key itself.
const Expr& QueryEmitter::ListedExpression(const Expr& key, const SelectCore& core) {
    if (key.kind == ExprKind::Number) {
        const qint64 position = key.text.toLongLong();
        if (position >= 1 && position <= static_cast<qint64>(core.items.size()) &&
            core.items[static_cast<size_t>(position - 1)].expr)
            return *core.items[static_cast<size_t>(position - 1)].expr;
    } else if (key.kind == ExprKind::Column && key.parts.size() == 1) {
        for (const SelectItem& item : core.items) {
            if (item.hasAlias && item.expr &&
                item.alias.compare(key.parts[0], Qt::CaseInsensitive) == 0)
                return *item.expr;
        }
    }
    return key;
}

// WHERE, GROUP BY and HAVING see the FROM clause, not the select list's aliases (which
// SQLite would let them use).
void QueryEmitter::RejectAliases(const SelectCore& core, const Scope& scope) const {
    QStringList aliases;
    for (const SelectItem& item : core.items) {
        if (item.hasAlias)
            aliases << item.alias;
    }
    if (aliases.isEmpty())
        return;
    const std::function<void(const Expr&)> visit = [&](const Expr& e) {
        if (e.kind == ExprKind::Column && e.parts.size() == 1 &&
            aliases.contains(e.parts[0], Qt::CaseInsensitive)) {
            bool found = false;
            for (const Scope* level = &scope; level != nullptr;
                 level = level == &scope ? scope_ : level->outer) {
                for (const Source& source : level->sources) {
                    found = found || !source.known;
                    for (const OutputColumn& column : source.columns)
                        found = found || column.name.compare(e.parts[0], Qt::CaseInsensitive) == 0;
                }
            }
            if (!found)
                throw TsqlError(207, QStringLiteral("Invalid column name '%1'.").arg(e.parts[0]),
                                e.line);
        }
        for (const ExprPtr& arg : e.args) {
            if (arg)
                visit(*arg);
        }
    };
    if (core.where)
        visit(*core.where);
    for (const ExprPtr& group : core.groupBy)
        visit(*group);
    if (core.having)
        visit(*core.having);
}

QString QueryEmitter::Limit(const Expr& top) {
    const Sql limit = EmitExpr(top);
    return top.kind == ExprKind::Number ? limit.text
                                        : QLatin1Char('(') + limit.text + QLatin1Char(')');
}

QueryOutput QueryEmitter::EmitCore(const SelectCore& core, Scope& scope, QStringList* columnNames,
                                   const std::vector<PushedCondition>& extraWhere) {
    QStringList from;
    for (size_t i = 0; i < core.from.size(); ++i) {
        std::vector<PushedCondition> pushed;
        if (core.from.size() == 1 && core.where)
            pushed = PushedDown(*core.where, *core.from[0], expressions_);
        const bool outerChain = keepsUnmatchedRightRows_;
        keepsUnmatchedRightRows_ = KeepsUnmatchedRightRows(*core.from[i]);
        from << EmitTableRef(*core.from[i], scope, pushed);
        keepsUnmatchedRightRows_ = outerChain;
    }
    RejectAliases(core, scope);
    CheckGrouping(core, [&scope](const Expr& column) {
        if (column.parts.size() >= 2)
            return column.parts.mid(column.parts.size() - 2).join(QLatin1Char('.'));
        for (const Source& source : scope.sources) {
            for (const OutputColumn& output : source.columns) {
                if (output.name.compare(column.parts.last(), Qt::CaseInsensitive) == 0)
                    return source.alias + QLatin1Char('.') + output.name;
            }
        }
        return column.parts.last();
    });
    return InScope(scope, [&] {
        QueryOutput output;
        const bool regrouped = GroupedTextKeys(core, output.groupedTextKeys);
        std::optional<GroupingOf> grouping;
        grouping.emplace(state_, &output.groupedTextKeys);
        QString sql = QStringLiteral("SELECT ");
        if (core.distinct && !regrouped)
            sql += QLatin1String("DISTINCT ");
        QStringList names;
        bool named = columnNames != nullptr;
        for (size_t i = 0; i < core.items.size(); ++i) {
            const SelectItem& item = core.items[i];
            if (i > 0)
                sql += QLatin1String(", ");
            if (!item.expr) {
                named = false;
                sql += item.starQualifier.isEmpty()
                           ? QStringLiteral("*")
                           : Qualifier(item.starQualifier, 0) + QLatin1String(".*");
                Expand(scope, item.starQualifier, output);
                continue;
            }
            const Sql value = EmitExpr(*item.expr);
            sql += ExpressionEmitter::WithCollation(value);
            QString name;
            if (item.hasAlias) {
                sql += QLatin1String(" AS ") + QuoteName(item.alias);
                names << item.alias;
                name = item.alias;
            } else if (item.expr->kind == ExprKind::Column) {
                named = false;
                name = item.expr->parts.last();
                // A grouped column shown as one of its group's values keeps its name.
                if (!value.column)
                    sql += QLatin1String(" AS ") + QuoteName(name);
            } else if (columnNames != nullptr) {
                // SQL Server leaves such a column unnamed; PostgreSQL wants a name.
                sql +=
                    ForPostgreSql() ? QLatin1String(" AS \"?column?\"") : QLatin1String(" AS \"\"");
                names << QString();
            }
            output.columns.push_back(
                {name, value.type, value.dateForm,
                 item.expr->kind == ExprKind::Column &&
                     name.compare(item.expr->parts.last(), Qt::CaseInsensitive) == 0});
        }
        if (named)
            *columnNames = names;
        if (!from.isEmpty())
            sql += QLatin1String(" FROM ") + from.join(QLatin1String(", "));
        grouping.reset();
        QStringList conditions;
        for (const PushedCondition& condition : extraWhere)
            conditions << condition();
        if (core.where)
            conditions.prepend(EmitExpr(*core.where).text);
        if (!conditions.isEmpty())
            sql += QLatin1String(" WHERE ") + conditions.join(QLatin1String(" AND "));
        QStringList groups;
        for (const ExprPtr& group : core.groupBy)
            groups << GroupKey(*group);
        if (regrouped) {
            for (const SelectItem& item : core.items) {
                if (!EmitIsConstant(*item.expr))
                    groups << GroupKey(*item.expr);
            }
        }
        if (!groups.isEmpty())
            sql += QLatin1String(" GROUP BY ") + groups.join(QLatin1String(", "));
        if (core.having) {
            const GroupingOf having(state_, &output.groupedTextKeys);
            sql += QLatin1String(" HAVING ") + EmitExpr(*core.having).text;
        }
        output.sql = sql;
        return output;
    });
}

// PostgreSQL's collation counts trailing blanks where SQL Server's does not: a text the query
// groups by (GROUP BY, or the columns of a SELECT DISTINCT) is grouped without them, and
// shown as the least of its group's values. Gives those texts; true when a DISTINCT becomes
// a GROUP BY of its columns.
bool QueryEmitter::GroupedTextKeys(const SelectCore& core, std::vector<const Expr*>& keys) {
    if (!ForPostgreSql())
        return false;
    const EmitState before = state_;
    const GroupingOf none(state_, nullptr);
    for (const ExprPtr& group : core.groupBy) {
        if (EmitExpr(*group).type.IsText())
            keys.push_back(group.get());
    }
    // A key of another type that holds a text key is shown whole, as the key it is: shown part
    // by part, its text key would become one of its group's values, and PostgreSQL would no
    // longer see the key it groups by.
    const std::function<bool(const Expr&, size_t)> holdsTextKey = [&](const Expr& e,
                                                                      size_t textKeys) {
        for (size_t k = 0; k < textKeys; ++k) {
            if (SameExpression(e, *keys[k]))
                return true;
        }
        return std::any_of(e.args.begin(), e.args.end(),
                           [&](const ExprPtr& arg) { return arg && holdsTextKey(*arg, textKeys); });
    };
    const auto showWhole = [&](const Expr& e, size_t textKeys) {
        if (std::find(keys.begin(), keys.end(), &e) == keys.end() && holdsTextKey(e, textKeys))
            keys.push_back(&e);
    };
    const size_t groupedTexts = keys.size();
    for (const ExprPtr& group : core.groupBy)
        showWhole(*group, groupedTexts);
    bool regrouped = false;
    if (core.distinct && !IsGrouped(core) &&
        std::all_of(core.items.begin(), core.items.end(),
                    [](const SelectItem& item) { return item.expr != nullptr; })) {
        for (const SelectItem& item : core.items) {
            const Sql value = EmitExpr(*item.expr);
            if (value.type.IsText() && !value.constant)
                keys.push_back(item.expr.get());
        }
        regrouped = !keys.empty();
        const size_t distinctTexts = keys.size();
        for (const SelectItem& item : core.items)
            showWhole(*item.expr, distinctTexts);
    }
    state_ = before;
    return regrouped;
}

bool QueryEmitter::EmitIsConstant(const Expr& e) {
    const EmitState before = state_;
    const bool constant = EmitExpr(e).constant;
    state_ = before;
    return constant;
}

QString QueryEmitter::GroupKey(const Expr& e) {
    Sql key = Sortable(EmitExpr(e), e);
    if (ForPostgreSql() && key.type.IsText())
        DropTrailingBlanks(key);
    return ExpressionEmitter::WithCollation(key);
}

// Emits a FROM item and adds the sources it brings to the scope. ON conditions see the
// sources joined so far.
QString QueryEmitter::EmitTableRef(const TableRef& ref, Scope& scope,
                                   const std::vector<PushedCondition>& pushed) {
    switch (ref.kind) {
    case TableRef::Kind::Table: {
        QString sql = TableName(ref.table);
        if (!ref.alias.isEmpty())
            sql += QLatin1String(" AS ") + QuoteName(ref.alias);
        scope.sources.push_back(TableSource(ref.table, ref.alias));
        return sql;
    }
    case TableRef::Kind::Derived: {
        RequireTopForOrder(*ref.query);
        const QueryOutput output = EmitQuery(*ref.query, nullptr, pushed);
        scope.sources.push_back({ref.alias, output.columns, output.known});
        return QLatin1Char('(') + output.sql + QLatin1String(") AS ") + QuoteName(ref.alias);
    }
    case TableRef::Kind::Join:
        break;
    }
    static const char* const joins[] = {" JOIN ", " LEFT JOIN ", " RIGHT JOIN ", " FULL JOIN ",
                                        " CROSS JOIN "};
    QString sql = EmitTableRef(*ref.left, scope);
    QString right = EmitTableRef(*ref.right, scope);
    if (ref.right->kind == TableRef::Kind::Join)
        right = QLatin1Char('(') + right + QLatin1Char(')');
    sql += QLatin1String(joins[static_cast<int>(ref.join)]) + right;
    if (ref.on) {
        Scope on;
        on.sources = scope.sources;
        sql += QLatin1String(" ON ") + InScope(on, [&] { return EmitJoinCondition(ref, on); });
    }
    return sql;
}

// SQLite (3.40) evaluates an inner join's condition terms that read none of the joined tables
// once, before its loops, and a false one then also drops the rows a later RIGHT or FULL join
// must keep. Such a term is read through a subquery, which SQLite never takes for a constant.
QString QueryEmitter::EmitJoinCondition(const TableRef& join, const Scope& on) {
    std::vector<const Expr*> terms;
    if (!ForPostgreSql() && join.join == JoinKind::Inner && keepsUnmatchedRightRows_)
        Conjuncts(*join.on, terms);
    const bool hoisted = std::any_of(terms.begin(), terms.end(), [&](const Expr* term) {
        return !ReadsSources(*term, on.sources);
    });
    if (!hoisted)
        return EmitExpr(*join.on).text;
    QStringList parts;
    for (const Expr* term : terms) {
        const QString text = EmitExpr(*term).text;
        parts << (ReadsSources(*term, on.sources)
                      ? QLatin1Char('(') + text + QLatin1Char(')')
                      : QLatin1String("(SELECT ") + text + QLatin1Char(')'));
    }
    return parts.join(QLatin1String(" AND "));
}

} // namespace kelvo::engine::tsql
