/*
 * Keeps the current dialect per thread and spells names and literals in it. DialectScope saves the
 * thread's dialect, sets a new one and restores the saved one on destruction, so nested scopes
 * unwind in order. Dialect and ForPostgreSql read this dialect, and QuoteName, SchemaPrefix,
 * TableName and Qualifier branch on it. A thread with no open scope writes SQLite.
 */
#include "engine/tsql/TsqlDialect.h"

#include <sqlite3.h>

namespace kelvo::engine::tsql {
namespace {

// thread_local gives each thread its own dialect, so threads translate without affecting each
// other.
thread_local SqlDialect currentDialect = SqlDialect::Sqlite;

} // namespace

SqlDialect Dialect() {
    return currentDialect;
}

DialectScope::DialectScope(SqlDialect dialect) : previous_(currentDialect) {
    currentDialect = dialect;
}

DialectScope::~DialectScope() {
    currentDialect = previous_;
}

TsqlError NotOnPostgreSql(int line) {
    return TsqlError(50000,
                     QStringLiteral("Variables, control-of-flow statements, PRINT and RAISERROR "
                                    "are not available on a PostgreSQL server."),
                     line);
}

QString QuoteName(const QString& name) {
    if (ForPostgreSql()) {
        // PostgreSQL names are always quoted and lowered, and embedded quotes are doubled: Order"X
        // becomes "order""x".
        QString quoted = name.toLower();
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    bool plain = !name.isEmpty();
    for (qsizetype i = 0; i < name.size() && plain; ++i) {
        const char16_t c = name[i].unicode();
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        // A name is left bare only if it is an ASCII letter or underscore followed by letters,
        // digits or underscores, and is not a keyword.
        plain = letter || (i > 0 && c >= u'0' && c <= u'9');
    }
    if (plain) {
        const QByteArray utf8 = name.toUtf8();
        // sqlite3_keyword_check returns nonzero for an SQLite keyword. So Orders stays bare, while
        // order becomes "order", 2nd becomes "2nd" and an empty name becomes "".
        if (sqlite3_keyword_check(utf8.constData(), static_cast<int>(utf8.size())) == 0)
            return name;
    }
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString QuoteString(const QString& text) {
    QString quoted = text;
    // Doubles single quotes: O'Neil becomes 'O''Neil'.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

bool IsDbo(const QString& owner) {
    return owner.isEmpty() || owner.compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0;
}

QString SchemaPrefix(const ObjectName& object) {
    if (!IsDbo(object.owner))
        throw TsqlError(
            208, QStringLiteral("Invalid object name '%1.%2'.").arg(object.owner, object.name),
            object.line);
    // A PostgreSQL connection reaches one database: the one it logged in to.
    if (object.database.isEmpty() || ForPostgreSql())
        return QString();
    // master is attached under its own name.
    if (object.database.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("master.");
    return QuoteName(object.database) + QLatin1Char('.');
}

QString TableName(const ObjectName& object) {
    return SchemaPrefix(object) + QuoteName(object.name);
}

// parts must not be empty. Example: ["db", "dbo", "t"] gives db.t on SQLite, ["x", "t"] fails with
// 208, and parts beyond three are ignored.
QString Qualifier(const QStringList& parts, int line) {
    ObjectName object;
    object.line = line;
    object.name = parts.last();
    if (parts.size() >= 2)
        object.owner = parts[parts.size() - 2];
    if (parts.size() >= 3)
        object.database = parts[parts.size() - 3];
    return TableName(object);
}

} // namespace kelvo::engine::tsql
