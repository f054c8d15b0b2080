#include "tests/workbench/WorkbenchFixture.h"

#include "customers/DbGridEhAdoCustomerUnit.h"
#include "data/DBGridEhUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/frmMainUnit.h"
#include "tests/support/ModalDriver.h"
#include "workbench/CusMemoPageUnit.h"
#include "workbench/CustomerPageUnit.h"
#include "workbench/PlanMemoPageUnit.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

namespace {

class WorkbenchWindowTest : public WorkbenchTest {};

int Workbenches(QMdiArea* area) {
    int count = 0;
    for (QMdiSubWindow* sub : area->subWindowList())
        count += qobject_cast<TfrmKelvoCrm2*>(sub->widget()) ? 1 : 0;
    return count;
}

TEST_F(WorkbenchWindowTest, TheMainWindowOpensItOnceAndTheMenuBringsItBack) {
    LogIn(QStringLiteral("admin"));
    TfrmMain main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QMdiArea* area = main.MdiArea();
    ASSERT_EQ(Workbenches(area), 1);
    QMdiSubWindow* first = area->subWindowList().first();
    EXPECT_TRUE(first->isMaximized());
    auto* customerList = main.findChild<QAction*>(QStringLiteral("miCustomerList"));
    ASSERT_TRUE(customerList);
    customerList->trigger();
    EXPECT_EQ(Workbenches(area), 1);
    EXPECT_EQ(area->activeSubWindow(), first);

    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Workbenches(area), 0);
    customerList->trigger();
    EXPECT_EQ(Workbenches(area), 1);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
    main.close();
}

TEST_F(WorkbenchWindowTest, TheCustomerListTakesThreeFifthsOfTheHeightAtEveryResize) {
    LogIn(QStringLiteral("admin"));
    Open();
    for (const QSize size : {QSize(1920, 1080), QSize(1000, 701), QSize(1280, 800)}) {
        W().spl4->setSizes({100, 500});
        W().resize(size);
        QCoreApplication::processEvents();
        const QList<int> sizes = W().spl4->sizes();
        EXPECT_LE(std::abs(2 * sizes[0] - 3 * sizes[1]), 5) << sizes[0] << " " << sizes[1];
    }
}

// The memo box only shows; the writer column fits the longest demo name.
TEST_F(WorkbenchWindowTest, TheMemoBoxTakesNoTypingAndTheWriterColumnFitsItsNames) {
    LogIn(QStringLiteral("admin"));
    Open();
    const QString shown = W().redtMemo->toPlainText();
    W().redtMemo->setFocus();
    QTest::keyClicks(W().redtMemo, QStringLiteral("typed"));
    EXPECT_EQ(W().redtMemo->toPlainText(), shown);
    TDBGridEh* memos = W().tsCustomerMemo->dbgrdhCustomerMemoList;
    EXPECT_GE(memos->ColumnWidth(memos->FindColumn(QStringLiteral("cUserName"))),
              memos->fontMetrics().horizontalAdvance(QStringLiteral("系统管理员")) + 12)
        << "the name and the cell's margins";
}

TEST_F(WorkbenchWindowTest, ARealMessageBoxAndARealPopUpMenu) {
    if (TTempEngineDatabase::OnSharedServer())
        GTEST_SKIP() << "the local server is always the embedded engine";
    UseRealMessageBoxes();
    qputenv("KELVO_INSTANCE_DIR", db_.Server().toUtf8());
    LogIn(QStringLiteral("liuyang"), QStringLiteral("localhost"));
    Open();
    TCustomerPage& page = *W().pnlCustomerListTop;
    const QStringList before = Column(page.dbgrdhCustomerList, QStringLiteral("cCusCode"));
    QString boxText;
    OnNextModal([&](QWidget* modal) {
        auto box = qobject_cast<QMessageBox*>(modal);
        ASSERT_TRUE(box);
        boxText = box->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    page.edtFilter2->setFocus();
    QTest::keyClick(page.edtFilter2, Qt::Key_J);
    EXPECT_EQ(boxText, QStringLiteral("至少输入2个字符"));
    EXPECT_EQ(Column(page.dbgrdhCustomerList, QStringLiteral("cCusCode")), before);

    // The grid's menu, opened by the menu key and answered with the mouse.
    page.dbgrdhCustomerList->setFocus();
    QString chosen;
    OnNextPopup([&](QWidget* popup) {
        auto menu = qobject_cast<QMenu*>(popup);
        ASSERT_TRUE(menu);
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("查看备注")) {
                chosen = action->text();
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                                  menu->actionGeometry(action).center());
                return;
            }
        menu->close();
    });
    const QPoint at(20, 40);
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, at,
                              page.dbgrdhCustomerList->mapToGlobal(at), Qt::NoModifier);
    QApplication::sendEvent(page.dbgrdhCustomerList, &menuKey);
    EXPECT_EQ(chosen, QStringLiteral("查看备注"));
    EXPECT_EQ(W().pgcCustomerDetail->currentWidget(), W().tsCustomerMemo);
    qunsetenv("KELVO_INSTANCE_DIR");
}

} // namespace
