#include "tools/SqlcmdClient.h"

#include "engine/QKelvoDriver.h"
#include "engine/ServerRoute.h"
#include "engine/SqlServerError.h"
#include "engine/pg/PgDriver.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

const QString kConnection = QStringLiteral("kelvosql");

// places: what a decimal or money column shows after the point (its field's precision), -1
// for other columns.
QString Display(const QVariant& value, int places) {
    if (value.isNull())
        return QStringLiteral("NULL");
    if (places >= 0 && value.canConvert<double>() && value.typeId() != QMetaType::QString)
        return QString::number(value.toDouble(), 'f', places);
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QByteArray:
        return QStringLiteral("0x") + QString::fromLatin1(value.toByteArray().toHex().toUpper());
    default:
        return value.toString();
    }
}

void Write(FILE* stream, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stream);
    std::fflush(stream);
}

// Interrupts the statement on a connection when it runs longer than -t allows.
class Watchdog {
public:
    Watchdog(sqlite3* db, int seconds) {
        if (db == nullptr || seconds <= 0)
            return;
        thread_ = std::thread([this, db, seconds] {
            std::unique_lock lock(mutex_);
            if (!done_.wait_for(lock, std::chrono::seconds(seconds), [this] { return over_; })) {
                fired_ = true;
                sqlite3_interrupt(db);
            }
        });
    }
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            over_ = true;
        }
        done_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }
    bool Fired() {
        std::lock_guard lock(mutex_);
        return fired_;
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool over_ = false;
    bool fired_ = false;
    std::thread thread_;
};

} // namespace

bool SubstituteVariables(QString& text, const QHash<QString, QString>& variables,
                         QString& missing) {
    static const QRegularExpression reference(QStringLiteral("\\$\\(([A-Za-z_][A-Za-z0-9_]*)\\)"));
    QString result;
    qsizetype last = 0;
    auto it = reference.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        const auto found = variables.constFind(name.toUpper());
        if (found == variables.constEnd()) {
            missing = name;
            return false;
        }
        result += QStringView(text).mid(last, match.capturedStart() - last);
        result += *found;
        last = match.capturedEnd();
    }
    result += QStringView(text).mid(last);
    text = result;
    return true;
}

SqlcmdOutput::SqlcmdOutput(const SqlcmdOptions& options) : options_(options) {}

SqlcmdOutput::~SqlcmdOutput() {
    if (out_ != stdout)
        std::fclose(out_);
}

bool SqlcmdOutput::Open(QString& error) {
    if (options_.outputFile.isEmpty())
        return true;
    out_ = std::fopen(QFile::encodeName(options_.outputFile).constData(), "w");
    if (out_ == nullptr) {
        out_ = stdout;
        error = QStringLiteral("cannot write '%1': %2")
                    .arg(options_.outputFile, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

void SqlcmdOutput::Result(const QString& text) {
    Write(out_, text);
}

void SqlcmdOutput::Message(int number, int level, const QString& text) {
    if (level < options_.messageLevel)
        return;
    const bool error = level > 10;
    FILE* stream = out_;
    if (options_.redirect && (error || *options_.redirect == 1))
        stream = stderr;
    QString shown = text + QLatin1Char('\n');
    if (error || options_.messageLevel == -1)
        shown = QStringLiteral("Msg %1, Level %2, State 1, Server %3\n")
                    .arg(number)
                    .arg(level)
                    .arg(options_.server) +
                shown;
    Write(stream, shown);
}

void SqlcmdOutput::Fail(const QString& text) {
    Write(stderr, QStringLiteral("kelvosql: ") + text + QLatin1Char('\n'));
}

SqlcmdClient::SqlcmdClient(const SqlcmdOptions& options, SqlcmdOutput& output)
    : options_(options), output_(output) {}

SqlcmdClient::~SqlcmdClient() {
    if (connection_.isEmpty())
        return;
    QSqlDatabase::database(connection_, false).close();
    QSqlDatabase::removeDatabase(connection_);
}

bool SqlcmdClient::Connect(const QString& password) {
    kelvo::engine::RegisterQtDriver();
    kelvo::engine::RegisterPgDriver();
    connection_ = kConnection;
    const bool embedded =
        kelvo::engine::RouteOf(options_.server) == kelvo::engine::ServerKind::Embedded;
    // A server's login waits at most -l seconds (0: as long as it takes, as sqlcmd's does).
    const int loginTimeout = !options_.loginTimeout || embedded ? 0
                             : *options_.loginTimeout == 0      ? std::numeric_limits<int>::max()
                                                                : *options_.loginTimeout;
    QSqlDatabase db = kelvo::engine::AddServerDatabase(
        {options_.server, options_.database, options_.login, password, loginTimeout}, connection_);
    // The engine's logins are local; what a login can wait for is an instance another program
    // holds locked.
    if (options_.loginTimeout && embedded)
        db.setConnectOptions(QStringLiteral("KELVO_BUSY_TIMEOUT=%1")
                                 .arg(*options_.loginTimeout == 0 ? std::numeric_limits<int>::max()
                                                                  : *options_.loginTimeout * 1000));
    if (!db.isValid()) {
        Error(0, 16, QStringLiteral("The driver for %1 is not available.").arg(db.driverName()));
        return false;
    }
    if (!db.open()) {
        const QSqlError error = db.lastError();
        const int number = error.nativeErrorCode().toInt();
        Error(number, kelvo::engine::ErrorLevel(number), error.databaseText());
        return false;
    }
    db.driver()->subscribeToNotification(QString::fromLatin1(kelvo::engine::kMessageNotification));
    QObject::connect(db.driver(), &QSqlDriver::notification, db.driver(),
                     [this](const QString&, QSqlDriver::NotificationSource,
                            const QVariant& payload) { ServerMessage(payload); });
    return true;
}

void SqlcmdClient::ServerMessage(const QVariant& payload) {
    const QVariantMap message = payload.toMap();
    const int number = message.value(QStringLiteral("number")).toInt();
    const int level = message.value(QStringLiteral("level")).toInt();
    const QString text = message.value(QStringLiteral("text")).toString();
    if (level > 10)
        Error(number, level, text);
    else
        output_.Message(number, level, text);
}

void SqlcmdClient::Error(int number, int level, const QString& text) {
    output_.Message(number, level, text);
    if (level <= 10 || (options_.errorSeverity && level < *options_.errorSeverity))
        return;
    batchFailed_ = true;
    worstError_ = std::max(worstError_, level);
}

bool SqlcmdClient::RunBatch(QString batch, QVariant* firstValue) {
    batchFailed_ = false;
    QString missing;
    if (!SubstituteVariables(batch, options_.variables, missing)) {
        SqlcmdOutput::Fail(QStringLiteral("'%1' scripting variable not defined.").arg(missing));
        worstError_ = std::max(worstError_, 16);
        return false;
    }
    if (batch.trimmed().isEmpty())
        return true;
    if (options_.echo)
        output_.Result(batch + QLatin1Char('\n'));
    static const QRegularExpression nocount(QStringLiteral("\\bSET\\s+NOCOUNT\\s+(ON|OFF)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    bool ok = false;
    bool timedOut = false;
    {
        const QVariant handle = db.driver()->handle();
        sqlite3* raw =
            handle.isValid() ? *static_cast<sqlite3* const*>(handle.constData()) : nullptr;
        Watchdog watchdog(raw, options_.queryTimeout);
        ok = query.exec(batch);
        timedOut = !ok && watchdog.Fired();
    }
    if (!ok) {
        if (timedOut) {
            SqlcmdOutput::Fail(QStringLiteral("Error: Query timeout expired."));
            batchFailed_ = true;
            worstError_ = std::max(worstError_, 16);
            return false;
        }
        const QSqlError error = query.lastError();
        const int number = error.nativeErrorCode().toInt();
        Error(number, kelvo::engine::ErrorLevel(number), error.databaseText());
        return !batchFailed_;
    }
    auto it = nocount.globalMatch(batch);
    while (it.hasNext())
        nocount_ = it.next().captured(1).compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0;
    do {
        if (query.isSelect() && !PrintRows(query, firstValue))
            return !batchFailed_;
    } while (query.nextResult());
    const int affected = query.numRowsAffected();
    if (affected >= 0 && !nocount_)
        output_.Result(QStringLiteral("\n(%1 rows affected)\n").arg(affected));
    return !batchFailed_;
}

bool SqlcmdClient::PrintRows(QSqlQuery& query, QVariant* firstValue) {
    const QSqlRecord record = query.record();
    const int columns = record.count();
    std::vector<QStringList> rows;
    bool first = true;
    while (query.next()) {
        if (first && firstValue != nullptr && columns > 0)
            *firstValue = query.value(0);
        first = false;
        QStringList row;
        for (int c = 0; c < columns; ++c) {
            QString text = Display(query.value(c), record.field(c).precision());
            if (options_.trim)
                text = text.trimmed();
            row << text;
        }
        rows.push_back(row);
    }
    QList<qsizetype> widths(columns, 0);
    if (!options_.trim) {
        // sqlcmd gives every column at least one character, so the dash line always shows it.
        for (int c = 0; c < columns; ++c) {
            widths[c] = std::max<qsizetype>(1, record.fieldName(c).size());
            for (const QStringList& row : rows)
                widths[c] = std::max(widths[c], row[c].size());
        }
    }
    auto line = [&](const QStringList& cells) {
        QStringList padded;
        for (int c = 0; c < columns; ++c)
            padded << cells[c].leftJustified(widths[c]);
        QString text = padded.join(options_.separator);
        if (options_.trim) {
            while (text.endsWith(QLatin1Char(' ')))
                text.chop(1);
        }
        output_.Result(text + QLatin1Char('\n'));
    };
    auto header = [&] {
        QStringList names;
        QStringList dashes;
        for (int c = 0; c < columns; ++c) {
            names << record.fieldName(c);
            dashes << QString(std::max<qsizetype>({1, widths[c], record.fieldName(c).size()}),
                              QLatin1Char('-'));
        }
        line(names);
        line(dashes);
    };
    if (options_.headers >= 0)
        header();
    for (size_t r = 0; r < rows.size(); ++r) {
        if (options_.headers > 0 && r > 0 && r % static_cast<size_t>(options_.headers) == 0) {
            output_.Result(QStringLiteral("\n"));
            header();
        }
        line(rows[r]);
    }
    // A row that fails (a conversion, a division by zero) ends the result with its error after
    // the rows before it, as on SQL Server.
    if (const QSqlError error = query.lastError(); error.isValid()) {
        const int number = error.nativeErrorCode().toInt();
        Error(number, kelvo::engine::ErrorLevel(number), error.databaseText());
        return false;
    }
    if (!nocount_)
        output_.Result(QStringLiteral("\n(%1 rows affected)\n").arg(rows.size()));
    return true;
}
