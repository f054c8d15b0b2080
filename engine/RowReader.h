#pragma once

#include "engine/tsql/TsqlTranslator.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <string>
#include <vector>

struct sqlite3_stmt;

// The rows of a statement as Qt values: each column read by its SQL Server type (the
// translator's, or the declared type of a table column), dates as local QDateTime.

namespace kelvo::engine {

struct ResultColumn {
    QString name;
    QMetaType::Type type = QMetaType::QString;
    int places = -1; // decimal and money: the places its values show
};

// The Qt type of a table column's declaration.
QMetaType::Type TypeOfDeclaration(const char* declared);

class RowReader {
public:
    RowReader(sqlite3_stmt* stmt, const TranslatedStatement& statement);

    // The current row of stmt, into row. The row holds the values of the last row this reader
    // read (or is empty): a column that repeats the last value keeps it.
    void Read(sqlite3_stmt* stmt, QVariantList& row);
    const QList<ResultColumn>& Columns() const { return columns_; }
    // A column whose type neither the translator nor a declaration gives takes the type of its
    // values: one type when they share it, bigint when ints and bigints mix, text otherwise.
    void TypeFromValues(const std::vector<QVariantList>& rows);

private:
    // A column's last text, when the row still holds the value read from it.
    struct Previous {
        std::string bytes;
        bool valid = false;
        bool enabled = true;
        int repeats = 0;
        int changes = 0;
    };

    std::vector<ValueKind> kinds_;
    std::vector<Previous> previous_;
    std::vector<QVariant> nulls_;
    QList<ResultColumn> columns_;
};

} // namespace kelvo::engine
