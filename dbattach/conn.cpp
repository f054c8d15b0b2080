#include "dbattach/conn.h"

#include "engine/ServerRoute.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>

namespace {

// The notification under which the engine's driver sends the server's messages.
const QString kMessages = QStringLiteral("KELVO_MESSAGES");

QString ErrorText(const QSqlError& error) {
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text().trimmed() : text;
}

} // namespace

QString OleDbValue(const QString& value) {
    const bool hasDouble = value.contains(u'"');
    const bool hasSingle = value.contains(u'\'');
    const bool needsQuotes =
        hasDouble || hasSingle || value.contains(u';') ||
        (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
    if (!needsQuotes)
        return value;
    if (!hasDouble)
        return u'"' + value + u'"';
    if (!hasSingle)
        return u'\'' + value + u'\'';
    QString doubled = value;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

QString TestString(const QString& server, const QString& user, const QString& password) {
    return QStringLiteral("Provider=SQLOLEDB;Data Source=") + OleDbValue(server) +
           QStringLiteral(";Initial Catalog=master;User ID=") + OleDbValue(user) +
           QStringLiteral(";Password=") + OleDbValue(password);
}

QString MasterString(const QString& server, const QString& user, const QString& password) {
    return QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=False;User ID=") +
           OleDbValue(user) + QStringLiteral(";Initial Catalog=master;Data Source=") +
           OleDbValue(server) + QStringLiteral(";Password=") + OleDbValue(password);
}

QString DatabaseString(const QString& server, const QString& user, const QString& password,
                       const QString& database) {
    return QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=False;User ID=") +
           OleDbValue(user) + QStringLiteral(";Initial Catalog=") + OleDbValue(database) +
           QStringLiteral(";Data Source=") + OleDbValue(server) + QStringLiteral(";Password=") +
           OleDbValue(password);
}

QMap<QString, QString> ParseConnectionString(const QString& s) {
    QMap<QString, QString> pairs;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        // Keyword up to a single "="; "==" stands for an equals sign inside the keyword.
        QString key;
        while (i < n && s[i] != u';') {
            if (s[i] == u'=') {
                if (i + 1 < n && s[i + 1] == u'=') {
                    key += u'=';
                    i += 2;
                    continue;
                }
                break;
            }
            key += s[i++];
        }
        QString value;
        if (i < n && s[i] == u'=') {
            ++i;
            while (i < n && s[i].isSpace())
                ++i;
            if (i < n && (s[i] == u'"' || s[i] == u'\'')) {
                const QChar quote = s[i++];
                while (i < n) {
                    if (s[i] == quote) {
                        if (i + 1 < n && s[i + 1] == quote) {
                            value += quote;
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    value += s[i++];
                }
                while (i < n && s[i] != u';')
                    ++i;
            } else {
                const qsizetype start = i;
                while (i < n && s[i] != u';')
                    ++i;
                value = s.mid(start, i - start).trimmed();
            }
        }
        ++i; // the ";"
        key = key.simplified().toLower();
        if (!key.isEmpty())
            pairs.insert(key, value);
    }
    return pairs;
}

QString SqlText(const QString& value) {
    QString doubled = value;
    doubled.replace(u'\'', QStringLiteral("''"));
    return QStringLiteral("N'") + doubled + u'\'';
}

QString SqlName(const QString& name) {
    QString doubled = name;
    doubled.replace(u']', QStringLiteral("]]"));
    return u'[' + doubled + u']';
}

TConnection::TConnection(const QString& connectionString) {
    static std::atomic<int> counter{0};
    name_ = QStringLiteral("dbattach-%1").arg(++counter);
    const QMap<QString, QString> pairs = ParseConnectionString(connectionString);
    {
        // Server names carry no blanks; the provider drops them as well.
        QSqlDatabase db = kelvo::engine::AddServerDatabase(
            {pairs.value(QStringLiteral("data source")).trimmed(),
             pairs.value(QStringLiteral("initial catalog")), pairs.value(QStringLiteral("user id")),
             pairs.value(QStringLiteral("password")),
             pairs.value(QStringLiteral("connect timeout")).toInt()},
            name_);
        if (!db.isValid() || !db.open()) {
            const QString text =
                db.isValid() ? ErrorText(db.lastError()) : QStringLiteral("数据库驱动程序不可用");
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name_);
            throw EDbError(text);
        }
    }
}

TConnection::~TConnection() {
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

void TConnection::Execute(const QString& sql) {
    QSqlQuery query(QSqlDatabase::database(name_, false));
    if (!query.exec(sql))
        throw EDbError(ErrorText(query.lastError()));
}

bool TConnection::OnMessage(std::function<void(int, int, const QString&)> handler) {
    QSqlDriver* driver = QSqlDatabase::database(name_, false).driver();
    if (!driver->subscribeToNotification(kMessages))
        return false;
    QObject::connect(driver, &QSqlDriver::notification, driver,
                     [handler = std::move(handler)](const QString&, QSqlDriver::NotificationSource,
                                                    const QVariant& payload) {
                         const QVariantMap message = payload.toMap();
                         handler(message.value(QStringLiteral("number")).toInt(),
                                 message.value(QStringLiteral("level")).toInt(),
                                 message.value(QStringLiteral("text")).toString());
                     });
    return true;
}

TResult TConnection::Open(const QString& sql) {
    QSqlQuery query(QSqlDatabase::database(name_, false));
    query.setForwardOnly(true);
    if (!query.exec(sql))
        throw EDbError(ErrorText(query.lastError()));
    TResult result;
    const QSqlRecord record = query.record();
    for (int c = 0; c < record.count(); ++c)
        result.columns.append(record.fieldName(c));
    while (query.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int c = 0; c < record.count(); ++c)
            row.append(query.value(c));
        result.rows.append(row);
    }
    if (query.lastError().isValid())
        throw EDbError(ErrorText(query.lastError()));
    return result;
}

QVariant TResult::Value(qsizetype row, qsizetype column) const {
    if (row < 0 || row >= rows.size() || column < 0 || column >= rows[row].size())
        throw EDbError(QStringLiteral("没有当前记录。"));
    return rows[row][column];
}

QVariant TResult::Value(qsizetype row, const QString& column) const {
    for (qsizetype c = 0; c < columns.size(); ++c) {
        if (columns[c].compare(column, Qt::CaseInsensitive) == 0)
            return Value(row, c);
    }
    return Value(row, -1);
}

namespace {
std::unique_ptr<TConnection>& ListConnection() {
    static std::unique_ptr<TConnection> list;
    return list;
}
} // namespace

TConnection& openconn(const QString& masterString) {
    ListConnection().reset();
    ListConnection() = std::make_unique<TConnection>(masterString);
    return *ListConnection();
}

void closeconn() {
    ListConnection().reset();
}
