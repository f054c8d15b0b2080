#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The queries the checker makes: a small tree that renders as T-SQL and that the reducer can
// cut down piece by piece.

namespace kelvo::checker {

enum class Type { Int, Money, Text, Date, Bool };

// A seeded source of choices (splitmix64), the same on every machine.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next();
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<unsigned>(n)); }
    bool Chance(int percent) { return Below(100) < percent; }
    template <typename T> const T& Pick(const std::vector<T>& items) {
        return items[static_cast<size_t>(Below(static_cast<int>(items.size())))];
    }

private:
    std::uint64_t state_;
};

// An expression: `format` with $0..$9 standing for the kids. A text is ambiguous where SQL
// Server may show any of several values that compare equal (a grouped text, MIN or MAX of
// texts): it is compared by what the collation sees.
struct Node {
    QString format;
    std::vector<Node> kids;
    Type type = Type::Int;
    bool ambiguous = false;

    QString Render() const;
};

struct Column {
    QString name;
    Type type;
    QStringList domains; // what the values name (customer, user, plan): join keys
    bool ambiguous = false;
};

struct Table {
    QString name;
    std::vector<Column> columns;
    QStringList key; // columns that tell its rows apart
};

struct Query;

struct Source {
    QString table; // empty for a derived table
    QString alias;
    std::shared_ptr<Query> derived;
};

enum class JoinKind { Inner, Left, Right, Full, Cross };

struct Join {
    JoinKind kind = JoinKind::Inner;
    Source source;
    std::optional<Node> on;
};

struct Item {
    Node expr;
    QString alias;
};

struct OrderKey {
    int item = 0; // index into items
    bool descending = false;
    bool byExpression = false; // the item's expression instead of its alias
};

struct Query {
    bool distinct = false;
    int top = -1;
    std::vector<Item> items;
    Source from;
    std::vector<Join> joins;
    std::optional<Node> where;
    std::vector<Node> groupBy;
    std::optional<Node> having;
    std::vector<OrderKey> order;
    QStringList tieBreakers; // keys after `order` that make it total, for TOP

    QString Render() const;
    QString RenderOrder() const;
    bool Grouped() const;
};

// A text as the collation sees it: without case, width and trailing blanks.
QString Folded(const QString& text);

const std::vector<Table>& Tables();
const Table* FindTable(const QString& name);
std::vector<Column> ColumnsOf(const Source& source);

// What a query's expressions may read: the columns of its first source and `joins` joins.
struct Scope {
    std::vector<std::pair<QString, Column>> columns;
};
Scope ScopeOf(const Query& query, size_t joins);

// A random query over the program's tables.
Query Generate(Rng& rng);
// A predicate that fits the query's WHERE (rows), HAVING (groups) or the ON of join `join`.
Node WherePredicate(Rng& rng, const Query& query);
Node HavingPredicate(Rng& rng, const Query& query);
Node OnPredicate(Rng& rng, const Query& query, size_t join);
// Another ORDER BY over the query's items.
std::vector<OrderKey> OtherOrder(Rng& rng, const Query& query);

// Smaller forms of a query, each one step smaller; some may not be valid T-SQL.
std::vector<Query> Smaller(const Query& query);
// Smaller forms of a predicate (its own parts of the same type).
std::vector<Node> Smaller(const Node& node);

} // namespace kelvo::checker
