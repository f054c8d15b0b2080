#include "engine/tsql/TsqlCommandParser.h"

#include <QSet>

namespace kelvo::engine::tsql {

CommandParser::CommandParser(TokenStream& stream) : ParserCore(stream) {}

void CommandParser::ParseExec(Statement& s) {
    s.kind = StatementKind::Exec;
    s.info.objectName = ParseObjectName().name;
    if (!AtArgument())
        return;
    do {
        if (Peek().kind == TokenKind::Variable) {
            if (!IsSymbol("=", 1))
                throw TsqlError(
                    137,
                    QStringLiteral("Must declare the scalar variable \"%1\".").arg(Peek().text),
                    Peek().line);
            const QString name = Advance().text.mid(1);
            Advance();
            s.info.namedArguments.append({name, ParseArgumentValue()});
        } else {
            s.info.arguments.append(ParseArgumentValue());
        }
        if (IsWord("OUTPUT") || IsWord("OUT"))
            Fail();
    } while (AcceptSymbol(","));
}

bool CommandParser::AtArgument() const {
    const Token& token = Peek();
    switch (token.kind) {
    case TokenKind::String:
    case TokenKind::NString:
    case TokenKind::QuotedName:
    case TokenKind::Number:
    case TokenKind::Variable:
        return true;
    case TokenKind::Word:
        return token.upper == QLatin1String("NULL") || !IsReservedWord(token.upper);
    case TokenKind::Symbol:
        return token.text == QLatin1String("-");
    default:
        return false;
    }
}

QVariant CommandParser::ParseArgumentValue() {
    const Token& token = Peek();
    if (token.kind == TokenKind::String || token.kind == TokenKind::NString ||
        token.kind == TokenKind::QuotedName) {
        return Advance().text;
    }
    if (token.kind == TokenKind::Word && token.upper == QLatin1String("NULL")) {
        Advance();
        return QVariant();
    }
    if (token.kind == TokenKind::Word && !IsReservedWord(token.upper))
        return Advance().text; // a bare name passes as a string, as in SQL Server
    const bool negative = AcceptSymbol("-");
    const Token& number = Peek();
    if (number.kind != TokenKind::Number)
        Fail();
    Advance();
    bool ok = false;
    const qlonglong integer = number.text.toLongLong(&ok);
    if (ok)
        return negative ? -integer : integer;
    const double value = number.text.toDouble(&ok);
    if (!ok)
        FailAtPrevious();
    return negative ? -value : value;
}

void CommandParser::ParseDbcc(Statement& s) {
    Advance();
    s.kind = StatementKind::Dbcc;
    if (Peek().kind != TokenKind::Word)
        Fail();
    s.info.objectName = Advance().upper;
    if (AcceptSymbol("(")) {
        if (!IsSymbol(")")) {
            do {
                s.info.arguments.append(ParseArgumentValue());
            } while (AcceptSymbol(","));
        }
        ExpectSymbol(")");
    }
    if (AcceptWord("WITH"))
        ParseOptionWords(s.info.options);
}

void CommandParser::ParseOptionWords(QStringList& options) {
    do {
        if (Peek().kind != TokenKind::Word)
            Fail();
        options << Advance().upper;
    } while (AcceptSymbol(","));
}

void CommandParser::ParseBackup(Statement& s) {
    Advance();
    if (AcceptWord("DATABASE")) {
        s.kind = StatementKind::BackupDatabase;
        s.info.objectName = ParseName();
        ExpectWord("TO");
        ParseDevice(s);
        return;
    }
    ExpectWord("LOG");
    s.kind = StatementKind::BackupLog;
    s.info.objectName = ParseName();
    ExpectWord("WITH");
    ParseOptionWords(s.info.options);
}

void CommandParser::ParseRestore(Statement& s) {
    Advance();
    if (AcceptWord("DATABASE")) {
        s.kind = StatementKind::RestoreDatabase;
        s.info.objectName = ParseName();
    } else if (IsWord("HEADERONLY") || IsWord("FILELISTONLY") || IsWord("VERIFYONLY")) {
        s.kind = StatementKind::RestoreInfo;
        s.info.objectName = Advance().upper;
    } else {
        Fail();
    }
    ExpectWord("FROM");
    ParseDevice(s);
}

// DISK = 'path' [WITH option [, option]...], an option a word or word = value.
void CommandParser::ParseDevice(Statement& s) {
    ExpectWord("DISK");
    ExpectSymbol("=");
    if (Peek().kind != TokenKind::String && Peek().kind != TokenKind::NString)
        Fail();
    s.info.arguments.append(Advance().text);
    if (!AcceptWord("WITH"))
        return;
    do {
        if (Peek().kind != TokenKind::Word)
            Fail();
        const QString name = Advance().upper;
        if (AcceptSymbol("="))
            s.info.namedArguments.append({name, ParseArgumentValue()});
        else
            s.info.options << name;
    } while (AcceptSymbol(","));
}

// SET options are accepted where they keep the semantics this engine has.
void CommandParser::ParseSet(Statement& s) {
    Advance();
    s.kind = StatementKind::SetOption;
    if (Peek().kind != TokenKind::Word)
        Fail();
    const QString option = Advance().upper;
    s.info.objectName = option;
    if (option == QLatin1String("IDENTITY_INSERT")) {
        s.info.options << ParseObjectName().name;
    } else if (option == QLatin1String("LOCK_TIMEOUT")) {
        // Milliseconds a write waits for the writers before it; -1 for as long as it takes.
        const bool negative = AcceptSymbol("-");
        if (Peek().kind != TokenKind::Number)
            Fail();
        bool whole = false;
        const int value = Advance().text.toInt(&whole);
        if (!whole || (negative && value != 1))
            FailAtPrevious();
        s.info.options << QString::number(negative ? -1 : value);
        return;
    } else if (option == QLatin1String("DATEFORMAT")) {
        // Date texts are read year first; other orders would change what they mean.
        if (!IsWord("YMD"))
            Fail();
        s.info.options << Advance().upper;
        return;
    } else {
        static const QSet<QString> any = {
            QStringLiteral("NOCOUNT"),       QStringLiteral("XACT_ABORT"),
            QStringLiteral("ANSI_WARNINGS"), QStringLiteral("ARITHABORT"),
            QStringLiteral("ANSI_PADDING"),
        };
        static const QSet<QString> onOnly = {
            QStringLiteral("ANSI_NULLS"),
            QStringLiteral("QUOTED_IDENTIFIER"),
            QStringLiteral("CONCAT_NULL_YIELDS_NULL"),
            QStringLiteral("ANSI_NULL_DFLT_ON"),
        };
        static const QSet<QString> offOnly = {
            QStringLiteral("IMPLICIT_TRANSACTIONS"),
            QStringLiteral("NUMERIC_ROUNDABORT"),
        };
        if (!any.contains(option) && !onOnly.contains(option) && !offOnly.contains(option))
            FailAtPrevious();
        if ((onOnly.contains(option) && !IsWord("ON")) ||
            (offOnly.contains(option) && !IsWord("OFF")))
            Fail();
    }
    if (!IsWord("ON") && !IsWord("OFF"))
        Fail();
    s.info.options << Advance().upper;
}

} // namespace kelvo::engine::tsql
