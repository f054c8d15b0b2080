#include "engine/LoginGuard.h"

#include "engine/PasswordHash.h"
#include "engine/SqlServerError.h"

#include <QThread>

#include <sodium.h>

#include <algorithm>
#include <stdexcept>

namespace kelvo::engine {
namespace {

// A hash of a random password in the form of the real ones, checked for logins that do not
// exist.
const QString& DummyHash() {
    static const QString hash = [] {
        QByteArray random(32, Qt::Uninitialized);
        randombytes_buf(random.data(), static_cast<size_t>(random.size()));
        return HashPassword(QString::fromLatin1(random.toBase64()));
    }();
    return hash;
}

unsigned long DelayMs(int failures) {
    if (failures <= LoginGuard::kFreeFailures)
        return 0;
    const int doublings = std::min(failures - LoginGuard::kFreeFailures - 1, 8);
    return std::min(LoginGuard::kFirstDelayMs << doublings, LoginGuard::kMaxDelayMs);
}

} // namespace

LoginGuard::LoginGuard()
    : LoginGuard(VerifyPassword,
                 [](unsigned long milliseconds) { QThread::msleep(milliseconds); }) {}

LoginGuard::LoginGuard(Verifier verify, Sleeper sleep)
    : verify_(std::move(verify)), sleep_(std::move(sleep)) {
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

LoginGuard& LoginGuard::Process() {
    static LoginGuard guard;
    return guard;
}

void LoginGuard::Check(const QString& login, const std::optional<QString>& storedHash,
                       const QString& password) {
    const QString key = login.toLower();
    if (!storedHash) {
        verify_(DummyHash(), password);
        Failed(login);
    }
    if (Proven(key, *storedHash, password))
        return;
    if (!verify_(*storedHash, password))
        Failed(login);
    std::lock_guard lock(mutex_);
    failures_.erase(key);
    proven_[key] = {*storedHash, Mac(password)};
}

void LoginGuard::Failed(const QString& login) {
    int count = 0;
    {
        std::lock_guard lock(mutex_);
        count = ++failures_[login.toLower()];
    }
    if (const unsigned long delay = DelayMs(count); delay > 0)
        sleep_(delay);
    throw LoginFailed(login);
}

bool LoginGuard::Proven(const QString& key, const QString& storedHash, const QString& password) {
    std::lock_guard lock(mutex_);
    const auto it = proven_.find(key);
    return it != proven_.end() && it->second.storedHash == storedHash &&
           sodium_memcmp(it->second.mac.constData(), Mac(password).constData(),
                         crypto_generichash_BYTES) == 0;
}

QByteArray LoginGuard::Mac(const QString& password) {
    if (key_.isEmpty()) {
        key_.resize(crypto_generichash_KEYBYTES);
        randombytes_buf(key_.data(), static_cast<size_t>(key_.size()));
    }
    const QByteArray utf8 = password.toUtf8();
    QByteArray mac(crypto_generichash_BYTES, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char*>(mac.data()), crypto_generichash_BYTES,
                       reinterpret_cast<const unsigned char*>(utf8.constData()),
                       static_cast<unsigned long long>(utf8.size()),
                       reinterpret_cast<const unsigned char*>(key_.constData()),
                       static_cast<size_t>(key_.size()));
    return mac;
}

} // namespace kelvo::engine
