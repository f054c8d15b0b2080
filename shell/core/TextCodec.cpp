#include "shell/core/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

QByteArray ToGbBytes(QStringView text) {
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

QString FromGbBytes(const QByteArray& bytes) {
    QStringDecoder decoder("GB18030");
    return decoder.decode(bytes);
}

qsizetype GbByteLength(QStringView text) {
    return ToGbBytes(text).size();
}

QString GbLeft(const QString& text, qsizetype maxBytes) {
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype width = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const qsizetype charBytes = GbByteLength(QStringView(text).mid(i, width));
        if (bytes + charBytes > maxBytes)
            break;
        bytes += charBytes;
        i += width;
    }
    return text.left(i);
}
