#include "shell/core/PasswordHashUnit.h"

#include "shell/core/MessageService.h"

#include <sodium.h>

namespace {

void EnsureSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw EKelvoError(QStringLiteral("密码库初始化失败"));
}

} // namespace

QString HashPassword(const QString& password) {
    EnsureSodium();
    const QByteArray bytes = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw EKelvoError(QStringLiteral("内存不足，无法保存密码"));
    return QString::fromLatin1(hash);
}

bool VerifyPassword(const QString& storedHash, const QString& password) {
    EnsureSodium();
    const QByteArray hash = storedHash.trimmed().toLatin1();
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray bytes = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
}
