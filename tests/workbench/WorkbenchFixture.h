#pragma once

#include "shell/core/WorkstationClock.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TempEngineDatabase.h"
#include "workbench/frmKelvoCrm2Unit.h"

#include <QDate>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QAction;
class TDBGridEh;

// The demo database with both clocks stopped on one working day, a user logged in, and the
// workbench opened as he would see it.
class WorkbenchTest : public ::testing::Test {
protected:
    // The server's clock: a Wednesday, which the user also picks as the login date.
    static QDateTime Now() { return QDateTime(QDate(2026, 3, 18), QTime(10, 0)); }
    static QDate Today() { return Now().date(); }
    // The workstation's clock stands on another day of another month, so that a date taken from
    // the wrong clock shows.
    static QDateTime WorkstationNow() { return QDateTime(QDate(2026, 4, 1), QTime(9, 0)); }

    WorkbenchTest();
    ~WorkbenchTest() override;

    // Makes the user the current user as the login dialog does, on the given server name.
    void LogIn(const QString& userCode, const QString& server = QString());
    // Opens the workbench and waits until it is on screen and active.
    TfrmKelvoCrm2& Open();
    void Close();

    TfrmKelvoCrm2& W() { return *window_; }

    // Values of one column over every row of the grid, in the order shown.
    static QStringList Column(TDBGridEh* grid, const QString& field);
    // Clicks a row of the grid with the mouse, as a user selects it.
    static void ClickRow(TDBGridEh* grid, int row);
    // Clicks the first row whose field has the value; fails when none has.
    static void ClickRowWith(TDBGridEh* grid, const QString& field, const QString& value);
    static void Click(QAbstractButton* button);
    static void Trigger(QAction* action);
    // The memo box as the user reads it, and a composed text as the box shows it.
    QString MemoBox() const;
    static QString AsShown(QString text);
    QStringList Messages() const { return recorder_->Texts(); }
    // Lets the real message boxes show, for a test that answers them itself.
    void UseRealMessageBoxes() { recorder_.reset(); }

    TTempEngineDatabase db_;
    std::optional<TMessageRecorder> recorder_{std::in_place};

private:
    TFixedWorkstationClock workstationClock_;
    std::unique_ptr<TfrmKelvoCrm2> window_;
};

// Acts on the next pop-up menu as soon as it is open.
void OnNextPopup(std::function<void(QWidget*)> action);

// The forecast month text of a month offset from the fixed day.
QString MonthText(int months);
