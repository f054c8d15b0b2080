#pragma once

#include <QString>

// User passwords are kept as Argon2id hash strings, never in a recoverable form.
QString HashPassword(const QString& password);
// True when the password matches the stored hash; a stored value that is not a hash never matches.
bool VerifyPassword(const QString& storedHash, const QString& password);
