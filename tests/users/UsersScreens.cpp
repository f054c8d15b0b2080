// Renders the user windows with Chinese data to PNG files for a visual check:
//   xvfb-run -a -s "-screen 0 1280x800x24" users_screens <output folder>
#include "tests/users/UsersFixture.h"

#include "data/DBGridEhUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "tests/support/Screens.h"
#include "users/frmUserCustomerSetUnit.h"
#include "users/frmUserSetUnit.h"

#include <QLineEdit>
#include <QPushButton>

namespace {} // namespace

TEST(UsersScreens, RenderBothWindows) {
    TTempEngineDatabase db;
    SeedUsersAndCustomers(db);
    db.StoreSettings();
    GobalVariable = new TGobalVariableApp();
    GobalVariable->BusinessAC->ConnectLogin();
    {
        TfrmUserSet window;
        window.show();
        ClickRow(window.findChild<TDBGridEh*>(QStringLiteral("DBGridEhUser")),
                 QStringLiteral("liu"));
        SaveScreen(&window, QStringLiteral("users-show"));
        window.findChild<QPushButton*>(QStringLiteral("btnModify"))->click();
        SaveScreen(&window, QStringLiteral("users-update"));
        window.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        window.findChild<QPushButton*>(QStringLiteral("btnAdd"))->click();
        window.findChild<QLineEdit*>(QStringLiteral("edtUserCode"))
            ->setText(QStringLiteral("zhao"));
        window.findChild<QLineEdit*>(QStringLiteral("edtUserName"))
            ->setText(QStringLiteral("赵六"));
        SaveScreen(&window, QStringLiteral("users-add"));
    }
    {
        TfrmUserCustomerSet window;
        window.show();
        ClickRow(window.findChild<TDBGridEh*>(QStringLiteral("dbgridUser")), QStringLiteral("liu"));
        window.findChild<QPushButton*>(QStringLiteral("btnRefresh"))->click();
        ClickRow(window.findChild<TDBGridEh*>(QStringLiteral("dbgridCustomerIn")),
                 QStringLiteral("北京星辰科技有限公司"));
        SaveScreen(&window, QStringLiteral("user-customers"));
    }
    delete GobalVariable;
    GobalVariable = nullptr;
}
