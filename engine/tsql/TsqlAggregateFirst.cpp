#include "engine/tsql/TsqlAggregateFirst.h"

#include "engine/tsql/TsqlGrouping.h"
#include "engine/tsql/TsqlTypes.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace kelvo::engine::tsql {
namespace {

ExprPtr Clone(const Expr& e);
QueryPtr Clone(const Query& query);

ExprPtr CloneOrNull(const ExprPtr& e) {
    return e ? Clone(*e) : nullptr;
}

TableRefPtr Clone(const TableRef& ref) {
    auto copy = std::make_unique<TableRef>();
    copy->kind = ref.kind;
    copy->table = ref.table;
    copy->query = ref.query ? Clone(*ref.query) : nullptr;
    copy->alias = ref.alias;
    copy->join = ref.join;
    copy->left = ref.left ? Clone(*ref.left) : nullptr;
    copy->right = ref.right ? Clone(*ref.right) : nullptr;
    copy->on = CloneOrNull(ref.on);
    copy->line = ref.line;
    return copy;
}

SelectCore Clone(const SelectCore& core) {
    SelectCore copy;
    copy.distinct = core.distinct;
    copy.top = CloneOrNull(core.top);
    for (const SelectItem& item : core.items)
        copy.items.push_back(
            {CloneOrNull(item.expr), item.starQualifier, item.alias, item.hasAlias});
    for (const TableRefPtr& ref : core.from)
        copy.from.push_back(Clone(*ref));
    copy.where = CloneOrNull(core.where);
    for (const ExprPtr& group : core.groupBy)
        copy.groupBy.push_back(Clone(*group));
    copy.having = CloneOrNull(core.having);
    return copy;
}

QueryPtr Clone(const Query& query) {
    auto copy = std::make_unique<Query>();
    for (const SelectCore& core : query.cores)
        copy->cores.push_back(Clone(core));
    copy->unionAll = query.unionAll;
    for (const OrderItem& item : query.orderBy)
        copy->orderBy.push_back({Clone(*item.expr), item.descending});
    return copy;
}

ExprPtr Clone(const Expr& e) {
    auto copy = std::make_unique<Expr>();
    copy->kind = e.kind;
    copy->line = e.line;
    copy->text = e.text;
    copy->parts = e.parts;
    for (const ExprPtr& arg : e.args)
        copy->args.push_back(CloneOrNull(arg));
    copy->query = e.query ? Clone(*e.query) : nullptr;
    copy->type = e.type;
    copy->negated = e.negated;
    copy->distinct = e.distinct;
    copy->hasBase = e.hasBase;
    copy->hasElse = e.hasElse;
    copy->userFunction = e.userFunction;
    copy->unicode = e.unicode;
    return copy;
}

ExprPtr Make(ExprKind kind, int line, std::vector<ExprPtr> args = {}) {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->line = line;
    e->args = std::move(args);
    return e;
}

ExprPtr ColumnOf(const QString& alias, const QString& name, int line) {
    ExprPtr e = Make(ExprKind::Column, line);
    e->parts = QStringList{alias, name};
    return e;
}

std::vector<ExprPtr> Args(ExprPtr a, ExprPtr b = nullptr, ExprPtr c = nullptr) {
    std::vector<ExprPtr> args;
    for (ExprPtr* arg : {&a, &b, &c}) {
        if (*arg)
            args.push_back(std::move(*arg));
    }
    return args;
}

bool Named(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString AliasOf(const TableRef& ref) {
    return ref.alias.isEmpty() ? ref.table.name : ref.alias;
}

// The rewrite of one select; gives up at the first part it cannot read so.
class CoreRewrite {
public:
    CoreRewrite(const SelectCore& core, const Catalog& catalog) : core_(core) {
        const TableRef* join = core.from.size() == 1 ? core.from[0].get() : nullptr;
        if (join == nullptr || join->kind != TableRef::Kind::Join || join->join != JoinKind::Left ||
            join->left->kind == TableRef::Kind::Join ||
            join->right->kind != TableRef::Kind::Table || !join->on || core.having ||
            !IsGrouped(core))
            return;
        join_ = join;
        preserved_ = AliasOf(*join->left);
        aggregated_ = AliasOf(*join->right);
        table_ = catalog.Table(join->right->table.database, join->right->table.name);
        if (join->left->kind == TableRef::Kind::Table)
            preservedTable_ = catalog.Table(join->left->table.database, join->left->table.name);
        ok_ = table_ != nullptr && !preserved_.isEmpty() && !Named(preserved_, aggregated_) &&
              JoinColumns(*join->on) && (!core.where || ReadsOnlyPreserved(*core.where));
        for (const ExprPtr& group : core.groupBy)
            ok_ = ok_ && ReadsOnlyPreserved(*group);
    }

    // The select over the grouped table; empty when the select is not of the form.
    std::optional<SelectCore> Rewritten() {
        if (!ok_)
            return std::nullopt;
        SelectCore rewritten;
        rewritten.distinct = core_.distinct;
        rewritten.top = CloneOrNull(core_.top);
        for (const SelectItem& item : core_.items) {
            if (!item.expr)
                return std::nullopt;
            rewritten.items.push_back(
                {Outer(*item.expr), item.starQualifier, item.alias, item.hasAlias});
        }
        if (!ok_ || firsts_.empty())
            return std::nullopt;
        auto join = std::make_unique<TableRef>();
        join->kind = TableRef::Kind::Join;
        join->join = JoinKind::Left;
        join->line = join_->line;
        join->left = Clone(*join_->left);
        join->right = Grouped();
        join->on = Clone(*join_->on);
        rewritten.from.push_back(std::move(join));
        rewritten.where = CloneOrNull(core_.where);
        for (const ExprPtr& group : core_.groupBy)
            rewritten.groupBy.push_back(Clone(*group));
        return rewritten;
    }

    // The select over the preserved table alone, each MAX or MIN of the aggregated table read
    // by a correlated probe of an index led by the join columns; empty when the select is not
    // of the form or no index serves the probes.
    std::optional<SelectCore> Probed() {
        if (!ok_ || !sameKinds_ || !table_->IndexLeads(keys_))
            return std::nullopt;
        SelectCore rewritten;
        rewritten.distinct = core_.distinct;
        rewritten.top = CloneOrNull(core_.top);
        for (const SelectItem& item : core_.items) {
            if (!item.expr)
                return std::nullopt;
            rewritten.items.push_back(
                {Probe(*item.expr), item.starQualifier, item.alias, item.hasAlias});
            if (!ok_)
                return std::nullopt;
        }
        if (!probes_)
            return std::nullopt;
        rewritten.from.push_back(Clone(*join_->left));
        rewritten.where = CloneOrNull(core_.where);
        for (const ExprPtr& group : core_.groupBy)
            rewritten.groupBy.push_back(Clone(*group));
        return rewritten;
    }

private:
    enum class Side { Preserved, Aggregated, Other };

    // A select of one item over the aggregated table under its own alias.
    QueryPtr Over(ExprPtr item, TableRefPtr from, ExprPtr where) const {
        auto query = std::make_unique<Query>();
        SelectCore core;
        core.items.push_back({std::move(item), {}, {}, false});
        core.from.push_back(std::move(from));
        core.where = std::move(where);
        query->cores.push_back(std::move(core));
        return query;
    }

    ExprPtr SubqueryOf(ExprKind kind, QueryPtr query, int line) const {
        ExprPtr e = Make(kind, line);
        e->query = std::move(query);
        return e;
    }

    // ISNULL(c, x) of a column that holds no NULL is c; a probe of MAX(c) or MIN(c) is one
    // step in an index on the join columns and c.
    ExprPtr WithoutNeedlessIsNull(const Expr& e) const {
        if (e.kind == ExprKind::Function && !e.userFunction && e.text == QLatin1String("ISNULL") &&
            e.args.size() == 2 && e.args[0]->kind == ExprKind::Column &&
            (e.args[1]->kind == ExprKind::String || e.args[1]->kind == ExprKind::Number)) {
            const ColumnDefinition* column = table_->Column(e.args[0]->parts.last());
            if (column != nullptr && column->notNull)
                return Clone(*e.args[0]);
        }
        return Clone(e);
    }

    // Whether e aggregates the joined table. The join repeats a preserved row for each match,
    // so only a plain MAX or MIN of the aggregated table's columns (named in `columns`) keeps
    // its value; any other aggregate ends the rewrite.
    bool AggregatesJoinedColumns(const Expr& e, QStringList& columns) {
        if (!IsAggregateCall(e))
            return false;
        if (e.kind != ExprKind::Function ||
            (e.text != QLatin1String("MAX") && e.text != QLatin1String("MIN"))) {
            ok_ = false;
            return true;
        }
        if (ReadsOnlyPreserved(e))
            return false;
        ok_ = ok_ && e.args.size() == 1 && ReadsOnlyAggregated(*e.args[0], columns);
        return true;
    }

    // An expression of the outer select: each MAX or MIN of the aggregated table's columns
    // over the matches of the row, or, for a row without a match, over its expression of the
    // NULLs the join shows then (worked out once, in a one-row table of those NULLs).
    ExprPtr Probe(const Expr& e) {
        QStringList columns;
        if (AggregatesJoinedColumns(e, columns)) {
            if (!ok_)
                return nullptr;
            ++probes_;
            const int line = e.line;
            ExprPtr matched =
                Make(ExprKind::Function, line, Args(WithoutNeedlessIsNull(*e.args[0])));
            matched->text = e.text;
            ExprPtr probe =
                SubqueryOf(ExprKind::Subquery,
                           Over(std::move(matched), Clone(*join_->right), Clone(*join_->on)), line);
            ExprPtr one = Make(ExprKind::Number, line);
            one->text = QStringLiteral("1");
            ExprPtr any =
                SubqueryOf(ExprKind::Exists,
                           Over(std::move(one), Clone(*join_->right), Clone(*join_->on)), line);
            ExprPtr ofNulls = Make(ExprKind::Function, line, Args(Clone(*e.args[0])));
            ofNulls->text = e.text;
            ExprPtr unmatched = SubqueryOf(
                ExprKind::Subquery, Over(std::move(ofNulls), Nulls(columns, line), {}), line);
            ExprPtr otherwise =
                Make(ExprKind::Case, line,
                     Args(std::move(any), Make(ExprKind::Null, line), std::move(unmatched)));
            otherwise->hasElse = true;
            ExprPtr value =
                Make(ExprKind::Function, line, Args(std::move(probe), std::move(otherwise)));
            value->text = QStringLiteral("COALESCE");
            ExprPtr outer = Make(ExprKind::Function, line, Args(std::move(value)));
            outer->text = e.text;
            return outer;
        }
        if (e.query || (e.kind == ExprKind::Column && SideOf(e) != Side::Preserved)) {
            ok_ = false;
            return nullptr;
        }
        ExprPtr copy = Clone(e);
        for (size_t i = 0; i < e.args.size() && ok_; ++i)
            copy->args[i] = e.args[i] ? Probe(*e.args[i]) : nullptr;
        return copy;
    }

    // One row of typed NULLs for the columns under the aggregated table's alias.
    TableRefPtr Nulls(const QStringList& columns, int line) const {
        auto query = std::make_unique<Query>();
        SelectCore core;
        for (const QString& column : columns)
            core.items.push_back({TypedNull(column, line), {}, column, true});
        query->cores.push_back(std::move(core));
        auto nulls = std::make_unique<TableRef>();
        nulls->kind = TableRef::Kind::Derived;
        nulls->query = std::move(query);
        nulls->alias = aggregated_;
        nulls->line = line;
        return nulls;
    }

    ExprPtr TypedNull(const QString& column, int line) const {
        const SqlType type = table_->Column(column)->type;
        ExprPtr null = Make(ExprKind::Cast, line, Args(Make(ExprKind::Null, line)));
        null->type = {type.Name(), type.length, type.precision, type.scale, line};
        return null;
    }

    Side SideOf(const Expr& column) const {
        if (column.parts.size() != 2)
            return Side::Other;
        if (Named(column.parts[0], preserved_))
            return Side::Preserved;
        return Named(column.parts[0], aggregated_) ? Side::Aggregated : Side::Other;
    }

    // Whether e reads no column but the preserved table's and holds no subquery.
    bool ReadsOnlyPreserved(const Expr& e) const {
        if (e.query || (e.kind == ExprKind::Column && SideOf(e) != Side::Preserved))
            return false;
        return std::all_of(e.args.begin(), e.args.end(),
                           [this](const ExprPtr& arg) { return !arg || ReadsOnlyPreserved(*arg); });
    }

    // Collects the aggregated table's columns e reads; false when it reads any other column or
    // holds a subquery or an aggregate.
    bool ReadsOnlyAggregated(const Expr& e, QStringList& columns) const {
        if (e.query || IsAggregateCall(e))
            return false;
        if (e.kind == ExprKind::Column) {
            if (SideOf(e) != Side::Aggregated || !table_->Column(e.parts[1]))
                return false;
            if (!columns.contains(e.parts[1], Qt::CaseInsensitive))
                columns << e.parts[1];
            return true;
        }
        return std::all_of(e.args.begin(), e.args.end(), [&](const ExprPtr& arg) {
            return !arg || ReadsOnlyAggregated(*arg, columns);
        });
    }

    // ON: equalities of a preserved column and an aggregated one, joined by AND.
    bool JoinColumns(const Expr& on) {
        if (on.kind == ExprKind::And)
            return std::all_of(on.args.begin(), on.args.end(),
                               [this](const ExprPtr& term) { return JoinColumns(*term); });
        if (on.kind != ExprKind::Compare || on.text != QLatin1String("=") ||
            on.args[0]->kind != ExprKind::Column || on.args[1]->kind != ExprKind::Column)
            return false;
        const Side left = SideOf(*on.args[0]);
        const Side right = SideOf(*on.args[1]);
        if (left == Side::Preserved && right == Side::Aggregated)
            return AddKey(on.args[1]->parts[1], on.args[0]->parts[1]);
        if (left == Side::Aggregated && right == Side::Preserved)
            return AddKey(on.args[0]->parts[1], on.args[1]->parts[1]);
        return false;
    }

    bool AddKey(const QString& column, const QString& preservedColumn) {
        const ColumnDefinition* key = table_->Column(column);
        if (!key)
            return false;
        // An index answers the probe only when both sides compare as the index orders.
        const ColumnDefinition* other =
            preservedTable_ != nullptr ? preservedTable_->Column(preservedColumn) : nullptr;
        sameKinds_ =
            sameKinds_ && other != nullptr &&
            ((key->type.IsText() && other->type.IsText()) || key->type.kind == other->type.kind);
        if (!keys_.contains(column, Qt::CaseInsensitive))
            keys_ << column;
        return true;
    }

    // An expression of the outer select: each MAX or MIN of the aggregated table's columns
    // takes the value grouped first, or, for a row the join left without a match, the value of
    // its expression over the NULLs the grouped table shows for those columns.
    ExprPtr Outer(const Expr& e) {
        QStringList columns;
        if (AggregatesJoinedColumns(e, columns)) {
            if (!ok_)
                return nullptr;
            for (const QString& column : columns) {
                if (!keys_.contains(column, Qt::CaseInsensitive) &&
                    !unmatched_.contains(column, Qt::CaseInsensitive))
                    unmatched_ << column;
            }
            const QString name = QStringLiteral("kelvo_first_%1").arg(firsts_.size() + 1);
            if (table_->Column(name) != nullptr) {
                ok_ = false;
                return nullptr;
            }
            ExprPtr first = Make(ExprKind::Function, e.line, Args(Clone(*e.args[0])));
            first->text = e.text;
            firsts_.push_back({std::move(first), name});
            ExprPtr unmatched =
                Make(ExprKind::IsNull, e.line, Args(ColumnOf(aggregated_, keys_[0], e.line)));
            ExprPtr choice = Make(
                ExprKind::Case, e.line,
                Args(std::move(unmatched), Clone(*e.args[0]), ColumnOf(aggregated_, name, e.line)));
            choice->hasElse = true;
            ExprPtr outer = Make(ExprKind::Function, e.line, Args(std::move(choice)));
            outer->text = e.text;
            return outer;
        }
        if (e.query || (e.kind == ExprKind::Column && SideOf(e) != Side::Preserved)) {
            ok_ = false;
            return nullptr;
        }
        ExprPtr copy = Clone(e);
        for (size_t i = 0; i < e.args.size() && ok_; ++i)
            copy->args[i] = e.args[i] ? Outer(*e.args[i]) : nullptr;
        return copy;
    }

    // The aggregated table grouped by its join columns, under its own alias: the join columns,
    // the values grouped first, and a typed NULL for each other column the outer select reads.
    TableRefPtr Grouped() const {
        auto query = std::make_unique<Query>();
        SelectCore core;
        const int line = join_->right->line;
        for (const QString& key : keys_) {
            core.items.push_back({ColumnOf(aggregated_, key, line), {}, {}, false});
            core.groupBy.push_back(ColumnOf(aggregated_, key, line));
        }
        for (const auto& [first, name] : firsts_)
            core.items.push_back({Clone(*first), {}, name, true});
        for (const QString& column : unmatched_)
            core.items.push_back({TypedNull(column, line), {}, column, true});
        core.from.push_back(Clone(*join_->right));
        query->cores.push_back(std::move(core));
        auto grouped = std::make_unique<TableRef>();
        grouped->kind = TableRef::Kind::Derived;
        grouped->query = std::move(query);
        grouped->alias = aggregated_;
        grouped->line = line;
        return grouped;
    }

    const SelectCore& core_;
    const TableRef* join_ = nullptr;
    const TableDefinition* table_ = nullptr;
    const TableDefinition* preservedTable_ = nullptr;
    bool sameKinds_ = true;
    int probes_ = 0;
    QString preserved_;
    QString aggregated_;
    QStringList keys_;
    QStringList unmatched_;
    std::vector<std::pair<ExprPtr, QString>> firsts_;
    bool ok_ = false;
};

// Whether an ORDER BY item reads the aggregated table of a rewritten select, which the grouped
// table no longer shows.
bool ReadsTable(const Expr& e, const QString& alias) {
    if (e.query || (e.kind == ExprKind::Column && e.parts.size() >= 2 &&
                    Named(e.parts[e.parts.size() - 2], alias)))
        return true;
    return std::any_of(e.args.begin(), e.args.end(),
                       [&](const ExprPtr& arg) { return arg && ReadsTable(*arg, alias); });
}

QueryPtr Rewrite(const Query& query, const Catalog& catalog, bool probed) {
    std::vector<std::optional<SelectCore>> cores;
    bool any = false;
    for (const SelectCore& core : query.cores) {
        CoreRewrite rewrite(core, catalog);
        cores.push_back(probed ? rewrite.Probed() : rewrite.Rewritten());
        if (!cores.back())
            continue;
        any = true;
        const QString alias = AliasOf(*core.from[0]->right);
        for (const OrderItem& item : query.orderBy) {
            if (ReadsTable(*item.expr, alias))
                return nullptr;
        }
    }
    if (!any)
        return nullptr;
    QueryPtr rewritten = Clone(query);
    for (size_t i = 0; i < cores.size(); ++i) {
        if (cores[i])
            rewritten->cores[i] = std::move(*cores[i]);
    }
    return rewritten;
}

} // namespace

QueryPtr AggregatedFirst(const Query& query, const Catalog& catalog) {
    return Rewrite(query, catalog, false);
}

QueryPtr ProbedAggregates(const Query& query, const Catalog& catalog) {
    return Rewrite(query, catalog, true);
}

} // namespace kelvo::engine::tsql
