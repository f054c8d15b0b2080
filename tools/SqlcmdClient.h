#pragma once

#include "tools/SqlcmdOptions.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <cstdio>
#include <optional>

class QSqlQuery;

// Where kelvosql writes: results to standard output or the -o file; errors and messages there
// too, or to standard error as -r says.
class SqlcmdOutput {
public:
    explicit SqlcmdOutput(const SqlcmdOptions& options);
    ~SqlcmdOutput();
    SqlcmdOutput(const SqlcmdOutput&) = delete;
    SqlcmdOutput& operator=(const SqlcmdOutput&) = delete;

    // False when the -o file cannot be written.
    bool Open(QString& error);
    void Result(const QString& text);
    // A server message; severity above 10 is an error.
    void Message(int number, int level, const QString& text);
    // kelvosql's own complaint, always on standard error.
    static void Fail(const QString& text);

private:
    const SqlcmdOptions& options_;
    FILE* out_ = stdout;
};

// One connection and the batches run on it, printed as sqlcmd prints them.
class SqlcmdClient {
public:
    SqlcmdClient(const SqlcmdOptions& options, SqlcmdOutput& output);
    ~SqlcmdClient();
    SqlcmdClient(const SqlcmdClient&) = delete;
    SqlcmdClient& operator=(const SqlcmdClient&) = delete;

    bool Connect(const QString& password);
    // Runs one batch with the scripting variables put in. Returns false when an error counts
    // against the script (severity above 10 and, with -V, at least that); `firstValue` receives
    // the first column of the last result's first row.
    bool RunBatch(QString batch, QVariant* firstValue = nullptr);
    // The highest severity of an error seen so far that counts.
    int WorstError() const { return worstError_; }

private:
    // Prints a result's rows; false when fetching a row failed (the error is reported).
    bool PrintRows(QSqlQuery& query, QVariant* firstValue);
    void ServerMessage(const QVariant& payload);
    void Error(int number, int level, const QString& text);

    const SqlcmdOptions& options_;
    SqlcmdOutput& output_;
    QString connection_;
    bool nocount_ = false;
    bool batchFailed_ = false;
    int worstError_ = 0;
};

// Replaces $(name) with the scripting variable's value. Returns false and names the variable
// when one is not defined.
bool SubstituteVariables(QString& text, const QHash<QString, QString>& variables, QString& missing);
