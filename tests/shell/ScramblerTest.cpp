#include "data/PublicMethodUnit.h"
#include "shell/core/StringScrambler.h"
#include "shell/core/TextCodec.h"

#include <gtest/gtest.h>

TEST(Scrambler, RoundTripsAndKeepsTheByteLength) {
    const QString texts[] = {QString(),
                             QStringLiteral("sa"),
                             QStringLiteral("Kelvo客户管理"),
                             QStringLiteral("密码 with blanks "),
                             QStringLiteral("😀 outside GB2312: \u00e9\u0430"),
                             QString(QChar(0)) + QStringLiteral("nul"),
                             QString(5000, QChar(0x4E2D))};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.left(20).toStdString());
        const QString scrambled = EncryptText(text);
        EXPECT_EQ(scrambled.size(), GbByteLength(text));
        EXPECT_EQ(DecryptText(scrambled), text);
        if (!text.isEmpty()) {
            EXPECT_NE(scrambled, text);
        }
    }
}

TEST(Scrambler, StoredBytesOfKnownTexts) {
    // Stored settings of every installation read back only while these stay as they are.
    const struct {
        QString text;
        QByteArray stored;
    } known[] = {
        {QStringLiteral("sa"), QByteArray("\x38\x34", 2)},
        {QStringLiteral("Kelvo客户管理"),
         QByteArray("\x00\x48\x93\x34\xf2\xbb\xd0\x3e\xb8\x52\xe3\xec\xa9", 13)},
    };
    for (const auto& k : known) {
        SCOPED_TRACE(k.text.toStdString());
        EXPECT_EQ(EncryptText(k.text).toLatin1(), k.stored);
        EXPECT_EQ(DecryptText(QString::fromLatin1(k.stored)), k.text);
    }
}

TEST(Scrambler, OutputDependsOnEveryEarlierByte) {
    // Same last byte, different first byte: the running key must carry the difference forward.
    const QByteArray a = scrambler::Apply("ax", scrambler::Direction::Scramble);
    const QByteArray b = scrambler::Apply("bx", scrambler::Direction::Scramble);
    EXPECT_NE(a[1], b[1]);
}

TEST(TextCodec, GbLeftNeverSplitsACharacter) {
    EXPECT_EQ(GbByteLength(QStringLiteral("中a")), 3);
    EXPECT_EQ(GbLeft(QStringLiteral("中文abc"), 3), QStringLiteral("中"));
    EXPECT_EQ(GbLeft(QStringLiteral("中文abc"), 5), QStringLiteral("中文a"));
    EXPECT_EQ(GbLeft(QStringLiteral("😀x"), 3), QString());
    EXPECT_EQ(GbLeft(QStringLiteral("😀x"), 4), QStringLiteral("😀"));
}
