/*
 * Turns T-SQL control-of-flow statements into a flat vector of Statement records linked by jump
 * indices, which the session runs in order. ParseFlow decides from the first token or two whether
 * a statement is one of these. Conditions and values become one-row SELECT queries: a condition
 * becomes a CASE that yields 1 or 0, and an assigned value is cast to the variable's declared
 * type. IF and WHILE patch their own jumps once their bodies are read, using loops_ as a stack of
 * open loops. GOTO and RETURN jumps stay at -1 until FinishBatch resolves them against labels_, so
 * FinishBatch has to run after the batch's last statement is read. Variables declared here are
 * kept lower-cased in variables_, and SET looks up its target type there.
 */
#include "engine/tsql/TsqlFlowParser.h"

#include <algorithm>

namespace kelvo::engine::tsql {
namespace {

// Builds a bare node; callers fill in its type and arguments.
ExprPtr MakeExpr(ExprKind kind, int line, const QString& text = {}) {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->line = line;
    e->text = text;
    return e;
}

// A value converted to a variable's type as SET and SELECT assign it.
ExprPtr CastTo(ExprPtr value, const TypeName& type) {
    // The cast takes the value's line, and the value is its only argument.
    ExprPtr cast = MakeExpr(ExprKind::Cast, value->line);
    cast->type = type;
    cast->args.push_back(std::move(value));
    return cast;
}

// SELECT of the values, without FROM: one row.
QueryPtr OneRow(std::vector<ExprPtr> values) {
    auto query = std::make_unique<Query>();
    SelectCore core;
    for (ExprPtr& value : values) {
        SelectItem item;
        item.expr = std::move(value);
        core.items.push_back(std::move(item));
    }
    // A single core with no FROM, one select item per value, in the order given.
    query->cores.push_back(std::move(core));
    return query;
}

// 1 where the condition holds, 0 where it is false or unknown.
ExprPtr Truth(ExprPtr condition) {
    const int line = condition->line;
    // The arguments are the condition, the THEN result and the ELSE result. With hasElse set, an
    // unknown condition falls to the ELSE and yields 0, so the branch sees 0 or 1 and never NULL.
    ExprPtr e = MakeExpr(ExprKind::Case, line);
    e->hasElse = true;
    e->args.push_back(std::move(condition));
    e->args.push_back(MakeExpr(ExprKind::Number, line, QStringLiteral("1")));
    e->args.push_back(MakeExpr(ExprKind::Number, line, QStringLiteral("0")));
    return e;
}

// Declared ahead because expressions and queries search each other recursively.
bool ReadsAny(const Expr& e, const QStringList& variables);

// True when a select item, WHERE, HAVING or TOP of any core reads one of the variables; no other
// clause is searched.
bool ReadsAny(const Query& query, const QStringList& variables) {
    for (const SelectCore& core : query.cores) {
        for (const SelectItem& item : core.items) {
            if (item.expr && ReadsAny(*item.expr, variables))
                return true;
        }
        for (const Expr* part : {core.where.get(), core.having.get(), core.top.get()}) {
            if (part != nullptr && ReadsAny(*part, variables))
                return true;
        }
    }
    return false;
}

// Checks the node itself, then its subquery, then each argument, to any depth. Names are compared
// with e.text exactly, so the caller's list must match their case.
bool ReadsAny(const Expr& e, const QStringList& variables) {
    if (e.kind == ExprKind::Variable && variables.contains(e.text))
        return true;
    if (e.query && ReadsAny(*e.query, variables))
        return true;
    return std::any_of(e.args.begin(), e.args.end(), [&variables](const ExprPtr& arg) {
        return arg && ReadsAny(*arg, variables);
    });
}

} // namespace

// A target of -1, the default, marks a jump whose target is patched later: IF's skip, BREAK, GOTO
// and RETURN.
Statement FlowParser::Jump(int line, int target) const {
    Statement s;
    s.kind = StatementKind::Jump;
    s.line = line;
    s.info.jump = target;
    return s;
}

bool FlowParser::ParseFlow(std::vector<Statement>& out) {
    const Token& first = Peek();
    const int line = first.line;
    const QString word = first.upper;
    // The index the next pushed statement will take; labels, loops and branches record it so that
    // later jumps can point at it or patch it.
    const int here = static_cast<int>(out.size());
    // A label is a non-reserved word followed by a colon. It emits no statement and names the
    // index of whatever statement comes next, or the batch end if none does. Labels are keyed
    // lower-case, so Top: after TOP: fails with 132.
    if (IsSymbol(":", 1) && first.kind == TokenKind::Word && !IsReservedWord(word)) {
        const QString label = Advance().text.toLower();
        Advance();
        if (labels_.contains(label))
            throw TsqlError(132,
                            QStringLiteral("The label '%1' has already been declared. Label "
                                           "names must be unique within a query batch or stored "
                                           "procedure.")
                                .arg(first.text),
                            line);
        labels_.insert(label, here);
        return true;
    }
    if (word == QLatin1String("DECLARE")) {
        Advance();
        ParseDeclare();
        return true;
    }
    // Only SET followed by a variable is handled here; other SET forms fall through and return
    // false.
    if (word == QLatin1String("SET") && Peek(1).kind == TokenKind::Variable) {
        Advance();
        const Token& name = Peek();
        // The variable's declared type is looked up before its token is consumed; the value is
        // cast to it, as SELECT assignments are in MakeAssignment.
        TypeName type = VariableType(name);
        Advance();
        ExpectSymbol("=");
        Statement s;
        s.kind = StatementKind::Assign;
        s.line = line;
        s.info.variables << name.text.toLower();
        std::vector<ExprPtr> values;
        values.push_back(CastTo(ParseValue(), type));
        s.query = OneRow(std::move(values));
        out.push_back(std::move(s));
        return true;
    }
    if (word == QLatin1String("IF") || word == QLatin1String("WHILE")) {
        Advance();
        Statement branch;
        branch.kind = StatementKind::Branch;
        branch.line = line;
        std::vector<ExprPtr> values;
        // The Branch's info.jump is the index to go to when its query yields 0. It is patched
        // below once the body's extent is known.
        values.push_back(Truth(ParseCondition()));
        branch.query = OneRow(std::move(values));
        out.push_back(std::move(branch));
        if (word == QLatin1String("WHILE")) {
            // The loop is pushed before its body so that nested BREAK and CONTINUE can reach it.
            // Its top is the Branch itself, so CONTINUE evaluates the condition again.
            loops_.push_back({here, {}});
            ParseBody(out);
            // The body's last step jumps back to the condition. Example: a Branch at 5 and a body
            // at 6..8 put this jump at 9, end becomes 10, and the Branch and every BREAK then jump
            // to 10.
            out.push_back(Jump(line, here));
            const int end = static_cast<int>(out.size());
            out[here].info.jump = end;
            for (const int jump : loops_.back().breaks)
                out[jump].info.jump = end;
            loops_.pop_back();
            return true;
        }
        ParseBody(out);
        // With ELSE the layout is Branch, THEN body, skip jump, ELSE body. A false condition lands
        // just after the skip jump, and the end of the THEN body jumps past the ELSE body.
        if (AcceptWord("ELSE")) {
            const int skip = static_cast<int>(out.size());
            out.push_back(Jump(line));
            out[here].info.jump = static_cast<int>(out.size());
            ParseBody(out);
            out[skip].info.jump = static_cast<int>(out.size());
        } else {
            // Without ELSE a false condition jumps just past the body.
            out[here].info.jump = static_cast<int>(out.size());
        }
        return true;
    }
    // BEGIN followed by TRAN, TRANSACTION or DISTRIBUTED is not a block; it falls through to
    // return false.
    if (word == QLatin1String("BEGIN") && !IsWord("TRAN", 1) && !IsWord("TRANSACTION", 1) &&
        !IsWord("DISTRIBUTED", 1)) {
        Advance();
        // A block emits no statement of its own, only its contents. Each ParseBody reads one
        // statement and fails at END, so BEGIN END with nothing inside is refused. Semicolons
        // between statements are skipped.
        do {
            ParseBody(out);
            while (AcceptSymbol(";")) {
            }
        } while (!IsWord("END"));
        Advance();
        return true;
    }
    if (word == QLatin1String("BREAK") || word == QLatin1String("CONTINUE")) {
        const bool breaks = word == QLatin1String("BREAK");
        if (loops_.empty())
            throw TsqlError(breaks ? 135 : 136,
                            QStringLiteral("Cannot use a %1 statement outside the scope of a WHILE "
                                           "statement.")
                                .arg(word),
                            line);
        Advance();
        // BREAK's target is unknown until the loop ends, so its index is recorded in the innermost
        // loop for patching. CONTINUE jumps straight to that loop's Branch.
        out.push_back(Jump(line, breaks ? -1 : loops_.back().top));
        if (breaks)
            loops_.back().breaks.push_back(here);
        return true;
    }
    if (word == QLatin1String("GOTO")) {
        Advance();
        if (!IsNameToken())
            Fail();
        // The label may be declared later in the batch. The token is kept, with its line for error
        // 133, and the jump is resolved in FinishBatch.
        gotos_.emplace_back(here, Advance());
        out.push_back(Jump(line));
        return true;
    }
    if (word == QLatin1String("RETURN")) {
        Advance();
        // A value after RETURN belongs to a procedure; a batch returns none.
        if (Peek().kind != TokenKind::End && Peek().kind != TokenKind::Word && !IsSymbol(";"))
            throw TsqlError(178,
                            QStringLiteral("A RETURN statement with a return value cannot be used "
                                           "in this context."),
                            line);
        // RETURN ends the batch: FinishBatch patches this jump to the index past the last
        // statement.
        returns_.push_back(here);
        out.push_back(Jump(line));
        return true;
    }
    if (word == QLatin1String("PRINT")) {
        Advance();
        Statement s;
        s.kind = StatementKind::Print;
        s.line = line;
        // Every PRINT value is cast to nvarchar of kMaxLength, whatever its type.
        TypeName text;
        text.name = QStringLiteral("nvarchar");
        text.length = kMaxLength;
        text.line = line;
        std::vector<ExprPtr> values;
        values.push_back(CastTo(ParseValue(), text));
        s.query = OneRow(std::move(values));
        out.push_back(std::move(s));
        return true;
    }
    if (word == QLatin1String("RAISERROR")) {
        Advance();
        Statement s;
        s.kind = StatementKind::RaiseError;
        s.line = line;
        ExpectSymbol("(");
        std::vector<ExprPtr> values;
        do {
            values.push_back(ParseValue());
        } while (AcceptSymbol(","));
        ExpectSymbol(")");
        // Message, severity and state are required; fewer fail as a syntax error.
        if (values.size() < 3)
            Fail();
        // SQL Server takes up to 20 arguments after the message, severity and state.
        if (values.size() > 23)
            throw TsqlError(2747,
                            QStringLiteral("Too many substitution parameters for RAISERROR. "
                                           "Cannot exceed 20 substitution parameters."),
                            line);
        if (AcceptWord("WITH")) {
            do {
                if (!IsWord("NOWAIT") && !IsWord("LOG") && !IsWord("SETERROR"))
                    Fail();
                // Options are kept upper-case in the order written; any other word after WITH
                // fails.
                s.info.options << Advance().upper;
            } while (AcceptSymbol(","));
        }
        // Unlike SET and PRINT, the arguments are not cast and keep their own types.
        s.query = OneRow(std::move(values));
        out.push_back(std::move(s));
        return true;
    }
    return false;
}

void FlowParser::ParseDeclare() {
    do {
        const Token& name = Peek();
        // A name starting with @@ is a system variable and cannot be declared.
        if (name.kind != TokenKind::Variable || name.text.startsWith(QLatin1String("@@")))
            Fail();
        Advance();
        AcceptWord("AS");
        // TABLE and CURSOR variables are refused as a syntax error.
        if (IsWord("TABLE") || IsWord("CURSOR"))
            Fail();
        TypeName type = ParseType(false);
        if (type.name == QLatin1String("text") || type.name == QLatin1String("ntext") ||
            type.name == QLatin1String("image"))
            throw TsqlError(2739,
                            QStringLiteral("The text, ntext, and image data types are invalid "
                                           "for local variables."),
                            name.line);
        if (IsSymbol("="))
            throw TsqlError(139,
                            QStringLiteral("Cannot assign a default value to a local variable."),
                            name.line);
        // Names are keyed lower-case, so @X and @x are one variable, and declaring either a second
        // time fails with 134.
        const QString key = name.text.toLower();
        if (variables_.contains(key))
            throw TsqlError(134,
                            QStringLiteral("The variable name '%1' has already been declared. "
                                           "Variable names must be unique within a query batch "
                                           "or stored procedure.")
                                .arg(name.text),
                            name.line);
        // A character or binary variable declared without a length holds one.
        if (type.length < 0 && (type.name.endsWith(QLatin1String("char")) ||
                                type.name.endsWith(QLatin1String("binary"))))
            type.length = 1;
        variables_.insert(key, type);
    } while (AcceptSymbol(","));
}

// Reads exactly one statement after any semicolons. The end of input, END or ELSE in its place is
// a syntax failure, so IF, WHILE and ELSE each need a body.
void FlowParser::ParseBody(std::vector<Statement>& out) {
    while (AcceptSymbol(";")) {
    }
    if (Peek().kind == TokenKind::End || IsWord("END") || IsWord("ELSE"))
        Fail();
    ParseStatement(out);
}

void FlowParser::MakeAssignment(Statement& s) {
    const Query& query = *s.query;
    // A SELECT that assigns nothing is left as it is.
    if (std::all_of(query.cores.begin(), query.cores.end(),
                    [](const SelectCore& core) { return core.assigned.empty(); }))
        return;
    SelectCore& core = s.query->cores.front();
    // There must be a single core (no set operation), and every assigned entry must name a
    // variable; otherwise the statement fails with 141.
    if (query.cores.size() != 1 ||
        std::any_of(core.assigned.begin(), core.assigned.end(),
                    [](const AssignedVariable& assigned) { return assigned.name.isEmpty(); }))
        throw TsqlError(141,
                        QStringLiteral("A SELECT statement that assigns a value to a variable "
                                       "must not be combined with data-retrieval operations."),
                        s.line);
    s.kind = StatementKind::Assign;
    for (const AssignedVariable& assigned : core.assigned)
        s.info.variables << assigned.name.toLower();
    // SQL Server assigns item by item and row by row, so that a value can read what the items
    // and rows before it assigned (SELECT @list = @list + name FROM t). The statement runs as
    // one query, which sees the values from before it; such a statement is refused rather than
    // answered differently.
    if ((!core.from.empty() || core.items.size() > 1) && ReadsAny(*s.query, s.info.variables))
        throw TsqlError(50000,
                        QStringLiteral("A SELECT that assigns a variable and reads a variable it "
                                       "assigns is available for one variable and no FROM clause "
                                       "only; use SET, or a loop."),
                        s.line);
    // Items and assigned entries are matched by index, so the code expects one assigned entry per
    // item. Each value is cast to its variable's type, as SET does.
    for (size_t i = 0; i < core.items.size(); ++i)
        core.items[i].expr = CastTo(std::move(core.items[i].expr), core.assigned[i].type);
}

void FlowParser::FinishBatch(std::vector<Statement>& out) {
    // Labels are looked up lower-cased, as ParseFlow stored them. A label written at the batch's
    // end points at out.size(), past the last statement.
    for (auto& [jump, label] : gotos_) {
        const auto found = labels_.constFind(label.text.toLower());
        if (found == labels_.constEnd())
            throw TsqlError(133,
                            QStringLiteral("A GOTO statement references the label '%1' but the "
                                           "label has not been declared.")
                                .arg(label.text),
                            label.line);
        out[jump].info.jump = *found;
    }
    // Every RETURN jumps past the last statement, so the batch stops there.
    for (const int jump : returns_)
        out[jump].info.jump = static_cast<int>(out.size());
}

} // namespace kelvo::engine::tsql
