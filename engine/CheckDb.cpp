#include "engine/CheckDb.h"

#include "engine/Database.h"
#include "engine/SqlServerError.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <optional>

namespace kelvo::engine {
namespace {

struct CheckMessage {
    int number;
    int level;
    QString text;
};

// What the storage's own check finds wrong, one finding a line.
QStringList IntegrityProblems(sqlite3* db, bool physicalOnly) {
    QStringList problems;
    try {
        Statement check(db, physicalOnly ? QStringLiteral("PRAGMA main.quick_check(1000)")
                                         : QStringLiteral("PRAGMA main.integrity_check(1000)"));
        while (check.Step()) {
            const QString row = check.Text(0);
            if (row == u"ok")
                continue;
            for (const QString& line : row.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                if (!line.startsWith(QLatin1String("*** in database")))
                    problems << line.trimmed();
            }
        }
    } catch (const TsqlError& error) {
        problems << error.Message();
    }
    return problems;
}

// "There are n rows in p pages for object "T"." for each table that can still be read.
std::vector<CheckMessage> ObjectLines(sqlite3* db) {
    QHash<QString, qint64> pages;
    try {
        Statement stat(db,
                       QStringLiteral("SELECT name, count(*) FROM dbstat('main') GROUP BY name"));
        while (stat.Step())
            pages.insert(stat.Text(0), stat.Int(1));
    } catch (const TsqlError&) {
        // Damaged pages are reported as errors; the counts are only information.
    }
    std::vector<CheckMessage> lines;
    Statement tables(db,
                     QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'table' "
                                    "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
    while (tables.Step()) {
        const QString table = tables.Text(0);
        try {
            QString quoted = table;
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            Statement rows(db, QStringLiteral("SELECT count(*) FROM main.\"%1\"").arg(quoted));
            rows.Step();
            lines.push_back({2593, 10,
                             QStringLiteral("There are %1 rows in %2 pages for object \"%3\".")
                                 .arg(rows.Int(0))
                                 .arg(pages.value(table))
                                 .arg(table)});
        } catch (const TsqlError&) {
            // As above: an unreadable table shows among the errors.
        }
    }
    return lines;
}

// A database whose files are gone or empty cannot be checked, whatever an open connection still
// shows of it: SQLite reads an empty file as an empty, sound database.
void RequireReadableFiles(const DatabaseEntry& entry) {
    for (const QString& file : {entry.dataFile, entry.logFile}) {
        if (!QFileInfo(file).isFile())
            throw FileMissing(file);
    }
    if (QFileInfo(entry.dataFile).size() == 0)
        throw NotADataFile(entry.dataFile);
}

} // namespace

void RunCheckDb(const TranslatedStatement& statement, const AdminContext& context) {
    static const QSet<QString> known = {
        QStringLiteral("NO_INFOMSGS"), QStringLiteral("ALL_ERRORMSGS"),
        QStringLiteral("TABLERESULTS"), QStringLiteral("PHYSICAL_ONLY")};
    for (const QString& option : statement.options) {
        if (!known.contains(option))
            throw TsqlError(2526,
                            QStringLiteral("Incorrect DBCC statement. Check the "
                                           "documentation for the correct DBCC syntax and "
                                           "options."),
                            statement.line);
    }
    if (!statement.namedArguments.isEmpty())
        throw TsqlError(2526,
                        QStringLiteral("Incorrect DBCC statement. Check the documentation "
                                       "for the correct DBCC syntax and options."),
                        statement.line);
    const QString repair = statement.arguments.value(1).toString().toUpper();
    if (repair.startsWith(QLatin1String("REPAIR")))
        throw TsqlError(7919,
                        QStringLiteral("Repair statement not processed. Database needs to "
                                       "be in single user mode."),
                        statement.line);
    if (!repair.isEmpty() && repair != u"NOINDEX")
        throw TsqlError(2526,
                        QStringLiteral("Incorrect DBCC statement. Check the documentation "
                                       "for the correct DBCC syntax and options."),
                        statement.line);
    const bool infos = !statement.options.contains(QStringLiteral("NO_INFOMSGS"));
    const bool table = statement.options.contains(QStringLiteral("TABLERESULTS"));

    QString name = statement.arguments.value(0).toString().trimmed();
    if (name.isEmpty() || name == u"0")
        name = context.current.name;
    DatabaseEntry entry = context.current;
    HandlePtr own;
    sqlite3* db = context.handle;
    if (name.compare(context.current.name, Qt::CaseInsensitive) != 0) {
        const std::optional<DatabaseEntry> found = context.instance.Find(name);
        if (!found)
            throw DatabaseMissing(name);
        entry = *found;
        RequireReadableFiles(entry);
        own = OpenDatabase(entry.dataFile, entry.logFile, context.busyTimeoutMs);
        db = own.get();
    }

    RequireReadableFiles(entry);
    // The catalog that makes the file a database must be there too.
    ReadPrimaryFile(entry.dataFile, db);
    const QStringList problems =
        IntegrityProblems(db, statement.options.contains(QStringLiteral("PHYSICAL_ONLY")));
    std::vector<CheckMessage> messages{
        {2536, 10, QStringLiteral("DBCC results for '%1'.").arg(entry.name)}};
    if (infos) {
        for (CheckMessage& line : ObjectLines(db))
            messages.push_back(std::move(line));
    }
    for (const QString& problem : problems)
        messages.push_back({8939, 16, QStringLiteral("Table error: %1").arg(problem)});
    messages.push_back({8989, problems.isEmpty() ? 10 : 16,
                        QStringLiteral("CHECKDB found 0 allocation errors and %1 consistency "
                                       "errors in database '%2'.")
                            .arg(problems.size())
                            .arg(entry.name)});
    if (!problems.isEmpty())
        messages.push_back({8958, 10,
                            QStringLiteral("repair_allow_data_loss is the minimum repair level "
                                           "for the errors found by DBCC CHECKDB (%1).")
                                .arg(entry.name)});
    std::erase_if(messages, [infos](const CheckMessage& m) { return !infos && m.level <= 10; });

    if (table) {
        StatementResult rows;
        rows.hasRowSet = true;
        for (const char* column : {"Error", "Level", "State", "MessageText", "RepairLevel",
                                   "Status", "DbId", "Id", "IndId"}) {
            const bool text = QLatin1String(column) == QLatin1String("MessageText") ||
                              QLatin1String(column) == QLatin1String("RepairLevel");
            rows.columns.append(
                {QString::fromLatin1(column), text ? QMetaType::QString : QMetaType::Int});
        }
        for (const CheckMessage& m : messages)
            rows.rows.push_back(
                {m.number, m.level, 1, m.text,
                 m.level > 10 ? QVariant(QStringLiteral("repair_allow_data_loss")) : QVariant(), 0,
                 entry.dbid, 0, 0});
        context.sink(std::move(rows));
    } else {
        for (const CheckMessage& m : messages) {
            StatementResult result;
            result.message = m.text;
            result.messageNumber = m.number;
            result.messageLevel = m.level;
            context.sink(std::move(result));
        }
    }
    if (infos) {
        StatementResult done;
        done.message = QStringLiteral("DBCC execution completed. If DBCC printed error messages, "
                                      "contact your system administrator.");
        done.messageNumber = 2528;
        done.messageLevel = 10;
        context.sink(std::move(done));
    }
}

} // namespace kelvo::engine
