#pragma once

#include <QString>

// Writers of one database take turns in the order they asked for one, across processes, as
// SQL Server queues lock requests: a writer that waits is never overtaken, so none starves.
// (SQLite's own busy handler retries after sleeps, and whoever retries at the right moment
// wins.) A turn is a ticket file in a queue folder, held locked by its owner; the kernel drops
// the lock of a process that dies, so a dead writer's turn ends by itself.

namespace kelvo::engine {

class WriteTurn {
public:
    // The queue of one database of an instance.
    WriteTurn(const QString& instanceDirectory, const QString& dataFile);
    ~WriteTurn();
    WriteTurn(const WriteTurn&) = delete;
    WriteTurn& operator=(const WriteTurn&) = delete;

    // Waits until every writer that asked earlier is done: -1 as long as it takes, 0 not at all.
    // Throws 1222 when the time runs out first, leaving the queue.
    void Take(int timeoutMs);
    void Leave();
    bool Held() const { return fd_ >= 0; }

private:
    void Enqueue();
    QString folder_;
    QString ticket_;
    int fd_ = -1;
};

} // namespace kelvo::engine
