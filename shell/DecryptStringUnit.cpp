/*
 * Converts the Latin-1 bytes of the text back with the scrambler, then decodes them as GB text.
 */
#include "shell/DecryptStringUnit.h"

#include "shell/StringScrambler.h"
#include "shell/TextCodec.h"

QString TDecryptString::Execute(const QString& text) const {
    const QByteArray plain = scrambler::Apply(text.toLatin1(), scrambler::Direction::Unscramble);
    return FromGbBytes(plain);
}
