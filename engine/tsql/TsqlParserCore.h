#pragma once

#include "engine/tsql/TsqlAst.h"
#include "engine/tsql/TsqlLexer.h"

#include <QHash>

#include <algorithm>
#include <vector>

// What every part of the batch parser shares: the position in the batch's tokens, the syntax
// error SQL Server gives, names, object names and type names. The parts are separate objects
// over one TokenStream, so each reads on where the other stopped.

namespace kelvo::engine::tsql {

struct TokenStream {
    std::vector<Token> tokens; // ends with an End token
    size_t position = 0;
    int nesting = 0;
    // The batch's variables declared so far, by their lower-case name with its @.
    QHash<QString, TypeName> variables;
};

class ParserCore {
protected:
    explicit ParserCore(TokenStream& stream)
        : t_(stream.tokens), p_(stream.position), nesting_(stream.nesting),
          variables_(stream.variables) {}

    // One level deeper for as long as it lives; Deeper() adds another (a link of a chain).
    class Nesting {
    public:
        explicit Nesting(ParserCore& parser) : parser_(parser), start_(parser.nesting_) {
            Deeper();
        }
        ~Nesting() { parser_.nesting_ = start_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
        void Deeper();

    private:
        ParserCore& parser_;
        int start_;
    };

    const Token& Peek(size_t ahead = 0) const { return t_[std::min(p_ + ahead, t_.size() - 1)]; }
    // The token read last (the first one before anything is read).
    const Token& Previous() const { return t_[p_ > 0 ? p_ - 1 : 0]; }
    const Token& Advance() {
        const Token& token = t_[p_];
        if (p_ + 1 < t_.size())
            ++p_;
        return token;
    }
    bool IsWord(const char* upper, size_t ahead = 0) const {
        const Token& token = Peek(ahead);
        return token.kind == TokenKind::Word && token.upper == QLatin1String(upper);
    }
    bool IsSymbol(const char* symbol, size_t ahead = 0) const {
        const Token& token = Peek(ahead);
        return token.kind == TokenKind::Symbol && token.text == QLatin1String(symbol);
    }
    bool AcceptWord(const char* upper) {
        if (!IsWord(upper))
            return false;
        Advance();
        return true;
    }
    bool AcceptSymbol(const char* symbol) {
        if (!IsSymbol(symbol))
            return false;
        Advance();
        return true;
    }
    void ExpectWord(const char* upper) {
        if (!AcceptWord(upper))
            Fail();
    }
    void ExpectSymbol(const char* symbol) {
        if (!AcceptSymbol(symbol))
            Fail();
    }
    bool IsNameToken(size_t ahead = 0) const {
        const Token& token = Peek(ahead);
        return token.kind == TokenKind::QuotedName ||
               (token.kind == TokenKind::Word && !IsReservedWord(token.upper));
    }

    // 102 near the next token, or near the one just read.
    [[noreturn]] void Fail() const { Fail(p_); }
    [[noreturn]] void FailAtPrevious() const { Fail(p_ - 1); }

    QString ParseName();
    // [database.][owner.]name with empty parts allowed (master..sysdatabases).
    ObjectName ParseObjectName();
    // `declaration`: a column's type, whose unknown name SQL Server reports differently.
    TypeName ParseType(bool declaration);
    // The declared variable a token names: 137 when there is none.
    const TypeName& VariableType(const Token& token) const;

private:
    [[noreturn]] void Fail(size_t index) const;
    int ParsePositiveInteger();

    const std::vector<Token>& t_;
    size_t& p_;
    int& nesting_;

protected:
    QHash<QString, TypeName>& variables_;
};

} // namespace kelvo::engine::tsql
