#pragma once

#include "shell/core/MessageService.h"

#include <QSqlDatabase>
#include <QString>

// A database failure with the server's own text.
class EDatabaseError : public EKelvoError {
public:
    using EKelvoError::EKelvoError;
};

// The parts of an OLE DB connection string that pick and open a server.
struct TConnectionParams {
    QString server;
    QString database;
    QString user;
    QString password;
    int loginTimeout = 0; // "Connect Timeout", seconds; 0 when not given
};

TConnectionParams ParseConnectionString(const QString& connectionString);

// Whether the server name leads to the embedded engine (the rule is in engine/ServerRoute.h).
bool IsEmbeddedServer(const QString& server);

// One database connection opened from an OLE DB connection string. Each object owns its own
// Qt connection, so closing one never disturbs another.
class TADOConnection {
public:
    TADOConnection();
    ~TADOConnection();
    TADOConnection(const TADOConnection&) = delete;
    TADOConnection& operator=(const TADOConnection&) = delete;

    QString ConnectionString;
    // Kept for callers that switch it off; no prompt is ever shown.
    bool LoginPrompt = false;

    // Throws EDatabaseError with the server's message when the connection cannot be opened.
    void Open();
    void Close();
    bool Connected() const;
    QSqlDatabase Database() const;

    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const { return inTransaction_; }

private:
    QString name_;
    bool inTransaction_ = false;
};
