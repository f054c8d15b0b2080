#pragma once

#include <QString>

#include <vector>

// Tokens of a T-SQL batch.

namespace kelvo::engine::tsql {

enum class TokenKind {
    End,
    Word,       // an unquoted name or keyword
    QuotedName, // [name] or "name"
    String,     // 'text'
    NString,    // N'text'
    Number,     // 12, 1.5, 1e3
    Binary,     // 0x1F
    NamedParameter,
    PositionalParameter,
    Variable, // @name, @@name
    Symbol,   // operators and punctuation
};

struct Token {
    TokenKind kind = TokenKind::End;
    QString text;  // names without brackets or quotes, strings unescaped, symbols as written
    QString upper; // Word: the text in upper case
    int line = 1;
};

// Splits a batch into tokens (comments and blanks dropped); the last token is End. Line breaks
// are CR LF, LF or a lone CR. Throws TsqlError for an unclosed string, name or comment and for
// a character outside the language.
std::vector<Token> Tokenize(const QString& batch);

// T-SQL's reserved keywords (upper case): never a bare name, never an implicit alias.
bool IsReservedWord(const QString& upper);

} // namespace kelvo::engine::tsql
