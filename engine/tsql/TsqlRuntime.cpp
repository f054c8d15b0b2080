#include "engine/tsql/ServerClock.h"
#include "engine/tsql/TsqlCollation.h"
#include "engine/tsql/TsqlConversions.h"
#include "engine/tsql/TsqlDateTime.h"
#include "engine/tsql/TsqlExactNumbers.h"
#include "engine/tsql/TsqlLike.h"
#include "engine/tsql/TsqlRuntimeSupport.h"
#include "engine/tsql/TsqlTextFunctions.h"
#include "engine/tsql/TsqlTranslator.h"

#include <sqlite3.h>

#include <QString>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The functions, collations and LIKE that the emitted SQLite statements rely on. They work on
// SQLite's UTF-8 text directly; the hot ones (collation, conversions, date arithmetic) do not
// allocate for ordinary input. The conversions live in TsqlConversions.

namespace kelvo::engine {
namespace {

using namespace runtime;

// ---- collations ----

int CollateTsql(void*, int n1, const void* p1, int n2, const void* p2) {
    return tsql::CompareText(
        std::string_view(static_cast<const char*>(p1), static_cast<size_t>(n1)),
        std::string_view(static_cast<const char*>(p2), static_cast<size_t>(n2)));
}

// Datetime columns hold canonical text; other date texts compare as the moment they name. A
// query compares many stored dates with the same few bounds, so the last texts read are kept
// with their canonical forms.
struct DateKeys {
    struct Slot {
        std::string text;
        std::string key;
    };
    Slot slots[2];

    // The key of a text; `slot` is the slot it was kept in (-1 for none), and `keep` a slot that
    // must not be reused because the caller still reads it.
    std::string_view Of(std::string_view text, int& slot, int keep = -1) {
        text = TrimTrailingBlanks(text);
        slot = -1;
        if (tsql::IsCanonicalDateTime(text))
            return text;
        for (int i = 0; i < 2; ++i) {
            if (slots[i].text == text) {
                slot = i;
                return slots[i].key;
            }
        }
        slot = keep == 0 ? 1 : 0;
        Slot& fresh = slots[slot];
        fresh.text.assign(text);
        const auto value = tsql::ParseDateTime(text);
        fresh.key = value ? tsql::FormatCanonical(*value) : std::string(text);
        return fresh.key;
    }
};

int CollateDate(void*, int n1, const void* p1, int n2, const void* p2) {
    const std::string_view a(static_cast<const char*>(p1), static_cast<size_t>(n1));
    const std::string_view b(static_cast<const char*>(p2), static_cast<size_t>(n2));
    if (a.size() == 23 && b.size() == 23 && tsql::IsCanonicalDateTime(a) &&
        tsql::IsCanonicalDateTime(b))
        return std::memcmp(a.data(), b.data(), 23);
    thread_local DateKeys keys;
    int slot = -1;
    int other = -1;
    const std::string_view x = keys.Of(a, slot);
    const std::string_view y = keys.Of(b, other, slot);
    if (x.size() == 23 && y.size() == 23 && tsql::IsCanonicalDateTime(x) &&
        tsql::IsCanonicalDateTime(y))
        return std::memcmp(x.data(), y.data(), 23);
    return tsql::CompareText(x, y);
}

// ---- numbers ----

enum class Op { Add, Subtract, Multiply, Divide, Modulo };

const char* OpName(Op op) {
    switch (op) {
    case Op::Add:
        return "add";
    case Op::Subtract:
        return "subtract";
    case Op::Multiply:
        return "multiply";
    case Op::Divide:
        return "divide";
    case Op::Modulo:
        return "modulo";
    }
    return "";
}

template <Op op> void Arithmetic(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* a = argv[0];
    sqlite3_value* b = argv[1];
    if (sqlite3_value_type(a) == SQLITE_NULL || sqlite3_value_type(b) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const bool textA = IsText(a);
    const bool textB = IsText(b);
    if (textA && textB) {
        if constexpr (op == Op::Add) {
            const std::string_view x = Text(a);
            const std::string_view y = Text(b);
            std::string joined;
            joined.reserve(x.size() + y.size());
            joined.append(x).append(y);
            ResultText(ctx, joined);
        } else {
            Fail(ctx, 8117,
                 QStringLiteral("Operand data type varchar is invalid for %1 operator.")
                     .arg(QLatin1String(OpName(op))));
        }
        return;
    }
    Number x, y;
    if (textA) {
        y = NumberOf(b);
        if (!TextToNumber(ctx, a, y.integer, x))
            return;
    } else if (textB) {
        x = NumberOf(a);
        if (!TextToNumber(ctx, b, x.integer, y))
            return;
    } else {
        x = NumberOf(a);
        y = NumberOf(b);
    }
    if (x.integer && y.integer) {
        qint64 result = 0;
        bool overflow = false;
        switch (op) {
        case Op::Add:
            overflow = __builtin_add_overflow(x.i, y.i, &result);
            break;
        case Op::Subtract:
            overflow = __builtin_sub_overflow(x.i, y.i, &result);
            break;
        case Op::Multiply:
            overflow = __builtin_mul_overflow(x.i, y.i, &result);
            break;
        case Op::Divide:
        case Op::Modulo:
            if (y.i == 0) {
                Fail(ctx, 8134, QStringLiteral("Divide by zero error encountered."));
                return;
            }
            overflow = y.i == -1 && x.i == std::numeric_limits<qint64>::min();
            result = overflow ? 0 : (op == Op::Divide ? x.i / y.i : x.i % y.i);
            break;
        }
        if (overflow) {
            Fail(ctx, 8115,
                 QStringLiteral("Arithmetic overflow error converting expression to data type "
                                "bigint."));
            return;
        }
        sqlite3_result_int64(ctx, result);
        return;
    }
    const double p = x.AsDouble();
    const double q = y.AsDouble();
    if ((op == Op::Divide || op == Op::Modulo) && q == 0) {
        Fail(ctx, 8134, QStringLiteral("Divide by zero error encountered."));
        return;
    }
    double result = 0;
    switch (op) {
    case Op::Add:
        result = p + q;
        break;
    case Op::Subtract:
        result = p - q;
        break;
    case Op::Multiply:
        result = p * q;
        break;
    case Op::Divide:
        result = p / q;
        break;
    case Op::Modulo:
        result = std::fmod(p, q);
        break;
    }
    sqlite3_result_double(ctx, result);
}

template <int kind> void Bitwise(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    qint64 a, b;
    if (!IntegerArgument(ctx, argv[0], a) || !IntegerArgument(ctx, argv[1], b))
        return;
    sqlite3_result_int64(ctx, kind == 0 ? (a & b) : kind == 1 ? (a | b) : (a ^ b));
}

// ---- dates ----

// The emitter writes the datepart as one of the canonical names, most often "day".
DatePart PartOf(sqlite3_value* v) {
    const std::string_view name = Text(v);
    if (name == "day")
        return DatePart::Day;
    return tsql::DatePartFromName(name).value_or(DatePart::Day);
}

void GetDate(sqlite3_context* ctx, int, sqlite3_value**) {
    constexpr qint64 msPerDay = 86400000;
    static const qint64 epochDay = tsql::DayFromCivil(1970, 1, 1);
    const qint64 wall = ServerNowWallMsecs();
    qint64 day = wall / msPerDay;
    qint64 ms = wall % msPerDay;
    if (ms < 0) {
        ms += msPerDay;
        --day;
    }
    ResultDateTime(ctx, tsql::RoundDateTime({epochDay + day, static_cast<int>(ms)}));
}

void DateDiffFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    DateTimeValue from, to;
    if (ReadDateTime(ctx, argv[1], from) != Read::Ok || ReadDateTime(ctx, argv[2], to) != Read::Ok)
        return;
    const qint64 difference = tsql::DateDiff(PartOf(argv[0]), from, to);
    if (difference < std::numeric_limits<int>::min() ||
        difference > std::numeric_limits<int>::max()) {
        Fail(ctx, 535,
             QStringLiteral("The datediff function resulted in an overflow. The number of "
                            "dateparts separating two date/time instances is too large. Try to "
                            "use datediff with a less precise datepart."));
        return;
    }
    sqlite3_result_int64(ctx, difference);
}

void DateAddFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    qint64 amount;
    DateTimeValue value;
    if (!IntegerArgument(ctx, argv[1], amount))
        return;
    if (amount == 0 && sqlite3_value_type(argv[2]) == SQLITE_TEXT &&
        tsql::IsCanonicalDateTime(Text(argv[2]))) {
        sqlite3_result_value(ctx, argv[2]);
        return;
    }
    if (ReadDateTime(ctx, argv[2], value) != Read::Ok)
        return;
    const auto result = tsql::DateAdd(PartOf(argv[0]), amount, value);
    if (!result) {
        Fail(ctx, 517, QStringLiteral("Adding a value to a 'datetime' column caused an overflow."));
        return;
    }
    ResultDateTime(ctx, *result);
}

// datetime + datetime, number or text (and -): the sum of the days since 1900-01-01.
void DatePlusFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    DateTimeValue a, b;
    if (ReadDateTime(ctx, argv[0], a) != Read::Ok || ReadDateTime(ctx, argv[1], b) != Read::Ok)
        return;
    // In datetime's ticks of 1/300 s, as SQL Server adds them.
    constexpr qint64 ticksPerDay = 300LL * 86400;
    const auto ticks = [](const DateTimeValue& v) {
        return v.day * ticksPerDay + (static_cast<qint64>(v.ms) * 3 + 5) / 10;
    };
    const qint64 total = ticks(a) + (sqlite3_value_int(argv[2]) < 0 ? -ticks(b) : ticks(b));
    const qint64 day = total >= 0 ? total / ticksPerDay : -((-total - 1) / ticksPerDay) - 1;
    const qint64 rest = total - day * ticksPerDay;
    const DateTimeValue sum{day, static_cast<int>((rest * 10 + 1) / 3)};
    if (!tsql::InDateTimeRange(sum)) {
        Fail(ctx, 8115,
             QStringLiteral("Arithmetic overflow error converting expression to data type "
                            "datetime."));
        return;
    }
    ResultDateTime(ctx, sum);
}

// A datetime as SQL Server's number for it: days since 1900-01-01 and the fraction of its day.
void Days(sqlite3_context* ctx, int, sqlite3_value** argv) {
    DateTimeValue value;
    if (ReadDateTime(ctx, argv[0], value) == Read::Ok)
        sqlite3_result_double(ctx, static_cast<double>(value.day) +
                                       static_cast<double>(value.ms) / (86400.0 * 1000));
}

// @@ROWCOUNT and SCOPE_IDENTITY() on a bare connection; a session keeps its own counters.
void RowCount(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_int64(ctx, sqlite3_changes64(sqlite3_context_db_handle(ctx)));
}

void LastIdentity(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_int64(ctx, sqlite3_last_insert_rowid(sqlite3_context_db_handle(ctx)));
}

// A scalar subquery's value, given how many rows it found (at most two are read).
void OneRow(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_int64(argv[0]) > 1) {
        Fail(ctx, 512,
             QStringLiteral("Subquery returned more than 1 value. This is not permitted when the "
                            "subquery follows =, !=, <, <= , >, >= or when the subquery is used as "
                            "an expression."));
        return;
    }
    sqlite3_result_value(ctx, argv[1]);
}

void DatePartFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    DateTimeValue value;
    if (ReadDateTime(ctx, argv[1], value) != Read::Ok)
        return;
    sqlite3_result_int(ctx, tsql::DatePartOf(PartOf(argv[0]), value));
}

// Trigger helpers: a datetime column holds NULL or canonical text on a 1/300 s tick.
void DateIsCanonical(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    const std::string_view text = Text(argv[0]);
    const char last = text.empty() ? ' ' : text.back();
    sqlite3_result_int(ctx, type == SQLITE_TEXT && tsql::IsCanonicalDateTime(text) &&
                                (last == '0' || last == '3' || last == '7'));
}

void DateCanonical(sqlite3_context* ctx, int, sqlite3_value** argv) {
    DateTimeValue value;
    if (ReadDateTime(ctx, argv[0], value) == Read::Ok)
        ResultDateTime(ctx, value);
}

bool NumericArgument(sqlite3_context* ctx, sqlite3_value* v, Number& out) {
    if (!IsText(v)) {
        out = NumberOf(v);
        return true;
    }
    return TextToNumber(ctx, v, false, out);
}

void Round(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    Number x;
    qint64 digits;
    if (!NumericArgument(ctx, argv[0], x) || !IntegerArgument(ctx, argv[1], digits))
        return;
    const bool truncate =
        argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL && sqlite3_value_int64(argv[2]) != 0;
    if (x.integer) {
        if (digits >= 0 || digits < -18) {
            sqlite3_result_int64(ctx, digits < -18 ? 0 : x.i);
            return;
        }
        qint64 unit = 1;
        for (qint64 i = 0; i < -digits; ++i)
            unit *= 10;
        qint64 rounded = x.i / unit * unit;
        const qint64 rest = x.i % unit;
        if (!truncate && 2 * (rest < 0 ? -rest : rest) >= unit)
            rounded += x.i < 0 ? -unit : unit;
        sqlite3_result_int64(ctx, rounded);
        return;
    }
    const double factor = std::pow(10.0, static_cast<double>(digits));
    // A decimal such as 2.345 is a hair below itself as a double: round its decimal digits.
    double scaled = x.d * factor;
    scaled += scaled * 1e-12;
    sqlite3_result_double(ctx, (truncate ? std::trunc(scaled) : std::round(scaled)) / factor);
}

template <bool floor> void FloorCeiling(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    Number x;
    if (!NumericArgument(ctx, argv[0], x))
        return;
    if (x.integer)
        sqlite3_result_int64(ctx, x.i);
    else
        sqlite3_result_double(ctx, floor ? std::floor(x.d) : std::ceil(x.d));
}

// AVG of integers is an integer in SQL Server (the sum divided by the count, truncated).
// SQLite hands out the state zero-filled.
struct AverageState {
    qint64 count;
    qint64 integerSum;
    double sum;
    bool sawFloat;
    bool overflow;
};

void AverageStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL)
        return;
    auto* state = static_cast<AverageState*>(sqlite3_aggregate_context(ctx, sizeof(AverageState)));
    if (state == nullptr) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) {
        Fail(ctx, 8117, QStringLiteral("Operand data type varchar is invalid for avg operator."));
        return;
    }
    ++state->count;
    state->sum += sqlite3_value_double(v);
    if (type == SQLITE_INTEGER)
        state->overflow =
            state->overflow ||
            __builtin_add_overflow(state->integerSum, sqlite3_value_int64(v), &state->integerSum);
    else
        state->sawFloat = true;
}

void AverageFinal(sqlite3_context* ctx) {
    auto* state = static_cast<AverageState*>(sqlite3_aggregate_context(ctx, 0));
    if (state == nullptr || state->count == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!state->sawFloat && !state->overflow)
        sqlite3_result_int64(ctx, state->integerSum / state->count);
    else
        sqlite3_result_double(ctx, state->sum / static_cast<double>(state->count));
}

} // namespace

void RegisterTsqlRuntime(sqlite3* db) {
    static const Registration functions[] = {
        {"tsql_getdate", 0, GetDate},
        {"tsql_datediff", 3, DateDiffFunction},
        {"tsql_dateadd", 3, DateAddFunction},
        {"tsql_dateplus", 3, DatePlusFunction},
        {"tsql_one_row", 2, OneRow},
        {"tsql_days", 1, Days},
        {"tsql_rowcount", 0, RowCount},
        {"tsql_identity", 0, LastIdentity},
        {"tsql_datepart", 2, DatePartFunction},
        {"tsql_dt_ok", 1, DateIsCanonical},
        {"tsql_dt_fix", 1, DateCanonical},
        {"tsql_add", 2, Arithmetic<Op::Add>},
        {"tsql_sub", 2, Arithmetic<Op::Subtract>},
        {"tsql_mul", 2, Arithmetic<Op::Multiply>},
        {"tsql_div", 2, Arithmetic<Op::Divide>},
        {"tsql_mod", 2, Arithmetic<Op::Modulo>},
        {"tsql_bitand", 2, Bitwise<0>},
        {"tsql_bitor", 2, Bitwise<1>},
        {"tsql_bitxor", 2, Bitwise<2>},
        {"tsql_round", 2, Round},
        {"tsql_round", 3, Round},
        {"tsql_floor", 1, FloorCeiling<true>},
        {"tsql_ceiling", 1, FloorCeiling<false>},
    };
    Register(db, functions, std::size(functions));
    RegisterConversions(db);
    RegisterExactNumbers(db);
    RegisterTextFunctions(db);
    RegisterLike(db);
    sqlite3_create_function_v2(db, "tsql_avg", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               nullptr, AverageStep, AverageFinal, nullptr);
    sqlite3_create_collation_v2(db, "TSQL", SQLITE_UTF8, nullptr, CollateTsql, nullptr);
    sqlite3_create_collation_v2(db, "TSQLDATE", SQLITE_UTF8, nullptr, CollateDate, nullptr);
    // The Bloom filter of a join (SQLite 3.38 on, until its fix) hashes texts without their
    // collation, so that texts equal under TSQL but not byte for byte (trailing blanks) lose their
    // matches. Its bit in SQLite's mask of optimizations to leave out:
    constexpr int kBloomFilter = 0x00080000;
    sqlite3_test_control(SQLITE_TESTCTRL_OPTIMIZATIONS, db, kBloomFilter);
    // A double-quoted name is always a name, never a string that happens to match no column.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, static_cast<int*>(nullptr));
}

} // namespace kelvo::engine
