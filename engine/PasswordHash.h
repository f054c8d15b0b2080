#pragma once

#include <QString>

// Passwords are kept only as salted Argon2id hash strings (libsodium crypto_pwhash_str).

namespace kelvo::engine {

// The hash string of a password; throws std::runtime_error when libsodium cannot work.
QString HashPassword(const QString& password);

// True when `password` matches `hash`. A malformed hash matches nothing.
bool VerifyPassword(const QString& hash, const QString& password);

} // namespace kelvo::engine
