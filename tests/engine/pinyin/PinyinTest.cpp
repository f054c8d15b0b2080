#include "engine/pinyin/Pinyin.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <gtest/gtest.h>

using kelvo::engine::PinyinInitials;

namespace {

struct Case {
    const char* what;
    QString text;
    QString expected;
};

TEST(PinyinInitials, ReplacesEachChineseCharacterByItsInitial) {
    const QChar loneHigh(0xD840);
    const QChar loneLow(0xDC00);
    const Case cases[] = {
        {"empty", QString(), QString()},
        {"company name", QStringLiteral("北京科技"), QStringLiteral("BJKJ")},
        {"mixed with Latin and digits", QStringLiteral("ABC公司1"), QStringLiteral("ABCGS1")},
        {"blanks and punctuation kept", QStringLiteral("上海 Ltd.（分部）"),
         QStringLiteral("SH Ltd.（FB）")},
        {"polyphone 行 as xing", QStringLiteral("行"), QStringLiteral("X")},
        {"polyphone 长 as chang", QStringLiteral("长城"), QStringLiteral("CC")},
        {"polyphone 重 as zhong", QStringLiteral("重"), QStringLiteral("Z")},
        {"surname 曾 as zeng", QStringLiteral("曾"), QStringLiteral("Z")},
        {"GB2312 level 2", QStringLiteral("亍"), QStringLiteral("C")},
        {"traditional form", QStringLiteral("廣東"), QStringLiteral("GD")},
        {"extension A", QStringLiteral("\u3400"), QStringLiteral("Q")},
        {"extension B is one character", QStringLiteral("a\U00020000b"), QStringLiteral("aHb")},
        {"compatibility ideograph", QStringLiteral("\uF900"), QStringLiteral("Q")},
        {"ideograph without a reading kept", QStringLiteral("\u3402"), QStringLiteral("\u3402")},
        {"emoji kept", QStringLiteral("客户😀"), QStringLiteral("KH😀")},
        {"kana, hangul and full-width Latin kept", QStringLiteral("カタ한국Ｚ"),
         QStringLiteral("カタ한국Ｚ")},
        {"lone surrogates kept", QString(loneLow) + QStringLiteral("中") + QString(loneHigh),
         QString(loneLow) + QStringLiteral("Z") + QString(loneHigh)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PinyinInitials(c.text), c.expected) << c.what;
    }
}

// GB2312 files its 3755 level-1 hanzi in pinyin order and 3008 level-2 hanzi after them.
TEST(PinyinInitials, EveryGb2312HanziGetsALetter) {
    QStringDecoder decoder("GB2312");
    ASSERT_TRUE(decoder.isValid());
    int hanzi = 0;
    char previousLevel1 = 'A';
    for (int lead = 0xB0; lead <= 0xF7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            if (lead == 0xD7 && trail > 0xF9) {
                continue; // the only unassigned cells of the hanzi rows
            }
            const char bytes[] = {static_cast<char>(lead), static_cast<char>(trail)};
            const QString character = decoder.decode(QByteArrayView(bytes, 2));
            ASSERT_FALSE(decoder.hasError()) << std::hex << lead << trail;
            ASSERT_EQ(character.size(), 1) << std::hex << lead << trail;
            ++hanzi;
            const QString initial = PinyinInitials(character);
            ASSERT_EQ(initial.size(), 1) << qPrintable(character);
            const char letter = initial.at(0).toLatin1();
            EXPECT_TRUE(letter >= 'A' && letter <= 'Z') << qPrintable(character);
            if (lead <= 0xD7) {
                EXPECT_GE(letter, previousLevel1)
                    << "out of pinyin order: " << qPrintable(character);
                previousLevel1 = letter;
            }
        }
    }
    EXPECT_EQ(hanzi, 3755 + 3008);
}

} // namespace
