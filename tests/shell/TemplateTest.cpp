#include "shell/frmModDialogUnit.h"

#include "tests/support/MessageRecorder.h"
#include "tests/support/WidgetHelpers.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class TProbeDialog : public TfrmModDialog {
public:
    TProbeDialog() {
        auto layout = new QVBoxLayout(this);
        for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(first),
                           static_cast<QWidget*>(second), static_cast<QWidget*>(grid),
                           static_cast<QWidget*>(memo)})
            layout->addWidget(w);
        model.setRowCount(3);
        model.setColumnCount(3);
        grid->setModel(&model);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    QStringList calls;
    QLineEdit* edit = new QLineEdit(this);
    QPushButton* first = new QPushButton(QStringLiteral("first"), this);
    QPushButton* second = new QPushButton(QStringLiteral("second"), this);
    QTableView* grid = new QTableView(this);
    QTextEdit* memo = new QTextEdit(this);
    QStandardItemModel model;

protected:
    void InitFormShow() override { calls << QStringLiteral("init"); }
    void CreateOperateObjects() override { calls << QStringLiteral("create"); }
    void FreeOperateObjects() override { calls << QStringLiteral("free"); }
};

void Key(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(w, key, mods);
}

class TemplateKeys : public ::testing::Test {
protected:
    void SetUp() override {
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    TMessageRecorder recorder;
    TProbeDialog dialog;
};

} // namespace

TEST_F(TemplateKeys, ShowRunsTheHooksInOrderAndCloseFreesOnce) {
    EXPECT_EQ(dialog.calls, (QStringList{"init", "create"}));
    dialog.reject();
    dialog.close();
    EXPECT_EQ(dialog.calls, (QStringList{"init", "create", "free"}));
}

TEST_F(TemplateKeys, EnterOnAButtonMovesOnAndEscapeCloses) {
    int presses = 0;
    QObject::connect(dialog.first, &QPushButton::clicked, [&] { ++presses; });
    dialog.first->setFocus();
    Key(dialog.first, Qt::Key_Return);
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(QApplication::focusWidget(), dialog.second);
    Key(dialog.second, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), dialog.first);
    Key(dialog.first, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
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

TEST_F(TemplateKeys, EnterWalksAReadOnlyGridRowByRow) {
    dialog.grid->setFocus();
    dialog.grid->setCurrentIndex(dialog.model.index(0, 1));
    Key(dialog.grid, Qt::Key_Return);
    EXPECT_EQ(dialog.grid->currentIndex(), dialog.model.index(0, 2));
    Key(dialog.grid, Qt::Key_Return);
    EXPECT_EQ(dialog.grid->currentIndex(), dialog.model.index(1, 0));

    dialog.grid->setColumnHidden(2, true);
    dialog.grid->setCurrentIndex(dialog.model.index(1, 1));
    Key(dialog.grid, Qt::Key_Enter);
    EXPECT_EQ(dialog.grid->currentIndex(), dialog.model.index(2, 0));

    bool deleted = false;
    QObject::connect(&dialog.model, &QAbstractItemModel::rowsRemoved, [&] { deleted = true; });
    Key(dialog.grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(dialog.isVisible());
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
