#include "shell/core/EncryptStringUnit.h"

#include "shell/core/StringScrambler.h"
#include "shell/core/TextCodec.h"

QString TEncryptString::Execute(const QString& text) const {
    const QByteArray scrambled = scrambler::Apply(ToGbBytes(text), scrambler::Direction::Scramble);
    return QString::fromLatin1(scrambled);
}
