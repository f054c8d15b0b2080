#include "data/DbgridEhAdoUnit.h"
#include "data/PublicMethodUnit.h"
#include "shell/core/frmModDialogUnit.h"
#include "shell/core/frmModNormalChildUnit.h"

#include "tests/support/MessageRecorder.h"
#include "tests/support/TempEngineDatabase.h"
#include "tests/support/WidgetHelpers.h"

#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

template <class Base> class TProbe : public Base {
public:
    TProbe() {
        auto layout = new QVBoxLayout(this);
        for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(first),
                           static_cast<QWidget*>(second), static_cast<QWidget*>(grid),
                           static_cast<QWidget*>(memo)})
            layout->addWidget(w);
    }
    QStringList calls;
    QLineEdit* edit = new QLineEdit(this);
    QPushButton* first = new QPushButton(QStringLiteral("first"), this);
    QPushButton* second = new QPushButton(QStringLiteral("second"), this);
    TDBGridEh* grid = new TDBGridEh(this);
    QTextEdit* memo = new QTextEdit(this);

protected:
    void InitFormShow() override { calls << QStringLiteral("init"); }
    void CreateOperateObjects() override { calls << QStringLiteral("create"); }
    void FreeOperateObjects() override { calls << QStringLiteral("free"); }
};

// Counts the presses of Delete that reach the watched control.
class TDeleteSpy : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete)
            ++presses;
        return false;
    }
};

void Key(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(w, key, mods);
}

// A dialog with an edit, two buttons, a read-only list of three rows and three columns, and a
// memo, shown and active.
class TemplateKeys : public ::testing::Test {
protected:
    void SetUp() override {
        db.Exec(QStringLiteral("create table T (a int, b int, c int)"));
        for (int row = 0; row < 3; ++row)
            db.Exec(QStringLiteral("insert into T values (%1, %1, %1)").arg(row));
        connection.ConnectionString = db.ConnectionString();
        connection.Open();
        binding.BindGrid(dialog.grid);
        binding.SetFieldNames(QStringLiteral("a,b,c"));
        binding.BuildColumns();
        binding.AdoAQ->SetSqlSelStr(QStringLiteral("select a, b, c from T"));
        binding.AdoAQ->SetSqlOrderStr(QStringLiteral("a"));
        binding.OpenData();
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    QModelIndex Cell(int row, int column) const { return dialog.grid->model()->index(row, column); }

    TTempEngineDatabase db{TTempEngineDatabase::TSchema::Empty};
    TMessageRecorder recorder;
    TADOConnection connection;
    TProbe<TfrmModDialog> dialog;
    // Declared after the dialog: once bound, the binding owns the grid and frees it first.
    TDbgridEhAdo binding{&connection};
};

} // namespace

TEST_F(TemplateKeys, ShowRunsTheHooksInOrderAndCloseFreesOnce) {
    EXPECT_EQ(dialog.calls, (QStringList{"init", "create"}));
    dialog.reject();
    dialog.close();
    EXPECT_EQ(dialog.calls, (QStringList{"init", "create", "free"}));
}

TEST_F(TemplateKeys, EnterOnAButtonMovesOnInsteadOfPressingIt) {
    int presses = 0;
    QObject::connect(dialog.first, &QPushButton::clicked, [&] { ++presses; });
    dialog.first->setFocus();
    Key(dialog.first, Qt::Key_Return);
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(QApplication::focusWidget(), dialog.second);
    Key(dialog.second, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), dialog.first);
    Key(dialog.first, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), dialog.second);
}

TEST_F(TemplateKeys, EnterInAnEditMovesOnAndTheTextEditKeepsItsKeys) {
    dialog.edit->setFocus();
    Key(dialog.edit, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), dialog.first);

    dialog.memo->setFocus();
    QTest::keyClicks(dialog.memo, QStringLiteral("a"));
    Key(dialog.memo, Qt::Key_Return);
    QTest::keyClicks(dialog.memo, QStringLiteral("b"));
    EXPECT_EQ(dialog.memo->toPlainText(), QStringLiteral("a\nb"));
    EXPECT_EQ(QApplication::focusWidget(), dialog.memo);
}

TEST_F(TemplateKeys, EnterWalksAReadOnlyListRowByRow) {
    TDBGridEh* grid = dialog.grid;
    ASSERT_TRUE(grid->ReadOnly());
    grid->setFocus();
    grid->setCurrentIndex(Cell(0, 1));
    Key(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex(), Cell(0, 2));
    Key(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex(), Cell(1, 0));

    grid->SetColumnVisible(2, false);
    grid->setCurrentIndex(Cell(1, 1));
    Key(grid, Qt::Key_Enter);
    EXPECT_EQ(grid->currentIndex(), Cell(2, 0));
    EXPECT_EQ(QApplication::focusWidget(), grid);
}

TEST_F(TemplateKeys, CtrlDeleteReachesNoControl) {
    TDeleteSpy spy;
    dialog.grid->installEventFilter(&spy);
    dialog.grid->setFocus();
    Key(dialog.grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(spy.presses, 0);
    EXPECT_EQ(dialog.grid->model()->rowCount(), 3);

    // An edit would delete the word after the cursor.
    dialog.edit->setText(QStringLiteral("abc def"));
    dialog.edit->setFocus();
    dialog.edit->setCursorPosition(0);
    Key(dialog.edit, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(dialog.edit->text(), QStringLiteral("abc def"));
    EXPECT_TRUE(dialog.isVisible());
}

TEST(TemplateWindows, EscapeClosesAWindowThatWouldStayOpen) {
    TMessageRecorder recorder;
    // A window of the frame's kind: unlike a dialog, it does not close on Escape by itself.
    QPointer<TProbe<TfrmModNormalChild>> window = new TProbe<TfrmModNormalChild>;
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->first->setFocus();
    Key(window->first, Qt::Key_Escape);
    EXPECT_FALSE(window && window->isVisible());
    delete window.data();
}

// In the main window's frame the window closes together with its frame: an empty frame left
// behind would cover the desktop and take the next window's place.
TEST(TemplateWindows, EscapeClosesAWindowInTheFrameWithItsFrame) {
    TMessageRecorder recorder;
    QMdiArea area;
    area.resize(640, 480);
    auto window = ShowMdiChildForm<TProbe<TfrmModNormalChild>>(&area);
    area.show();
    area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    window->first->setFocus();
    Key(window->first, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST(TemplatePopups, TheDatePickersCalendarTakesItsOwnEnter) {
    TfrmModDialog dialog;
    auto layout = new QVBoxLayout(&dialog);
    auto picker = new QDateEdit(QDate(2025, 3, 14), &dialog);
    picker->setCalendarPopup(true);
    layout->addWidget(picker);
    layout->addWidget(new QPushButton(QStringLiteral("next"), &dialog));
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    picker->setFocus();
    // The arrow opens the calendar; from there on the keyboard is the calendar's.
    QTest::mouseClick(picker, Qt::LeftButton, {},
                      QPoint(picker->width() - 6, picker->height() / 2));
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    PressKey(Qt::Key_Right);
    PressKey(Qt::Key_Return);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(picker->date(), QDate(2025, 3, 15));
    EXPECT_TRUE(dialog.isVisible());
}
