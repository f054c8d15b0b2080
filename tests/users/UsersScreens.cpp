// Renders the user windows with Chinese data to PNG files for a visual check:
//   xvfb-run -a -s "-screen 0 1280x800x24" users_screens <output folder>
#include "tests/users/UsersFixture.h"

#include "data/DBGridEhUnit.h"
#include "shell/GobalVariableAppUnit.h"
#include "users/frmUserCustomerSetUnit.h"
#include "users/frmUserSetUnit.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

QString outDir;

void Save(QWidget* window, const QString& name) {
    QApplication::processEvents();
    QTest::qWait(100);
    window->grab().save(QDir(outDir).filePath(name + QStringLiteral(".png")));
}

} // namespace

TEST(UsersScreens, RenderBothWindows) {
    TTempEngineDatabase db;
    SeedUsersAndCustomers(db);
    db.StoreSettings();
    GobalVariable = new TGobalVariableApp();
    GobalVariable->BusinessAC->ConnectLogin();
    {
        TfrmUserSet window;
        window.resize(760, 480);
        window.show();
        ClickRow(window.findChild<TDBGridEh*>(QStringLiteral("DBGridEhUser")),
                 QStringLiteral("liu"));
        Save(&window, QStringLiteral("users-show"));
        window.findChild<QPushButton*>(QStringLiteral("btnModify"))->click();
        Save(&window, QStringLiteral("users-update"));
        window.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        window.findChild<QPushButton*>(QStringLiteral("btnAdd"))->click();
        window.findChild<QLineEdit*>(QStringLiteral("edtUserCode"))
            ->setText(QStringLiteral("zhao"));
        window.findChild<QLineEdit*>(QStringLiteral("edtUserName"))
            ->setText(QStringLiteral("赵六"));
        Save(&window, QStringLiteral("users-add"));
    }
    {
        TfrmUserCustomerSet window;
        window.resize(1100, 650);
        window.show();
        ClickRow(window.findChild<TDBGridEh*>(QStringLiteral("dbgridUser")), QStringLiteral("liu"));
        window.findChild<QPushButton*>(QStringLiteral("btnRefresh"))->click();
        ClickRow(window.findChild<TDBGridEh*>(QStringLiteral("dbgridCustomerIn")),
                 QStringLiteral("北京星辰科技有限公司"));
        Save(&window, QStringLiteral("user-customers"));
    }
    delete GobalVariable;
    GobalVariable = nullptr;
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Kelvo客户管理系统"));
    outDir = argc > 1 ? QString::fromLocal8Bit(argv[argc - 1]) : QDir::currentPath();
    QDir().mkpath(outDir);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
