#include "engine/pg/PgResult.h"

#include "engine/pg/PgDriver.h"
#include "engine/tsql/TsqlTranslator.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

namespace kelvo::engine::pg {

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
    if (set == nullptr || at() < 0 || static_cast<size_t>(at()) >= set->rows.size() || column < 0 ||
        column >= set->names.size())
        return {};
    return set->rows[static_cast<size_t>(at())][column];
}

bool PgResult::isNull(int column) {
    return data(column).isNull();
}

bool PgResult::fetch(int row) {
    const PgRowSet* set = Current();
    if (set == nullptr || row < 0 || static_cast<size_t>(row) >= set->rows.size())
        return false;
    setAt(row);
    return true;
}

bool PgResult::fetchFirst() {
    return fetch(0);
}

bool PgResult::fetchLast() {
    const PgRowSet* set = Current();
    return set != nullptr && fetch(static_cast<int>(set->rows.size()) - 1);
}

int PgResult::size() {
    const PgRowSet* set = Current();
    return set != nullptr ? static_cast<int>(set->rows.size()) : -1;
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
