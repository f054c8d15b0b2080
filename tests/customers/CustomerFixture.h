#pragma once

#include "shell/core/WorkstationClock.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TempEngineDatabase.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// A NULL text for the fixture's columns.
inline const QVariant Null = QVariant(QMetaType::fromType<QString>());

// One customer row as the fixture writes it; unset columns stay NULL.
struct TCustomerRow {
    QString code;
    QString fullName;
    QString name;
    QVariant state = Null;
    QVariant grade = Null;
    QVariant money = QVariant(QMetaType::fromType<double>());
    QVariant month = Null;
    QVariant memo = Null;
};

// One opportunity row; unset columns stay NULL.
struct TBusOppRow {
    QString code;
    QString cusCode;
    QVariant state = Null;
    QVariant type = Null;
    QVariant money = QVariant(QMetaType::fromType<double>());
    QVariant month = Null;
    QVariant memo = Null;
    QVariant forcastTypeName = Null;
    QVariant createPsnCode = Null;
};

// The kelvocrm database in a temporary engine with an administrator ("admin"), two ordinary users
// ("liu", "wang") and the unrestricted user ("tiavesk"); the program's globals point at it with
// the shared connection open, the current user is "admin", the server's clock stands at
// 15 March 2025 10:00 and the workstation's at 28 February 2025, another day of another month.
class TCustomerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void LogInAs(const QString& userCode);
    void SetRole(const QString& userCode, const QString& role);

    void AddCustomer(const TCustomerRow& row);
    void AddBusOpp(const TBusOppRow& row);
    void AddMemo(const QString& cusCode, const QDateTime& created);
    void Assign(const QString& userCode, const QString& cusCode);

    int Count(const QString& sql, const QVariantMap& params = {});

    static QDateTime ServerNow() { return QDateTime(QDate(2025, 3, 15), QTime(10, 0)); }
    static QDate WorkstationToday() { return QDate(2025, 2, 28); }

    TTempEngineDatabase db_;
    TMessageRecorder recorder_;

private:
    std::optional<TFixedWorkstationClock> clock_;
};
