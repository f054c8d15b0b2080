// Renders the main window against the database the stored settings name (the demo that the run
// command prepares), logged in as the given user, for a visual check:
//   xvfb-run -a demo_screens <output folder> <user code> <password>
// Writes the main window with the reminder notice and the "今日提醒" list.
#include "engine/QKelvoDriver.h"
#include "shell/GobalVariableAppUnit.h"
#include "shell/frmLoginUnit.h"
#include "shell/frmMainUnit.h"
#include "worklog/frmPlanReminderUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <cstdio>

namespace {

QString outDir;

void Save(QWidget* window, const QString& name) {
    QApplication::processEvents();
    QTest::qWait(200);
    window->grab().save(QDir(outDir).filePath(name + QStringLiteral(".png")));
}

template <class T> T* SubWindow(QWidget* main) {
    for (QMdiSubWindow* sub : main->findChild<QMdiArea*>()->subWindowList())
        if (auto window = qobject_cast<T*>(sub->widget()))
            return window;
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Kelvo客户管理系统"));
    kelvo::engine::RegisterQtDriver();
    if (argc < 4) {
        std::fprintf(stderr, "usage: demo_screens <output folder> <user code> <password>\n");
        return 2;
    }
    outDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outDir);
    GobalVariable = new TGobalVariableApp();
    {
        TfrmLogin login;
        login.show();
        login.findChild<QComboBox*>(QStringLiteral("cmbUser"))
            ->setEditText(QString::fromLocal8Bit(argv[2]));
        login.findChild<QLineEdit*>(QStringLiteral("edtPwd"))
            ->setText(QString::fromLocal8Bit(argv[3]));
        login.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
        if (!login.LoginOK) {
            std::fprintf(stderr, "login failed\n");
            return 1;
        }
    }
    {
        TfrmMain window;
        window.resize(1280, 800);
        window.show();
        Save(&window, QStringLiteral("main-reminders"));
        if (auto list = SubWindow<TfrmPlanReminder>(&window))
            Save(list, QStringLiteral("reminder-list"));
        window.close();
    }
    delete GobalVariable;
    return 0;
}
