#pragma once

#include <QString>

// Undoes TEncryptString. A text that was never scrambled unscrambles to noise, as it always has.
class TDecryptString {
public:
    QString Execute(const QString& text) const;
};
