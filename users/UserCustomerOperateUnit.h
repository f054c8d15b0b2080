#pragma once

#include "data/TableOperateSimpleUnit.h"

#include <QString>

// One of the two customer lists of the assignment window, those assigned to a user or those not,
// and the assignment rows it adds and withdraws.
class TUserCustomerOperate : public TTableOperateSimple {
public:
    // Prepared for LIKE: quotes doubled, blanks turned into "%".
    QString FindCusText;
    QString UserCode;
    QString CusCode;

    void SetSqlSelect() override;
    void SetGridColumns() override;

    void SetFindCusText(const QString& text);
    // Short or full name, or the pinyin initials of either.
    void SetSqlWhereStrFindCus();
    void SetSqlWhereStrHasRight();
    void SetSqlWhereStrNoRight();

    // Of the current row; empty when the list has no row.
    QString GetCusCode() const;
    QString GetCusMemo() const;
    bool IsListEmpty() const;

    // Failures show their messages and return false; nothing is passed on.
    bool InsertIntoUserCustomer();
    bool DeleteUserCustomer();

private:
    QString CurrentField(const QString& fieldName) const;
    // "in" or "not in" the customers assigned to UserCode.
    QString AssignedCondition(const QString& membership) const;
};
