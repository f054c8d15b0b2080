#include "workbench/WorkbenchTextUnit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(MemoBoxTextTest, CustomerMemoAboveTheLatestMemo) {
    EXPECT_EQ(CustomerMemoBoxText(QStringLiteral("客户备注\r商机备注"),
                                  QStringLiteral("2026-03-01"),
                                  QStringLiteral("2026-03-01 电话沟通")),
              QStringLiteral("客户备注\r商机备注\r------------------------------\r最近备注："
                             "2026-03-01\r2026-03-01 电话沟通"));
    EXPECT_EQ(CustomerMemoBoxText(QString(), QString(), QString()),
              QStringLiteral("\r------------------------------\r最近备注：\r"));
}

TEST(MemoBoxTextTest, ExecutionNoteOnlyForACarriedOutPlan) {
    const QString info = QStringLiteral("计划时间：2026-03-02 \r回访");
    struct Row {
        const char* state;
        const char* note;
        QString box;
    };
    const std::vector<Row> rows = {
        {"已完成", "执行情况：\r已回访",
         QStringLiteral("执行情况：\r已回访\r\r-------------------------------\r") + info},
        {"已完成", "", info},
        {"未完成", "执行情况：\r已回访", info},
    };
    for (const auto& row : rows)
        EXPECT_EQ(PlanMemoBoxText(QString::fromUtf8(row.state), QString::fromUtf8(row.note), info),
                  row.box)
            << row.state << " / " << row.note;
}

TEST(CustomerSearchTextTest, SearchWhileTypingOnlyForTheTwoLocalNames) {
    for (const char* server : {".", "localhost"})
        EXPECT_TRUE(SearchesWhileTyping(QLatin1String(server))) << server;
    for (const char* server : {"LOCALHOST", "(local)", "127.0.0.1", "crm-server", "", " ."})
        EXPECT_FALSE(SearchesWhileTyping(QLatin1String(server))) << server;
}

TEST(CustomerSearchTextTest, TwoBytesOfTheUsersCodePageAreEnough) {
    struct Row {
        const char* text;
        bool tooShort;
    };
    const std::vector<Row> rows = {{"", true},    {"a", true}, {"ab", false},
                                   {"张", false}, {"1", true}, {"华信", false}};
    for (const auto& row : rows)
        EXPECT_EQ(IsSearchTextTooShort(QString::fromUtf8(row.text)), row.tooShort) << row.text;
}

TEST(CustomerSearchTextTest, BlanksBetweenWordsMatchAnything) {
    EXPECT_EQ(CustomerSearchPattern(QStringLiteral("  华信 科技 ")), QStringLiteral("华信%科技"));
    EXPECT_EQ(CustomerSearchPattern(QStringLiteral("bj  hx")), QStringLiteral("bj%%hx"));
    EXPECT_EQ(CustomerSearchPattern(QStringLiteral("  ")), QString());
}

} // namespace
