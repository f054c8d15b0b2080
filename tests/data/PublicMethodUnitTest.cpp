#include "data/PublicMethodUnit.h"

#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

TEST(FormatDateText, FormatsEveryNameAndTheZeroDate) {
    const QDateTime date(QDate(2010, 3, 7), QTime(15, 30));
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"YYYYMMDD", "20100307"},       {"YYYY.MM.DD", "2010.03.07"},
        {"YYYYMM", "201003"},           {"YYYY-MM", "2010-03"},
        {"YYYY.MM", "2010.03"},         {"yyyy.mm", "2010.03"},
        {"DD\\MM\\YY", "07\\03\\2010"}, {"YYYY-MM-DD", "2010-03-07"},
        {"anything", "2010-03-07"},     {"", "2010-03-07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatDateText(QString::fromUtf8(c.name), date), QString::fromUtf8(c.expected));
        EXPECT_EQ(FormatDateText(QString::fromUtf8(c.name), QDateTime(ZeroDate(), QTime(10, 0))),
                  QString());
        EXPECT_EQ(FormatDateText(QString::fromUtf8(c.name), QDateTime()), QString());
    }
}

TEST(TextUtilities, GetStrListItem) {
    const struct {
        const char* list;
        int item;
        const char* expected;
    } cases[] = {
        {"a,b,c", 2, "b"}, {"a,b,c", 4, ""}, {"a,b,c", 0, ""}, {"a,b,c", -1, ""},
        {"a, b", 2, " b"}, {"", 1, ""},      {"a,,c", 2, ""},  {"a,b,", 3, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " #" + std::to_string(c.item));
        EXPECT_EQ(GetStrListItem(QString::fromUtf8(c.list), c.item), QString::fromUtf8(c.expected));
    }
}

TEST(TextUtilities, SmallTextHelpers) {
    EXPECT_EQ(GetSqlLikeText(QStringLiteral("O'Brien 公司")), QStringLiteral("O''Brien%公司"));
    EXPECT_EQ(GetSqlLikeText(QStringLiteral("a b  c")), QStringLiteral("a%b%%c"));
    EXPECT_EQ(SqlQuoted(QStringLiteral("x') or ('1'='1")), QStringLiteral("'x'') or (''1''=''1'"));
    EXPECT_EQ(GetCharCount(QStringLiteral("a,b,c"), QStringLiteral(",")), 2);
    EXPECT_EQ(GetCharCount(QStringLiteral("a,b,c"), QStringLiteral(",b")), 0);
    EXPECT_EQ(ReplaceStrIgnoreCase(QStringLiteral("Select x FROM t from"), QStringLiteral("from"),
                                   QStringLiteral("FROM")),
              QStringLiteral("Select x FROM t FROM"));
    EXPECT_EQ(TrimCopy(QStringLiteral("  hello world  "), 1, 6), QStringLiteral("hello"));
    EXPECT_EQ(TrimCopy(QStringLiteral("abc"), 5, 2), QString());
}

TEST(NumberConversion, StrToIntOrZero) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {{" 12 ", 12}, {"12a", 0}, {"", 0}, {"-7", -7}, {"1,000", 0}, {"99999999999", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToIntOrZero(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(NumberConversion, StrToFloatOrZeroReportsWhatItCouldNotRead) {
    const struct {
        const char* text;
        double expected;
        const char* message; // nullptr: no message
    } cases[] = {
        {"1,234.5", 1234.5, nullptr},
        {"   ", 0, nullptr},
        {" -2.25 ", -2.25, nullptr},
        {"12 元", 0, "12 元:无法转换为数字,默认设置为0"},
        {"abc,def", 0, "abcdef:无法转换为数字,默认设置为0"},
        {"inf", 0, "inf:无法转换为数字,默认设置为0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TMessageRecorder recorder;
        EXPECT_DOUBLE_EQ(StrToFloatOrZero(QString::fromUtf8(c.text)), c.expected);
        if (c.message)
            EXPECT_EQ(recorder.Texts(), QStringList{QString::fromUtf8(c.message)});
        else
            EXPECT_TRUE(recorder.Texts().isEmpty());
    }
}

TEST(TextUtilities, CheckDataNotEmptyNamesTheField) {
    TMessageRecorder recorder;
    EXPECT_TRUE(CheckDataNotEmpty(QStringLiteral("客户编码"), QStringLiteral(" x ")));
    EXPECT_FALSE(CheckDataNotEmpty(QStringLiteral("客户编码"), QStringLiteral("  ")));
    ASSERT_EQ(recorder.Entries().size(), 1);
    EXPECT_EQ(recorder.Entries()[0].text, QStringLiteral("客户编码数据不能为空!"));
    EXPECT_EQ(recorder.Entries()[0].caption, QStringLiteral("Kelvo客户管理系统"));
}

TEST(DateText, IsDateText) {
    const struct {
        const char* text;
        bool expected;
    } cases[] = {{"2010.03.01", true},  {"2010-3-1", true},   {"2010.13.01", false},
                 {"2011.02.29", false}, {"2012.02.29", true}, {"abc", false},
                 {"", false},           {"2010.03", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsDateText(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(VersionText, ComesFromTheProjectVersion) {
    EXPECT_EQ(GetVersionText(), QStringLiteral("V%1.%2 Build %1.%2.%3.%4")
                                    .arg(KELVO_VERSION_MAJOR)
                                    .arg(KELVO_VERSION_MINOR)
                                    .arg(KELVO_VERSION_PATCH)
                                    .arg(KELVO_VERSION_TWEAK));
}

TEST(TextUtilities, OddTextNeverCrashes) {
    const QString odd = QString(QChar(0)) + QStringLiteral("😀\U00020000'a b,c") +
                        QString(100000, QLatin1Char('x')) + QChar(0xDC00);
    TMessageRecorder recorder;
    EXPECT_EQ(GetStrListItem(odd, 2),
              QStringLiteral("c") + QString(100000, QLatin1Char('x')) + QChar(0xDC00));
    EXPECT_FALSE(GetSqlLikeText(odd).contains(QLatin1Char(' ')));
    EXPECT_EQ(StrToIntOrZero(odd), 0);
    EXPECT_EQ(StrToFloatOrZero(odd), 0);
    EXPECT_FALSE(IsDateText(odd));
    EXPECT_EQ(DecryptText(EncryptText(QStringLiteral("😀\U00020000'a"))),
              QStringLiteral("😀\U00020000'a"));
    EXPECT_EQ(TrimCopy(odd, 2, 3).size(), 3);
}
