#include "tests/engine/checker/QueryModel.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace kelvo::checker {
namespace {

Node Leaf(const QString& text, Type type, bool ambiguous = false) {
    return {text, {}, type, ambiguous};
}

Node Make(const char* format, std::vector<Node> kids, Type type) {
    Node node{QString::fromUtf8(format), std::move(kids), type, false};
    for (const Node& kid : node.kids)
        node.ambiguous = node.ambiguous || (kid.ambiguous && type == Type::Text);
    return node;
}

QString Quote(const QString& text) {
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; });
    return (ascii ? QStringLiteral("'") : QStringLiteral("N'")) + doubled + QLatin1Char('\'');
}

const std::vector<QString> kTextLiterals = {
    QStringLiteral("wangfang"), QStringLiteral("WangFang  "), QStringLiteral("abc"),
    QStringLiteral("ABC "),     QStringLiteral("王芳"),       QStringLiteral("ｗａｎｇ"),
    QStringLiteral(""),         QStringLiteral("a b"),        QStringLiteral("2024"),
    QStringLiteral("非客户"),   QStringLiteral("CRM"),        QStringLiteral("Acme")};
const std::vector<QString> kLikePatterns = {
    QStringLiteral("%a%"),  QStringLiteral("wang%"),  QStringLiteral("%FANG"),
    QStringLiteral("_b%"),  QStringLiteral("[a-c]%"), QStringLiteral("[^0-9]%"),
    QStringLiteral("%王%"), QStringLiteral("%客户%"), QStringLiteral("2024%"),
    QStringLiteral("%[ ]"), QStringLiteral("[c-a]%"), QStringLiteral("%"),
    QStringLiteral("ａ%"),  QStringLiteral("%1_"),    QStringLiteral("%第%次%")};
const std::vector<QString> kDateLiterals = {QStringLiteral("2024-02-29 23:59:59.997"),
                                            QStringLiteral("2024-03-01"),
                                            QStringLiteral("2024-01-31 23:59:59.997"),
                                            QStringLiteral("2024-02-01 00:00:00.000"),
                                            QStringLiteral("2023-12-31"),
                                            QStringLiteral("20240315 10:20")};
const std::vector<int> kDateStyles = {112, 120, 102, 111, 101, 103, 23, 108};

// The columns of the type in reach; `plain`: ambiguous texts too.
std::vector<Node> ColumnsOfType(const Scope& scope, Type type, bool plain) {
    std::vector<Node> nodes;
    for (const auto& [alias, column] : scope.columns) {
        if (column.type == type && (plain || !column.ambiguous))
            nodes.push_back(Leaf(alias + QLatin1Char('.') + column.name, type, column.ambiguous));
    }
    return nodes;
}

class Generator {
public:
    Generator(Rng& rng, Scope scope) : rng_(rng), scope_(std::move(scope)) {}

    // A value of the type; `plain`: it is used as it is (an ambiguous text may appear).
    // Otherwise no part of it is ambiguous: an ambiguous text inside ISNULL or CASE is too.
    Node Value(Type type, int depth, bool plain = true) {
        Node value = AnyValue(type, depth, plain);
        return plain || !value.ambiguous ? value : Literal(type);
    }

    Node AnyValue(Type type, int depth, bool plain) {
        const std::vector<Node> columns = ColumnsOfType(scope_, type, plain);
        if (depth <= 0 || rng_.Chance(35)) {
            if (!columns.empty() && rng_.Chance(80))
                return rng_.Pick(columns);
            return Literal(type);
        }
        switch (type) {
        case Type::Text:
            return TextValue(depth);
        case Type::Int:
            return IntValue(depth);
        case Type::Money:
            return MoneyValue(depth);
        case Type::Date:
            return DateValue(depth);
        case Type::Bool:
            break;
        }
        return Predicate(depth);
    }

    Node Literal(Type type) {
        switch (type) {
        case Type::Text:
            return Leaf(Quote(rng_.Pick(kTextLiterals)), type);
        case Type::Int:
            return Leaf(QString::number(rng_.Below(40) - 5), type);
        case Type::Money:
            return Leaf(
                rng_.Pick(std::vector<QString>{QStringLiteral("0"), QStringLiteral("12.5"),
                                               QStringLiteral("1000.25"), QStringLiteral("-3")}),
                Type::Money);
        case Type::Date:
            return Leaf(QStringLiteral("CONVERT(datetime, '%1')").arg(rng_.Pick(kDateLiterals)),
                        type);
        case Type::Bool:
            break;
        }
        return Leaf(QStringLiteral("1 = 1"), Type::Bool);
    }

    Node Predicate(int depth) {
        const int choice = depth <= 0 ? rng_.Below(4) : rng_.Below(11);
        static const std::vector<QString> ops = {QStringLiteral("="),  QStringLiteral("<>"),
                                                 QStringLiteral("<"),  QStringLiteral(">"),
                                                 QStringLiteral("<="), QStringLiteral(">=")};
        const Type type = AnyType();
        switch (choice) {
        case 0:
        case 1:
            return Make(QStringLiteral("$0 %1 $1").arg(rng_.Pick(ops)).toUtf8().constData(),
                        {Value(type, depth - 1), Value(type, depth - 1)}, Type::Bool);
        case 2:
            return Make(rng_.Chance(50) ? "$0 IS NULL" : "$0 IS NOT NULL", {Value(type, depth - 1)},
                        Type::Bool);
        case 3:
            // LIKE sees trailing blanks, so which of a group's equal texts is shown decides.
            return Make(QStringLiteral("$0 %1LIKE %2")
                            .arg(rng_.Chance(25) ? QStringLiteral("NOT ") : QString(),
                                 Quote(rng_.Pick(kLikePatterns)))
                            .toUtf8()
                            .constData(),
                        {Value(Type::Text, depth - 1, false)}, Type::Bool);
        case 4:
            return Make("($0 AND $1)", {Predicate(depth - 1), Predicate(depth - 1)}, Type::Bool);
        case 5:
            return Make("($0 OR $1)", {Predicate(depth - 1), Predicate(depth - 1)}, Type::Bool);
        case 6:
            return Make("NOT ($0)", {Predicate(depth - 1)}, Type::Bool);
        case 7: {
            std::vector<Node> kids{Value(type, 0)};
            QString format = QStringLiteral("$0 %1IN (").arg(rng_.Chance(30) ? "NOT " : "");
            const int count = 1 + rng_.Below(3);
            for (int i = 0; i < count; ++i) {
                format +=
                    (i ? QStringLiteral(", $") : QStringLiteral("$")) + QString::number(i + 1);
                kids.push_back(rng_.Chance(15) && type != Type::Date ? Leaf("NULL", type)
                                                                     : Literal(type));
            }
            return Make((format + QLatin1Char(')')).toUtf8().constData(), std::move(kids),
                        Type::Bool);
        }
        case 8:
            return Make("$0 BETWEEN $1 AND $2", {Value(type, 0), Literal(type), Literal(type)},
                        Type::Bool);
        case 9:
            return InSubquery();
        default:
            return Exists();
        }
    }

private:
    Type AnyType() {
        static const std::vector<Type> types = {Type::Text, Type::Text, Type::Int, Type::Money,
                                                Type::Date};
        return rng_.Pick(types);
    }

    Node TextValue(int depth) {
        switch (rng_.Below(9)) {
        case 0:
            return Make("ISNULL($0, $1)", {Value(Type::Text, depth - 1), Literal(Type::Text)},
                        Type::Text);
        case 1:
            return Make(rng_.Chance(50) ? "UPPER($0)" : "LOWER($0)",
                        {Value(Type::Text, depth - 1, false)}, Type::Text);
        case 2:
            return Make(QStringLiteral("LEFT($0, %1)").arg(1 + rng_.Below(5)).toUtf8().constData(),
                        {Value(Type::Text, depth - 1, false)}, Type::Text);
        case 3:
            return Make("$0 + $1",
                        {Value(Type::Text, depth - 1, false), Value(Type::Text, depth - 1, false)},
                        Type::Text);
        case 4:
            return Make(QStringLiteral("CONVERT(varchar(%1), $0, %2)")
                            .arg(rng_.Chance(50) ? 10 : 30)
                            .arg(rng_.Pick(kDateStyles))
                            .toUtf8()
                            .constData(),
                        {Value(Type::Date, depth - 1)}, Type::Text);
        case 5:
            return Make(
                "CASE WHEN $0 THEN $1 ELSE $2 END",
                {Predicate(depth - 1), Value(Type::Text, depth - 1), Value(Type::Text, depth - 1)},
                Type::Text);
        case 6:
            return Make("CAST($0 AS varchar(12))", {Value(Type::Int, depth - 1)}, Type::Text);
        case 7:
            return Make("CAST($0 AS char(12))", {Value(Type::Text, depth - 1, false)}, Type::Text);
        default:
            return Make("LTRIM(RTRIM($0))", {Value(Type::Text, depth - 1, false)}, Type::Text);
        }
    }

    Node IntValue(int depth) {
        switch (rng_.Below(6)) {
        case 0:
            return Make("ISNULL($0, $1)", {Value(Type::Int, depth - 1), Literal(Type::Int)},
                        Type::Int);
        case 1:
            return Make("$0 + $1", {Value(Type::Int, depth - 1), Value(Type::Int, depth - 1)},
                        Type::Int);
        case 2:
            return Make("LEN($0)", {Value(Type::Text, depth - 1, false)}, Type::Int);
        case 3:
            return Make("DATEDIFF(day, $0, $1)",
                        {Value(Type::Date, depth - 1), Value(Type::Date, depth - 1)}, Type::Int);
        case 4:
            return Make(rng_.Chance(50) ? "MONTH($0)" : "DAY($0)", {Value(Type::Date, depth - 1)},
                        Type::Int);
        default:
            return Make(
                "CASE WHEN $0 THEN $1 ELSE $2 END",
                {Predicate(depth - 1), Value(Type::Int, depth - 1), Value(Type::Int, depth - 1)},
                Type::Int);
        }
    }

    Node MoneyValue(int depth) {
        switch (rng_.Below(3)) {
        case 0:
            return Make("ISNULL($0, 0)", {Value(Type::Money, depth - 1)}, Type::Money);
        case 1:
            return Make("$0 + $1", {Value(Type::Money, depth - 1), Literal(Type::Money)},
                        Type::Money);
        default:
            return Make("CASE WHEN $0 THEN $1 ELSE $2 END",
                        {Predicate(depth - 1), Value(Type::Money, depth - 1),
                         Value(Type::Money, depth - 1)},
                        Type::Money);
        }
    }

    Node DateValue(int depth) {
        switch (rng_.Below(3)) {
        case 0:
            return Make(QStringLiteral("DATEADD(%1, %2, $0)")
                            .arg(rng_.Chance(50) ? "day" : "month")
                            .arg(rng_.Below(5) - 2)
                            .toUtf8()
                            .constData(),
                        {Value(Type::Date, depth - 1)}, Type::Date);
        case 1:
            return Make("ISNULL($0, $1)",
                        {Value(Type::Date, depth - 1), Leaf("'2024-03-01'", Type::Text)},
                        Type::Date);
        default:
            return Make(
                "CASE WHEN $0 THEN $1 ELSE $2 END",
                {Predicate(depth - 1), Value(Type::Date, depth - 1), Value(Type::Date, depth - 1)},
                Type::Date);
        }
    }

    // A key column of the scope and a table with a column of the same kind.
    bool DomainPair(QString& outer, const Table*& table, const Column*& inner) {
        std::vector<std::pair<QString, Column>> keys;
        for (const auto& entry : scope_.columns) {
            if (!entry.second.domains.isEmpty())
                keys.push_back(entry);
        }
        if (keys.empty())
            return false;
        const auto& [alias, column] = rng_.Pick(keys);
        std::vector<std::pair<const Table*, const Column*>> matches;
        for (const Table& candidate : Tables()) {
            for (const Column& c : candidate.columns) {
                for (const QString& domain : column.domains) {
                    if (c.domains.contains(domain) && c.type == column.type) {
                        matches.emplace_back(&candidate, &c);
                        break;
                    }
                }
            }
        }
        if (matches.empty())
            return false;
        const auto& match = rng_.Pick(matches);
        outer = alias + QLatin1Char('.') + column.name;
        table = match.first;
        inner = match.second;
        return true;
    }

    // A condition on the subquery's own table only.
    Node InnerCondition(const Table& table, const QString& alias) {
        Scope inner;
        for (const Column& column : table.columns)
            inner.columns.emplace_back(alias, column);
        Generator generator(rng_, inner);
        return generator.Predicate(1);
    }

    Node InSubquery() {
        QString outer;
        const Table* table = nullptr;
        const Column* inner = nullptr;
        if (!DomainPair(outer, table, inner))
            return Predicate(0);
        const QString alias = QStringLiteral("s%1").arg(rng_.Below(1000));
        std::vector<Node> kids{Leaf(outer, inner->type)};
        QString format = QStringLiteral("$0 %1IN (SELECT %2.%3 FROM %4 %2")
                             .arg(rng_.Chance(30) ? "NOT " : "", alias, inner->name, table->name);
        if (rng_.Chance(60)) {
            format += QStringLiteral(" WHERE $1");
            kids.push_back(InnerCondition(*table, alias));
        }
        return Make((format + QLatin1Char(')')).toUtf8().constData(), std::move(kids), Type::Bool);
    }

    Node Exists() {
        QString outer;
        const Table* table = nullptr;
        const Column* inner = nullptr;
        if (!DomainPair(outer, table, inner))
            return Predicate(0);
        const QString alias = QStringLiteral("e%1").arg(rng_.Below(1000));
        std::vector<Node> kids{Leaf(outer, inner->type)};
        QString format = QStringLiteral("%1EXISTS (SELECT 1 FROM %2 %3 WHERE %3.%4 = $0")
                             .arg(rng_.Chance(30) ? "NOT " : "", table->name, alias, inner->name);
        if (rng_.Chance(50)) {
            format += QStringLiteral(" AND $1");
            kids.push_back(InnerCondition(*table, alias));
        }
        return Make((format + QLatin1Char(')')).toUtf8().constData(), std::move(kids), Type::Bool);
    }

    Rng& rng_;
    Scope scope_;
};

// An expression that reads no column: SQL Server takes such an ORDER BY key as a position or
// refuses it, and refuses it as a GROUP BY key.
bool Constant(const Node& node) {
    static const QRegularExpression column(QStringLiteral("(^|[^\\w])t\\d+\\.|COUNT\\("));
    if (node.format.contains(column))
        return false;
    return std::all_of(node.kids.begin(), node.kids.end(), Constant);
}

Source RandomTable(Rng& rng, int index) {
    return {rng.Pick(Tables()).name, QStringLiteral("t%1").arg(index), nullptr};
}

// Columns of `left` and `right` that name the same things.
std::vector<std::pair<QString, QString>> KeyPairs(const Scope& left, const Source& right) {
    std::vector<std::pair<QString, QString>> pairs;
    for (const Column& r : ColumnsOf(right)) {
        for (const auto& [alias, l] : left.columns) {
            const bool shared =
                std::any_of(r.domains.begin(), r.domains.end(),
                            [&](const QString& d) { return l.domains.contains(d); });
            if (shared)
                pairs.emplace_back(alias + QLatin1Char('.') + l.name,
                                   right.alias + QLatin1Char('.') + r.name);
        }
    }
    return pairs;
}

Query GenerateQuery(Rng& rng, int depth);

Source RandomSource(Rng& rng, int index, int depth) {
    if (depth > 0 && rng.Chance(20)) {
        auto derived = std::make_shared<Query>(GenerateQuery(rng, depth - 1));
        derived->order.clear();
        if (derived->top < 0)
            derived->tieBreakers.clear();
        return {QString(), QStringLiteral("t%1").arg(index), derived};
    }
    return RandomTable(rng, index);
}

void AddItems(Rng& rng, Query& query) {
    const Scope scope = ScopeOf(query, query.joins.size());
    Generator generator(rng, scope);
    if (rng.Chance(30)) {
        // Grouped: keys, then some of them and aggregates of anything.
        const int keys = 1 + rng.Below(2);
        for (int i = 0; i < keys; ++i) {
            static const std::vector<Type> types = {Type::Text, Type::Text, Type::Int, Type::Date};
            Node key = generator.Value(rng.Pick(types), rng.Chance(70) ? 0 : 1);
            if (Constant(key))
                continue;
            query.groupBy.push_back(key);
        }
        if (query.groupBy.empty()) {
            const auto& [alias, column] = rng.Pick(scope.columns);
            query.groupBy.push_back(
                Leaf(alias + QLatin1Char('.') + column.name, column.type, column.ambiguous));
        }
        for (const Node& key : query.groupBy) {
            if (rng.Chance(80)) {
                Node shown = key;
                shown.ambiguous = shown.ambiguous || key.type == Type::Text;
                query.items.push_back({shown, QString()});
            }
        }
        const int aggregates = 1 + rng.Below(3);
        for (int i = 0; i < aggregates; ++i) {
            const int kind = rng.Below(5);
            if (kind == 0) {
                query.items.push_back({Leaf(QStringLiteral("COUNT(*)"), Type::Int), QString()});
                continue;
            }
            static const std::vector<Type> all = {Type::Text, Type::Int, Type::Money, Type::Date};
            static const std::vector<Type> numbers = {Type::Int, Type::Money};
            const Type type = kind == 3 ? rng.Pick(numbers) : rng.Pick(all);
            const Node argument = generator.Value(type, 1, kind != 4);
            static const char* const names[] = {"", "MAX($0)", "MIN($0)", "SUM($0)", "COUNT($0)"};
            Node aggregate = Make(names[kind], {argument}, kind == 4 ? Type::Int : type);
            aggregate.ambiguous = kind <= 2 && type == Type::Text;
            query.items.push_back({aggregate, QString()});
        }
    } else {
        query.distinct = rng.Chance(10);
        const int count = 1 + rng.Below(4);
        static const std::vector<Type> types = {Type::Text, Type::Text, Type::Int, Type::Money,
                                                Type::Date};
        for (int i = 0; i < count; ++i) {
            Node value = generator.Value(rng.Pick(types), rng.Below(3));
            value.ambiguous = value.ambiguous || (query.distinct && value.type == Type::Text);
            query.items.push_back({value, QString()});
        }
    }
    for (size_t i = 0; i < query.items.size(); ++i)
        query.items[i].alias = QStringLiteral("c%1").arg(i);
}

// Keys after the ORDER BY that make it total: each table's own key, or the groups' keys.
bool TotalOrder(Query& query) {
    query.tieBreakers.clear();
    if (query.Grouped()) {
        for (const Node& key : query.groupBy)
            query.tieBreakers << key.Render();
        return true;
    }
    std::vector<const Source*> sources{&query.from};
    for (const Join& join : query.joins)
        sources.push_back(&join.source);
    for (const Source* source : sources) {
        const Table* table = FindTable(source->table);
        if (table == nullptr)
            return false;
        for (const QString& key : table->key)
            query.tieBreakers << source->alias + QLatin1Char('.') + key;
    }
    return true;
}

Query GenerateQuery(Rng& rng, int depth) {
    Query query;
    int index = depth * 10;
    query.from = RandomSource(rng, index++, depth);
    const int joins = rng.Below(3);
    for (int j = 0; j < joins; ++j) {
        Join join;
        join.source = RandomSource(rng, index++, depth);
        const Scope left = ScopeOf(query, query.joins.size());
        const auto pairs = KeyPairs(left, join.source);
        const Table* small = FindTable(join.source.table);
        if (pairs.empty() || rng.Chance(5)) {
            if (small == nullptr || (small->name != QLatin1String("Bs_User") &&
                                     small->name != QLatin1String("BS_UserPower")))
                continue;
            join.kind = JoinKind::Cross;
        } else {
            static const std::vector<JoinKind> kinds = {JoinKind::Inner, JoinKind::Inner,
                                                        JoinKind::Left,  JoinKind::Left,
                                                        JoinKind::Right, JoinKind::Full};
            join.kind = rng.Pick(kinds);
            const auto& [l, r] = rng.Pick(pairs);
            join.on = Make("$0 = $1", {Leaf(l, Type::Text), Leaf(r, Type::Text)}, Type::Bool);
            if (join.kind != JoinKind::Full && rng.Chance(30)) {
                query.joins.push_back(join);
                Generator generator(rng, ScopeOf(query, query.joins.size()));
                query.joins.back().on =
                    Make("($0 AND $1)", {*join.on, generator.Predicate(1)}, Type::Bool);
                continue;
            }
        }
        query.joins.push_back(join);
    }
    AddItems(rng, query);
    Generator generator(rng, ScopeOf(query, query.joins.size()));
    if (rng.Chance(60))
        query.where = generator.Predicate(2);
    if (query.Grouped() && rng.Chance(40))
        query.having = HavingPredicate(rng, query);
    query.order = OtherOrder(rng, query);
    if (!query.distinct && rng.Chance(15) && TotalOrder(query))
        query.top = rng.Chance(20) ? 0 : 1 + rng.Below(30);
    return query;
}

} // namespace

Query Generate(Rng& rng) {
    return GenerateQuery(rng, 1);
}

Node WherePredicate(Rng& rng, const Query& query) {
    const Scope scope = ScopeOf(query, query.joins.size());
    return Generator(rng, scope).Predicate(2);
}

Node HavingPredicate(Rng& rng, const Query& query) {
    // Over what a group shows: its keys and aggregates of its rows.
    Scope scope;
    for (const Node& key : query.groupBy) {
        Column column{key.Render(), key.type, {}, key.type == Type::Text};
        scope.columns.emplace_back(QString(), column);
    }
    for (const Item& item : query.items) {
        if (!item.expr.format.contains(QLatin1Char('(')))
            continue;
        Column column{item.expr.Render(), item.expr.type, {}, item.expr.ambiguous};
        scope.columns.emplace_back(QString(), column);
    }
    for (auto& entry : scope.columns)
        entry.first = QStringLiteral("\x01"); // rendered without a qualifier below
    Generator generator(rng, scope);
    Node predicate = generator.Predicate(1);
    std::function<void(Node&)> strip = [&](Node& node) {
        node.format.replace(QStringLiteral("\x01."), QString());
        for (Node& kid : node.kids)
            strip(kid);
    };
    strip(predicate);
    // Subqueries there would name the FROM clause's columns outside an aggregate.
    const QString text = predicate.Render();
    if (text.contains(QLatin1String("SELECT")))
        return Make("COUNT(*) > $0", {Leaf(QString::number(rng.Below(3)), Type::Int)}, Type::Bool);
    return predicate;
}

Node OnPredicate(Rng& rng, const Query& query, size_t join) {
    return Generator(rng, ScopeOf(query, join + 1)).Predicate(1);
}

std::vector<OrderKey> OtherOrder(Rng& rng, const Query& query) {
    std::vector<OrderKey> keys;
    const int count = rng.Below(static_cast<int>(std::min<size_t>(query.items.size(), 3)) + 1);
    std::vector<int> used;
    for (int i = 0; i < count; ++i) {
        const int item = rng.Below(static_cast<int>(query.items.size()));
        if (std::find(used.begin(), used.end(), item) != used.end())
            continue;
        used.push_back(item);
        keys.push_back({item, rng.Chance(40),
                        !query.distinct && !Constant(query.items[static_cast<size_t>(item)].expr) &&
                            rng.Chance(30)});
    }
    return keys;
}

} // namespace kelvo::checker
