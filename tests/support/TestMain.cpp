#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Test discovery runs the binary without the test environment, so default to headless here.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps its own settings (the file dialog's history) under the first configuration folder
    // it meets, which a test's temporary one would be, recreated after the test removed it: they
    // go to a folder of the run's instead, removed after the last window.
    QTemporaryDir qtSettings(QDir::tempPath() + QStringLiteral("/kelvo-test-qt-XXXXXX"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, qtSettings.path());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
