#include "engine/WriteTurn.h"

#include "engine/SqlServerError.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kelvo::engine {
namespace {

constexpr int kTicketDigits = 20;

TsqlError QueueError(const QString& folder) {
    return TsqlError(1222, QStringLiteral("Lock request time out period exceeded. The queue of "
                                          "writers in '%1' cannot be used.")
                               .arg(folder));
}

TsqlError TimedOut() {
    return TsqlError(1222, QStringLiteral("Lock request time out period exceeded. The database is "
                                          "in use by another connection."));
}

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

// The ticket just before `ticket` still in the queue, or an empty text.
QString Predecessor(const QString& folder, const QString& ticket) {
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("[0-9]").repeated(kTicketDigits)}, QDir::Files,
                               QDir::Name | QDir::Reversed);
    for (const QString& name : names) {
        if (name < ticket)
            return name;
    }
    return {};
}

// Waits for the lock of another writer's ticket: it is free once that writer left or died.
bool WaitFor(int fd, int timeoutMs) {
    if (timeoutMs < 0)
        return flock(fd, LOCK_EX) == 0;
    QDeadlineTimer deadline(timeoutMs);
    unsigned long pause = 1;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(std::min<qint64>(pause, std::max<qint64>(deadline.remainingTime(), 1)));
        pause = std::min(pause * 2, 10ul);
    }
    return true;
}

} // namespace

WriteTurn::WriteTurn(const QString& instanceDirectory, const QString& dataFile) {
    const QString canonical = QFileInfo(dataFile).canonicalFilePath();
    const QByteArray key = QCryptographicHash::hash(
        (canonical.isEmpty() ? dataFile : canonical).toUtf8(), QCryptographicHash::Sha256);
    folder_ = instanceDirectory + QStringLiteral("/.kelvo-queue/") +
              QString::fromLatin1(key.toHex().left(24));
}

WriteTurn::~WriteTurn() {
    Leave();
}

// Draws the next number under the counter's lock and puts the ticket, already locked, in the
// queue under that number, so that no one sees it unlocked.
void WriteTurn::Enqueue() {
    if (!QDir().mkpath(folder_))
        throw QueueError(folder_);
    const int counter =
        open(Native(folder_ + QStringLiteral("/counter")).constData(), O_RDWR | O_CREAT, 0600);
    if (counter < 0)
        throw QueueError(folder_);
    flock(counter, LOCK_EX);
    quint64 number = 0;
    if (pread(counter, &number, sizeof number, 0) != static_cast<ssize_t>(sizeof number))
        number = 0;
    ++number;
    const QString pending = folder_ + QStringLiteral("/pending-%1").arg(getpid());
    fd_ = open(Native(pending).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ticket_ = QStringLiteral("%1").arg(number, kTicketDigits, 10, QLatin1Char('0'));
    const bool placed =
        fd_ >= 0 && flock(fd_, LOCK_EX) == 0 &&
        pwrite(counter, &number, sizeof number, 0) == static_cast<ssize_t>(sizeof number) &&
        rename(Native(pending).constData(), Native(folder_ + u'/' + ticket_).constData()) == 0;
    flock(counter, LOCK_UN);
    close(counter);
    if (!placed) {
        Leave();
        throw QueueError(folder_);
    }
}

void WriteTurn::Take(int timeoutMs) {
    if (Held())
        return;
    Enqueue();
    QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                          : QDeadlineTimer(timeoutMs));
    for (QString before = Predecessor(folder_, ticket_); !before.isEmpty();
         before = Predecessor(folder_, ticket_)) {
        const QByteArray path = Native(folder_ + u'/' + before);
        const int other = open(path.constData(), O_RDWR | O_CLOEXEC);
        if (other < 0)
            continue; // it left just now
        const bool free =
            WaitFor(other, timeoutMs < 0 ? -1 : static_cast<int>(deadline.remainingTime()));
        if (free)
            unlink(path.constData()); // gone already unless its writer died holding it
        close(other);
        if (!free) {
            Leave();
            throw TimedOut();
        }
    }
}

void WriteTurn::Leave() {
    if (fd_ < 0)
        return;
    if (!ticket_.isEmpty())
        unlink(Native(folder_ + u'/' + ticket_).constData());
    close(fd_);
    fd_ = -1;
    ticket_.clear();
}

} // namespace kelvo::engine
