/*
 * Encodes the text as GB bytes, scrambles them, and returns the result as Latin-1 text.
 */
#include "shell/EncryptStringUnit.h"

#include "shell/StringScrambler.h"
#include "shell/TextCodec.h"

QString TEncryptString::Execute(const QString& text) const {
    const QByteArray scrambled = scrambler::Apply(ToGbBytes(text), scrambler::Direction::Scramble);
    return QString::fromLatin1(scrambled);
}
