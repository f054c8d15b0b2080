#include "shell/RunApplicationUnit.h"
#include "shell/StartupWarmUpUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/frmServerSetLogicUnit.h"

#include "tests/support/MessageRecorder.h"
#include "tests/support/TempEngineDatabase.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Counts every window that is shown while it is installed.
class TShownWindows : public QObject {
public:
    TShownWindows() { qApp->installEventFilter(this); }
    ~TShownWindows() override { qApp->removeEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget && widget->isWindow())
            ++Count;
        return false;
    }
};

enum class TStored { Valid, WrongPassword, Nothing };

struct TCase {
    const char* name;
    TStored stored;
    bool connects;
};

// The warm-up is invisible: whatever the stored settings, no window or message shows while it
// runs, and the start-up test that follows gives the same answer.
class StartupWarmUpTest : public ::testing::TestWithParam<TCase> {};

TEST_P(StartupWarmUpTest, ChangesNothingTheStartUpShows) {
    TTempEngineDatabase db;
    const TGobalVariableApp keys;
    if (GetParam().stored != TStored::Nothing) {
        TfrmServerSetData data;
        data.Server = db.Server();
        data.DataBase = db.Database();
        data.User = db.User();
        data.Password =
            GetParam().stored == TStored::Valid ? db.Password() : QStringLiteral("not-it");
        data.Section = keys.ProductKey;
        StoreServerSettings(keys.ServerSetKey, data);
    }

    // In the order of the program entry.
    {
        TMessageRecorder messages;
        TShownWindows shown;
        TStartupWarmUp warmUp;
        GobalVariable = new TGobalVariableApp();
        warmUp.PrepareLoginWindow();
        warmUp.Wait();
        EXPECT_EQ(shown.Count, 0);
        EXPECT_EQ(messages.Texts(), QStringList());
    }
    EXPECT_EQ(TRunApplication().TestConnection(), GetParam().connects);
    delete GobalVariable;
    GobalVariable = nullptr;
}

INSTANTIATE_TEST_SUITE_P(StoredSettings, StartupWarmUpTest,
                         ::testing::Values(TCase{"Valid", TStored::Valid, true},
                                           TCase{"WrongPassword", TStored::WrongPassword, false},
                                           TCase{"Nothing", TStored::Nothing, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
