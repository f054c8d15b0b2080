#include "shell/GobalVariableAppUnit.h"
#include "shell/MessageService.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Kelvo客户管理系统"));
    TGobalVariableApp globals;
    GobalVariable = &globals;
    QLabel window(QStringLiteral("Kelvo客户管理系统"));
    window.resize(480, 200);
    window.show();
    return QApplication::exec();
}
