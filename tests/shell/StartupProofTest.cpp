#include "data/AdoConnectionUnit.h"
#include "shell/RunApplicationUnit.h"
#include "shell/StartupProofUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/frmServerSetLogicUnit.h"

#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TempEngineDatabase.h"
#include "tests/support/WidgetHelpers.h"

#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace {

const QString Password = QStringLiteral("Adm1n-pw");

// Holds a proof back until the test lets it go. A start-up that waits for the proof before it
// shows anything then meets the time-out instead of hanging, and the test sees the proof over.
class TGate {
public:
    void Open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    void Pass() {
        std::unique_lock lock(mutex_);
        opened_.wait_for(lock, std::chrono::seconds(3), [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

void ProveStoredSettings() {
    const TGobalVariableApp stored;
    TADOConnection connection;
    stored.OpenMasterConnection(connection);
}

class StartupProof : public ::testing::Test {
protected:
    // Stores settings for the test database, with its password or a wrong one.
    void Store(bool rightPassword) {
        db_.AddUser(QStringLiteral("admin"), QStringLiteral("管理员"), Password,
                    QStringLiteral("ADMIN"));
        const TGobalVariableApp keys;
        TfrmServerSetData data;
        data.Server = db_.Server();
        data.DataBase = db_.Database();
        data.User = db_.User();
        data.Password = rightPassword ? db_.Password() : QStringLiteral("not-it");
        data.Section = keys.ProductKey;
        StoreServerSettings(keys.ServerSetKey, data);
        globals_.emplace();
    }

    TTempEngineDatabase db_;
    TMessageRecorder messages_;
    TGate gate_;
    std::optional<TTestGlobals> globals_;
};

} // namespace

TEST_F(StartupProof, TheLoginIsOnScreenBeforeTheProofEndsAndItsOkWaitsForTheProof) {
    Store(true);
    TStartupProof proof([this] {
        gate_.Pass();
        ProveStoredSettings();
    });
    bool provingWhenShown = false, openAfterOk = false, okEnabledWhileWaiting = true;
    OnNextModal(
        [&](QWidget* login) {
            provingWhenShown = !proof.Finished();
            if (TTempEngineDatabase::OnSharedServer())
                Type(login, "cmbDataBase", TTempEngineDatabase::Database());
            Type(login, "cmbUser", QStringLiteral("admin"));
            Type(login, "edtPwd", Password);
            Click(login, "btnOk");
            openAfterOk = login->isVisible();
            // A login that no longer finishes by itself fails the test instead of hanging it.
            QTimer::singleShot(8000, login, &QWidget::close);
            okEnabledWhileWaiting = Child<QPushButton>(login, "btnOk")->isEnabled();
            gate_.Open();
        },
        15000);
    TRunApplication runner(&proof);
    EXPECT_TRUE(runner.Run());
    EXPECT_TRUE(provingWhenShown);
    EXPECT_TRUE(openAfterOk);
    EXPECT_FALSE(okEnabledWhileWaiting);
    EXPECT_TRUE(GobalVariable->ConnectOK);
    EXPECT_EQ(GobalVariable->UserCode, QStringLiteral("admin"));
    EXPECT_EQ(messages_.Texts(), QStringList());
}

TEST_F(StartupProof, AProofThatFailsClosesTheLoginSaysWhyAndTurnsToTheServerSettings) {
    Store(false);
    TStartupProof proof([this] {
        gate_.Pass();
        ProveStoredSettings();
    });
    QString first, second;
    OnNextModal(
        [&](QWidget* login) {
            first = login->metaObject()->className();
            if (first != QStringLiteral("TfrmLogin")) {
                Click(login, "btnClose");
                return;
            }
            OnNextModal([&](QWidget* settings) {
                second = settings->metaObject()->className();
                Click(settings, "btnClose");
            });
            Type(login, "cmbUser", QStringLiteral("admin"));
            QTimer::singleShot(8000, login, &QWidget::close);
            gate_.Open();
        },
        15000);
    TRunApplication runner(&proof);
    EXPECT_FALSE(runner.Run());
    EXPECT_EQ(first, QStringLiteral("TfrmLogin"));
    EXPECT_EQ(second, QStringLiteral("TfrmServerSet"));
    EXPECT_FALSE(GobalVariable->ConnectOK);
    ASSERT_EQ(messages_.Texts().size(), 1);
    const QStringList lines = messages_.Texts().first().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("连接数据库错误,请重新设置"));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("sa"))) << lines[1].toStdString();
}

TEST_F(StartupProof, WithoutStoredSettingsTheServerSettingsComeFirstAndSilently) {
    globals_.emplace();
    TStartupProof proof(&ProveStoredSettings);
    QString first;
    OnNextModal([&](QWidget* dialog) {
        first = dialog->metaObject()->className();
        Click(dialog, "btnClose");
    });
    TRunApplication runner(&proof);
    EXPECT_FALSE(runner.Run());
    EXPECT_EQ(first, QStringLiteral("TfrmServerSet"));
    EXPECT_EQ(messages_.Texts(), QStringList());
}

TEST_F(StartupProof, CancellingTheLoginWhileTheProofRunsEndsTheRunSilently) {
    Store(true);
    TStartupProof proof([this] {
        gate_.Pass();
        ProveStoredSettings();
    });
    int dialogs = 0;
    OnNextModal([&](QWidget* login) {
        ++dialogs;
        Click(login, "btnCancel");
        gate_.Open();
    });
    TRunApplication runner(&proof);
    EXPECT_FALSE(runner.Run());
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(messages_.Texts(), QStringList());
}
