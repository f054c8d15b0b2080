#pragma once

#include "shell/core/WorkstationClock.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TempEngineDatabase.h"

#include <QDateTime>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

// A work-log database seen from one workstation: an administrator, three salespeople, three
// customers of which liu may see the first two and wang the third. The server's clock stands on
// Wednesday 8 May 2024 at 10:00; the workstation's on the last day of the month before, Tuesday
// 30 April 2024 at 09:30, so that a date taken from the wrong clock shows.
class WorklogFixture : public ::testing::Test {
protected:
    // The server's date.
    static QDate Today() { return QDate(2024, 5, 8); }
    static QDateTime WorkstationNow() { return QDateTime(QDate(2024, 4, 30), QTime(9, 30)); }
    static QDate WorkstationToday() { return WorkstationNow().date(); }
    static QDateTime Day(int offset, QTime time = QTime(12, 0)) {
        return QDateTime(Today().addDays(offset), time);
    }

    void SetUp() override;
    void TearDown() override;

    // The current user of the globals.
    void LogInAs(const QString& userCode);
    void SetServerNow(const QDateTime& now);
    void SetWorkstationNow(const QDateTime& now);

    void AddUser(const QString& code, const QString& name, const QString& role);
    void AddCustomer(const QString& code, const QString& fullName);
    void Assign(const QString& userCode, const QString& cusCode);
    // Returns the AutoId.
    QString AddMemo(const QString& cusCode, const QString& text, const QString& userCode,
                    const QDateTime& created);
    QString AddPlan(const QString& planCode, const QString& cusCode, QDate planDate,
                    const QString& text, const QString& userCode, bool finished = false);
    // Rebuilds the plan table so that no plan can be marked finished any more.
    void RefuseFinishingPlans();

    QString Scalar(const QString& sql, const QVariantMap& params = {}) {
        return db_.Scalar(sql, params);
    }
    // The first column of every row, read through the program's own connection.
    QStringList Column(const QString& sql);

    TTempEngineDatabase db_;
    TMessageRecorder recorder_;
    std::optional<TFixedWorkstationClock> clock_;
};
