#include "shell/core/StringScrambler.h"

namespace scrambler {

QByteArray Apply(const QByteArray& input, Direction direction) {
    QByteArray output(input.size(), Qt::Uninitialized);
    quint16 key = InitialKey;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const auto in = static_cast<quint8>(input[i]);
        const auto out = static_cast<quint8>(in ^ static_cast<quint8>(key >> Shift));
        output[i] = static_cast<char>(out);
        const quint8 scrambled = direction == Direction::Scramble ? out : in;
        key = static_cast<quint16>((key + scrambled) * Multiplier + Addend);
    }
    return output;
}

} // namespace scrambler
