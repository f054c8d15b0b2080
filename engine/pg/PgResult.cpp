#include "engine/pg/PgResult.h"

#include "engine/tsql/StoredDateTime.h"
#include "engine/tsql/TsqlTranslator.h"

#include <QDateTime>
#include <QSqlField>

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
    if (row < 0 || row >= rowCount || column < 0 || column >= names.size())
        return {};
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

bool PgRowSet::IsNull(int row, int column) const {
    return row < 0 || row >= rowCount || column < 0 || column >= names.size() ||
           PQgetisnull(result.get(), row, column) != 0;
}

QSqlRecord PgRowSet::Record() const {
    QSqlRecord record;
    for (qsizetype c = 0; c < names.size(); ++c) {
        QSqlField field(names[c], types[c]);
        field.setPrecision(places.value(c, -1));
        record.append(field);
    }
    return record;
}

} // namespace kelvo::engine::pg
