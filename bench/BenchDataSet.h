#pragma once

#include "engine/Session.h"

#include <QString>
#include <QVariantList>

#include <functional>

// The benchmarks' data set: 20 users (u00 an administrator), 20,000 customers, 25,000
// opportunities, 500,000 memos over the last two years and 100,000 plans around today, the same
// rows on every run (fixed seed; dates relative to today).
namespace bench_data {

inline constexpr int kCustomers = 20000;
inline constexpr int kOpportunities = 25000;
inline constexpr int kMemos = 500000;
inline constexpr int kPlans = 100000;
inline constexpr int kUsers = 20;

// Runs the schema script in the session's database.
void LoadSchema(kelvo::engine::Session& session, const QString& schemaScript);
// Where the generated rows go: T-SQL statements with positional values, in one transaction.
struct TWriter {
    std::function<void(const QString&, const QVariantList&)> execute;
    std::function<void()> begin;
    std::function<void()> commit;
};

// Inserts the data set in one transaction.
void Generate(kelvo::engine::Session& session);
void Generate(const TWriter& writer);

} // namespace bench_data
