#pragma once

#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>

// OLE DB connection strings, the connections opened from them through the engine's Qt driver,
// and the text helpers that put names and paths into statements.

// A value as an OLE DB connection string carries it: plain, or quoted when it holds ";", a quote
// or surrounding blanks.
QString OleDbValue(const QString& value);

QString TestString(const QString& server, const QString& user, const QString& password);
QString MasterString(const QString& server, const QString& user, const QString& password);
QString DatabaseString(const QString& server, const QString& user, const QString& password,
                       const QString& database);

// Keyword/value pairs of a connection string; keywords lower-cased with single blanks.
QMap<QString, QString> ParseConnectionString(const QString& connectionString);

// N'…' literal with the quotes inside doubled.
QString SqlText(const QString& value);
// […] identifier with the closing brackets inside doubled.
QString SqlName(const QString& name);

// A failed connection or statement; Text() is the server's message.
class EDbError : public std::runtime_error {
public:
    explicit EDbError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& Text() const { return text_; }

private:
    QString text_;
};

// The rows of one result, read in one go, with its column names.
struct TResult {
    QStringList columns;
    QList<QVariantList> rows;

    // The cell at a row and column counted from 0; a missing one is an error, as reading past
    // the end of a recordset is.
    QVariant Value(qsizetype row, qsizetype column) const;
    QVariant Value(qsizetype row, const QString& column) const;
};

// One open connection; closed and released with the object.
class TConnection {
public:
    explicit TConnection(const QString& connectionString);
    ~TConnection();
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    void Execute(const QString& sql);
    TResult Open(const QString& sql);
    // Hands on the server's messages (number, severity, text) while statements run, where the
    // driver sends them; false where it does not.
    bool OnMessage(std::function<void(int, int, const QString&)> handler);

private:
    QString name_;
};

// The connection of the database list: every call replaces the previous one, which stays open
// until then or until closeconn.
TConnection& openconn(const QString& masterString);
void closeconn();
