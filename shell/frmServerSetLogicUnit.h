#pragma once

#include "shell/frmServerSetDataUnit.h"

class QLineEdit;

// Reads, tests, applies and stores the server settings of the settings dialog.
class TfrmServerSetLogic {
public:
    TfrmServerSetData Data;

    // Each reads one edit, trims it and keeps it; the user and the database must not be empty.
    void ReadServer(const QLineEdit* edit);
    void ReadUser(const QLineEdit* edit);
    void ReadPassword(const QLineEdit* edit);
    void ReadDataBase(const QLineEdit* edit);
    void ReadSection(const QLineEdit* edit);

    // Tries the connection; sets ConnectOK of the globals; throws "数据库连接失败" on failure.
    void TestSettings();
    // Master and login settings of the globals from the record, both connection strings rebuilt.
    void ApplySettings();
    // Writes the nine stored values, all but the section scrambled.
    void SaveSettings();

    void SetDefaults();
    void FillServer(QLineEdit* edit) const;
    void FillUser(QLineEdit* edit) const;
    void FillPassword(QLineEdit* edit) const;
    void FillDataBase(QLineEdit* edit) const;
    void FillSection(QLineEdit* edit) const;
};

// Stores a record as the settings dialog does; used by the dialog and by the set-up tool.
void StoreServerSettings(const QString& serverSetKey, const TfrmServerSetData& data);
