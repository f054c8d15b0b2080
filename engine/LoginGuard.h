#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <mutex>
#include <optional>

// The rules a login attempt goes through once its stored hash is looked up: a login that does
// not exist costs the same hash verification as one that does, so the time does not tell which
// ones exist; after a few failures in a row for one login name, each further failure is answered
// later, doubling up to a few seconds, which slows guessing through this process (every program
// is its own client of the in-process engine). The right password is never delayed, so the real
// user is not locked out; it clears the count.

namespace kelvo::engine {

class LoginGuard {
public:
    using Verifier = std::function<bool(const QString& hash, const QString& password)>;
    using Sleeper = std::function<void(unsigned long milliseconds)>;

    static constexpr int kFreeFailures = 3;
    static constexpr unsigned long kFirstDelayMs = 250;
    static constexpr unsigned long kMaxDelayMs = 4000;

    // The real Argon2id verification and a real sleep.
    LoginGuard();
    LoginGuard(Verifier verify, Sleeper sleep);

    // The guard of this process.
    static LoginGuard& Process();

    // Throws 18456 unless the login exists (storedHash is its hash) and the password is its own.
    void Check(const QString& login, const std::optional<QString>& storedHash,
               const QString& password);

private:
    [[noreturn]] void Failed(const QString& login);
    // Logins already proven, so that every further connection of a program does not pay for a
    // full verification; kept only as a keyed hash under a per-process key.
    bool Proven(const QString& key, const QString& storedHash, const QString& password);
    QByteArray Mac(const QString& password);

    struct Proof {
        QString storedHash;
        QByteArray mac;
    };

    Verifier verify_;
    Sleeper sleep_;
    std::mutex mutex_;
    QByteArray key_;
    std::map<QString, Proof> proven_;
    std::map<QString, int> failures_;
};

} // namespace kelvo::engine
