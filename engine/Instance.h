#pragma once

#include "engine/SqliteHandle.h"

#include <QString>

#include <optional>

// An engine instance is a directory holding `master` (master.mdf with its log mastlog.ldf: the
// catalog of databases and the logins) and, by default, the files of the databases it creates.

namespace kelvo::engine {

// One attached database as master records it.
struct DatabaseEntry {
    QString name;
    int dbid = 0;
    QString dataFile;
    QString logFile;
    QString dataName; // logical names
    QString logName;
};

inline constexpr int kDefaultBusyTimeoutMs = 5000;

class Instance {
public:
    explicit Instance(const QString& directory, int busyTimeoutMs = kDefaultBusyTimeoutMs);

    // The instance directory a server name stands for, or an empty text when the name is not
    // one of this machine's: ".", "(local)", "localhost", "127.0.0.1" or the host name (any
    // letter case) name the default instance, "<local name>\NAME" the instance NAME beside it,
    // and an absolute path names the directory itself. KELVO_INSTANCE_DIR replaces the default
    // instance's directory.
    static QString DirectoryFor(const QString& server);
    // Names that become file names must stay one plain file name inside the instance directory.
    static bool IsPlainFileName(const QString& name);

    // Creates the instance with the login sa. Fails when one exists or the password is empty.
    static void Create(const QString& directory, const QString& saPassword);

    const QString& Directory() const { return directory_; }
    QString MasterDataFile() const;
    QString MasterLogFile() const;
    bool Exists() const;

    // Throws 18456 unless the login exists and the password is its own.
    void VerifyLogin(const QString& login, const QString& password) const;
    // The database a login starts in.
    QString DefaultDatabase(const QString& login) const;

    std::optional<DatabaseEntry> Find(const QString& name) const;
    // The attached database that uses this file as data or log file, or as one of the files
    // SQLite keeps beside its data file (-wal, -shm, -journal), under any name of the file.
    std::optional<DatabaseEntry> FindByFile(const QString& path) const;

    DatabaseEntry CreateDatabase(const QString& name) const;
    void DropDatabase(const QString& name) const;
    // Attaches a data file with its log; an empty logFile builds a new empty log next to the
    // data file under the name the data file records for it.
    DatabaseEntry Attach(const QString& name, const QString& dataFile,
                         const QString& logFile) const;
    void Detach(const QString& name) const;

private:
    HandlePtr OpenMaster() const;
    // The database for this connection alone, or null when its data file is gone. Throws 3702
    // or 3703 (by verb) when another connection has it open.
    HandlePtr TakeExclusive(const DatabaseEntry& entry, const char* verb) const;
    void Unregister(int dbid) const;
    DatabaseEntry Register(sqlite3* master, const QString& name, const QString& dataFile,
                           const QString& dataName, const QString& logFile,
                           const QString& logName) const;

    QString directory_;
    int busyTimeoutMs_;
};

} // namespace kelvo::engine
