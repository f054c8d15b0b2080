#include "tests/engine/checker/Relations.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace kelvo::checker {
namespace {

std::vector<Type> TypesOf(const Query& query) {
    std::vector<Type> types;
    for (const Item& item : query.items)
        types.push_back(item.expr.type);
    return types;
}

// Rows as one sorted list of lines; a text SQL Server may show in any of its equal forms is
// written as the collation sees it.
QStringList Multiset(const Rows& rows, const Query& query, bool distinct) {
    QStringList lines;
    for (const QStringList& row : rows.rows) {
        QStringList cells = row;
        for (qsizetype c = 0; c < cells.size() && c < static_cast<qsizetype>(query.items.size());
             ++c) {
            const Node& expr = query.items[static_cast<size_t>(c)].expr;
            const bool ambiguous = expr.ambiguous || (query.distinct && expr.type == Type::Text);
            if (ambiguous && cells[c] != kNull)
                cells[c] = Folded(cells[c]);
        }
        lines << cells.join(QStringLiteral(" | "));
    }
    lines.sort();
    if (distinct)
        lines.removeDuplicates();
    return lines;
}

QString Difference(const QStringList& expected, const QStringList& actual) {
    QStringList missing;
    QStringList extra;
    std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(),
                        std::back_inserter(missing));
    std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(),
                        std::back_inserter(extra));
    QString text = QStringLiteral("%1 rows against %2").arg(actual.size()).arg(expected.size());
    for (qsizetype i = 0; i < std::min<qsizetype>(missing.size(), 3); ++i)
        text += QStringLiteral("\n    missing: ") + missing[i];
    for (qsizetype i = 0; i < std::min<qsizetype>(extra.size(), 3); ++i)
        text += QStringLiteral("\n    extra:   ") + extra[i];
    return text;
}

int CompareValues(const QString& a, const QString& b, Type type) {
    if (a == kNull || b == kNull)
        return (a == kNull ? 0 : 1) - (b == kNull ? 0 : 1);
    switch (type) {
    case Type::Int:
    case Type::Money: {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    case Type::Date:
        return a.compare(b);
    default: {
        // The grids' collator, Chinese by pinyin and without case or width.
        static const QCollator collator = [] {
            QCollator c(QLocale(QLocale::Chinese, QLocale::China));
            c.setCaseSensitivity(Qt::CaseInsensitive);
            return c;
        }();
        QString x = a;
        QString y = b;
        while (x.endsWith(QLatin1Char(' ')))
            x.chop(1);
        while (y.endsWith(QLatin1Char(' ')))
            y.chop(1);
        const int order = collator.compare(x, y);
        return order < 0 ? -1 : order > 0 ? 1 : 0;
    }
    }
}

std::optional<QString> OutOfOrder(const Rows& rows, const Query& query,
                                  const std::vector<OrderKey>& order) {
    for (size_t r = 1; r < rows.rows.size(); ++r) {
        for (const OrderKey& key : order) {
            const auto c = static_cast<qsizetype>(key.item);
            const int compared =
                CompareValues(rows.rows[r - 1].value(c), rows.rows[r].value(c),
                              query.items[static_cast<size_t>(key.item)].expr.type);
            if (compared == 0)
                continue;
            if ((compared < 0) == !key.descending)
                break;
            return QStringLiteral("row %1 (%2) comes before row %3 (%4)")
                .arg(r)
                .arg(rows.rows[r - 1].join(QStringLiteral(" | ")))
                .arg(r + 1)
                .arg(rows.rows[r].join(QStringLiteral(" | ")));
        }
    }
    return std::nullopt;
}

Query Unordered(Query query) {
    if (query.top < 0) {
        query.order.clear();
        query.tieBreakers.clear();
    }
    return query;
}

// The rows where p holds, where NOT p holds, and where p is unknown.
std::vector<Node> Partitions(const std::optional<Node>& base, const Node& p) {
    const Node unknown{
        QStringLiteral("CASE WHEN $0 THEN 0 WHEN NOT ($0) THEN 0 ELSE 1 END = 1"), {p}, Type::Bool};
    const Node negated{QStringLiteral("NOT ($0)"), {p}, Type::Bool};
    std::vector<Node> parts{p, negated, unknown};
    if (base) {
        for (Node& part : parts)
            part = Node{QStringLiteral("($0) AND ($1)"), {*base, part}, Type::Bool};
    }
    return parts;
}

// Joins after `join` keep every row they are given (and add none of their own).
bool RowPreservingAfter(const Query& query, size_t join) {
    for (size_t j = join + 1; j < query.joins.size(); ++j) {
        const JoinKind kind = query.joins[j].kind;
        if (kind == JoinKind::Right || kind == JoinKind::Full)
            return false;
    }
    return true;
}

// What went wrong, without the rows and statements: the same error, or wrong rows.
QString Kind(const QString& failure) {
    const qsizetype at = failure.indexOf(QLatin1String("fails ("));
    if (at < 0)
        return failure.section(QLatin1Char(' '), 0, 1);
    return failure.mid(at, failure.indexOf(QLatin1Char('\n'), at) - at);
}

} // namespace

const char* NameOf(Relation relation) {
    static const char* const names[] = {"the embedded engine and PostgreSQL agree",
                                        "a forward-only read gives the same rows",
                                        "rows come in ORDER BY order",
                                        "another ORDER BY gives the same rows",
                                        "a derived table gives the same rows",
                                        "WHERE p, NOT p and p unknown partition the rows",
                                        "HAVING p, NOT p and p unknown partition the groups",
                                        "ON p, NOT p and p unknown partition an inner join"};
    return names[static_cast<int>(relation)];
}

std::vector<Case> Relations::CasesFor(const Query& query, Rng& rng) const {
    std::vector<Case> cases;
    auto add = [&](Relation relation, std::optional<Node> predicate = std::nullopt,
                   std::vector<OrderKey> order = {}, size_t join = 0) {
        Case c;
        c.query = query;
        c.relation = relation;
        c.predicate = std::move(predicate);
        c.order = std::move(order);
        c.join = join;
        cases.push_back(std::move(c));
    };
    if (postgres_ != nullptr)
        add(Relation::BackEnds);
    add(Relation::ForwardOnly);
    if (!query.order.empty())
        add(Relation::Order);
    add(Relation::Derived);
    if (query.top >= 0)
        return cases;
    add(Relation::Reorder, std::nullopt, OtherOrder(rng, query));
    if (!query.Grouped())
        add(Relation::PartitionWhere, WherePredicate(rng, query));
    else
        add(Relation::PartitionHaving, HavingPredicate(rng, query));
    for (size_t j = 0; j < query.joins.size() && !query.Grouped(); ++j) {
        if (query.joins[j].kind == JoinKind::Inner && query.joins[j].on &&
            RowPreservingAfter(query, j)) {
            add(Relation::PartitionOn, OnPredicate(rng, query, j), {}, j);
            break;
        }
    }
    return cases;
}

std::optional<QString> Relations::Check(const Case& c) {
    const std::vector<Type> types = TypesOf(c.query);
    if (c.relation == Relation::BackEnds) {
        const QString sql = c.query.Render();
        const Rows mine = engine_.Run(sql, types, false);
        const Rows theirs = postgres_->Run(sql, types, false);
        if (mine.failed && theirs.failed) {
            Refused(mine.error, sql);
            return std::nullopt;
        }
        if (mine.failed != theirs.failed)
            return QStringLiteral("%1 fails (%2)\n  %3")
                .arg(mine.failed ? engine_.Name() : postgres_->Name(),
                     mine.failed ? mine.error : theirs.error, sql);
        const bool distinct = false;
        const QStringList expected = Multiset(theirs, c.query, distinct);
        const QStringList actual = Multiset(mine, c.query, distinct);
        if (expected != actual)
            return QStringLiteral("the embedded engine gives %1\n  %2")
                .arg(Difference(expected, actual), sql);
        return std::nullopt;
    }
    if (auto failure = OnBackend(c, engine_))
        return engine_.Name() + QStringLiteral(": ") + *failure;
    if (postgres_ != nullptr) {
        if (auto failure = OnBackend(c, *postgres_))
            return postgres_->Name() + QStringLiteral(": ") + *failure;
    }
    return std::nullopt;
}

std::optional<QString> Relations::OnBackend(const Case& c, Backend& backend) {
    const Query& q = c.query;
    const std::vector<Type> types = TypesOf(q);
    const QString sql = q.Render();
    const Rows base = backend.Run(sql, types, false);
    if (base.failed) {
        if (postgres_ == nullptr || &backend == postgres_)
            Refused(base.error, sql);
        return std::nullopt;
    }
    const QStringList expected = Multiset(base, q, false);
    auto compare = [&](const QString& variant, bool distinct) -> std::optional<QString> {
        const Rows rows = backend.Run(variant, types, false);
        if (rows.failed)
            return QStringLiteral("fails (%1)\n  %2\n  where this runs:\n  %3")
                .arg(rows.error, variant, sql);
        const QStringList actual = Multiset(rows, q, distinct);
        const QStringList wanted = distinct ? Multiset(base, q, true) : expected;
        if (actual != wanted)
            return QStringLiteral("gives %1\n  %2\n  against:\n  %3")
                .arg(Difference(wanted, actual), variant, sql);
        return std::nullopt;
    };
    switch (c.relation) {
    case Relation::BackEnds:
        break;
    case Relation::ForwardOnly: {
        const Rows rows = backend.Run(sql, types, true);
        if (rows.failed)
            return QStringLiteral("a forward-only read fails (%1)\n  %2").arg(rows.error, sql);
        if (Multiset(rows, q, false) != expected)
            return QStringLiteral("a forward-only read gives %1\n  %2")
                .arg(Difference(expected, Multiset(rows, q, false)), sql);
        break;
    }
    case Relation::Order:
        if (auto wrong = OutOfOrder(base, q, q.order))
            return *wrong + QStringLiteral("\n  ") + sql;
        break;
    case Relation::Reorder: {
        Query other = q;
        other.order.clear();
        for (const OrderKey& key : c.order) {
            if (key.item < static_cast<int>(q.items.size()))
                other.order.push_back(key);
        }
        const QString variant = other.Render();
        if (auto failure = compare(variant, false))
            return failure;
        const Rows rows = backend.Run(variant, types, false);
        if (auto wrong = OutOfOrder(rows, other, other.order))
            return *wrong + QStringLiteral("\n  ") + variant;
        break;
    }
    case Relation::Derived:
        return compare(QStringLiteral("SELECT * FROM (%1) d").arg(Unordered(q).Render()), false);
    case Relation::PartitionWhere:
    case Relation::PartitionHaving:
    case Relation::PartitionOn: {
        const std::optional<Node>& current = c.relation == Relation::PartitionWhere ? q.where
                                             : c.relation == Relation::PartitionHaving
                                                 ? q.having
                                                 : q.joins.at(c.join).on;
        QStringList union_;
        QStringList variants;
        for (const Node& part : Partitions(current, *c.predicate)) {
            Query piece = Unordered(q);
            if (c.relation == Relation::PartitionWhere)
                piece.where = part;
            else if (c.relation == Relation::PartitionHaving)
                piece.having = part;
            else
                piece.joins[c.join].on = part;
            const QString variant = piece.Render();
            variants << variant;
            const Rows rows = backend.Run(variant, types, false);
            if (rows.failed)
                return QStringLiteral("fails (%1)\n  %2\n  where this runs:\n  %3")
                    .arg(rows.error, variant, sql);
            union_ << Multiset(rows, q, q.distinct);
        }
        union_.sort();
        if (q.distinct)
            union_.removeDuplicates();
        const QStringList wanted = q.distinct ? Multiset(base, q, true) : expected;
        if (union_ != wanted)
            return QStringLiteral("the parts give %1\n  %2\n  parts:\n  %3")
                .arg(Difference(wanted, union_), sql, variants.join(QStringLiteral("\n  ")));
        break;
    }
    }
    return std::nullopt;
}

void Relations::Refused(const QString& error, const QString& sql) {
    if (reducing_)
        return; // smaller forms often name what they dropped
    Refusal& refusal = refusals_[error.left(70)];
    if (refusal.count++ == 0)
        refusal.example = sql;
}

Case Relations::Reduce(Case c, int budget) {
    reducing_ = true;
    const std::optional<QString> first = Check(c);
    const QString kind = first ? Kind(*first) : QString();
    bool smaller = true;
    while (smaller && budget > 0) {
        smaller = false;
        std::vector<Case> candidates;
        for (Query& query : Smaller(c.query)) {
            Case candidate = c;
            candidate.query = std::move(query);
            if (candidate.relation == Relation::PartitionOn &&
                candidate.join >= candidate.query.joins.size())
                continue;
            candidates.push_back(std::move(candidate));
        }
        if (c.predicate) {
            for (Node& part : Smaller(*c.predicate)) {
                Case candidate = c;
                candidate.predicate = std::move(part);
                candidates.push_back(std::move(candidate));
            }
        }
        for (size_t k = 0; k < c.order.size(); ++k) {
            Case candidate = c;
            candidate.order.erase(candidate.order.begin() + static_cast<std::ptrdiff_t>(k));
            candidates.push_back(std::move(candidate));
        }
        for (Case& candidate : candidates) {
            if (--budget < 0)
                break;
            const std::optional<QString> failure = Check(candidate);
            if (failure && Kind(*failure) == kind) {
                c = std::move(candidate);
                smaller = true;
                break;
            }
        }
    }
    reducing_ = false;
    return c;
}

} // namespace kelvo::checker
