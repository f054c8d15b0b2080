#pragma once

#include "tests/engine/checker/Backends.h"
#include "tests/engine/checker/QueryModel.h"

#include <QHash>

#include <optional>

// Relations between the answers to related queries that hold whatever the right answer is.

namespace kelvo::checker {

enum class Relation {
    BackEnds,        // the embedded engine and PostgreSQL give the same rows
    ForwardOnly,     // a forward-only read gives the rows a full read gives
    Order,           // rows come in the order the ORDER BY asks for
    Reorder,         // another ORDER BY gives the same rows, in its own order
    Derived,         // SELECT * FROM (q) d gives the rows of q
    PartitionWhere,  // WHERE p, WHERE NOT p and p unknown together give the rows without it
    PartitionHaving, // the same for HAVING
    PartitionOn,     // the same for an inner join's ON
};

const char* NameOf(Relation relation);

// One relation over one query, with what it needs besides the query.
struct Case {
    Query query;
    Relation relation = Relation::BackEnds;
    std::optional<Node> predicate;
    std::vector<OrderKey> order;
    size_t join = 0;
};

class Relations {
public:
    Relations(Backend& engine, Backend* postgres) : engine_(engine), postgres_(postgres) {}

    // The cases that apply to the query, their extra parts drawn from rng.
    std::vector<Case> CasesFor(const Query& query, Rng& rng) const;
    // Why the case does not hold, or nothing. A query no back end can run holds nothing.
    std::optional<QString> Check(const Case& c);
    // The smallest case found that still fails the same way.
    Case Reduce(Case c, int budget);

    // The errors of queries that no back end ran, by their first words: how many, and one.
    struct Refusal {
        int count = 0;
        QString example;
    };
    const QHash<QString, Refusal>& Refusals() const { return refusals_; }

private:
    std::optional<QString> OnBackend(const Case& c, Backend& backend);

    Backend& engine_;
    Backend* postgres_;
    void Refused(const QString& error, const QString& sql);

    QHash<QString, Refusal> refusals_;
    bool reducing_ = false;
};

} // namespace kelvo::checker
