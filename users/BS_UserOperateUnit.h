#pragma once

#include <QPointer>
#include <QString>

#include <memory>

class TAdoAQ;
class TDBGridEh;

// The table work of the user window: the user list with its search, and the checked insert,
// update and delete of one user. The assignment window reuses the list and the search.
class TBS_UserOperate {
public:
    TBS_UserOperate();
    ~TBS_UserOperate();
    TBS_UserOperate(const TBS_UserOperate&) = delete;
    TBS_UserOperate& operator=(const TBS_UserOperate&) = delete;

    QPointer<TDBGridEh> Grid;
    // Prepared for LIKE: quotes doubled, blanks turned into "%".
    QString FindUserName;
    QString UserCode;
    QString RoleName;
    QString UserName;
    // The hash of the password to write; empty keeps the stored password on an update.
    QString UserPwd;
    TAdoAQ* AdoAQ = nullptr;

    // Shows the list in the grid, through the grid's own data source when it has one.
    void SetGrid(TDBGridEh* grid);
    void SetSqlSelStrUser();
    void SetGridColumns();
    void SetFindUserName(const QString& text);
    // Name or pinyin initials of the name.
    void SetSqlWhereStrUserName();
    void Open();
    void RefreshUserList();
    // Moves to the row of the code, letters compared without regard to case.
    void LocateUser(const QString& code);

    void SetUserCode(const QString& value) { UserCode = value; }
    void SetUserName(const QString& value) { UserName = value; }
    void SetRoleName(const QString& value) { RoleName = value; }
    // Keeps the hash of the password; the empty text means "keep the stored one".
    void SetUserPwd(const QString& password);

    // Fields of the current row; empty when the list has no row.
    QString GetUserCode() const;
    QString GetUserName() const;
    QString GetRoleName() const;

    // True when the statement ran; false after a refusal shown to the user. A database error
    // shows the builder's messages and aborts.
    bool InsertIntoUser();
    bool UpdateUser();
    bool DeleteUser();

private:
    QString CurrentField(const QString& fieldName) const;
    bool UserCodeExists() const;

    std::unique_ptr<TAdoAQ> adoAQ_;
};
