// Start-up and login timings of kelvocrm's shell against a temporary database:
//   1. globals + stored-connection test + login dialog on screen, against a bare Qt dialog;
//   2. OK click on the login dialog to the main window on screen (password hash check included).
// Run under Xvfb or offscreen; prints medians in milliseconds.
#include "shell/RunApplicationUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/frmLoginUnit.h"
#include "shell/frmMainUnit.h"

#include "tests/support/TempEngineDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Runs = 15;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds until the widget made by `make` is exposed on screen.
double TimeToScreen(const std::function<QWidget*()>& make) {
    QElapsedTimer timer;
    timer.start();
    QWidget* widget = make();
    widget->show();
    if (!QTest::qWaitForWindowExposed(widget))
        std::fputs("window never exposed\n", stderr);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    delete widget;
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TTempEngineDatabase db;
    db.AddUser(QStringLiteral("admin"), QStringLiteral("管理员"), QStringLiteral("pw123456"),
               QStringLiteral("admin"));
    db.StoreSettings();

    std::vector<double> floor, login, mainWindow;
    for (int i = 0; i < Runs; ++i) {
        floor.push_back(TimeToScreen([] {
            auto dialog = new QDialog;
            auto layout = new QVBoxLayout(dialog);
            layout->addWidget(new QLabel(QStringLiteral("登录"), dialog));
            layout->addWidget(new QLineEdit(dialog));
            return dialog;
        }));
        login.push_back(TimeToScreen([] {
            delete GobalVariable;
            GobalVariable = new TGobalVariableApp();
            TRunApplication().TestConnection();
            return new TfrmLogin;
        }));

        TfrmLogin dialog;
        dialog.show();
        dialog.findChild<QComboBox*>(QStringLiteral("cmbUser"))
            ->setEditText(QStringLiteral("admin"));
        dialog.findChild<QLineEdit*>(QStringLiteral("edtPwd"))->setText(QStringLiteral("pw123456"));
        mainWindow.push_back(TimeToScreen([&dialog] {
            dialog.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
            return new TfrmMain;
        }));
        GobalVariable->CreateConnections();
    }
    const double f = Median(floor), l = Median(login), m = Median(mainWindow);
    std::printf("bare Qt dialog on screen:            %8.2f ms\n", f);
    std::printf("globals + test + login on screen:    %8.2f ms (%.2fx the bare dialog)\n", l,
                l / f);
    std::printf("login OK click to main window shown: %8.2f ms\n", m);
    delete GobalVariable;
    return 0;
}
