#pragma once

#include <QByteArray>
#include <QString>

// The program counts and cuts texts in GB18030 bytes, the superset of the GB2312 code page its
// users' data has always been measured in.
QByteArray ToGbBytes(QStringView text);
QString FromGbBytes(const QByteArray& bytes);
qsizetype GbByteLength(QStringView text);
// The longest prefix of the text that fits in maxBytes, never splitting a character.
QString GbLeft(const QString& text, qsizetype maxBytes);
