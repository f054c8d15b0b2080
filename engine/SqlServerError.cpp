#include "engine/SqlServerError.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace kelvo::engine {
namespace {

QString AfterPrefix(const QString& message, const QString& prefix) {
    return message.mid(prefix.size()).trimmed();
}

// "main.Bs_User" -> "Bs_User"; other schemas keep their name.
QString WithoutMainSchema(const QString& name) {
    return name.startsWith(QLatin1String("main."), Qt::CaseInsensitive) ? name.mid(5) : name;
}

// The user's spelling of dbo.<name>(...) in the statement, for a function SQLite knows only by
// its lower-case udf_ name.
QString UserFunctionName(const QString& udfName, const QString& statementText) {
    const QString bare = udfName.mid(4);
    const QRegularExpression pattern(
        QStringLiteral("((?:\\[?\\w+\\]?\\s*\\.\\s*)?\\[?%1\\]?)\\s*\\(")
            .arg(QRegularExpression::escape(bare)),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(statementText);
    if (match.hasMatch()) {
        QString name = match.captured(1);
        name.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1Char(' '));
        return name;
    }
    return QStringLiteral("dbo.") + bare;
}

// "T.a, T.b" -> table "T", columns "a", "b".
void SplitConstraintColumns(const QString& list, QString& table, QStringList& columns) {
    for (const QString& item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString qualified = item.trimmed();
        const qsizetype dot = qualified.lastIndexOf(QLatin1Char('.'));
        if (dot > 0)
            table = qualified.left(dot);
        columns << qualified.mid(dot + 1);
    }
}

// The name a CREATE TABLE gave the constraint on these columns, if it named one.
QString DeclaredConstraint(sqlite3* db, const QString& table, const QStringList& columns) {
    if (db == nullptr)
        return {};
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?",
                           -1, &stmt, nullptr) != SQLITE_OK)
        return {};
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(stmt, 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    QString sql;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        sql = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    static const QRegularExpression constraint(
        QStringLiteral("CONSTRAINT\\s+[\"\\[`]?(\\w+)[\"\\]`]?\\s+(?:UNIQUE|PRIMARY\\s+KEY)"
                       "[^(]*\\(([^)]*)\\)"),
        QRegularExpression::CaseInsensitiveOption);
    auto it = constraint.globalMatch(sql);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QStringList declared;
        for (QString column : match.captured(2).split(QLatin1Char(','))) {
            column.remove(QRegularExpression(QStringLiteral("[\"\\[\\]`]|\\s+(ASC|DESC)\\b"),
                                             QRegularExpression::CaseInsensitiveOption));
            declared << column.trimmed().toLower();
        }
        QStringList wanted;
        for (const QString& column : columns)
            wanted << column.toLower();
        if (declared == wanted)
            return match.captured(1);
    }
    return {};
}

TsqlError ConstraintError(sqlite3* db, int extended, const QString& message,
                          const QString& statementText, int line) {
    static const QString unique = QStringLiteral("UNIQUE constraint failed:");
    static const QString notNull = QStringLiteral("NOT NULL constraint failed:");
    QString table;
    QStringList columns;
    if (message.startsWith(unique)) {
        SplitConstraintColumns(AfterPrefix(message, unique), table, columns);
        const bool primary = extended == SQLITE_CONSTRAINT_PRIMARYKEY;
        QString constraint = DeclaredConstraint(db, table, columns);
        if (constraint.isEmpty())
            constraint = (primary ? QStringLiteral("PK_") : QStringLiteral("UQ_")) + table +
                         QLatin1Char('_') + columns.join(QLatin1Char('_'));
        return TsqlError(
            2627,
            QStringLiteral("Violation of %1 constraint '%2'. Cannot insert duplicate "
                           "key in object '%3'.")
                .arg(primary ? QStringLiteral("PRIMARY KEY") : QStringLiteral("UNIQUE KEY"),
                     constraint, table),
            line);
    }
    if (message.startsWith(notNull)) {
        SplitConstraintColumns(AfterPrefix(message, notNull), table, columns);
        const QString verb =
            statementText.trimmed().startsWith(QLatin1String("update"), Qt::CaseInsensitive)
                ? QStringLiteral("UPDATE")
                : QStringLiteral("INSERT");
        return TsqlError(515,
                         QStringLiteral("Cannot insert the value NULL into column '%1', table "
                                        "'%2'; column does not allow nulls. %3 fails.")
                             .arg(columns.value(0), table, verb),
                         line);
    }
    if (extended == SQLITE_CONSTRAINT_FOREIGNKEY)
        return TsqlError(547,
                         QStringLiteral("The statement conflicted with a FOREIGN KEY "
                                        "constraint."),
                         line);
    return TsqlError(
        547, QStringLiteral("The statement conflicted with a CHECK constraint (%1).").arg(message),
        line);
}

} // namespace

TsqlError SqliteError(sqlite3* db, int rc, const QString& statementText, int line) {
    const int extended = db != nullptr ? sqlite3_extended_errcode(db) : rc;
    const QString message = db != nullptr ? QString::fromUtf8(sqlite3_errmsg(db))
                                          : QString::fromUtf8(sqlite3_errstr(rc));
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return TsqlError(1222,
                         QStringLiteral("Lock request time out period exceeded. The database is "
                                        "in use by another connection."),
                         line);
    case SQLITE_CONSTRAINT:
        return ConstraintError(db, extended, message, statementText, line);
    case SQLITE_READONLY:
        return TsqlError(3906,
                         QStringLiteral("Failed to update database because the database "
                                        "is read-only."),
                         line);
    case SQLITE_FULL:
        return TsqlError(1105,
                         QStringLiteral("Could not allocate space for the database "
                                        "because the disk is full."),
                         line);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return TsqlError(824,
                         QStringLiteral("SQL Server detected a logical consistency-based I/O "
                                        "error: %1.")
                             .arg(message),
                         line);
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return TsqlError(823, QStringLiteral("I/O error detected: %1.").arg(message), line);
    case SQLITE_NOMEM:
        return TsqlError(701,
                         QStringLiteral("There is insufficient system memory to run this "
                                        "query."),
                         line);
    case SQLITE_INTERRUPT:
        return TsqlError(3617, QStringLiteral("The query was cancelled."), line);
    default:
        break;
    }

    static const QRegularExpression numbered(QStringLiteral("^Msg (\\d+): (.*)$"),
                                             QRegularExpression::DotMatchesEverythingOption);
    if (const auto match = numbered.match(message); match.hasMatch())
        return TsqlError(match.captured(1).toInt(), match.captured(2), line);

    struct Pattern {
        const char* prefix;
        int number;
        const char* text;
    };
    static const Pattern patterns[] = {
        {"no such table:", 208, "Invalid object name '%1'."},
        {"no such column:", 207, "Invalid column name '%1'."},
        {"ambiguous column name:", 209, "Ambiguous column name '%1'."},
        {"table ", 2714, "There is already an object named '%1' in the database."},
        {"index ", 1913, "There is already an index named '%1'."},
        {"no such index:", 3701,
         "Cannot drop the index '%1', because it does not exist in the system catalog."},
    };
    for (const Pattern& p : patterns) {
        const QString prefix = QString::fromLatin1(p.prefix);
        if (!message.startsWith(prefix))
            continue;
        QString object = AfterPrefix(message, prefix);
        if (p.number == 2714 || p.number == 1913) {
            static const QString exists = QStringLiteral(" already exists");
            if (!object.endsWith(exists))
                continue;
            object.chop(exists.size());
        }
        if (p.number == 207)
            object = object.mid(object.lastIndexOf(QLatin1Char('.')) + 1);
        if (p.number == 208 &&
            statementText.trimmed().startsWith(QLatin1String("drop"), Qt::CaseInsensitive))
            return TsqlError(3701,
                             QStringLiteral("Cannot drop the table '%1', because it does not "
                                            "exist in the system catalog.")
                                 .arg(WithoutMainSchema(object)),
                             line);
        return TsqlError(p.number, QString::fromLatin1(p.text).arg(WithoutMainSchema(object)),
                         line);
    }

    static const QString noFunction = QStringLiteral("no such function:");
    if (message.startsWith(noFunction)) {
        const QString function = AfterPrefix(message, noFunction);
        if (function.startsWith(QLatin1String("udf_"), Qt::CaseInsensitive)) {
            const QString name = UserFunctionName(function, statementText);
            const QString owner = name.contains(QLatin1Char('.'))
                                      ? name.left(name.indexOf(QLatin1Char('.')))
                                      : QStringLiteral("dbo");
            return TsqlError(4121,
                             QStringLiteral("Cannot find either column \"%1\" or the user-defined "
                                            "function or aggregate \"%2\", or the name is "
                                            "ambiguous.")
                                 .arg(owner, name),
                             line);
        }
        return TsqlError(
            195, QStringLiteral("'%1' is not a recognized built-in function name.").arg(function),
            line);
    }
    if (message.contains(QLatin1String("syntax error"))) {
        static const QRegularExpression near(QStringLiteral("near \"(.*)\": syntax error"));
        const auto match = near.match(message);
        return TsqlError(102,
                         QStringLiteral("Incorrect syntax near '%1'.")
                             .arg(match.hasMatch() ? match.captured(1) : message),
                         line);
    }
    return TsqlError(50000, message, line);
}

int ErrorLevel(int number) {
    switch (number) {
    case 18456:
        return 14;
    case 4060:
    case 911:
        return 11;
    case 0:
        return 10;
    default:
        return 16;
    }
}

TsqlError LoginFailed(const QString& login) {
    return TsqlError(18456, QStringLiteral("Login failed for user '%1'.").arg(login));
}

TsqlError DatabaseMissing(const QString& name) {
    return TsqlError(911, QStringLiteral("Could not locate entry in sysdatabases for database "
                                         "'%1'. No entry found with that name. Make sure that "
                                         "the name is entered correctly.")
                              .arg(name));
}

} // namespace kelvo::engine
