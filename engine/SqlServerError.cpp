#include "engine/SqlServerError.h"

#include "engine/tsql/TsqlAst.h"

#include <QRegularExpression>

#include <cstring>
#include <tuple>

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

// Catalog reads while an error is being reported: a failure here only loses detail.
struct CatalogQuery {
    CatalogQuery(sqlite3* db, const char* sql) {
        if (db == nullptr || sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            stmt = nullptr;
    }
    ~CatalogQuery() { sqlite3_finalize(stmt); }
    CatalogQuery& Bind(int index, const QString& value) {
        const QByteArray text = value.toUtf8();
        if (stmt != nullptr)
            sqlite3_bind_text(stmt, index, text.constData(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT);
        return *this;
    }
    bool Step() { return stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW; }
    QString Text(int column) const {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)));
    }
    sqlite3_stmt* stmt = nullptr;
};

// The unique index of a table over exactly these columns, with how it came to be ("c" CREATE
// INDEX, "u" and "pk" constraints inside CREATE TABLE).
QPair<QString, QString> IndexOnColumns(sqlite3* db, const QString& table,
                                       const QStringList& columns) {
    CatalogQuery indexes(db, "SELECT i.name, i.origin, group_concat(c.name, ',') FROM "
                             "pragma_index_list(?) i, pragma_index_info(i.name) c "
                             "WHERE i.\"unique\" = 1 AND i.partial = 0 GROUP BY i.seq");
    indexes.Bind(1, table);
    while (indexes.Step()) {
        if (indexes.Text(2).compare(columns.join(QLatin1Char(',')), Qt::CaseInsensitive) == 0)
            return {indexes.Text(0), indexes.Text(1)};
    }
    return {};
}

// The kind of key constraint a name stands for in the catalog: "PK", "UQ" or empty.
QString ConstraintKind(sqlite3* db, const QString& name) {
    CatalogQuery kind(db, "SELECT xtype FROM main.sysobjects WHERE name = ? AND xtype IN "
                          "('PK', 'UQ')");
    kind.Bind(1, name);
    return kind.Step() ? kind.Text(0).trimmed() : QString();
}

// The primary key constraint of a table, when the catalog records which table owns it.
QString PrimaryKeyOf(sqlite3* db, const QString& table) {
    CatalogQuery key(db, "SELECT k.name FROM main.sysobjects k JOIN main.sysobjects t ON "
                         "k.parent_obj = t.id WHERE k.xtype = 'PK' AND t.name = ? AND "
                         "t.xtype = 'U'");
    key.Bind(1, table);
    return key.Step() ? key.Text(0) : QString();
}

TsqlError DuplicateKey(sqlite3* db, int extended, const QString& detail, int line) {
    QString table;
    QString index;
    QString origin;
    static const QString indexPrefix = QStringLiteral("index '");
    if (detail.startsWith(indexPrefix) && detail.endsWith(QLatin1Char('\''))) {
        // A key over nullable columns keeps its NULL rows in an index of its own.
        index = detail.mid(indexPrefix.size(), detail.size() - indexPrefix.size() - 1);
        if (index.endsWith(QLatin1String(kNullKeySuffix)))
            index.chop(static_cast<qsizetype>(std::strlen(kNullKeySuffix)));
        CatalogQuery owner(db, "SELECT tbl_name FROM sqlite_schema WHERE type = 'index' AND "
                               "name = ? UNION ALL SELECT tbl_name FROM temp.sqlite_schema "
                               "WHERE type = 'index' AND name = ?");
        owner.Bind(1, index).Bind(2, index);
        if (owner.Step())
            table = owner.Text(0);
        origin = QStringLiteral("c");
    } else {
        QStringList columns;
        SplitConstraintColumns(detail, table, columns);
        table = WithoutMainSchema(table);
        if (extended == SQLITE_CONSTRAINT_PRIMARYKEY) {
            index = PrimaryKeyOf(db, table);
            origin = QStringLiteral("pk");
            if (index.isEmpty())
                index = QStringLiteral("PK_") + table + QLatin1Char('_') + columns.join('_');
        } else {
            std::tie(index, origin) = IndexOnColumns(db, table, columns);
            if (origin != u"c")
                index = (origin == u"pk" ? QStringLiteral("PK_") : QStringLiteral("UQ_")) + table +
                        QLatin1Char('_') + columns.join(QLatin1Char('_'));
        }
    }
    QString kind = ConstraintKind(db, index);
    if (kind.isEmpty() && origin != u"c")
        kind = origin == u"pk" ? QStringLiteral("PK") : QStringLiteral("UQ");
    if (kind.isEmpty())
        return TsqlError(2601,
                         QStringLiteral("Cannot insert duplicate key row in object '%1' with "
                                        "unique index '%2'.")
                             .arg(table, index),
                         line);
    return TsqlError(
        2627,
        QStringLiteral("Violation of %1 constraint '%2'. Cannot insert duplicate "
                       "key in object '%3'.")
            .arg(kind == u"PK" ? QStringLiteral("PRIMARY KEY") : QStringLiteral("UNIQUE KEY"),
                 index, table),
        line);
}

TsqlError ConstraintError(sqlite3* db, int extended, const QString& message,
                          const TranslatedStatement* statement, int line) {
    static const QString unique = QStringLiteral("UNIQUE constraint failed:");
    static const QString notNull = QStringLiteral("NOT NULL constraint failed:");
    if (message.startsWith(unique))
        return DuplicateKey(db, extended, AfterPrefix(message, unique), line);
    if (message.startsWith(notNull)) {
        QString table;
        QStringList columns;
        SplitConstraintColumns(AfterPrefix(message, notNull), table, columns);
        const bool update = statement != nullptr && statement->kind == StatementKind::Update;
        return TsqlError(515,
                         QStringLiteral("Cannot insert the value NULL into column '%1', table "
                                        "'%2'; column does not allow nulls. %3 fails.")
                             .arg(columns.value(0), WithoutMainSchema(table),
                                  update ? QStringLiteral("UPDATE") : QStringLiteral("INSERT")),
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

// The user's spelling of a function SQLite knows by its udf_ name.
QString UserFunctionName(const QString& udfName, const TranslatedStatement* statement) {
    if (statement != nullptr) {
        for (const auto& [sqlName, written] : statement->userFunctions) {
            if (sqlName.compare(udfName, Qt::CaseInsensitive) == 0)
                return written;
        }
    }
    return QStringLiteral("dbo.") + udfName.mid(4);
}

} // namespace

TsqlError SqliteError(sqlite3* db, int rc, const TranslatedStatement* statement) {
    const int line = statement != nullptr ? statement->line : 0;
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
        return ConstraintError(db, extended, message, statement, line);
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
        if (p.number == 208 && statement != nullptr && statement->kind == StatementKind::DropTable)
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
            const QString name = UserFunctionName(function, statement);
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
    // SQLite's parser and evaluator nest per level too, within limits of their own.
    if (message == QLatin1String("parser stack overflow") ||
        message.startsWith(QLatin1String("Expression tree is too large")))
        return tsql::NestedTooDeeply(line);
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
