#pragma once

#include "data/AdoACUnit.h"

#include <QDateTime>
#include <QString>

#include <memory>

// The run's globals: the connection settings, the current user and the work date.
class TGobalVariable {
public:
    TGobalVariable() = default;
    virtual ~TGobalVariable();
    TGobalVariable(const TGobalVariable&) = delete;
    TGobalVariable& operator=(const TGobalVariable&) = delete;

    bool ConnectOK = false;
    bool IsFirstLogin = false;

    QString MasterServer;
    QString MasterDataBase;
    QString MasterDBUser;
    QString MasterDBPwd;
    QString MasterConnectionString;

    QString LoginServer;
    QString LoginDataBase;
    QString LoginDBUser;
    QString LoginDBPwd;
    QString LoginConnectionString;

    QString ProductKey;
    QString RegistryRoot;
    QString ServerSetKey;

    QString UserCode;
    QString UserName;
    QDateTime LoginDate;

    std::unique_ptr<TAdoAC> BusinessAC;
    std::unique_ptr<TAdoAC> MasterAC;

    virtual void SetRegistryKeys() {}
    virtual void CreateConnections();
    virtual void FreeConnections();

    QString GetLoginConnectionString() const;
    void OpenLoginConnection(TADOConnection& connection) const;
    void OpenMasterConnection(TADOConnection& connection) const;

protected:
    // The stored settings, read and unscrambled, and the two connection strings built from them.
    void LoadServerSettings();
};
