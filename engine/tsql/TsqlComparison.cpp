#include "engine/tsql/TsqlComparison.h"

#include "engine/tsql/TsqlCasting.h"
#include "engine/tsql/TsqlDialect.h"
#include "engine/tsql/TsqlTranslator.h"

#include <utility>

namespace kelvo::engine::tsql {
namespace {

const char* OperatorName(const QString& op) {
    static const std::pair<const char*, const char*> names[] = {
        {"=", "equal to"},     {"<>", "not equal to"},          {"<", "less than"},
        {">", "greater than"}, {"<=", "less than or equal to"}, {">=", "greater than or equal to"},
        {"+", "add"}};
    for (const auto& [symbol, name] : names) {
        if (op == QLatin1String(symbol))
            return name;
    }
    return "comparison";
}

bool SameDateForm(const Sql& a, const Sql& b) {
    return ForPostgreSql() && a.dateForm != 0 && a.dateForm == b.dateForm;
}

const char* CollationFor(const SqlType& a, const SqlType& b) {
    return a.IsDate() || b.IsDate() ? "TSQLDATE" : "TSQL";
}

// A text computed on PostgreSQL, whose collation comes from what it was computed from (byte
// order for texts made of dates): beside a column's it would leave the comparison without one.
bool ComputedText(const Sql& value) {
    return ForPostgreSql() && !value.column && !value.literal && value.type.IsText();
}

// The left operand of a comparison: a plain column keeps its own collation, anything else
// compares as SQL Server text (or datetime) does. Two values of one date form compare byte by
// byte, which PostgreSQL does far faster than in the text collation.
QString ComparisonOperand(const Sql& value, const Sql& other) {
    if (SameDateForm(value, other))
        return QLatin1Char('(') + value.text + QLatin1String(") COLLATE \"C\"");
    if (value.column || (other.column && !ComputedText(value)) || value.type.IsNumeric() ||
        other.type.IsNumeric() || value.type.kind == TypeKind::Null ||
        (ForPostgreSql() && !value.type.IsKnown() && !other.type.IsKnown()))
        return value.text;
    return QLatin1Char('(') + value.text + QLatin1String(") COLLATE ") +
           QLatin1String(CollationFor(value.type, other.type));
}

// A computed value that is the same for every row: PostgreSQL works it out once when it is a
// subquery of its own, where it would otherwise compute it for each row.
void OncePerStatement(Sql& value) {
    if (ForPostgreSql() && value.constant && !value.literal &&
        value.text.contains(QLatin1Char('(')))
        value.text = QLatin1String("(SELECT ") + value.text + QLatin1Char(')');
}

// SUBSTRING(col, 1, n) = <row-independent value> holds only for values of col that start with
// that value, so the column's index can narrow the rows first. SUBSTRING accepts only character
// data, and the text collation orders an ASCII prefix before all its extensions.
QString PrefixRange(ExpressionEmitter& emitter, const Expr& side, const Sql& value) {
    if (side.kind != ExprKind::Function || side.userFunction ||
        side.text != QLatin1String("SUBSTRING") || side.args.size() != 3 || !value.constant ||
        !value.type.IsText() || !value.ascii)
        return QString();
    const Expr& column = *side.args[0];
    const Expr& start = *side.args[1];
    if (column.kind != ExprKind::Column || start.kind != ExprKind::Number ||
        start.text != QLatin1String("1") || side.args[2]->kind != ExprKind::Number)
        return QString();
    const Sql name = emitter.Emit(column);
    if (!name.type.IsText())
        return QString();
    // PostgreSQL indexes a text key without its trailing blanks, which the prefix holds as well.
    const QString key =
        ForPostgreSql() ? QLatin1String("rtrim(") + name.text + QLatin1Char(')') : name.text;
    return QLatin1Char('(') + key + QLatin1String(" >= ") + value.text + QLatin1String(" AND ") +
           key + QLatin1String(" < (") + value.text +
           (ForPostgreSql() ? QLatin1String(" || chr(65535)))")
                            : QLatin1String(" || char(65535)))"));
}

} // namespace

bool TextComparison(const Sql& a, const Sql& b) {
    const auto textual = [](const SqlType& type) {
        return type.IsText() || !type.IsKnown();
    };
    return ForPostgreSql() && (a.type.IsText() || b.type.IsText()) && textual(a.type) &&
           textual(b.type) && a.type.kind != TypeKind::Null && b.type.kind != TypeKind::Null;
}

void DropTrailingBlanks(Sql& value) {
    if (value.literal && !value.value.toString().endsWith(QLatin1Char(' ')))
        return;
    value.text = QLatin1String("rtrim(") + value.text + QLatin1Char(')');
}

void DropTrailingBlanks(Sql& a, Sql& b) {
    if (!TextComparison(a, b))
        return;
    DropTrailingBlanks(a);
    DropTrailingBlanks(b);
}

void Unify(Sql& left, Sql& right, const QString& op, int line) {
    if (left.type.IsLarge() || right.type.IsLarge())
        throw TsqlError(
            402,
            QStringLiteral("The data types %1 and %2 are incompatible in the %3 operator.")
                .arg(left.type.Name(), right.type.Name(), QLatin1String(OperatorName(op))),
            line);
    if (SameFamily(left.type, right.type))
        return;
    const SqlType target = Higher(left.type, right.type);
    if (!SameFamily(left.type, target))
        left = Implicit(left, target);
    if (!SameFamily(right.type, target))
        right = Implicit(right, target);
}

Sql Compared(Sql& left, Sql& right, const QString& op, int line) {
    Unify(left, right, op, line);
    if (!left.constant || !right.constant) {
        OncePerStatement(left);
        OncePerStatement(right);
    }
    // Values of one date form have no trailing blanks that could differ.
    if (!SameDateForm(left, right))
        DropTrailingBlanks(left, right);
    Sql result;
    result.type = SqlType::Of(TypeKind::Bit);
    result.constant = left.constant && right.constant;
    const QString rightText = left.column && ComputedText(right) && !SameDateForm(left, right)
                                  ? QLatin1Char('(') + right.text + QLatin1String(") COLLATE TSQL")
                                  : right.text;
    result.text = QLatin1Char('(') + ComparisonOperand(left, right) + QLatin1Char(' ') + op +
                  QLatin1Char(' ') + rightText + QLatin1Char(')');
    return result;
}

Sql EmitCompare(ExpressionEmitter& emitter, const Expr& e) {
    if (emitter.State().decided.contains(&e))
        return {QStringLiteral("(1 = 1)"), SqlType::Of(TypeKind::Bit)};
    Sql left = emitter.Emit(*e.args[0]);
    Sql right = emitter.Emit(*e.args[1]);
    Sql result = Compared(left, right, e.text, e.line);
    if (e.text == QLatin1String("=")) {
        if (const QString range = PrefixRange(emitter, *e.args[0], right); !range.isEmpty())
            result.text =
                QLatin1Char('(') + range + QLatin1String(" AND ") + result.text + QLatin1Char(')');
        else if (const QString other = PrefixRange(emitter, *e.args[1], left); !other.isEmpty())
            result.text =
                QLatin1Char('(') + other + QLatin1String(" AND ") + result.text + QLatin1Char(')');
    }
    return result;
}

Sql EmitBetween(ExpressionEmitter& emitter, const Expr& e) {
    Sql value = emitter.Emit(*e.args[0]);
    Sql low = emitter.Emit(*e.args[1]);
    Sql high = emitter.Emit(*e.args[2]);
    Unify(value, low, QStringLiteral(">="), e.line);
    Unify(value, high, QStringLiteral("<="), e.line);
    if (!value.constant) {
        OncePerStatement(low);
        OncePerStatement(high);
    }
    if (TextComparison(value, low) || TextComparison(value, high)) {
        DropTrailingBlanks(value);
        DropTrailingBlanks(low);
        DropTrailingBlanks(high);
    }
    Sql operand = value;
    if (!SameDateForm(value, high))
        operand.dateForm = 0;
    return {QLatin1Char('(') + ComparisonOperand(operand, low) +
                (e.negated ? QLatin1String(" NOT BETWEEN ") : QLatin1String(" BETWEEN ")) +
                low.text + QLatin1String(" AND ") + high.text + QLatin1Char(')'),
            SqlType::Of(TypeKind::Bit), false, value.constant && low.constant && high.constant};
}

Sql EmitInList(ExpressionEmitter& emitter, const Expr& e) {
    Sql value = emitter.Emit(*e.args[0]);
    std::vector<Sql> items;
    SqlType target = value.type;
    for (size_t i = 1; i < e.args.size(); ++i) {
        items.push_back(emitter.Emit(*e.args[i]));
        target = Higher(target, items.back().type);
    }
    bool constant = value.constant;
    QStringList texts;
    SqlType itemType;
    for (Sql& item : items) {
        Sql left = value;
        Unify(left, item, QStringLiteral("="), e.line);
        if (!SameFamily(item.type, target))
            item = Implicit(item, target);
        texts << item.text;
        constant = constant && item.constant;
        if (!itemType.IsKnown())
            itemType = item.type;
    }
    if (!SameFamily(value.type, target))
        value = Implicit(value, target);
    if (TextComparison(value, {QString(), itemType})) {
        texts.clear();
        for (Sql& item : items) {
            DropTrailingBlanks(item);
            texts << item.text;
        }
        DropTrailingBlanks(value);
    }
    return {QLatin1Char('(') + ComparisonOperand(value, {QString(), itemType}) +
                (e.negated ? QLatin1String(" NOT IN (") : QLatin1String(" IN (")) +
                texts.join(QLatin1String(", ")) + QLatin1String("))"),
            SqlType::Of(TypeKind::Bit), false, constant};
}

Sql EmitInQuery(ExpressionEmitter& emitter, const Expr& e) {
    Sql value = emitter.Emit(*e.args[0]);
    Sql rows = emitter.Context().Subquery(*e.query);
    Sql probe = rows;
    Unify(value, probe, QStringLiteral("="), e.line);
    QString list = rows.text;
    if (!SameFamily(rows.type, value.type)) {
        // The subquery's values convert: read them through a named row source.
        Sql column{QStringLiteral("kelvo_in.c"), rows.type, true, false};
        list = QLatin1String("(WITH kelvo_in(c) AS ") + rows.text + QLatin1String(" SELECT ") +
               Implicit(column, value.type).text + QLatin1String(" FROM kelvo_in)");
    } else if (TextComparison(value, rows)) {
        list = QLatin1String("(WITH kelvo_in(c) AS ") + rows.text +
               QLatin1String(" SELECT rtrim(c) FROM kelvo_in)");
    }
    if (TextComparison(value, rows))
        DropTrailingBlanks(value);
    return {QLatin1Char('(') + ComparisonOperand(value, {}) +
                (e.negated ? QLatin1String(" NOT IN ") : QLatin1String(" IN ")) + list +
                QLatin1Char(')'),
            SqlType::Of(TypeKind::Bit), false, false};
}

} // namespace kelvo::engine::tsql
