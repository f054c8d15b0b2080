// Renders the shell's windows to PNG files for a visual check, against a temporary database:
//   xvfb-run -a shell_screens <output folder>
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/frmAboutUnit.h"
#include "shell/frmLoginUnit.h"
#include "shell/frmMainUnit.h"
#include "shell/frmServerSetUnit.h"
#include "users/frmPasswordChangeUnit.h"

#include "tests/support/Screens.h"
#include "tests/support/TempEngineDatabase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void LogIn(const QString& code, const QString& password) {
    TfrmLogin login;
    login.show();
    login.findChild<QComboBox*>(QStringLiteral("cmbUser"))->setEditText(code);
    login.findChild<QLineEdit*>(QStringLiteral("edtPwd"))->setText(password);
    login.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
}

} // namespace

TEST(ShellScreens, RenderEveryWindow) {
    TTempEngineDatabase db;
    db.AddUser(QStringLiteral("admin"), QStringLiteral("系统管理员"), QStringLiteral("pw123456"),
               QStringLiteral("admin"));
    db.AddUser(QStringLiteral("liuyang"), QStringLiteral("刘洋"), QStringLiteral("pw123456"),
               QStringLiteral("user"));
    db.GrantPower(QStringLiteral("liuyang"), QStringLiteral("XT"));
    db.GrantPower(QStringLiteral("liuyang"), QStringLiteral("CRM"));
    db.StoreSettings();
    TTestGlobals globals;
    {
        TfrmServerSet dialog;
        SaveScreen(&dialog, QStringLiteral("serverset-hidden"));
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(dialog.findChild<QWidget*>(QStringLiteral("lblAuthor")),
                              Qt::LeftButton);
        SaveScreen(&dialog, QStringLiteral("serverset-revealed"));
    }
    {
        GobalVariable->IsFirstLogin = true;
        TfrmLogin login;
        SaveScreen(&login, QStringLiteral("login"));
        GobalVariable->IsFirstLogin = false;
    }
    for (const char* user : {"admin", "liuyang"}) {
        LogIn(QString::fromLatin1(user), QStringLiteral("pw123456"));
        TfrmMain window;
        window.resize(1000, 650);
        SaveScreen(&window, QStringLiteral("main-") + QLatin1String(user));
        window.close();
        GobalVariable->CreateConnections();
    }
    {
        TfrmPasswordChange dialog;
        SaveScreen(&dialog, QStringLiteral("password-change"));
    }
    {
        TfrmAbout about;
        SaveScreen(&about, QStringLiteral("about"));
    }
}
