#include "tests/support/Screens.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

QString& OutputFolder() {
    static QString folder;
    return folder;
}

} // namespace

QString ScreensFolder() {
    return OutputFolder();
}

void SaveScreen(QWidget* window, const QString& name) {
    if (!window->isVisible())
        window->show();
    QApplication::processEvents();
    // Fonts and late layouts settle after the first paint.
    QTest::qWait(200);
    window->grab().save(QDir(OutputFolder()).filePath(name + QStringLiteral(".png")));
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    OutputFolder() = argc > 1 ? QString::fromLocal8Bit(argv[argc - 1]) : QDir::currentPath();
    QDir().mkpath(OutputFolder());
    return RUN_ALL_TESTS();
}
