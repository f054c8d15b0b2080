#include "engine/pg/PgResult.h"

#include "engine/pg/PgDriver.h"
#include "engine/tsql/StoredDateTime.h"
#include "engine/tsql/TsqlTranslator.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include <libpq-fe.h>

#include <cstring>

namespace kelvo::engine::pg {
namespace {

// Every datetime is kept as "YYYY-MM-DD HH:MM:SS.mmm" and comes back as the embedded engine
// returns it.
QVariant DateTimeValue(const char* text) {
    const QVariant value = tsql::StoredDateTime(text, static_cast<int>(std::strlen(text)));
    return value.isValid() ? value
                           : QVariant(QDateTime::fromString(QString::fromLatin1(text),
                                                            QString::fromLatin1(kDateTimeFormat)));
}

} // namespace

QVariant PgRowSet::Value(int row, int column) const {
    const QMetaType type = types[column];
    if (PQgetisnull(result.get(), row, column))
        return QVariant(type);
    const char* text = PQgetvalue(result.get(), row, column);
    switch (type.id()) {
    case QMetaType::Int:
        return QVariant(static_cast<int>(std::strtoll(text, nullptr, 10)));
    case QMetaType::LongLong:
        return QVariant(static_cast<qlonglong>(std::strtoll(text, nullptr, 10)));
    case QMetaType::Double:
        return QVariant(std::strtod(text, nullptr));
    case QMetaType::QDateTime:
        return DateTimeValue(text);
    case QMetaType::QByteArray: {
        size_t length = 0;
        unsigned char* bytes =
            PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
        const QByteArray value(reinterpret_cast<const char*>(bytes),
                               static_cast<qsizetype>(length));
        PQfreemem(bytes);
        return QVariant(value);
    }
    default:
        return QVariant(QString::fromUtf8(text, PQgetlength(result.get(), row, column)));
    }
}

PgResult::PgResult(const PgDriver* driver) : QSqlResult(driver) {}

bool PgResult::Execute(const QString& batch, const QVariantList& values) {
    sets_.clear();
    current_ = 0;
    auto* driver = const_cast<PgDriver*>(static_cast<const PgDriver*>(this->driver()));
    try {
        sets_ = driver->Run(batch, values);
    } catch (const TsqlError& error) {
        sets_.clear();
        setLastError(
            QSqlError(QStringLiteral("Unable to execute statement"), error.Message(),
                      error.Number() == 102 ? QSqlError::StatementError : QSqlError::UnknownError,
                      QString::number(error.Number())));
        setActive(false);
        return false;
    }
    // The first row set is the one read first; a batch without one reports its last count.
    while (current_ + 1 < sets_.size() && !sets_[current_].hasRows)
        ++current_;
    setLastError(QSqlError());
    setSelect(Current() != nullptr);
    setActive(true);
    setAt(QSql::BeforeFirstRow);
    return true;
}

const PgRowSet* PgResult::Current() const {
    return current_ < sets_.size() && sets_[current_].hasRows ? &sets_[current_] : nullptr;
}

bool PgResult::reset(const QString& query) {
    return Execute(query, {});
}

bool PgResult::prepare(const QString& query) {
    prepared_ = query;
    return true;
}

bool PgResult::exec() {
    return Execute(prepared_, boundValues());
}

QVariant PgResult::data(int column) {
    const PgRowSet* set = Current();
    if (set == nullptr || at() < 0 || at() >= set->rowCount || column < 0 ||
        column >= set->names.size())
        return {};
    return set->Value(at(), column);
}

bool PgResult::isNull(int column) {
    const PgRowSet* set = Current();
    if (set == nullptr || at() < 0 || at() >= set->rowCount || column < 0 ||
        column >= set->names.size())
        return true;
    return PQgetisnull(set->result.get(), at(), column) != 0;
}

bool PgResult::fetch(int row) {
    const PgRowSet* set = Current();
    if (set == nullptr || row < 0 || row >= set->rowCount)
        return false;
    setAt(row);
    return true;
}

bool PgResult::fetchFirst() {
    return fetch(0);
}

bool PgResult::fetchLast() {
    const PgRowSet* set = Current();
    return set != nullptr && fetch(set->rowCount - 1);
}

int PgResult::size() {
    const PgRowSet* set = Current();
    return set != nullptr ? set->rowCount : -1;
}

int PgResult::numRowsAffected() {
    for (auto it = sets_.rbegin(); it != sets_.rend(); ++it) {
        if (it->rowsAffected >= 0)
            return static_cast<int>(it->rowsAffected);
    }
    return -1;
}

QSqlRecord PgResult::record() const {
    QSqlRecord record;
    if (const PgRowSet* set = Current()) {
        for (qsizetype c = 0; c < set->names.size(); ++c)
            record.append(QSqlField(set->names[c], set->types[c]));
    }
    return record;
}

QVariant PgResult::lastInsertId() const {
    return {};
}

bool PgResult::nextResult() {
    for (size_t next = current_ + 1; next < sets_.size(); ++next) {
        if (sets_[next].hasRows) {
            current_ = next;
            setSelect(true);
            setAt(QSql::BeforeFirstRow);
            return true;
        }
    }
    current_ = sets_.size();
    return false;
}

} // namespace kelvo::engine::pg
