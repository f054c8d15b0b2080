#include "shell/core/DecryptStringUnit.h"

#include "shell/core/StringScrambler.h"
#include "shell/core/TextCodec.h"

QString TDecryptString::Execute(const QString& text) const {
    const QByteArray plain = scrambler::Apply(text.toLatin1(), scrambler::Direction::Unscramble);
    return FromGbBytes(plain);
}
