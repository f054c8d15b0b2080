#pragma once

#include "data/AdoConnectionUnit.h"

#include <QDateTime>
#include <QString>

// Checks a user against the user table and makes him the current user.
class TfrmLoginLogic {
public:
    // Connects to the master connection unless told to wait for Connect.
    explicit TfrmLoginLogic(bool connect = true);

    QString UserCode;
    QString LoginKey;
    QString DataBaseIdAndName;
    QString Server;
    QString Password;
    QString DataBase;
    TADOConnection Connection;
    QDateTime LoginDate;

    // Shows the connection message and aborts on failure.
    void Connect();
    void LoadRemembered();
    // True when the user exists and the password matches his stored hash.
    bool CheckPassword();
    void CommitLogin();
    void SaveRemembered();

    void SetServer(const QString& value) { Server = value; }
    void SetDataBase(const QString& value) { DataBase = value; }
    void SetUserCode(const QString& value) { UserCode = value; }
    void SetPassword(const QString& value) { Password = value; }
    void SetLoginDate(const QDateTime& value) { LoginDate = value; }
};
