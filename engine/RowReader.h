#pragma once

#include "engine/tsql/TsqlTranslator.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <vector>

struct sqlite3_stmt;

// The rows of a statement as Qt values: each column read by its SQL Server type (the
// translator's, or the declared type of a table column), dates as local QDateTime.

namespace kelvo::engine {

struct ResultColumn {
    QString name;
    QMetaType::Type type = QMetaType::QString;
};

// The Qt type of a table column's declaration.
QMetaType::Type TypeOfDeclaration(const char* declared);

class RowReader {
public:
    RowReader(sqlite3_stmt* stmt, const TranslatedStatement& statement);

    // The current row of stmt.
    void Read(sqlite3_stmt* stmt, QVariantList& row) const;
    const QList<ResultColumn>& Columns() const { return columns_; }
    // A column whose type neither the translator nor a declaration gives takes the type of its
    // values: one type when they share it, bigint when ints and bigints mix, text otherwise.
    void TypeFromValues(const std::vector<QVariantList>& rows);

private:
    std::vector<ValueKind> kinds_;
    std::vector<QVariant> nulls_;
    QList<ResultColumn> columns_;
};

} // namespace kelvo::engine
