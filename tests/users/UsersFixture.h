#pragma once

#include "tests/support/MessageRecorder.h"
#include "tests/support/TempEngineDatabase.h"

#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

class TDBGridEh;

// The users and customers of the user windows' tests and screenshots:
//   admin 系统管理员 (admin), liu 刘洋 (user), wang 王芳 ("ADMIN ": an administrator elsewhere);
//   three customers, the first assigned to liu.
extern const QString AdminPassword;
extern const QString UserPassword;
void SeedUsersAndCustomers(TTempEngineDatabase& db);

template <class T = QWidget> T* Child(QWidget* parent, const char* name) {
    T* child = parent->findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

void Click(QWidget* parent, const char* name);
void SetText(QWidget* parent, const char* name, const QString& text);
QString Text(QWidget* parent, const char* name);

// The cells of the grid's column, top to bottom.
QStringList ColumnTexts(TDBGridEh* grid, int column = 0);
// Clicks the row's first cell as a mouse would; fails the test when no row shows the text.
void ClickRow(TDBGridEh* grid, const QString& firstCellText);

// A temporary database with the seeded rows, its settings stored, the globals made and the
// shared business connection open; every box is recorded.
class TUsersTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Logs in through the login dialog; true when it let the user in.
    bool LogIn(const QString& code, const QString& password);
    QString Stored(const QString& userCode, const char* column);

    TTempEngineDatabase db_;
    std::unique_ptr<TMessageRecorder> recorder_ = std::make_unique<TMessageRecorder>();
};
