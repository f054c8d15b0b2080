#include "engine/tsql/TsqlExactNumbers.h"

#include "engine/tsql/TsqlRuntimeSupport.h"

#include <cstring>
#include <limits>

namespace kelvo::engine::runtime {
namespace {

using tsql::Decimal;
using tsql::DecimalOp;

// Money's range in units of 1/10000.
constexpr qint64 kMoneyUnits = std::numeric_limits<qint64>::max();

void Overflow(sqlite3_context* ctx, bool money) {
    Fail(ctx, 8115,
         QStringLiteral("Arithmetic overflow error converting expression to data type %1.")
             .arg(money ? QLatin1String("money") : QLatin1String("numeric")));
}

// A result at its type's scale: money keeps within its range.
void ResultExact(sqlite3_context* ctx, const std::optional<Decimal>& value, bool money) {
    if (!value || (money && (value->units > kMoneyUnits || value->units < -kMoneyUnits))) {
        Overflow(ctx, money);
        return;
    }
    ResultDecimal(ctx, *value);
}

// tsql_exact(op, a, b, scale, money): op 0 +, 1 -, 2 *, 3 /, 4 %; the result at `scale`.
void Exact(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL || sqlite3_value_type(argv[2]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto op = static_cast<DecimalOp>(sqlite3_value_int(argv[0]));
    const auto a = ReadDecimal(ctx, argv[1]);
    if (!a)
        return;
    const auto b = ReadDecimal(ctx, argv[2]);
    if (!b)
        return;
    if ((op == DecimalOp::Divide || op == DecimalOp::Modulo) && b->units == 0) {
        Fail(ctx, 8134, QStringLiteral("Divide by zero error encountered."));
        return;
    }
    ResultExact(ctx, tsql::Compute(op, *a, *b, sqlite3_value_int(argv[3])),
                sqlite3_value_int(argv[4]) != 0);
}

// SUM and AVG of exact numbers, at the scale of their argument. The state lives in memory SQLite
// zero-fills and aligns for 8 bytes only: the 128-bit sum is copied in and out.
struct ExactState {
    unsigned char units[sizeof(__int128)];
    qint64 count;
    int scale;       // of the sum
    int resultScale; // of the result
    bool money;
    bool failed;

    __int128 Units() const {
        __int128 value;
        std::memcpy(&value, units, sizeof value);
        return value;
    }
    void SetUnits(__int128 value) { std::memcpy(units, &value, sizeof value); }
};

// tsql_sum_exact and tsql_avg_exact(value, scale, result scale, money): the sum kept at the
// argument's scale, the average cut to the result's.
void ExactStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    auto* state = static_cast<ExactState*>(sqlite3_aggregate_context(ctx, sizeof(ExactState)));
    if (state == nullptr) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (state->failed)
        return;
    const int scale = sqlite3_value_int(argv[1]);
    state->scale = scale;
    state->resultScale = sqlite3_value_int(argv[2]);
    state->money = sqlite3_value_int(argv[3]) != 0;
    const auto value = ReadDecimal(ctx, argv[0]);
    if (!value) {
        state->failed = true;
        return;
    }
    const auto sum = tsql::Compute(DecimalOp::Add, Decimal{state->Units(), scale}, *value, scale);
    if (!sum) {
        state->failed = true;
        Overflow(ctx, state->money);
        return;
    }
    state->SetUnits(sum->units);
    ++state->count;
}

template <bool average> void ExactFinal(sqlite3_context* ctx) {
    auto* state = static_cast<ExactState*>(sqlite3_aggregate_context(ctx, 0));
    if (state == nullptr || state->count == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (state->failed)
        return; // the step's error stands
    const Decimal sum{state->Units(), state->scale};
    ResultExact(ctx,
                average ? tsql::Compute(DecimalOp::Divide, sum,
                                        tsql::DecimalOfInteger(state->count), state->resultScale)
                        : tsql::Rescale(sum, state->resultScale),
                state->money);
}

} // namespace

std::optional<Decimal> ReadDecimal(sqlite3_context* ctx, sqlite3_value* v) {
    std::optional<Decimal> value;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return tsql::DecimalOfInteger(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        value = tsql::DecimalOfDouble(sqlite3_value_double(v));
        if (!value)
            Fail(ctx, 8115,
                 QStringLiteral("Arithmetic overflow error converting float to data type "
                                "numeric."));
        return value;
    default:
        value = tsql::ParseDecimal(Text(v));
        if (!value)
            Fail(ctx, 8114, QStringLiteral("Error converting data type varchar to numeric."));
        return value;
    }
}

void ResultDecimal(sqlite3_context* ctx, const Decimal& value) {
    if (value.scale == 0 && value.units <= std::numeric_limits<qint64>::max() &&
        value.units >= std::numeric_limits<qint64>::min())
        sqlite3_result_int64(ctx, static_cast<qint64>(value.units));
    else
        sqlite3_result_double(ctx, tsql::ToDouble(value));
}

void RegisterExactNumbers(sqlite3* db) {
    static const Registration functions[] = {
        {"tsql_exact", 5, Exact},
    };
    Register(db, functions, std::size(functions));
    sqlite3_create_function_v2(db, "tsql_sum_exact", 4, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               nullptr, ExactStep, ExactFinal<false>, nullptr);
    sqlite3_create_function_v2(db, "tsql_avg_exact", 4, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               nullptr, ExactStep, ExactFinal<true>, nullptr);
}

} // namespace kelvo::engine::runtime
