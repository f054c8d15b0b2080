#include "engine/SqliteHandle.h"

#include "engine/SqlServerError.h"

#include <QDateTime>

#include <sqlite3.h>

#include <limits>

namespace kelvo::engine {

void HandleCloser::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

Statement::Statement(sqlite3* db, const QString& sql) : db_(db) {
    const QByteArray text = sql.toUtf8();
    const int rc =
        sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK)
        throw SqliteError(db, rc);
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Statement& Statement::Bind(int index, const QVariant& value) {
    BindValue(stmt_, index, value);
    return *this;
}

bool Statement::Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw SqliteError(db_, rc);
}

QString Statement::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text == nullptr ? QString()
                           : QString::fromUtf8(text, sqlite3_column_bytes(stmt_, column));
}

qint64 Statement::Int(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

void Exec(sqlite3* db, const QString& sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    sqlite3_free(error);
    if (rc != SQLITE_OK)
        throw SqliteError(db, rc);
}

void BindValue(sqlite3_stmt* stmt, int index, const QVariant& value) {
    if (value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    auto bindText = [&](const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text64(stmt, index, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                            SQLITE_TRANSIENT, SQLITE_UTF8);
    };
    switch (value.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        break;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        if (value.toULongLong() > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            sqlite3_bind_double(stmt, index, value.toDouble());
        else
            sqlite3_bind_int64(stmt, index, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob64(stmt, index, bytes.constData(),
                            static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QDateTime:
        bindText(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
        break;
    case QMetaType::QDate:
        bindText(value.toDate().toString(QStringLiteral("yyyy-MM-dd")) +
                 QStringLiteral(" 00:00:00.000"));
        break;
    case QMetaType::QTime:
        bindText(QStringLiteral("1900-01-01 ") +
                 value.toTime().toString(QStringLiteral("HH:mm:ss.zzz")));
        break;
    default:
        bindText(value.toString());
        break;
    }
}

QString FileUri(const QString& path) {
    QString escaped;
    escaped.reserve(path.size() + 8);
    for (const QChar c : path) {
        if (c == QLatin1Char('%'))
            escaped += QStringLiteral("%25");
        else if (c == QLatin1Char('?'))
            escaped += QStringLiteral("%3f");
        else if (c == QLatin1Char('#'))
            escaped += QStringLiteral("%23");
        else
            escaped += c;
    }
    // "file://x" would name a host; a path that begins with "//" keeps one slash.
    while (escaped.startsWith(QLatin1String("//")))
        escaped.remove(0, 1);
    return QStringLiteral("file:") + escaped;
}

} // namespace kelvo::engine
