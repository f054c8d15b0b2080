#include "data/AdoConnectionUnit.h"

#include "engine/ServerRoute.h"

#include <QAtomicInt>
#include <QSqlError>

namespace {

QAtomicInt connectionCounter;

QString Unquote(const QString& value) {
    const QString v = value.trimmed();
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) &&
        v.back() == v.front()) {
        const QString quote(v.front());
        return v.mid(1, v.size() - 2).replace(quote + quote, quote);
    }
    return v;
}

// Splits "a=b;c='d;e'" into pairs, honouring quoted values.
QList<QPair<QString, QString>> SplitPairs(const QString& text) {
    QList<QPair<QString, QString>> pairs;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype eq = text.indexOf(QLatin1Char('='), i);
        if (eq < 0)
            break;
        const QString key = text.mid(i, eq - i).trimmed();
        qsizetype j = eq + 1;
        while (j < text.size() && text[j] == QLatin1Char(' '))
            ++j;
        qsizetype end = j;
        if (j < text.size() && (text[j] == QLatin1Char('"') || text[j] == QLatin1Char('\''))) {
            const QChar quote = text[j];
            end = j + 1;
            while (end < text.size()) {
                if (text[end] == quote) {
                    if (end + 1 < text.size() && text[end + 1] == quote) {
                        end += 2;
                        continue;
                    }
                    ++end;
                    break;
                }
                ++end;
            }
            end = text.indexOf(QLatin1Char(';'), end);
        } else {
            end = text.indexOf(QLatin1Char(';'), j);
        }
        if (end < 0)
            end = text.size();
        pairs.append({key, Unquote(text.mid(eq + 1, end - eq - 1))});
        i = end + 1;
    }
    return pairs;
}

} // namespace

TConnectionParams ParseConnectionString(const QString& connectionString) {
    TConnectionParams params;
    for (const auto& [key, value] : SplitPairs(connectionString)) {
        const QString k = key.toLower();
        if (k == QLatin1String("data source") || k == QLatin1String("server"))
            params.server = value;
        else if (k == QLatin1String("initial catalog") || k == QLatin1String("database"))
            params.database = value;
        else if (k == QLatin1String("user id") || k == QLatin1String("uid"))
            params.user = value;
        else if (k == QLatin1String("password") || k == QLatin1String("pwd"))
            params.password = value;
        else if (k == QLatin1String("connect timeout") || k == QLatin1String("timeout"))
            params.loginTimeout = value.toInt();
    }
    return params;
}

bool IsEmbeddedServer(const QString& server) {
    return kelvo::engine::RouteOf(server) == kelvo::engine::ServerKind::Embedded;
}

TADOConnection::TADOConnection()
    : name_(QStringLiteral("kelvo-connection-%1").arg(connectionCounter.fetchAndAddRelaxed(1))) {}

TADOConnection::~TADOConnection() {
    Close();
    QSqlDatabase::removeDatabase(name_);
}

void TADOConnection::Open() {
    Close();
    QSqlDatabase::removeDatabase(name_);
    const TConnectionParams params = ParseConnectionString(ConnectionString);
    if (params.server.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("没有指定服务器"));
    QSqlDatabase db = kelvo::engine::AddServerDatabase(
        {params.server, params.database, params.user, params.password, params.loginTimeout}, name_);
    if (!db.isValid())
        throw EDatabaseError(QStringLiteral("数据库驱动不可用: %1").arg(db.driverName()));
    if (!db.open()) {
        const QString message = db.lastError().text();
        throw EDatabaseError(message.isEmpty() ? QStringLiteral("无法连接数据库") : message);
    }
}

void TADOConnection::Close() {
    if (!QSqlDatabase::contains(name_))
        return;
    QSqlDatabase db = QSqlDatabase::database(name_, false);
    if (db.isOpen())
        db.close();
    inTransaction_ = false;
}

bool TADOConnection::Connected() const {
    return QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

QSqlDatabase TADOConnection::Database() const {
    return QSqlDatabase::database(name_, false);
}

void TADOConnection::BeginTrans() {
    if (!Database().transaction())
        throw EDatabaseError(Database().lastError().text());
    inTransaction_ = true;
}

void TADOConnection::CommitTrans() {
    inTransaction_ = false;
    if (!Database().commit())
        throw EDatabaseError(Database().lastError().text());
}

void TADOConnection::RollbackTrans() {
    inTransaction_ = false;
    if (!Database().rollback())
        throw EDatabaseError(Database().lastError().text());
}
