#pragma once

#include <QString>

// Scrambles a text for storage. The result carries one byte per character (U+0000..U+00FF): the
// scrambled bytes of the text's GB18030 form, so that its byte length equals the original's.
class TEncryptString {
public:
    QString Execute(const QString& text) const;
};
