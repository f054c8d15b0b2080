#pragma once

#include "engine/QtDriverBase.h"

#include <QList>
#include <QMetaType>
#include <QStringList>

#include <memory>

struct pg_result;

// The rows of a T-SQL batch run by the QKELVOPG driver, as Qt reads them.
namespace kelvo::engine::pg {

// The form every datetime travels in.
inline constexpr char kDateTimeFormat[] = "yyyy-MM-dd HH:mm:ss.zzz";

// The rows stay as the server sent them; a value becomes a QVariant when it is read, so that a
// large list is not held twice.
struct PgRowSet final : ResultRows {
    QStringList names;
    QList<QMetaType> types;
    QList<int> places; // decimal and money: the places a column's values show; -1 for others
    std::shared_ptr<pg_result> result;
    int rowCount = 0;

    QSqlRecord Record() const override;
    int Size() const override { return rowCount; }
    bool Fetch(int row) override { return row < rowCount; }
    QVariant Value(int row, int column) const override;
    bool IsNull(int row, int column) const override;
};

} // namespace kelvo::engine::pg
