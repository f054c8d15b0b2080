#include "tests/workbench/WorkbenchFixture.h"

#include "data/DBGridEhUnit.h"
#include "engine/tsql/ServerClock.h"
#include "engine/tsql/TsqlTranslator.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/frmLoginLogicUnit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

namespace {

void LoadDemoData(TTempEngineDatabase& db) {
    QFile file(QStringLiteral(KELVO_SOURCE_DIR "/data/kelvocrm-demo.sql"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString script = QString::fromUtf8(file.readAll());
    // The logins are not used here; any hash text will do.
    for (const char* name : {"ADMIN_PWD_HASH", "USER1_PWD_HASH", "USER2_PWD_HASH"})
        script.replace(QStringLiteral("$(%1)").arg(QLatin1String(name)), QStringLiteral("-"));
    for (const QString& batch : kelvo::engine::SplitBatches(script))
        if (!batch.trimmed().isEmpty())
            db.Exec(batch);
}

} // namespace

QString MonthText(int months) {
    return QDate(2026, 3, 1).addMonths(months).toString(QStringLiteral("yyyy.MM"));
}

WorkbenchTest::WorkbenchTest() : workstationClock_(WorkstationNow()) {
    kelvo::engine::SetServerNow(Now());
    LoadDemoData(db_);
    // The editing user, who is not an administrator, with two customers of his own.
    db_.AddUser(QStringLiteral("mornbeck"), QStringLiteral("莫北"), QStringLiteral("pw123456"),
                QStringLiteral("user"));
    db_.Exec(QStringLiteral("INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) "
                            "SELECT 'mornbeck', cCusCode FROM Bs_UserCustomer "
                            "WHERE cUserCode = 'liuyang'"));
    db_.StoreSettings();
    GobalVariable = new TGobalVariableApp();
}

WorkbenchTest::~WorkbenchTest() {
    window_.reset();
    delete GobalVariable;
    GobalVariable = nullptr;
    kelvo::engine::SetServerNow(std::nullopt);
}

void WorkbenchTest::LogIn(const QString& userCode, const QString& server) {
    TfrmLoginLogic logic;
    logic.SetServer(server.isEmpty() ? GobalVariable->MasterServer : server);
    logic.SetDataBase(TTempEngineDatabase::Database());
    logic.SetUserCode(userCode);
    logic.SetLoginDate(Now());
    logic.CommitLogin();
    GobalVariable->UserName =
        db_.Scalar(QStringLiteral("SELECT cUserName FROM Bs_User WHERE cUserCode = :c"),
                   {{QStringLiteral(":c"), userCode}});
    GobalVariable->BusinessAC->ConnectLogin();
}

TfrmKelvoCrm2& WorkbenchTest::Open() {
    window_ = std::make_unique<TfrmKelvoCrm2>();
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    window_->resize(1280, 800);
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    window_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    return *window_;
}

void WorkbenchTest::Close() {
    window_->close();
    window_.reset();
}

QStringList WorkbenchTest::Column(TDBGridEh* grid, const QString& field) {
    QStringList values;
    TADOQuery* data = grid->DataSet();
    const int index = data->FindField(field);
    EXPECT_GE(index, 0) << field.toStdString();
    for (int row = 0; row < data->RecordCount(); ++row)
        values << VariantToText(data->Value(row, index)).trimmed();
    return values;
}

void WorkbenchTest::ClickRow(TDBGridEh* grid, int row) {
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

void WorkbenchTest::ClickRowWith(TDBGridEh* grid, const QString& field, const QString& value) {
    const int row = static_cast<int>(Column(grid, field).indexOf(value));
    ASSERT_GE(row, 0) << value.toStdString();
    grid->scrollTo(grid->model()->index(row, 0));
    ClickRow(grid, row);
}

void WorkbenchTest::Click(QAbstractButton* button) {
    EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

void WorkbenchTest::Trigger(QAction* action) {
    EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
    action->trigger();
}

QString WorkbenchTest::MemoBox() const {
    return window_->redtMemo->toPlainText();
}

QString WorkbenchTest::AsShown(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

void OnNextPopup(std::function<void(QWidget*)> action) {
    auto timer = new QTimer(qApp);
    timer->setInterval(10);
    auto deadline = std::make_shared<QDeadlineTimer>(5000);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, deadline, action = std::move(action)] {
        QMenu* open = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
                open = menu;
        if (open || deadline->hasExpired()) {
            timer->stop();
            timer->deleteLater();
        }
        if (open)
            action(open);
    });
    timer->start();
}
