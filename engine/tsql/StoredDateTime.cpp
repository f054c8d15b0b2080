#include "engine/tsql/StoredDateTime.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QTime>

namespace kelvo::engine::tsql {
namespace {

int Digits(const char* text, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The local time's offset from UTC at an hour of a day. Working it out through the C library
// costs microseconds per value (it rereads the zone file), so each hour is asked once.
int LocalOffset(const QDate& date, int hour) {
    thread_local QHash<qint64, int> offsets;
    const qint64 key = date.toJulianDay() * 24 + hour;
    if (const auto it = offsets.constFind(key); it != offsets.constEnd())
        return *it;
    if (offsets.size() > 100000)
        offsets.clear();
    const int offset = QDateTime(date, QTime(hour, 0), Qt::LocalTime).offsetFromUtc();
    offsets.insert(key, offset);
    return offset;
}

} // namespace

QVariant StoredDateTime(const char* text, int size) {
    if (size != 10 && size != 19 && size != 23)
        return {};
    const int year = Digits(text, 4);
    const int month = Digits(text + 5, 2);
    const int day = Digits(text + 8, 2);
    if (text[4] != '-' || text[7] != '-' || year < 0 || month < 0 || day < 0)
        return {};
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
    if (size >= 19) {
        if ((text[10] != ' ' && text[10] != 'T') || text[13] != ':' || text[16] != ':')
            return {};
        hour = Digits(text + 11, 2);
        minute = Digits(text + 14, 2);
        second = Digits(text + 17, 2);
        if (size == 23) {
            if (text[19] != '.')
                return {};
            msec = Digits(text + 20, 3);
        }
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, msec);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::OffsetFromUTC, LocalOffset(date, hour));
}

} // namespace kelvo::engine::tsql
