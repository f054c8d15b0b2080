#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// kelvosql's command line, spelt as sqlcmd's: an option's value attached ("-Sserver", "-s|")
// or separate ("-S server") alike.

struct SqlcmdOptions {
    QString server = QStringLiteral(".");
    QString login = QStringLiteral("sa");
    std::optional<QString> password;
    QString database;
    QString query;        // -Q: run, then end
    QString initialQuery; // -q: run, then go on interactively
    QStringList inputFiles;
    QString outputFile;
    QHash<QString, QString> variables; // upper-case name -> value
    QString separator = QStringLiteral(" ");
    bool trim = false;
    bool abortOnError = false;
    bool echo = false;
    int headers = 0;                  // -h: 0 once per result, -1 none, n every n rows
    int queryTimeout = 0;             // -t, seconds; 0 waits as long as it takes
    std::optional<int> loginTimeout;  // -l, seconds
    std::optional<int> redirect;      // -r: 0 errors to standard error, 1 every message
    std::optional<int> errorSeverity; // -V: errors of this severity or more set the exit code
    int messageLevel = 0;             // -m: messages below it are not shown; -1 all, with headers
    bool createInstance = false;
    bool hashPassword = false;
    bool help = false;
};

// Fills options from the arguments (the program name first). On a mistake returns false and
// says what was wrong in `error`.
bool ParseSqlcmdArguments(const QStringList& args, SqlcmdOptions& options, QString& error);

extern const char* const kSqlcmdUsage;
