#include "shell/core/MessageService.h"

#include "tests/support/MessageRecorder.h"

#include <QGuiApplication>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(MessageService, BoxesCarryTheirCaptions) {
    TMessageRecorder recorder;
    recorder.QueueAnswers({false});
    ShowMsg(QStringLiteral("保存成功"));
    EXPECT_FALSE(AskMsg(QStringLiteral("确定删除")));
    EXPECT_TRUE(AskMsg(QStringLiteral("again")));
    ShowMessage(QStringLiteral("plain"));
    ASSERT_EQ(recorder.Entries().size(), 4);
    EXPECT_EQ(recorder.Entries()[0].caption, QStringLiteral("提示信息"));
    EXPECT_EQ(recorder.Entries()[1].kind, TMsgKind::Question);
    EXPECT_EQ(recorder.Entries()[1].caption, QStringLiteral("提示信息"));
    EXPECT_EQ(recorder.Entries()[3].caption, QStringLiteral("Kelvo客户管理系统"));
}

TEST(MessageService, TheProgramTitleIsNotTheApplicationsDisplayName) {
    // The desktop appends a display name to every window's caption ("登录  — Kelvo客户管理系统").
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("Kelvo客户管理系统"));
}

TEST(MessageService, GuardSwallowsAbortAndShowsOtherFailures) {
    TMessageRecorder recorder;
    bool after = false;
    Guard([&] {
        Abort();
        after = true;
    });
    EXPECT_FALSE(after);
    EXPECT_TRUE(recorder.Texts().isEmpty());

    Guard([] { throw std::runtime_error("disk full"); });
    EXPECT_EQ(recorder.Texts(), QStringList{QStringLiteral("disk full")});

    QPushButton button;
    int runs = 0;
    GuardedConnect(&button, &QPushButton::clicked, &button, [&] {
        ++runs;
        Abort();
    });
    QStringList seen;
    GuardedConnect(&button, &QPushButton::clicked, &button,
                   [&](bool checked) { seen << (checked ? "on" : "off"); });
    button.click();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seen, QStringList{"off"});
    EXPECT_EQ(recorder.Texts().size(), 1);
}
