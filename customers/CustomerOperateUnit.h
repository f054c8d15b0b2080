#pragma once

#include "data/AdoOperaterUnit.h"

#include <QString>

// One customer's record: creation under a generated code together with its assignment to the
// creating user, and the later changes of names and memo. Runs on its own connection.
class TCustomerOperate : public TAdoOperater {
public:
    // Column sizes in GB18030 bytes.
    static constexpr qsizetype FullNameBytes = 200;
    static constexpr qsizetype NameBytes = 100;
    static constexpr qsizetype MemoBytes = 4000;

    TCustomerOperate() = default;

    QString CusCode;
    QString CusFullName;
    QString CusName;
    QString CusMemo;

    void SetCusCode(const QString& value) { CusCode = value; }
    void SetCusFullName(const QString& value) { CusFullName = value; }
    void SetCusName(const QString& value) { CusName = value; }
    void SetCusMemo(const QString& value) { CusMemo = value; }
    QString GetCusCode() const { return CusCode; }

    // The next code of the server's month, "YYYYMM" + three digits, into CusCode; empty after the
    // lookup's messages when it failed.
    virtual void CreateCusCode();
    // Code, full name and short name must not be blank; shows the first missing one.
    bool CheckCustomerData();
    // Creates the customer under a new code, with the current user as creator and assignee, in
    // one transaction: both rows or neither. Names and memo are stored trimmed. False after a
    // message when nothing was written.
    bool InsertIntoCustomer();
    // Names and memo of CusCode.
    bool UpdateCustomerMemo();
    // The memo of CusCode only.
    bool UpdateCustomerMemoAdd();

private:
    bool InsertUnderFreshCode();
    void InsertRows();
    bool CodeInUse();
};
