#include "dbattach/Form1.h"

#include "engine/QKelvoDriver.h"
#include "shell/core/ProgramStart.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv) {
    const TProgramStart start{
        QStringLiteral("dbattach"),
        QStringLiteral("Find database files and attach, detach or shrink databases."),
        {}};
    QCommandLineParser parser;
    if (const auto answered = ParseProgramCommandLine(start, parser, argc, argv))
        return *answered;
    if (const auto missing = MissingDisplay(start.program, parser)) {
        std::fprintf(stderr, "%s\n", missing->toLocal8Bit().constData());
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dbattach"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.kelvo.dbattach"));
    QApplication::setQuitOnLastWindowClosed(false);
    kelvo::engine::RegisterQtDriver();

    Form1 login;
    login.move(login.screen()->availableGeometry().center() - login.rect().center());
    login.show();
    return QApplication::exec();
}
