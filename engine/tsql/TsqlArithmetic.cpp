#include "engine/tsql/TsqlArithmetic.h"

#include "engine/tsql/TsqlComparison.h"
#include "engine/tsql/TsqlDecimal.h"
#include "engine/tsql/TsqlDialect.h"
#include "engine/tsql/TsqlTranslator.h"

#include <algorithm>
#include <optional>

namespace kelvo::engine::tsql {
namespace {

bool IsExact(const SqlType& type) {
    return type.kind == TypeKind::Decimal || type.kind == TypeKind::Money ||
           type.kind == TypeKind::SmallMoney;
}

std::optional<DecimalOp> ExactOp(const QString& op) {
    if (op == QLatin1String("+"))
        return DecimalOp::Add;
    if (op == QLatin1String("-"))
        return DecimalOp::Subtract;
    if (op == QLatin1String("*"))
        return DecimalOp::Multiply;
    if (op == QLatin1String("/"))
        return DecimalOp::Divide;
    if (op == QLatin1String("%"))
        return DecimalOp::Modulo;
    return std::nullopt;
}

// Decimal and money arithmetic on the values' digits, with SQL Server's result types: a decimal
// result's precision and scale follow the operator, money keeps four places; a quotient is cut,
// other results rounded.
Sql EmitExact(DecimalOp op, const Sql& left, const Sql& right, const SqlType& higher) {
    const bool money = higher.kind != TypeKind::Decimal;
    const SqlType type = money ? higher : DecimalResult(op, left.type, right.type);
    const int scale = money ? 4 : type.scale;
    const bool constant = left.constant && right.constant;
    if (!ForPostgreSql())
        return Sql{QStringLiteral("tsql_exact(%1, %2, %3, %4, %5)")
                       .arg(QString::number(static_cast<int>(op)), left.text, right.text,
                            QString::number(scale), QString::number(money ? 1 : 0)),
                   type, false, constant};
    const QString target =
        QStringLiteral("numeric(%1, %2)").arg(money ? 19 : type.precision).arg(scale);
    QString text;
    switch (op) {
    case DecimalOp::Divide:
        // div() cuts exactly; the quotient's digits come back by an exact product.
        text = QStringLiteral("CAST(div(CAST(%1 AS numeric) * 1E%3, %2) * 1E-%3 AS %4)")
                   .arg(left.text, right.text, QString::number(scale), target);
        break;
    case DecimalOp::Modulo:
        text = QStringLiteral("CAST(mod(CAST(%1 AS numeric), %2) AS %3)")
                   .arg(left.text, right.text, target);
        break;
    default:
        text = QStringLiteral("CAST((CAST(%1 AS numeric) %2 %3) AS %4)")
                   .arg(left.text,
                        op == DecimalOp::Add        ? QLatin1String("+")
                        : op == DecimalOp::Subtract ? QLatin1String("-")
                                                    : QLatin1String("*"),
                        right.text, target);
        break;
    }
    return Sql{text, type, false, constant};
}

} // namespace

namespace {

// One operator over two operands. `divisor` is the right operand's expression when it has one of
// its own (a literal divisor cannot be zero).
Sql Combine(Sql left, Sql right, const QString& op, const Expr* divisor, int line) {
    if (op == QLatin1String("+") && (left.type.IsLarge() || right.type.IsLarge()))
        throw TsqlError(
            402,
            QStringLiteral("The data types %1 and %2 are incompatible in the add operator.")
                .arg(left.type.Name(), right.type.Name()),
            line);
    // A text meeting a number becomes that number.
    if ((left.type.IsNumeric() && right.type.IsText()) ||
        (left.type.IsText() && right.type.IsNumeric()))
        Unify(left, right, op, line);
    const bool constant = left.constant && right.constant;
    auto call = [&](const char* function, SqlType type) {
        return Sql{QLatin1String(function) + QLatin1Char('(') + left.text + QLatin1String(", ") +
                       right.text + QLatin1Char(')'),
                   type, false, constant};
    };
    auto native = [&](SqlType type) {
        // Integer arithmetic stays in its type: leaving it fails, as on SQL Server.
        const bool checked = type.IsInteger() && op != QLatin1String("/") &&
                             op != QLatin1String("%") && op != QLatin1String("&") &&
                             op != QLatin1String("|");
        // PostgreSQL computes it in a wider type, so that the check sees the overflow.
        const QString first =
            checked && ForPostgreSql()
                ? QStringLiteral("CAST(%1 AS %2)")
                      .arg(left.text, type.kind == TypeKind::BigInt ? QLatin1String("numeric")
                                                                    : QLatin1String("bigint"))
                : left.text;
        QString text = QLatin1Char('(') + first + QLatin1Char(' ') + op + QLatin1Char(' ') +
                       right.text + QLatin1Char(')');
        if (checked)
            text = QStringLiteral("tsql_to_int(%1, %2)")
                       .arg(text, QString::number(type.kind == TypeKind::BigInt     ? 64
                                                  : type.kind == TypeKind::Int      ? 32
                                                  : type.kind == TypeKind::SmallInt ? 16
                                                                                    : 8));
        return Sql{text, type, false, constant};
    };
    const auto numberOrNull = [](const SqlType& type) {
        return type.IsNumeric() || type.kind == TypeKind::Null;
    };
    const auto textOrNull = [](const SqlType& type) {
        return type.IsText() || type.kind == TypeKind::Null;
    };
    const bool numeric = numberOrNull(left.type) && numberOrNull(right.type);
    const bool text = textOrNull(left.type) && textOrNull(right.type) &&
                      (left.type.IsText() || right.type.IsText());
    SqlType result = Higher(left.type, right.type);
    if (result.kind == TypeKind::Bit)
        result.kind = TypeKind::Int;
    if (numeric && IsExact(result) && left.type.kind != TypeKind::Null &&
        right.type.kind != TypeKind::Null) {
        if (const std::optional<DecimalOp> exact = ExactOp(op))
            return EmitExact(*exact, left, right, result);
    }
    if (text && op != QLatin1String("+"))
        throw TsqlError(
            8117,
            QStringLiteral("Operand data type %1 is invalid for %2 operator.")
                .arg(result.Name(), op == QLatin1String("-")   ? QLatin1String("subtract")
                                    : op == QLatin1String("*") ? QLatin1String("multiply")
                                    : op == QLatin1String("/") ? QLatin1String("divide")
                                                               : QLatin1String("modulo")),
            line);
    // A datetime meeting a number, a text or another datetime: both are moments counted in
    // days from 1900-01-01 (a text converts to datetime first), added or subtracted.
    if ((op == QLatin1String("+") || op == QLatin1String("-")) &&
        (left.type.IsDate() || right.type.IsDate()) &&
        !(left.type.IsDate() && right.type.IsInteger())) {
        const auto moment = [](const SqlType& type) {
            return type.IsDate() || type.IsNumeric() || type.IsText() ||
                   type.kind == TypeKind::Null;
        };
        // PostgreSQL reads a quoted literal as of no type, which the runtime cannot take.
        const auto typed = [](const Sql& side) {
            return ForPostgreSql() && side.text.startsWith(QLatin1Char('\'')) &&
                           side.text.endsWith(QLatin1Char('\''))
                       ? QStringLiteral("CAST(%1 AS text)").arg(side.text)
                       : side.text;
        };
        if (moment(left.type) && moment(right.type) && !left.type.IsLarge() &&
            !right.type.IsLarge())
            return Sql{
                QStringLiteral("tsql_dateplus(%1, %2, %3)")
                    .arg(typed(left), typed(right),
                         op == QLatin1String("+") ? QLatin1String("1") : QLatin1String("-1")),
                SqlType::Of(TypeKind::DateTime), false, constant};
    }
    if (op == QLatin1String("+")) {
        if (numeric)
            return native(result);
        if (text) {
            SqlType joined = result;
            const int limit = joined.IsUnicode() ? 4000 : 8000;
            joined.kind = joined.IsUnicode() ? TypeKind::NVarChar : TypeKind::VarChar;
            joined.length = left.type.length < 0 || right.type.length < 0
                                ? -1
                                : std::min(limit, std::max(0, left.type.length) +
                                                      std::max(0, right.type.length));
            Sql sql{QLatin1Char('(') + left.text + QLatin1String(" || ") + right.text +
                        QLatin1Char(')'),
                    joined, false, constant};
            sql.ascii = (left.ascii || left.type.kind == TypeKind::Null) &&
                        (right.ascii || right.type.kind == TypeKind::Null);
            return sql;
        }
        if (left.type.IsDate() && right.type.IsNumeric())
            return Sql{QLatin1String("tsql_dateadd('day', ") + right.text + QLatin1String(", ") +
                           left.text + QLatin1Char(')'),
                       left.type, false, constant};
        if (right.type.IsDate() && left.type.IsNumeric())
            return Sql{QLatin1String("tsql_dateadd('day', ") + left.text + QLatin1String(", ") +
                           right.text + QLatin1Char(')'),
                       right.type, false, constant};
        return call("tsql_add", numeric ? result : SqlType());
    }
    if (op == QLatin1String("-") && left.type.IsDate() && right.type.IsNumeric())
        return Sql{QLatin1String("tsql_dateadd('day', -(") + right.text + QLatin1String("), ") +
                       left.text + QLatin1Char(')'),
                   left.type, false, constant};
    if (op == QLatin1String("&") || op == QLatin1String("|")) {
        if (numeric)
            return native(SqlType::Of(TypeKind::Int));
        return call(op == QLatin1String("&") ? "tsql_bitand" : "tsql_bitor",
                    SqlType::Of(TypeKind::Int));
    }
    if (op == QLatin1String("^"))
        return call("tsql_bitxor", SqlType::Of(TypeKind::Int));
    // Division by a literal other than zero cannot fail; anything else goes through the runtime,
    // which raises SQL Server's divide-by-zero error.
    // SQLite's % works on integers only.
    const bool safeDivisor =
        divisor != nullptr && divisor->kind == ExprKind::Number &&
        divisor->text.toDouble() != 0.0 &&
        (op != QLatin1String("%") || (left.type.IsInteger() && right.type.IsInteger()));
    if (numeric && (op == QLatin1String("-") || op == QLatin1String("*") || safeDivisor))
        return native(result);
    const char* function = op == QLatin1String("-")   ? "tsql_sub"
                           : op == QLatin1String("*") ? "tsql_mul"
                           : op == QLatin1String("/") ? "tsql_div"
                                                      : "tsql_mod";
    return call(function, numeric ? result : SqlType());
}

// Whether a run of one operator may be computed in any grouping and still give what SQL Server's
// left-to-right order gives: a sum or product of one integer type, or texts of one type joined.
// An integer run is then checked for overflow per group rather than per step.
bool Regroupable(const std::vector<Sql>& terms, const QString& op) {
    const SqlType& first = terms.front().type;
    const bool integer = first.IsInteger() && first.kind != TypeKind::Bit;
    const bool text = first.IsText() && !first.IsLarge() && op == QLatin1String("+");
    return (integer || text) && std::all_of(terms.begin(), terms.end(), [&](const Sql& term) {
               return term.type.kind == first.kind;
           });
}

} // namespace

Sql EmitArithmetic(ExpressionEmitter& emitter, const Expr& e) {
    std::vector<Sql> terms;
    terms.reserve(e.args.size());
    for (const ExprPtr& arg : e.args)
        terms.push_back(emitter.Emit(*arg));
    if (terms.size() == 2)
        return Combine(std::move(terms[0]), std::move(terms[1]), e.text, e.args[1].get(), e.line);
    // A long run goes to SQLite and PostgreSQL as a balanced tree: their parsers and evaluators
    // nest per level, and a left-deep tree of thousands of terms overflows them. A short one
    // keeps SQL Server's order, in which a running sum can overflow.
    constexpr size_t kLeftDeepRun = 32;
    if (terms.size() > kLeftDeepRun && Regroupable(terms, e.text))
        return Balanced(terms, [&](Sql left, Sql right) {
            return Combine(std::move(left), std::move(right), e.text, nullptr, e.line);
        });
    if (terms.size() > static_cast<size_t>(kMaxNesting))
        throw NestedTooDeeply(e.line);
    Sql sum = std::move(terms[0]);
    for (size_t i = 1; i < terms.size(); ++i)
        sum = Combine(std::move(sum), std::move(terms[i]), e.text, e.args[i].get(), e.line);
    return sum;
}

} // namespace kelvo::engine::tsql
