/*
 * Translates T-SQL built-in function calls into SQL text for the backing database, SQLite or
 * PostgreSQL as ForPostgreSql says, and gives each result SQL Server's type. EmitFunctionCall
 * sends user functions to a udf_ name and every other call to a FunctionEmitter. Its Emit
 * dispatches on the name against upper-case spellings, checks the argument count, and emits
 * arguments through the shared ExpressionEmitter into args_. Helpers such as DateArgument and
 * Implicit rewrite entries of args_ in place before Call or Joined reads them, so conversions must
 * come between EmitArgs and building the text. Aggregates emit their argument inside an
 * AggregateArgument scope, which raises the shared EmitState's aggregate depth meanwhile.
 */
#include "engine/tsql/TsqlCasting.h"
#include "engine/tsql/TsqlComparison.h"
#include "engine/tsql/TsqlDateTime.h"
#include "engine/tsql/TsqlDecimal.h"
#include "engine/tsql/TsqlDialect.h"
#include "engine/tsql/TsqlExpressions.h"
#include "engine/tsql/TsqlTranslator.h"

#include <optional>

// The built-in functions: each checks its arguments as SQL Server does when it compiles the call
// and gives its result SQL Server's type.

namespace kelvo::engine::tsql {
namespace {

TsqlError Error(int number, const QString& message, int line) {
    return TsqlError(number, message, line);
}

// Passes when the count lies in [min, max]. A fixed count fails with 174 and a range with 189,
// naming the function lower-cased; for example, LEFT('a') fails with 174, saying 2 arguments are
// required.
void RequireArguments(const Expr& e, size_t min, size_t max) {
    const size_t count = e.args.size();
    if (count >= min && count <= max)
        return;
    const QString name = e.text.toLower();
    if (min == max)
        throw Error(174,
                    QStringLiteral("The %1 function requires %2 argument(s).")
                        .arg(name, QString::number(min)),
                    e.line);
    throw Error(189,
                QStringLiteral("The %1 function requires %2 to %3 arguments.")
                    .arg(name, QString::number(min), QString::number(max)),
                e.line);
}

// The date part must be written as a bare one-part name, as in DATEADD(day, ...), which the parser
// reads as a column; a quoted string or a dotted name is error 155. Weekday is accepted only by
// DATEPART. The result is the canonical part name as a quoted SQL literal, which callers compare
// with 'day' in quotes.
QString DatePartArgument(const Expr& e) {
    const Expr& arg = *e.args[0];
    const QString function = e.text.toLower();
    // The name as written, for the error message.
    const QString written = arg.parts.isEmpty() ? arg.text : arg.parts.first();
    std::optional<DatePart> part;
    if (arg.kind == ExprKind::Column && arg.parts.size() == 1)
        part = DatePartFromName(arg.parts.first().toStdString());
    if (!part || (*part == DatePart::Weekday && function != QLatin1String("datepart")))
        throw Error(155,
                    QStringLiteral("'%1' is not a recognized %2 option.").arg(written, function),
                    arg.line);
    return QLatin1Char('\'') + QLatin1String(DatePartName(*part)) + QLatin1Char('\'');
}

// A non-negative integer literal argument, for lengths and positions known before the run.
std::optional<int> Count(const Expr& e) {
    // Only a Number literal that parses as an int counts. A fraction, a negative value, a variable
    // or any computed expression gives nullopt, which leaves the choice to run time.
    bool ok = false;
    const int value = e.text.toInt(&ok);
    if (e.kind != ExprKind::Number || !ok || value < 0)
        return std::nullopt;
    return value;
}

// The character type a string function returns for its argument: nvarchar for Unicode text,
// varchar otherwise, with the length when known.
SqlType StringResult(const SqlType& argument, int length = -1) {
    // Example: an nvarchar(50) argument asked for length 5000 gives nvarchar(4000); with no length
    // given it keeps 50. A length of 0 becomes 1.
    SqlType type = SqlType::Of(argument.IsUnicode() ? TypeKind::NVarChar : TypeKind::VarChar);
    const int limit = argument.IsUnicode() ? 4000 : 8000;
    if (length >= 0)
        type.length = std::min(length, limit);
    else if (argument.IsText() && !argument.IsLarge())
        type.length = argument.length;
    if (type.length == 0)
        type.length = 1;
    return type;
}

// DATALENGTH's second argument: the type's size, -1 for a code-page text, -2 for Unicode.
int DataLengthCode(const SqlType& type) {
    // A decimal's size grows with its precision: 1-9 digits take 5 bytes, 10-19 take 9, 20-28 take
    // 13, and more take 17. A kind not listed that is not text gives 0.
    switch (type.kind) {
    case TypeKind::Bit:
    case TypeKind::TinyInt:
        return 1;
    case TypeKind::SmallInt:
        return 2;
    case TypeKind::Int:
    case TypeKind::SmallMoney:
    case TypeKind::Real:
    case TypeKind::SmallDateTime:
        return 4;
    case TypeKind::BigInt:
    case TypeKind::Money:
    case TypeKind::Float:
    case TypeKind::DateTime:
        return 8;
    case TypeKind::Decimal:
        return type.precision <= 9 ? 5 : type.precision <= 19 ? 9 : type.precision <= 28 ? 13 : 17;
    default:
        return type.IsUnicode() ? -2 : type.IsText() ? -1 : 0;
    }
}

// Emits one built-in call. args_ holds the emitted arguments from the index EmitArgs was given, so
// after EmitArgs(1) args_[0] is the call's second argument.
class FunctionEmitter {
public:
    FunctionEmitter(ExpressionEmitter& emitter, const Expr& e) : emitter_(emitter), e_(e) {}

    Sql Emit();

private:
    void EmitArgs(size_t from = 0) {
        for (size_t i = from; i < e_.args.size(); ++i)
            args_.push_back(emitter_.Emit(*e_.args[i]));
    }
    QString Joined() const {
        QStringList texts;
        for (const Sql& arg : args_)
            texts << arg.text;
        return texts.join(QLatin1String(", "));
    }
    // A call is constant only when every argument is; a call with no arguments counts as constant.
    bool AllConstant() const {
        for (const Sql& arg : args_) {
            if (!arg.constant)
                return false;
        }
        return true;
    }
    // Builds name(arg, ...) from args_ as it stands now, so any conversion already applied to
    // args_ shows in the text.
    Sql Call(const char* function, const SqlType& type) const {
        return {QLatin1String(function) + QLatin1Char('(') + Joined() + QLatin1Char(')'), type,
                false, AllConstant()};
    }
    Sql Text(const QString& text, const SqlType& type) const {
        return {text, type, false, AllConstant()};
    }
    // A string function of its first argument: ASCII in, ASCII out.
    Sql OfFirst(Sql sql) const {
        sql.ascii = args_[0].ascii;
        return sql;
    }
    // Character functions accept character data (and, converted, numbers); a date fails as on
    // SQL Server with 8116 for SUBSTRING.
    void RequireCharacterArgument(const char* function) const {
        // Any known type other than character or binary fails with 8116, for example a datetime or
        // an int; an unknown type passes.
        const SqlType& type = args_[0].type;
        if (type.IsKnown() && !type.IsText() && !type.IsBinary())
            throw Error(8116,
                        QStringLiteral("Argument data type %1 is invalid for argument 1 of %2 "
                                       "function.")
                            .arg(type.Name(), QLatin1String(function)),
                        e_.line);
    }
    // A character argument is replaced in args_ by its conversion to datetime (style -1), so a
    // later Joined() uses the converted text too. The returned copy reflects the conversion.
    Sql DateArgument(size_t index) {
        Sql& arg = args_[index];
        if (arg.type.IsText())
            arg = Convert(arg, SqlType::Of(TypeKind::DateTime), -1);
        return arg;
    }
    Sql Aggregate(const char* function, std::optional<SqlType> type);
    std::optional<Sql> ExactAggregate(Sql sql);
    Sql IsNull();
    Sql Coalesce();

    ExpressionEmitter& emitter_;
    const Expr& e_;
    std::vector<Sql> args_;
};

Sql FunctionEmitter::Aggregate(const char* function, std::optional<SqlType> type) {
    RequireArguments(e_, 1, 1);
    {
        // The inner block raises the aggregate depth only while the argument is emitted; it drops
        // again before the rest of the call is built.
        const AggregateArgument inside(emitter_.State());
        EmitArgs();
    }
    const Sql& arg = args_[0];
    // SUM and AVG add numbers only.
    if ((e_.text == QLatin1String("SUM") || e_.text == QLatin1String("AVG")) &&
        (arg.type.IsText() || arg.type.IsDate()))
        throw Error(8117,
                    QStringLiteral("Operand data type %1 is invalid for %2 operator.")
                        .arg(arg.type.Name(), e_.text.toLower()),
                    e_.line);
    // MIN and MAX of a character expression order it in the text collation, as a column's
    // values are.
    const bool ordered = QLatin1String(function) == QLatin1String("max") ||
                         QLatin1String(function) == QLatin1String("min");
    // For other aggregates the argument's text is used as it stands.
    QString value = ordered ? ExpressionEmitter::WithCollation(arg) : arg.text;
    // DISTINCT texts are told apart as they compare: without trailing blanks.
    if (e_.distinct && ForPostgreSql() && arg.type.IsText()) {
        Sql trimmed = arg;
        DropTrailingBlanks(trimmed);
        value = ExpressionEmitter::WithCollation(trimmed);
    }
    // Without a given type the result takes the argument's type, except that bit becomes int, so
    // MAX of a bit column is an int. The result is never marked constant.
    SqlType result = type.value_or(arg.type);
    if (!type && result.kind == TypeKind::Bit)
        result.kind = TypeKind::Int;
    return {QLatin1String(function) + QLatin1Char('(') +
                (e_.distinct ? QLatin1String("DISTINCT ") : QLatin1String("")) + value +
                QLatin1Char(')'),
            result, false, false};
}

// SUM and AVG (as Aggregate made them) of decimal or money on the values' digits: a decimal's sum
// is decimal(38, s), its average decimal(38, max(s, 6)) cut there; money stays money. SQLite takes
// the scales as arguments, which a DISTINCT aggregate cannot have: that one sums as before.
std::optional<Sql> FunctionEmitter::ExactAggregate(Sql sql) {
    const bool average = e_.text == QLatin1String("AVG");
    const SqlType arg = sql.type;
    const bool money = arg.kind == TypeKind::Money || arg.kind == TypeKind::SmallMoney;
    // Anything but decimal or money returns nullopt, as does a DISTINCT aggregate outside
    // PostgreSQL; the caller then keeps its own text.
    if ((!money && arg.kind != TypeKind::Decimal) || (e_.distinct && !ForPostgreSql()))
        return std::nullopt;
    // Examples: money uses scale 4 and keeps its type. A decimal(10, 2) SUM becomes
    // decimal(kMaxDecimalDigits, 2) and its AVG decimal(kMaxDecimalDigits, 6). An AVG of
    // decimal(10, 8) keeps scale 8.
    const int scale = money ? 4 : arg.scale;
    const int resultScale = money || !average ? scale : std::max(scale, 6);
    if (!money)
        sql.type = SqlType::DecimalOf(kMaxDecimalDigits, resultScale);
    // On PostgreSQL the aggregate text is kept; only the average is cut to the result scale with
    // trunc.
    if (ForPostgreSql()) {
        if (average)
            sql.text = QStringLiteral("trunc(%1, %2)").arg(sql.text, QString::number(resultScale));
        return sql;
    }
    // On SQLite the text is rebuilt from the raw argument. For example, AVG of a decimal(10, 2)
    // column x gives tsql_avg_exact(x, 2, 6, 0); the last flag is 1 for money.
    sql.text = QStringLiteral("tsql_%1_exact(%2, %3, %4, %5)")
                   .arg(average ? QLatin1String("avg") : QLatin1String("sum"), args_[0].text,
                        QString::number(scale), QString::number(resultScale),
                        QString::number(money ? 1 : 0));
    return sql;
}

// ISNULL has the type of its first argument: the replacement converts to it.
Sql FunctionEmitter::IsNull() {
    RequireArguments(e_, 2, 2);
    EmitArgs();
    // When the first argument is a NULL literal, the replacement's type is used, so ISNULL(NULL,
    // 5) takes 5's type.
    const SqlType type = args_[0].type.kind == TypeKind::Null ? args_[1].type : args_[0].type;
    Sql replacement = args_[1];
    const SqlType& other = replacement.type;
    // The replacement fits when both are text and either the first type's length is unknown or
    // max, or the replacement has a definite length within it. A fixed type needs a fixed
    // replacement of the same length; a varying one needs no more. Example: for varchar(10), a
    // varchar(4) replacement fits; for char(4), only a char(4) replacement fits.
    const bool fits = type.IsText() && other.IsText() &&
                      (type.length < 0 || type.length == kMaxLength ||
                       (other.length > 0 && other.length != kMaxLength &&
                        (type.IsFixed() ? other.IsFixed() && other.length == type.length
                                        : other.length <= type.length)));
    // A replacement that does not fit is converted to the first argument's type, unless it is NULL
    // or both share a non-text kind. Example: a varchar(20) replacement for a varchar(10) column
    // is converted to varchar(10).
    if (type.IsKnown() && other.kind != TypeKind::Null && !fits &&
        !(type.kind == other.kind && !type.IsText()))
        replacement = Convert(replacement, type, -1);
    Sql result{QLatin1String("ifnull(") + args_[0].text + QLatin1String(", ") + replacement.text +
                   QLatin1Char(')'),
               type, false, AllConstant()};
    // A date form or blanks (an empty text is no blank): still one form.
    const QString blanks = replacement.value.toString();
    // Example: a first argument of form 19 and a replacement literal of two blanks give form 19 +
    // 100 * 3 = 319.
    if (args_[0].dateForm > 0 && args_[0].dateForm < 100 && replacement.literal &&
        replacement.type.IsText() && blanks.count(QLatin1Char(' ')) == blanks.size())
        result.dateForm = args_[0].dateForm + 100 * (static_cast<int>(blanks.size()) + 1);
    return result;
}

// COALESCE takes the type of highest precedence among its arguments; each converts to it, and a
// text that is not a number fails with 245 when it is reached.
Sql FunctionEmitter::Coalesce() {
    // COALESCE checks its own count: fewer than two arguments is error 189.
    if (e_.args.size() < 2)
        throw Error(189, QStringLiteral("The coalesce function requires 2 to n arguments."),
                    e_.line);
    EmitArgs();
    // Starting from an empty type, Higher folds in each argument's type. Each argument outside the
    // winning type's family is then converted implicitly.
    SqlType type;
    for (const Sql& arg : args_)
        type = Higher(type, arg.type);
    for (Sql& arg : args_) {
        if (!SameFamily(arg.type, type))
            arg = Implicit(arg, type);
    }
    return Call("coalesce", type);
}

Sql FunctionEmitter::Emit() {
    const QString& name = e_.text;
    // DISTINCT is accepted only on COUNT, SUM, AVG, MIN and MAX; on any other function it is error
    // 102.
    if (e_.distinct && name != QLatin1String("COUNT") && name != QLatin1String("SUM") &&
        name != QLatin1String("AVG") && name != QLatin1String("MIN") &&
        name != QLatin1String("MAX"))
        throw Error(102, QStringLiteral("Incorrect syntax near 'DISTINCT'."), e_.line);

    if (name == QLatin1String("GETDATE")) {
        RequireArguments(e_, 0, 0);
        // SQL Server reads the clock once for the statement; PostgreSQL would call the
        // function again for each row but for a subquery's single answer.
        return {ForPostgreSql() && emitter_.Context().TakesSubqueries()
                    ? QStringLiteral("(SELECT tsql_getdate())")
                    : QStringLiteral("tsql_getdate()"),
                SqlType::Of(TypeKind::DateTime)};
    }
    if (name == QLatin1String("DATEDIFF") || name == QLatin1String("DATEADD")) {
        // Arguments are emitted from the second one, so args_[0] is the start date (DATEDIFF) or
        // the number to add (DATEADD), and args_[1] is the end date or the date.
        RequireArguments(e_, 3, 3);
        const QString part = DatePartArgument(e_);
        EmitArgs(1);
        const bool diff = name == QLatin1String("DATEDIFF");
        if (diff) {
            DateArgument(0);
            DateArgument(1);
            // Days between canonical datetimes: PostgreSQL's own date arithmetic.
            if (ForPostgreSql() && part == QLatin1String("'day'"))
                return Text(QStringLiteral("(CAST(substr(%2, 1, 10) AS date) - "
                                           "CAST(substr(%1, 1, 10) AS date))")
                                .arg(args_[0].text, args_[1].text),
                            SqlType::Of(TypeKind::Int));
            return Text(QLatin1String("tsql_datediff(") + part + QLatin1String(", ") + Joined() +
                            QLatin1Char(')'),
                        SqlType::Of(TypeKind::Int));
        }
        // The date is the third argument, converted from text to datetime if needed. The result
        // keeps a date argument's type and is datetime otherwise.
        const Sql date = DateArgument(1);
        const SqlType type = date.type.IsDate() ? date.type : SqlType::Of(TypeKind::DateTime);
        // Adding no days to a datetime, which is stored in its canonical form, leaves it.
        if (part == QLatin1String("'day'") && e_.args[1]->kind == ExprKind::Number &&
            e_.args[1]->text == QLatin1String("0") && date.type.kind == TypeKind::DateTime) {
            Sql same = date;
            same.column = false;
            return same;
        }
        // On PostgreSQL the days are added to a timestamp, and the sum is formatted back to the
        // canonical text with milliseconds.
        if (ForPostgreSql() && part == QLatin1String("'day'") && date.type.IsDate())
            return Text(QStringLiteral("to_char(CAST(%2 AS timestamp) + CAST(%1 AS integer) * "
                                       "interval '1 day', 'YYYY-MM-DD HH24:MI:SS.MS')")
                            .arg(args_[0].text, date.text),
                        type);
        return Text(QLatin1String("tsql_dateadd(") + part + QLatin1String(", ") + Joined() +
                        QLatin1Char(')'),
                    type);
    }
    if (name == QLatin1String("DATEPART")) {
        RequireArguments(e_, 2, 2);
        const QString part = DatePartArgument(e_);
        EmitArgs(1);
        // The date (second argument) is converted from text if needed; the part was validated
        // above.
        DateArgument(0);
        return Text(QLatin1String("tsql_datepart(") + part + QLatin1String(", ") + Joined() +
                        QLatin1Char(')'),
                    SqlType::Of(TypeKind::Int));
    }
    if (name == QLatin1String("YEAR") || name == QLatin1String("MONTH") ||
        name == QLatin1String("DAY")) {
        RequireArguments(e_, 1, 1);
        EmitArgs();
        DateArgument(0);
        // These work as DATEPART, with the function name as the part: YEAR(d) gives
        // tsql_datepart('year', d).
        return Text(QLatin1String("tsql_datepart('") + name.toLower() + QLatin1String("', ") +
                        args_[0].text + QLatin1Char(')'),
                    SqlType::Of(TypeKind::Int));
    }
    if (name == QLatin1String("ISNULL"))
        return IsNull();
    if (name == QLatin1String("COALESCE"))
        return Coalesce();
    if (name == QLatin1String("NULLIF")) {
        RequireArguments(e_, 2, 2);
        EmitArgs();
        // Arguments of different families are both converted to the higher type. The result keeps
        // the first argument's type after that conversion.
        if (!SameFamily(args_[0].type, args_[1].type)) {
            const SqlType target = Higher(args_[0].type, args_[1].type);
            for (Sql& arg : args_)
                arg = Implicit(arg, target);
        }
        // Equal as SQL Server compares: texts in the collation, without trailing blanks.
        if (TextComparison(args_[0], args_[1])) {
            // Blanks are dropped only from the copies being compared; the value returned is the
            // first argument as it was. So NULLIF('a  ', 'a') is NULL, while NULLIF('a  ', 'b')
            // returns 'a  ' with its blanks.
            Sql left = args_[0];
            Sql right = args_[1];
            DropTrailingBlanks(left, right);
            return Text(QLatin1String("CASE WHEN ") + ExpressionEmitter::WithCollation(left) +
                            QLatin1String(" = ") + right.text + QLatin1String(" THEN NULL ELSE ") +
                            args_[0].text + QLatin1String(" END"),
                        args_[0].type);
        }
        // Texts that TextComparison does not claim still collate the first operand for nullif's
        // equality.
        if (args_[0].type.IsText() && args_[1].type.IsText())
            args_[0].text = ExpressionEmitter::WithCollation(args_[0]);
        return Call("nullif", args_[0].type);
    }
    if (name == QLatin1String("SUBSTRING")) {
        RequireArguments(e_, 3, 3);
        EmitArgs();
        RequireCharacterArgument("substring");
        // Start and length count here only when written as literals.
        const std::optional<int> start = Count(*e_.args[1]);
        const std::optional<int> length = Count(*e_.args[2]);
        // A literal length sizes the result: SUBSTRING of a varchar(100) with length 10 is
        // varchar(10). Otherwise the result takes the argument's length.
        const SqlType type = StringResult(args_[0].type, length.value_or(-1));
        // SQLite's substr counts characters from 1 as SUBSTRING does, for positive positions.
        if (args_[0].type.IsText() && start && *start >= 1 && length)
            return OfFirst(Call("substr", type));
        return OfFirst(Call("tsql_substring", type));
    }
    if (name == QLatin1String("LEFT") || name == QLatin1String("RIGHT")) {
        RequireArguments(e_, 2, 2);
        EmitArgs();
        const bool left = name == QLatin1String("LEFT");
        const std::optional<int> count = Count(*e_.args[1]);
        const SqlType type = StringResult(args_[0].type, count.value_or(-1));
        // A literal count of 1 or more on text uses the native function. A count of 0, a negative
        // count or a computed count goes to tsql_left or tsql_right.
        if (args_[0].type.IsText() && count && *count > 0) {
            // SQLite holds at most 10^9 bytes of text and counts a start before that from the
            // wrong end.
            const int last = std::min(*count, 1000000000);
            return OfFirst(Text(
                left ? QStringLiteral("substr(%1, 1, %2)")
                           .arg(args_[0].text, QString::number(*count))
                : ForPostgreSql()
                    ? QStringLiteral("right(%1, %2)").arg(args_[0].text, QString::number(*count))
                    : QStringLiteral("substr(%1, -%2)").arg(args_[0].text, QString::number(last)),
                type));
        }
        return OfFirst(Call(left ? "tsql_left" : "tsql_right", type));
    }
    if (name == QLatin1String("LEN")) {
        RequireArguments(e_, 1, 1);
        EmitArgs();
        // Trailing blanks are not counted and leading ones are: LEN(' ab  ') is 3.
        if (args_[0].type.IsText() && !args_[0].type.IsLarge())
            return Text(QLatin1String("length(rtrim(") + args_[0].text + QLatin1String(", ' '))"),
                        SqlType::Of(TypeKind::Int));
        // A number or date counts the characters of its text: 1.50 has four, a datetime those
        // of style 0.
        if (args_[0].type.IsNumeric() || args_[0].type.IsDate())
            args_[0] = Convert(args_[0], SqlType::Of(TypeKind::VarChar, kMaxLength), -1);
        // Other types, such as large text or binary, go to tsql_len unchanged.
        return Call("tsql_len", SqlType::Of(TypeKind::Int));
    }
    if (name == QLatin1String("DATALENGTH")) {
        RequireArguments(e_, 1, 1);
        EmitArgs();
        // The code tells tsql_datalength how to size the value: a decimal(12, 2) passes 9, and an
        // nvarchar passes -2.
        return Text(QStringLiteral("tsql_datalength(%1, %2)")
                        .arg(args_[0].text, QString::number(DataLengthCode(args_[0].type))),
                    SqlType::Of(TypeKind::Int));
    }
    if (name == QLatin1String("CHAR")) {
        RequireArguments(e_, 1, 1);
        EmitArgs();
        return Call("tsql_char", SqlType::Of(TypeKind::Char, 1));
    }
    if (name == QLatin1String("NCHAR")) {
        RequireArguments(e_, 1, 1);
        EmitArgs();
        // PostgreSQL's chr and SQLite's char both turn a code point into one character, typed
        // nchar(1).
        return Call(ForPostgreSql() ? "chr" : "char", SqlType::Of(TypeKind::NChar, 1));
    }
    if (name == QLatin1String("UNICODE")) {
        RequireArguments(e_, 1, 1);
        EmitArgs();
        return Call("unicode", SqlType::Of(TypeKind::Int));
    }
    if (name == QLatin1String("LTRIM") || name == QLatin1String("RTRIM")) {
        RequireArguments(e_, 1, 1);
        EmitArgs();
        // Only spaces are trimmed; a tab stays. The result keeps the argument's length.
        return OfFirst(Text(QLatin1String(name == QLatin1String("LTRIM") ? "ltrim(" : "rtrim(") +
                                args_[0].text + QLatin1String(", ' ')"),
                            StringResult(args_[0].type)));
    }
    if (name == QLatin1String("UPPER") || name == QLatin1String("LOWER")) {
        RequireArguments(e_, 1, 1);
        EmitArgs();
        return OfFirst(Call(name == QLatin1String("UPPER") ? "tsql_upper" : "tsql_lower",
                            StringResult(args_[0].type)));
    }
    if (name == QLatin1String("REPLACE")) {
        RequireArguments(e_, 3, 3);
        EmitArgs();
        // The result is sized at the type's limit, nvarchar(4000) or varchar(8000), since the
        // replaced text may grow.
        return Call("tsql_replace",
                    StringResult(args_[0].type, args_[0].type.IsUnicode() ? 4000 : 8000));
    }
    if (name == QLatin1String("CHARINDEX")) {
        RequireArguments(e_, 2, 3);
        EmitArgs();
        return Call("tsql_charindex", SqlType::Of(TypeKind::Int));
    }
    if (name == QLatin1String("REPLICATE")) {
        RequireArguments(e_, 2, 2);
        EmitArgs();
        // The result is always varchar(8000), or nvarchar(4000) for Unicode, because StringResult
        // caps a Unicode length at 4000.
        return Call("tsql_replicate", StringResult(args_[0].type, 8000));
    }
    if (name == QLatin1String("SPACE")) {
        RequireArguments(e_, 1, 1);
        EmitArgs();
        // SPACE(n) is REPLICATE of one blank n times, typed varchar(8000).
        return Text(QLatin1String("tsql_replicate(' ', ") + args_[0].text + QLatin1Char(')'),
                    SqlType::Of(TypeKind::VarChar, 8000));
    }
    if (name == QLatin1String("ABS")) {
        RequireArguments(e_, 1, 1);
        EmitArgs();
        return Call("abs", args_[0].type);
    }
    if (name == QLatin1String("ROUND")) {
        RequireArguments(e_, 2, 3);
        EmitArgs();
        Sql rounded = Call("tsql_round", args_[0].type);
        // The result keeps the decimal's precision: 748.58 rounded to thousands overflows.
        const SqlType& type = args_[0].type;
        // Only a decimal with a known precision of at most 15 is wrapped: the rounded value passes
        // through tsql_to_decimal with the argument's precision and scale.
        if (type.kind == TypeKind::Decimal && type.precision > 0 && type.precision <= 15)
            rounded.text = QStringLiteral("tsql_to_decimal(%1, %2, %3, 'expression')")
                               .arg(rounded.text, QString::number(type.precision),
                                    QString::number(type.scale));
        return rounded;
    }
    if (name == QLatin1String("FLOOR") || name == QLatin1String("CEILING")) {
        RequireArguments(e_, 1, 1);
        EmitArgs();
        return Call(name == QLatin1String("FLOOR") ? "tsql_floor" : "tsql_ceiling", args_[0].type);
    }
    if (name == QLatin1String("SCOPE_IDENTITY")) {
        RequireArguments(e_, 0, 0);
        // Not marked constant, unlike the default for Sql.
        return {QStringLiteral("tsql_identity()"), SqlType::Of(TypeKind::Int), false, false};
    }
    if (name == QLatin1String("COUNT"))
        return Aggregate("count", SqlType::Of(TypeKind::Int));
    if (name == QLatin1String("SUM")) {
        Sql sum = Aggregate("sum", std::nullopt);
        if (std::optional<Sql> exact = ExactAggregate(sum))
            return *exact;
        // A sum of int, smallint or tinyint is an int and fails when it leaves it.
        if (sum.type.IsInteger() && sum.type.kind != TypeKind::BigInt) {
            sum.text = QStringLiteral("tsql_to_int(%1, 32)").arg(sum.text);
            sum.type = SqlType::Of(TypeKind::Int);
        }
        return sum;
    }
    if (name == QLatin1String("MAX"))
        return Aggregate("max", std::nullopt);
    if (name == QLatin1String("MIN"))
        return Aggregate("min", std::nullopt);
    if (name == QLatin1String("AVG")) {
        // AVG goes through tsql_avg unless the exact path takes it.
        Sql average = Aggregate("tsql_avg", std::nullopt);
        return ExactAggregate(average).value_or(average);
    }
    // Any other name is error 195, naming the last part as written.
    throw Error(195,
                QStringLiteral("'%1' is not a recognized built-in function name.")
                    .arg(e_.parts.isEmpty() ? e_.text : e_.parts.last()),
                e_.line);
}

} // namespace

Sql EmitFunctionCall(ExpressionEmitter& emitter, const Expr& e) {
    // User functions get no argument or type checks: the result type is unknown, and the call is
    // not constant.
    if (e.userFunction) {
        QStringList args;
        for (const ExprPtr& arg : e.args)
            args << emitter.Emit(*arg).text;
        // The storage side registers a database's native functions under this name.
        const QString sqlName = QLatin1String("udf_") + e.parts.last().toLower();
        // Each call appends its pair, so a function called twice is listed twice. Only the last
        // part forms the SQLite name, so a.f and b.f both map to udf_f.
        emitter.State().userFunctions.append({sqlName, e.parts.join(QLatin1Char('.'))});
        return {sqlName + QLatin1Char('(') + args.join(QLatin1String(", ")) + QLatin1Char(')'),
                SqlType(), false, false};
    }
    return FunctionEmitter(emitter, e).Emit();
}

} // namespace kelvo::engine::tsql
