#include "dbattach/Form1.h"

#include "engine/QKelvoDriver.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char** argv) {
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
