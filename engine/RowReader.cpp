#include "engine/RowReader.h"

#include "engine/tsql/StoredDateTime.h"

#include <sqlite3.h>

#include <cstring>
#include <limits>
#include <string>

namespace kelvo::engine {
namespace {

ValueKind KindOfDeclaration(const char* declared) {
    if (declared == nullptr)
        return ValueKind::Unknown;
    const QByteArray type = QByteArray(declared).toUpper();
    if (type.contains("DATE") || type.contains("TIME"))
        return ValueKind::DateTime;
    if (type.contains("CHAR") || type.contains("TEXT") || type.contains("CLOB") ||
        type.contains("SYSNAME") || type.contains("UNIQUEIDENTIFIER"))
        return ValueKind::Text;
    if (type.contains("BIGINT"))
        return ValueKind::LongLong;
    if (type.contains("INT") || type.contains("BIT"))
        return ValueKind::Int;
    if (type.contains("MONEY") || type.contains("DEC") || type.contains("NUMERIC") ||
        type.contains("REAL") || type.contains("FLOA") || type.contains("DOUB"))
        return ValueKind::Double;
    if (type.contains("BLOB") || type.contains("BINARY") || type.contains("IMAGE"))
        return ValueKind::Blob;
    return ValueKind::Unknown;
}

// "money", "decimal(10,2)", "numeric": the places the declared type shows; -1 for others.
int PlacesOfDeclaration(const char* declared) {
    if (declared == nullptr)
        return -1;
    const QByteArray type = QByteArray(declared).toUpper();
    if (type.contains("MONEY"))
        return 4;
    if (!type.startsWith("DEC") && !type.startsWith("NUMERIC"))
        return -1;
    const qsizetype comma = type.indexOf(',');
    return comma < 0 ? 0 : type.mid(comma + 1).replace(')', "").trimmed().toInt();
}

QMetaType::Type TypeOfKind(ValueKind kind) {
    switch (kind) {
    case ValueKind::Int:
        return QMetaType::Int;
    case ValueKind::LongLong:
        return QMetaType::LongLong;
    case ValueKind::Double:
        return QMetaType::Double;
    case ValueKind::DateTime:
        return QMetaType::QDateTime;
    case ValueKind::Blob:
        return QMetaType::QByteArray;
    case ValueKind::Text:
    case ValueKind::Unknown:
        break;
    }
    return QMetaType::QString;
}

// A text value of a column of this kind.
QVariant TextValue(const char* bytes, int size, ValueKind kind) {
    if (kind == ValueKind::DateTime) {
        QVariant date = tsql::StoredDateTime(bytes, size);
        if (date.isValid())
            return date;
    }
    return QString::fromUtf8(bytes, size);
}

// A value of any other storage class.
QVariant OtherValue(sqlite3_stmt* stmt, int column, int storage, ValueKind kind) {
    if (kind == ValueKind::Text)
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                 sqlite3_column_bytes(stmt, column));
    switch (storage) {
    case SQLITE_INTEGER: {
        const qint64 value = sqlite3_column_int64(stmt, column);
        if (kind == ValueKind::Double)
            return static_cast<double>(value);
        // SQL Server's int where the value fits (counts, lengths), bigint beyond.
        if (kind != ValueKind::LongLong && value >= std::numeric_limits<int>::min() &&
            value <= std::numeric_limits<int>::max())
            return static_cast<int>(value);
        return value;
    }
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, column);
    default:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, column)),
                          sqlite3_column_bytes(stmt, column));
    }
}

// A column without a declared type takes the type of its values; integers are int when every
// one fits, bigint otherwise.
QMetaType::Type TypeOfValuesIn(const std::vector<QVariantList>& rows, int column) {
    QMetaType::Type type = QMetaType::UnknownType;
    for (const QVariantList& row : rows) {
        const QVariant& value = row[column];
        if (value.isNull())
            continue;
        const auto id = static_cast<QMetaType::Type>(value.typeId());
        if (type == QMetaType::UnknownType || type == id)
            type = id;
        else if ((type == QMetaType::Int && id == QMetaType::LongLong) ||
                 (type == QMetaType::LongLong && id == QMetaType::Int))
            type = QMetaType::LongLong;
        else
            return QMetaType::QString;
    }
    return type == QMetaType::UnknownType ? QMetaType::QString : type;
}

} // namespace

QMetaType::Type TypeOfDeclaration(const char* declared) {
    return TypeOfKind(KindOfDeclaration(declared));
}

RowReader::RowReader(sqlite3_stmt* stmt, const TranslatedStatement& statement) {
    const int count = sqlite3_column_count(stmt);
    const bool typed = statement.columnTypes.size() == count;
    kinds_.resize(static_cast<size_t>(count));
    previous_.resize(static_cast<size_t>(count));
    columns_.reserve(count);
    nulls_.resize(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c) {
        ValueKind kind = typed ? statement.columnTypes[c] : ValueKind::Unknown;
        if (kind == ValueKind::Unknown)
            kind = KindOfDeclaration(sqlite3_column_decltype(stmt, c));
        kinds_[c] = kind;
        nulls_[c] = QVariant(QMetaType(TypeOfKind(kind)));
        const QString name = statement.columnNames.size() == count
                                 ? statement.columnNames[c]
                                 : QString::fromUtf8(sqlite3_column_name(stmt, c));
        const int places = statement.columnPlaces.size() == count
                               ? statement.columnPlaces[c]
                               : PlacesOfDeclaration(sqlite3_column_decltype(stmt, c));
        columns_.append({name, TypeOfKind(kind), places});
    }
}

void RowReader::Read(sqlite3_stmt* stmt, QVariantList& row) {
    if (row.size() != columns_.size()) {
        row.clear();
        row.resize(columns_.size());
        for (Previous& previous : previous_)
            previous.valid = false;
    }
    QVariant* values = row.data();
    for (size_t c = 0; c < kinds_.size(); ++c) {
        const int column = static_cast<int>(c);
        Previous& previous = previous_[c];
        const int storage = sqlite3_column_type(stmt, column);
        if (storage != SQLITE_TEXT) {
            values[c] =
                storage == SQLITE_NULL ? nulls_[c] : OtherValue(stmt, column, storage, kinds_[c]);
            previous.valid = false;
            continue;
        }
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        const int size = sqlite3_column_bytes(stmt, column);
        // Lists are sorted, so a column often repeats the value of the row before, which the row
        // still holds: it is kept instead of decoded again. A column that seldom repeats stops
        // looking.
        if (previous.valid && previous.bytes.size() == static_cast<size_t>(size) &&
            std::memcmp(previous.bytes.data(), bytes, static_cast<size_t>(size)) == 0) {
            ++previous.repeats;
            continue;
        }
        values[c] = TextValue(bytes, size, kinds_[c]);
        // Every value written above that is not recorded here ends the shortcut: valid must
        // only ever vouch for what the row holds now.
        previous.valid = false;
        if (!previous.enabled)
            continue;
        if (++previous.changes == 32 && previous.repeats < 8) {
            previous.enabled = false;
            previous.bytes = {};
            continue;
        }
        previous.bytes.assign(bytes, static_cast<size_t>(size));
        previous.valid = true;
    }
}

void RowReader::TypeFromValues(const std::vector<QVariantList>& rows) {
    for (qsizetype c = 0; c < columns_.size(); ++c) {
        if (kinds_[static_cast<size_t>(c)] == ValueKind::Unknown)
            columns_[c].type = TypeOfValuesIn(rows, static_cast<int>(c));
    }
}

} // namespace kelvo::engine
