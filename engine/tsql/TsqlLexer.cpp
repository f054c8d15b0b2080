/*
 * Splits a T-SQL batch into tokens in one forward pass. Tokenize builds a Lexer over the batch,
 * and Run alternates SkipBlanksAndComments and Next until the text ends, then appends an End
 * token. Next picks the token kind from the first one or two characters and hands off to
 * Delimited, NumberText, Name or SymbolText, which all advance the shared position. Only Step
 * counts line breaks, so each token carries the line it starts on. Malformed input throws
 * TsqlError with a SQL Server message number, and IsReservedWord is a separate lookup on
 * upper-case words.
 */
#include "engine/tsql/TsqlLexer.h"

#include "engine/tsql/TsqlTranslator.h"

#include <QSet>

namespace kelvo::engine::tsql {
namespace {

// The # may start a name, so a name such as #t lexes as a word.
bool IsNameStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('#');
}

// After the first character, digits, @ and $ are also allowed.
bool IsNamePart(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#') ||
           c == QLatin1Char('@') || c == QLatin1Char('$');
}

// Accepts only 0 to 9, unlike QChar::isDigit, which also accepts digits of other scripts.
bool IsAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsHexDigit(QChar c) {
    return IsAsciiDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Message 102, naming the text that no token can start with.
TsqlError SyntaxError(const QString& near, int line) {
    return TsqlError(102, QStringLiteral("Incorrect syntax near '%1'.").arg(near), line);
}

class Lexer {
public:
    // Keeps a reference to text, so the string must outlive the Lexer.
    explicit Lexer(const QString& text) : s_(text) {}

    // Blanks and comments are skipped before each token, so a batch that ends in a comment still
    // ends cleanly. The End token takes the line where the text ended, e.g. 3 after two line
    // breaks.
    std::vector<Token> Run() {
        std::vector<Token> tokens;
        while (true) {
            SkipBlanksAndComments();
            if (pos_ >= s_.size()) {
                tokens.push_back({TokenKind::End, QString(), QString(), line_});
                return tokens;
            }
            tokens.push_back(Next());
        }
    }

private:
    // Returns a null QChar past the end, so a one- or two-character lookahead never reads out of
    // range and simply fails to match.
    QChar At(qsizetype i) const { return i < s_.size() ? s_[i] : QChar(); }

    // Advances over one character, counting CR LF, LF and a lone CR as one line break.
    void Step() {
        const QChar c = s_[pos_++];
        if (c == QLatin1Char('\r')) {
            if (At(pos_) == QLatin1Char('\n'))
                ++pos_;
            ++line_;
        } else if (c == QLatin1Char('\n')) {
            ++line_;
        }
    }

    void SkipBlanksAndComments() {
        while (pos_ < s_.size()) {
            const QChar c = s_[pos_];
            if (c.isSpace()) {
                Step();
            } else if (c == QLatin1Char('-') && At(pos_ + 1) == QLatin1Char('-')) {
                // A line comment stops before its line break, so Step still counts that break.
                while (pos_ < s_.size() && s_[pos_] != QLatin1Char('\r') &&
                       s_[pos_] != QLatin1Char('\n'))
                    ++pos_;
            } else if (c == QLatin1Char('/') && At(pos_ + 1) == QLatin1Char('*')) {
                SkipBlockComment();
            } else {
                return;
            }
        }
    }

    // Block comments nest in T-SQL.
    void SkipBlockComment() {
        const int startLine = line_;
        int depth = 0;
        while (pos_ < s_.size()) {
            if (s_[pos_] == QLatin1Char('/') && At(pos_ + 1) == QLatin1Char('*')) {
                ++depth;
                pos_ += 2;
            } else if (s_[pos_] == QLatin1Char('*') && At(pos_ + 1) == QLatin1Char('/')) {
                pos_ += 2;
                if (--depth == 0)
                    return;
            } else {
                // Other characters go through Step, so line numbers stay right after a comment
                // that spans several lines.
                Step();
            }
        }
        // An unterminated comment is reported at the line where it began, not at the end of the
        // text.
        throw TsqlError(113, QStringLiteral("Missing end comment mark '*/'."), startLine);
    }

    // Reads up to the closing delimiter; a doubled delimiter stands for itself.
    QString Delimited(QChar close, const char* what) {
        const int startLine = line_;
        QString text;
        while (pos_ < s_.size()) {
            if (s_[pos_] == close) {
                // A doubled delimiter adds one delimiter and reading goes on, so 'it''s' gives
                // it's.
                if (At(pos_ + 1) == close) {
                    text += close;
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                return text;
            }
            // Copies whatever Step consumed, so a CR LF inside a string keeps both characters
            // while it counts as one line.
            const qsizetype before = pos_;
            Step();
            text += s_.mid(before, pos_ - before);
        }
        // The message shows the text read so far and the line of the opening delimiter.
        throw TsqlError(105,
                        QStringLiteral("Unclosed quotation mark after the %1 '%2'.")
                            .arg(QString::fromLatin1(what), text),
                        startLine);
    }

    Token Next() {
        Token token;
        token.line = line_;
        const QChar c = s_[pos_];
        const QChar next = At(pos_ + 1);
        // This test runs before the name test, so N followed by a quote starts a Unicode string,
        // while N alone is a word.
        if ((c == QLatin1Char('N') || c == QLatin1Char('n')) && next == QLatin1Char('\'')) {
            pos_ += 2;
            token.kind = TokenKind::NString;
            token.text = Delimited(QLatin1Char('\''), "character string");
        } else if (c == QLatin1Char('\'')) {
            ++pos_;
            token.kind = TokenKind::String;
            token.text = Delimited(QLatin1Char('\''), "character string");
        } else if (c == QLatin1Char('[')) {
            ++pos_;
            token.kind = TokenKind::QuotedName;
            token.text = Delimited(QLatin1Char(']'), "name");
        } else if (c == QLatin1Char('"')) {
            ++pos_;
            token.kind = TokenKind::QuotedName;
            token.text = Delimited(QLatin1Char('"'), "name");
        } else if (c == QLatin1Char('0') &&
                   (next == QLatin1Char('x') || next == QLatin1Char('X'))) {
            // This test runs before the number test. The text keeps only the hex digits, so 0x1F
            // gives 1F and a bare 0x gives empty text.
            const qsizetype start = pos_;
            pos_ += 2;
            while (pos_ < s_.size() && IsHexDigit(s_[pos_]))
                ++pos_;
            token.kind = TokenKind::Binary;
            token.text = s_.mid(start + 2, pos_ - start - 2);
        } else if (IsAsciiDigit(c) || (c == QLatin1Char('.') && IsAsciiDigit(next))) {
            token.kind = TokenKind::Number;
            token.text = NumberText();
        } else if (c == QLatin1Char(':') && IsNameStart(next)) {
            // The text of a named parameter omits the colon.
            ++pos_;
            token.kind = TokenKind::NamedParameter;
            token.text = Name();
        } else if (c == QLatin1Char('?')) {
            ++pos_;
            token.kind = TokenKind::PositionalParameter;
            token.text = QStringLiteral("?");
        } else if (c == QLatin1Char('@')) {
            // The text keeps the @ or @@ prefix, and a lone @ yields the text @.
            const qsizetype start = pos_;
            ++pos_;
            if (At(pos_) == QLatin1Char('@'))
                ++pos_;
            while (pos_ < s_.size() && IsNamePart(s_[pos_]))
                ++pos_;
            token.kind = TokenKind::Variable;
            token.text = s_.mid(start, pos_ - start);
        } else if (IsNameStart(c)) {
            token.kind = TokenKind::Word;
            token.text = Name();
            // upper holds the upper-case form for keyword matching, while text keeps the original
            // case.
            token.upper = token.text.toUpper();
        } else {
            token.kind = TokenKind::Symbol;
            token.text = SymbolText();
        }
        return token;
    }

    QString Name() {
        const qsizetype start = pos_;
        while (pos_ < s_.size() && IsNamePart(s_[pos_]))
            ++pos_;
        return s_.mid(start, pos_ - start);
    }

    // Reads digits, an optional fraction and an optional exponent, so 1.5e-3 is one token and 1.e5
    // is another.
    QString NumberText() {
        const qsizetype start = pos_;
        while (IsAsciiDigit(At(pos_)))
            ++pos_;
        if (At(pos_) == QLatin1Char('.')) {
            ++pos_;
            while (IsAsciiDigit(At(pos_)))
                ++pos_;
        }
        if ((At(pos_) == QLatin1Char('e') || At(pos_) == QLatin1Char('E'))) {
            qsizetype p = pos_ + 1;
            if (At(p) == QLatin1Char('+') || At(p) == QLatin1Char('-'))
                ++p;
            // The exponent is taken only when a digit follows the e and its optional sign, so in
            // 1e the number is 1 and the e starts a word.
            if (IsAsciiDigit(At(p))) {
                pos_ = p;
                while (IsAsciiDigit(At(pos_)))
                    ++pos_;
            }
        }
        return s_.mid(start, pos_ - start);
    }

    QString SymbolText() {
        // Two-character operators are tried first, so <= is not split into < and =.
        static const char* const pairs[] = {"<>", "!=", "<=", ">=", "!<", "!>"};
        for (const char* pair : pairs) {
            if (s_[pos_] == QLatin1Char(pair[0]) && At(pos_ + 1) == QLatin1Char(pair[1])) {
                pos_ += 2;
                return QString::fromLatin1(pair);
            }
        }
        static const QString singles = QStringLiteral("+-*/%=<>(),.;:&|^~");
        const QChar c = s_[pos_];
        // Any other character, such as a lone !, fails with message 102 at the current line.
        if (!singles.contains(c))
            throw SyntaxError(QString(c), line_);
        ++pos_;
        return QString(c);
    }

    const QString& s_;
    // Index of the next unread character.
    qsizetype pos_ = 0;
    // Lines count from 1.
    int line_ = 1;
};

} // namespace

std::vector<Token> Tokenize(const QString& batch) {
    // The temporary Lexer reads batch by reference and lives only for this call, while the
    // returned tokens hold their own copies of the text.
    return Lexer(batch).Run();
}

// Expects an upper-case word such as Token::upper; the lookup is case-sensitive, so "select" is
// not found.
bool IsReservedWord(const QString& upper) {
    // The set is built on the first call only, and later calls just look words up.
    static const QSet<QString> words = [] {
        static const char* const list[] = {
            "ADD",
            "ALL",
            "ALTER",
            "AND",
            "ANY",
            "AS",
            "ASC",
            "AUTHORIZATION",
            "BACKUP",
            "BEGIN",
            "BETWEEN",
            "BREAK",
            "BROWSE",
            "BULK",
            "BY",
            "CASCADE",
            "CASE",
            "CHECK",
            "CHECKPOINT",
            "CLOSE",
            "CLUSTERED",
            "COALESCE",
            "COLLATE",
            "COLUMN",
            "COMMIT",
            "COMPUTE",
            "CONSTRAINT",
            "CONTAINS",
            "CONTAINSTABLE",
            "CONTINUE",
            "CONVERT",
            "CREATE",
            "CROSS",
            "CURRENT",
            "CURRENT_DATE",
            "CURRENT_TIME",
            "CURRENT_TIMESTAMP",
            "CURRENT_USER",
            "CURSOR",
            "DATABASE",
            "DBCC",
            "DEALLOCATE",
            "DECLARE",
            "DEFAULT",
            "DELETE",
            "DENY",
            "DESC",
            "DISK",
            "DISTINCT",
            "DISTRIBUTED",
            "DOUBLE",
            "DROP",
            "DUMMY",
            "DUMP",
            "ELSE",
            "END",
            "ERRLVL",
            "ESCAPE",
            "EXCEPT",
            "EXEC",
            "EXECUTE",
            "EXISTS",
            "EXIT",
            "FETCH",
            "FILE",
            "FILLFACTOR",
            "FOR",
            "FOREIGN",
            "FREETEXT",
            "FREETEXTTABLE",
            "FROM",
            "FULL",
            "FUNCTION",
            "GOTO",
            "GRANT",
            "GROUP",
            "HAVING",
            "HOLDLOCK",
            "IDENTITY",
            "IDENTITY_INSERT",
            "IDENTITYCOL",
            "IF",
            "IN",
            "INDEX",
            "INNER",
            "INSERT",
            "INTERSECT",
            "INTO",
            "IS",
            "JOIN",
            "KEY",
            "KILL",
            "LEFT",
            "LIKE",
            "LINENO",
            "LOAD",
            "NATIONAL",
            "NOCHECK",
            "NONCLUSTERED",
            "NOT",
            "NULL",
            "NULLIF",
            "OF",
            "OFF",
            "OFFSETS",
            "ON",
            "OPEN",
            "OPENDATASOURCE",
            "OPENQUERY",
            "OPENROWSET",
            "OPENXML",
            "OPTION",
            "OR",
            "ORDER",
            "OUTER",
            "OVER",
            "PERCENT",
            "PLAN",
            "PRECISION",
            "PRIMARY",
            "PRINT",
            "PROC",
            "PROCEDURE",
            "PUBLIC",
            "RAISERROR",
            "READ",
            "READTEXT",
            "RECONFIGURE",
            "REFERENCES",
            "REPLICATION",
            "RESTORE",
            "RESTRICT",
            "RETURN",
            "REVOKE",
            "RIGHT",
            "ROLLBACK",
            "ROWCOUNT",
            "ROWGUIDCOL",
            "RULE",
            "SAVE",
            "SCHEMA",
            "SELECT",
            "SESSION_USER",
            "SET",
            "SETUSER",
            "SHUTDOWN",
            "SOME",
            "STATISTICS",
            "SYSTEM_USER",
            "TABLE",
            "TEXTSIZE",
            "THEN",
            "TO",
            "TOP",
            "TRAN",
            "TRANSACTION",
            "TRIGGER",
            "TRUNCATE",
            "TSEQUAL",
            "UNION",
            "UNIQUE",
            "UPDATE",
            "UPDATETEXT",
            "USE",
            "USER",
            "VALUES",
            "VARYING",
            "VIEW",
            "WAITFOR",
            "WHEN",
            "WHERE",
            "WHILE",
            "WITH",
            "WRITETEXT",
        };
        QSet<QString> set;
        for (const char* word : list)
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words.contains(upper);
}

} // namespace kelvo::engine::tsql
