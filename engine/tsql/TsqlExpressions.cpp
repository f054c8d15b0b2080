#include "engine/tsql/TsqlExpressions.h"

#include "engine/tsql/TsqlArithmetic.h"
#include "engine/tsql/TsqlCasting.h"
#include "engine/tsql/TsqlComparison.h"
#include "engine/tsql/TsqlDateTime.h"
#include "engine/tsql/TsqlDialect.h"
#include "engine/tsql/TsqlGrouping.h"
#include "engine/tsql/TsqlText.h"
#include "engine/tsql/TsqlTranslator.h"

#include <limits>

namespace kelvo::engine::tsql {
namespace {

TsqlError Error(int number, const QString& message, int line) {
    return TsqlError(number, message, line);
}

constexpr char kVersionText[] =
    "Microsoft SQL Server  2000 - 8.00.2039 (Intel X86) \n\tKelvo embedded engine\n";

// An expression of aggregates and constants only: one value for the whole query.
bool OnlyAggregates(const Expr& e, bool& aggregate) {
    if (IsAggregateCall(e)) {
        aggregate = true;
        return true;
    }
    if (e.kind == ExprKind::Column || e.query)
        return false;
    for (const ExprPtr& arg : e.args) {
        if (arg && !OnlyAggregates(*arg, aggregate))
            return false;
    }
    return true;
}

// A query that cannot give more than one row: no FROM, TOP 1, or aggregates without GROUP BY.
bool GivesOneRow(const Query& query) {
    if (query.cores.size() != 1)
        return false;
    const SelectCore& core = query.cores.front();
    if (core.from.empty() && !core.where)
        return true;
    if (core.top && core.top->kind == ExprKind::Number &&
        (core.top->text == QLatin1String("1") || core.top->text == QLatin1String("0")))
        return true;
    if (!core.groupBy.empty() || core.items.size() != 1 || !core.items.front().expr)
        return false;
    bool aggregate = false;
    return OnlyAggregates(*core.items.front().expr, aggregate) && aggregate;
}

} // namespace

QString ExpressionEmitter::WithCollation(const Sql& sql) {
    // PostgreSQL gives a collation to text only: a value of a type not known stays as it is.
    if (sql.column || sql.type.IsNumeric() || sql.type.IsDate() ||
        sql.type.kind == TypeKind::Null || (ForPostgreSql() && !sql.type.IsKnown()))
        return sql.text;
    return QLatin1Char('(') + sql.text + QLatin1String(") COLLATE TSQL");
}

QString ExpressionEmitter::SortKey(const Sql& sql) {
    if (ForPostgreSql() && sql.dateForm != 0)
        return QLatin1Char('(') + sql.text + QLatin1String(") COLLATE \"C\"");
    return WithCollation(sql);
}

Sql ExpressionEmitter::Emit(const Expr& e) {
    if (state_.groupedTextKeys != nullptr && state_.aggregateDepth == 0) {
        for (const Expr* key : *state_.groupedTextKeys) {
            if (SameExpression(e, *key)) {
                const AggregateArgument inside(state_);
                const Sql value = Emit(e);
                return {QLatin1String("min(") + WithCollation(value) + QLatin1Char(')'), value.type,
                        false, false};
            }
        }
    }
    switch (e.kind) {
    case ExprKind::Null:
        return Literal(QStringLiteral("NULL"), SqlType::Of(TypeKind::Null), QVariant());
    case ExprKind::Number:
        return EmitNumber(e);
    case ExprKind::String:
        return TextLiteral(e.text, TextType(e.text, e.unicode));
    case ExprKind::Binary: {
        QString hex = e.text;
        if (hex.size() % 2 != 0)
            hex.prepend(QLatin1Char('0'));
        return {ForPostgreSql() ? QLatin1String("decode('") + hex + QLatin1String("', 'hex')")
                                : QLatin1String("X'") + hex + QLatin1Char('\''),
                SqlType::Of(TypeKind::VarBinary, static_cast<int>(hex.size() / 2))};
    }
    case ExprKind::NamedParameter:
        state_.named << e.text;
        return {QLatin1Char(':') + e.text, SqlType(), false, false};
    case ExprKind::PositionalParameter:
        return {QLatin1Char('?') + QString::number(++state_.positional), SqlType(), false, false};
    case ExprKind::SystemVariable:
        if (e.text == QLatin1String("@@IDENTITY"))
            return {QStringLiteral("tsql_identity()"), SqlType::Of(TypeKind::Int), false, false};
        if (e.text == QLatin1String("@@ROWCOUNT")) {
            state_.readsRowCount = true;
            return {QStringLiteral("tsql_rowcount()"), SqlType::Of(TypeKind::Int), false, false};
        }
        return EmitSystemVariable(e);
    case ExprKind::Variable:
        // The session binds the value; PostgreSQL has no variables of the batch.
        if (ForPostgreSql())
            throw NotOnPostgreSql(e.line);
        state_.boundBySession = true;
        return {e.text, TypeOf(e.type), false, false};
    case ExprKind::Column: {
        Sql sql;
        sql.text = QuoteName(e.parts.last());
        if (e.parts.size() > 1)
            sql.text.prepend(Qualifier(e.parts.mid(0, e.parts.size() - 1), e.line) +
                             QLatin1Char('.'));
        sql.type = context_.ColumnType(e);
        sql.dateForm = context_.ColumnDateForm(e);
        sql.column = true;
        sql.constant = false;
        return sql;
    }
    case ExprKind::Unary: {
        const Sql operand = Emit(*e.args[0]);
        if (e.text == QLatin1String("~"))
            return {QLatin1String("(~") + operand.text + QLatin1Char(')'), operand.type, false,
                    operand.constant};
        if (operand.type.IsText())
            throw Error(8117,
                        QStringLiteral("Operand data type %1 is invalid for minus operator.")
                            .arg(operand.type.Name()),
                        e.line);
        return {QLatin1String("(-") + operand.text + QLatin1Char(')'), operand.type, false,
                operand.constant};
    }
    case ExprKind::Arithmetic:
        return EmitArithmetic(*this, e);
    case ExprKind::Compare:
        return EmitCompare(*this, e);
    case ExprKind::And:
    case ExprKind::Or: {
        std::vector<Sql> terms;
        terms.reserve(e.args.size());
        for (const ExprPtr& arg : e.args)
            terms.push_back(Emit(*arg));
        const QLatin1String op =
            e.kind == ExprKind::And ? QLatin1String(" AND ") : QLatin1String(" OR ");
        return Balanced(terms, [&op](const Sql& left, const Sql& right) {
            return Sql{QLatin1Char('(') + left.text + op + right.text + QLatin1Char(')'),
                       SqlType::Of(TypeKind::Bit), false, left.constant && right.constant};
        });
    }
    case ExprKind::Not: {
        const Sql operand = Emit(*e.args[0]);
        return {QLatin1String("(NOT ") + operand.text + QLatin1Char(')'),
                SqlType::Of(TypeKind::Bit), false, operand.constant};
    }
    case ExprKind::IsNull: {
        const Sql operand = Emit(*e.args[0]);
        return {QLatin1Char('(') + operand.text +
                    (e.negated ? QLatin1String(" IS NOT NULL)") : QLatin1String(" IS NULL)")),
                SqlType::Of(TypeKind::Bit), false, operand.constant};
    }
    case ExprKind::Like:
        return EmitLike(e);
    case ExprKind::Between:
        return EmitBetween(*this, e);
    case ExprKind::InList:
        return EmitInList(*this, e);
    case ExprKind::InQuery:
        return EmitInQuery(*this, e);
    case ExprKind::Exists:
        return {QLatin1String("(EXISTS ") + context_.Subquery(*e.query).text + QLatin1Char(')'),
                SqlType::Of(TypeKind::Bit), false, false};
    case ExprKind::Subquery: {
        Sql sql = context_.Subquery(*e.query);
        sql.constant = false;
        // SQLite takes the first row of a scalar subquery; SQL Server fails on a second.
        if (!GivesOneRow(*e.query))
            sql.text =
                QStringLiteral("(WITH kelvo_one(v) AS (SELECT * FROM %1 AS kelvo_rows LIMIT 2) "
                               "SELECT tsql_one_row(count(*), max(v)) FROM kelvo_one)")
                    .arg(sql.text);
        return sql;
    }
    case ExprKind::CountStar:
        return {QStringLiteral("count(*)"), SqlType::Of(TypeKind::Int), false, false};
    case ExprKind::Function:
        return EmitFunctionCall(*this, e);
    case ExprKind::Cast:
        return EmitCast(e);
    case ExprKind::Case:
        return EmitCase(e);
    }
    return {};
}

Sql ExpressionEmitter::EmitSystemVariable(const Expr& e) {
    if (e.text == QLatin1String("@@VERSION"))
        return TextLiteral(
            QString::fromLatin1(kVersionText),
            SqlType::Of(TypeKind::NVarChar,
                        static_cast<int>(std::char_traits<char>::length(kVersionText))));
    // Values the session keeps, bound as it runs the statement.
    static const struct {
        const char* name;
        const char* parameter;
        TypeKind type;
        int length;
    } kSession[] = {
        {"@@ERROR", "$error", TypeKind::Int, -1},
        {"@@TRANCOUNT", "$trancount", TypeKind::Int, -1},
        {"@@SPID", "$spid", TypeKind::SmallInt, -1},
        {"@@SERVERNAME", "$servername", TypeKind::NVarChar, 128},
    };
    for (const auto& value : kSession) {
        if (e.text != QLatin1String(value.name))
            continue;
        if (ForPostgreSql())
            throw NotOnPostgreSql(e.line);
        state_.boundBySession = true;
        return {QString::fromLatin1(value.parameter), SqlType::Of(value.type, value.length), false,
                false};
    }
    throw Error(137, QStringLiteral("Must declare the scalar variable \"%1\".").arg(e.text),
                e.line);
}

Sql ExpressionEmitter::EmitNumber(const Expr& e) {
    QString text = e.text;
    if (text.startsWith(QLatin1String("-.")) || text.startsWith(QLatin1Char('.')))
        text.insert(text.indexOf(QLatin1Char('.')), QLatin1Char('0'));
    if (text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('0');
    if (text.contains(QLatin1Char('e')) || text.contains(QLatin1Char('E')))
        return Literal(text, SqlType::Of(TypeKind::Float), text.toDouble());
    // Decimals are held as doubles: a literal with more digits than a double keeps would come
    // back as another number.
    qsizetype significant = 0;
    bool leading = true;
    for (const QChar c : text) {
        leading = leading && (c == QLatin1Char('0') || !c.isDigit());
        significant += c.isDigit() && !leading ? 1 : 0;
    }
    bool wholeFits = false;
    text.toLongLong(&wholeFits);
    if (significant > 15 && !wholeFits)
        throw TsqlError(1007,
                        QStringLiteral("The number '%1' is out of the range for numeric "
                                       "representation (maximum precision 15).")
                            .arg(e.text),
                        e.line);
    if (const qsizetype dot = text.indexOf(QLatin1Char('.')); dot >= 0) {
        const int scale = static_cast<int>(text.size() - dot - 1);
        // 0.5 is decimal(1,1): a zero before the point is no digit.
        const bool zero =
            text.startsWith(QLatin1String("0.")) || text.startsWith(QLatin1String("-0."));
        const int digits =
            static_cast<int>(text.size()) - 1 - (text.startsWith('-') ? 1 : 0) - (zero ? 1 : 0);
        return Literal(text, SqlType::DecimalOf(std::max(digits, scale), scale), text.toDouble());
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // An integer literal beyond int is a decimal in SQL Server.
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return Literal(text, SqlType::DecimalOf(static_cast<int>(text.size()), 0),
                       ok ? QVariant(value) : QVariant(text.toDouble()));
    return Literal(text, SqlType::Of(TypeKind::Int), value);
}

Sql ExpressionEmitter::EmitLike(const Expr& e) {
    Sql value = Emit(*e.args[0]);
    const Sql pattern = Emit(*e.args[1]);
    // A date meets a pattern as its text in style 0, as SQL Server converts it.
    if (value.type.IsDate())
        value = Convert(value, SqlType::Of(TypeKind::VarChar, kMaxLength), -1);
    bool constant = value.constant && pattern.constant;
    bool unicode = value.type.IsUnicode() || pattern.type.IsUnicode();
    QString escape;
    if (e.args.size() > 2) {
        const Sql escapeSql = Emit(*e.args[2]);
        escape = escapeSql.text;
        constant = constant && escapeSql.constant;
        unicode = unicode || escapeSql.type.IsUnicode();
    }
    QString text;
    if (ForPostgreSql()) {
        // Case-insensitive matching of the pattern's translation into a regular expression,
        // which a constant pattern gets once; a non-Unicode value also matches without its
        // trailing blanks. ESCAPE NULL makes the match unknown.
        const QString subject =
            QLatin1String("lower(CAST(") + value.text + QLatin1String(" AS text))");
        const QString regex = QLatin1String(" COLLATE \"C\" ~ tsql_like_regex(") + pattern.text +
                              QLatin1String(", ") +
                              (escape.isEmpty() ? QLatin1String("NULL") : escape) +
                              QLatin1Char(')');
        QString match = subject + regex;
        if (!unicode)
            match = QLatin1Char('(') + match + QLatin1String(" OR rtrim(") + subject +
                    QLatin1String(", ' ')") + regex + QLatin1Char(')');
        if (!escape.isEmpty())
            match = QLatin1String("CASE WHEN (") + escape +
                    QLatin1String(") IS NULL THEN NULL ELSE ") + match + QLatin1String(" END");
        text = QLatin1Char('(') + (e.negated ? QLatin1String("NOT ") : QLatin1String("")) +
               QLatin1Char('(') + match + QLatin1String("))");
    } else if (unicode) {
        // Unicode pattern matching: trailing blanks count.
        text = QLatin1String("tsql_like(") + value.text + QLatin1String(", ") + pattern.text +
               (escape.isEmpty() ? QString() : QLatin1String(", ") + escape) +
               QLatin1String(", 1)");
        text = QLatin1Char('(') + (e.negated ? QLatin1String("NOT ") : QLatin1String("")) + text +
               QLatin1Char(')');
    } else {
        text = QLatin1Char('(') + value.text +
               (e.negated ? QLatin1String(" NOT LIKE ") : QLatin1String(" LIKE ")) + pattern.text +
               (escape.isEmpty() ? QString() : QLatin1String(" ESCAPE ") + escape) +
               QLatin1Char(')');
    }
    return {text, SqlType::Of(TypeKind::Bit), false, constant};
}

Sql ExpressionEmitter::EmitCase(const Expr& e, const std::function<Sql(const Sql&)>& mapResult) {
    size_t i = 0;
    bool constant = true;
    Sql base;
    std::vector<Sql> whens;
    std::vector<Sql> results;
    if (e.hasBase) {
        base = Emit(*e.args[0]);
        constant = base.constant;
        i = 1;
    }
    const size_t pairs = (e.args.size() - i - (e.hasElse ? 1 : 0)) / 2;
    SqlType type;
    SqlType compared = base.type;
    for (size_t k = 0; k < pairs; ++k, i += 2) {
        whens.push_back(Emit(*e.args[i]));
        results.push_back(Emit(*e.args[i + 1]));
        type = Higher(type, results.back().type);
        compared = Higher(compared, whens.back().type);
    }
    if (e.hasElse) {
        results.push_back(Emit(*e.args.back()));
        type = Higher(type, results.back().type);
    }
    QString sql = QStringLiteral("CASE");
    const bool textual = e.hasBase && TextComparison(base, {QString(), compared});
    if (e.hasBase) {
        if (!SameFamily(base.type, compared))
            base = Implicit(base, compared);
        if (textual)
            DropTrailingBlanks(base);
        sql += QLatin1Char(' ') + WithCollation(base);
    }
    // Every branch takes the type of highest precedence among them.
    for (Sql& result : results) {
        if (!SameFamily(result.type, type))
            result = Implicit(result, type);
        if (mapResult)
            result = mapResult(result);
    }
    if (mapResult)
        type = SqlType::Of(TypeKind::Bit);
    for (size_t k = 0; k < whens.size(); ++k) {
        Sql& when = whens[k];
        if (e.hasBase && !SameFamily(when.type, compared))
            when = Implicit(when, compared);
        if (textual)
            DropTrailingBlanks(when);
        sql += QLatin1String(" WHEN ") + when.text + QLatin1String(" THEN ") + results[k].text;
        constant = constant && when.constant && results[k].constant;
    }
    if (e.hasElse) {
        sql += QLatin1String(" ELSE ") + results.back().text;
        constant = constant && results.back().constant;
    }
    return {sql + QLatin1String(" END"), type, false, constant};
}

Sql ExpressionEmitter::EmitCast(const Expr& e) {
    const Sql value = Emit(*e.args[0]);
    int style = -1;
    if (e.args.size() > 1) {
        const Expr& styleExpr = *e.args[1];
        bool ok = false;
        style = styleExpr.text.toInt(&ok);
        if (styleExpr.kind != ExprKind::Number || !ok)
            throw Error(8116,
                        QStringLiteral("Argument data type is invalid for argument 3 of convert "
                                       "function."),
                        styleExpr.line);
    }
    SqlType type = TypeOf(e.type);
    // CAST and CONVERT without a length give a character type 30 characters.
    if (type.IsText() && !type.IsLarge() && e.type.length < 0)
        type.length = 30;
    if (type.kind == TypeKind::Decimal &&
        (type.precision < 1 || type.precision > 38 || type.scale > type.precision))
        throw Error(2750,
                    QStringLiteral("Column or parameter #1: Specified column precision %1 is "
                                   "greater than the maximum precision of 38.")
                        .arg(type.precision),
                    e.line);
    return Convert(value, type, style);
}

} // namespace kelvo::engine::tsql
