#include "engine/tsql/ServerClock.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <limits>

namespace kelvo::engine {
namespace {

constexpr qint64 kMsPerDay = 86400000;

QMutex& ClockMutex() {
    static QMutex mutex;
    return mutex;
}

std::optional<QDateTime>& Override() {
    static std::optional<QDateTime> value;
    return value;
}

std::atomic<bool> overridden{false};

std::optional<QDateTime> FromEnvironment() {
    const QString text = qEnvironmentVariable("KELVO_ENGINE_NOW").trimmed();
    if (text.isEmpty())
        return std::nullopt;
    for (const char* format : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss"}) {
        const QDateTime parsed = QDateTime::fromString(text, QString::fromLatin1(format));
        if (parsed.isValid())
            return parsed;
    }
    qWarning("KELVO_ENGINE_NOW=\"%s\" is not \"YYYY-MM-DD HH:MM:SS[.mmm]\"; the real clock is "
             "used",
             qPrintable(text));
    return std::nullopt;
}

const std::optional<QDateTime>& Environment() {
    static const std::optional<QDateTime> value = FromEnvironment();
    return value;
}

std::optional<QDateTime> Fixed() {
    if (overridden.load(std::memory_order_acquire)) {
        QMutexLocker lock(&ClockMutex());
        if (Override())
            return Override();
    }
    return Environment();
}

qint64 WallMsecs(const QDateTime& local) {
    return QDate(1970, 1, 1).daysTo(local.date()) * kMsPerDay + local.time().msecsSinceStartOfDay();
}

} // namespace

std::optional<QDateTime> FixedServerNow() {
    return Fixed();
}

QDateTime ServerNow() {
    if (const std::optional<QDateTime> fixed = Fixed())
        return *fixed;
    return QDateTime::currentDateTime();
}

void SetServerNow(std::optional<QDateTime> now) {
    QMutexLocker lock(&ClockMutex());
    overridden.store(now.has_value(), std::memory_order_release);
    Override() = std::move(now);
}

qint64 ServerNowWallMsecs() {
    if (const std::optional<QDateTime> fixed = Fixed())
        return WallMsecs(*fixed);
    // The offset from UTC changes on whole minutes at most (daylight saving time), so one
    // look-up per minute is enough.
    thread_local qint64 minute = std::numeric_limits<qint64>::min();
    thread_local qint64 offsetMs = 0;
    const qint64 utc = QDateTime::currentMSecsSinceEpoch();
    if (utc / 60000 != minute) {
        minute = utc / 60000;
        offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(utc).offsetFromUtc()) * 1000;
    }
    return utc + offsetMs;
}

} // namespace kelvo::engine
