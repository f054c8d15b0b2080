#include "tests/users/UsersFixture.h"

#include "data/DBGridEhUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/frmLoginUnit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

const QString AdminPassword = QStringLiteral("Adm1n-pw");
const QString UserPassword = QStringLiteral("us3r-pw");

void SeedUsersAndCustomers(TTempEngineDatabase& db) {
    db.AddUser(QStringLiteral("admin"), QStringLiteral("系统管理员"), AdminPassword,
               QStringLiteral("admin"));
    db.AddUser(QStringLiteral("liu"), QStringLiteral("刘洋"), UserPassword, QStringLiteral("user"));
    db.AddUser(QStringLiteral("wang"), QStringLiteral("王芳"), UserPassword,
               QStringLiteral("ADMIN "));
    const struct {
        const char* code;
        const char* fullName;
        const char* name;
        const char* memo;
    } customers[] = {
        {"202601001", "北京星辰科技有限公司", "星辰科技", "老客户，年底续约。"},
        {"202601002", "上海海洋贸易公司", "海洋贸易", "进出口贸易。"},
        {"202601003", "广州天河电子厂", "穗天河", "电子元器件。"},
    };
    for (const auto& c : customers)
        db.Exec(QStringLiteral("insert into Bs_Customer (cCusCode, cCusFullName, cCusName, "
                               "cCusMemo) values (:code, :full, :name, :memo)"),
                {{QStringLiteral(":code"), QString::fromUtf8(c.code)},
                 {QStringLiteral(":full"), QString::fromUtf8(c.fullName)},
                 {QStringLiteral(":name"), QString::fromUtf8(c.name)},
                 {QStringLiteral(":memo"), QString::fromUtf8(c.memo)}});
    db.Exec(QStringLiteral(
        "insert into Bs_UserCustomer (cUserCode, cCusCode) values ('liu', '202601001')"));
}

void Click(QWidget* parent, const char* name) {
    QTest::mouseClick(Child<QWidget>(parent, name), Qt::LeftButton);
}

void SetText(QWidget* parent, const char* name, const QString& text) {
    Child<QLineEdit>(parent, name)->setText(text);
}

QString Text(QWidget* parent, const char* name) {
    return Child<QLineEdit>(parent, name)->text();
}

QStringList ColumnTexts(TDBGridEh* grid, int column) {
    QStringList texts;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts << grid->CellText(row, column);
    return texts;
}

void ClickRow(TDBGridEh* grid, const QString& firstCellText) {
    const int row = ColumnTexts(grid).indexOf(firstCellText);
    ASSERT_GE(row, 0) << firstCellText.toStdString();
    const QModelIndex cell = grid->model()->index(row, 0);
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
}

void TUsersTest::SetUp() {
    SeedUsersAndCustomers(db_);
    db_.StoreSettings();
    GobalVariable = new TGobalVariableApp();
    GobalVariable->UserCode = QStringLiteral("admin");
    GobalVariable->BusinessAC->ConnectLogin();
}

void TUsersTest::TearDown() {
    delete GobalVariable;
    GobalVariable = nullptr;
}

bool TUsersTest::LogIn(const QString& code, const QString& password) {
    TfrmLogin login;
    login.show();
    Child<QComboBox>(&login, "cmbDataBase")->setEditText(TTempEngineDatabase::Database());
    Child<QComboBox>(&login, "cmbUser")->setEditText(code);
    SetText(&login, "edtPwd", password);
    Click(&login, "btnOk");
    return login.LoginOK;
}

QString TUsersTest::Stored(const QString& userCode, const char* column) {
    return db_.Scalar(QStringLiteral("select ") + QLatin1String(column) +
                          QStringLiteral(" from Bs_User where cUserCode = :code"),
                      {{QStringLiteral(":code"), userCode}});
}
