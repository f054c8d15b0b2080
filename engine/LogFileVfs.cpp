#include "engine/LogFileVfs.h"

#include <QFile>
#include <QUuid>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace kelvo::engine {
namespace {

struct VfsState {
    std::mutex mutex;
    sqlite3_vfs vfs{};
    sqlite3_vfs* base = nullptr;
    // "<full data file path>-wal" -> log file path, both as SQLite sees them (UTF-8). The
    // platform VFS keeps the name pointer of an open file, so mapped names are interned in
    // `names` and never freed.
    std::map<std::string, const char*> logs;
    std::set<std::string> names;
};

VfsState& State() {
    static VfsState state;
    return state;
}

// The log path for a name SQLite asks about, or the name itself.
const char* MapName(const char* name) {
    if (name == nullptr)
        return name;
    VfsState& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.logs.find(name);
    return it == s.logs.end() ? name : it->second;
}

// The header: a magic text, then the binding in Latin-1, the rest zeros.
constexpr char kMagic[16] = "kelvo log 1\n";
constexpr int kBindingOffset = sizeof kMagic;
constexpr int kBindingBytes = 64;

// An open log: the platform's file follows this struct, and every offset SQLite uses is moved
// past the header when the log has one.
struct LogHandle {
    sqlite3_file file;
    sqlite3_int64 start;
    sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

LogHandle* Log(sqlite3_file* file) {
    return reinterpret_cast<LogHandle*>(file);
}

sqlite3_file* Real(sqlite3_file* file) {
    return Log(file)->Real();
}

int LogClose(sqlite3_file* file) {
    return Real(file)->pMethods->xClose(Real(file));
}
int LogRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    return Real(file)->pMethods->xRead(Real(file), buffer, amount, offset + Log(file)->start);
}
int LogWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    return Real(file)->pMethods->xWrite(Real(file), buffer, amount, offset + Log(file)->start);
}
int LogTruncate(sqlite3_file* file, sqlite3_int64 size) {
    return Real(file)->pMethods->xTruncate(Real(file), size + Log(file)->start);
}
int LogSync(sqlite3_file* file, int flags) {
    return Real(file)->pMethods->xSync(Real(file), flags);
}
int LogFileSize(sqlite3_file* file, sqlite3_int64* size) {
    const int rc = Real(file)->pMethods->xFileSize(Real(file), size);
    if (rc == SQLITE_OK)
        *size = std::max<sqlite3_int64>(*size - Log(file)->start, 0);
    return rc;
}
int LogLock(sqlite3_file* file, int level) {
    return Real(file)->pMethods->xLock(Real(file), level);
}
int LogUnlock(sqlite3_file* file, int level) {
    return Real(file)->pMethods->xUnlock(Real(file), level);
}
int LogCheckReservedLock(sqlite3_file* file, int* out) {
    return Real(file)->pMethods->xCheckReservedLock(Real(file), out);
}
int LogFileControl(sqlite3_file* file, int op, void* argument) {
    if (op == SQLITE_FCNTL_SIZE_HINT) {
        sqlite3_int64 size = *static_cast<sqlite3_int64*>(argument) + Log(file)->start;
        return Real(file)->pMethods->xFileControl(Real(file), op, &size);
    }
    return Real(file)->pMethods->xFileControl(Real(file), op, argument);
}
int LogSectorSize(sqlite3_file* file) {
    return Real(file)->pMethods->xSectorSize(Real(file));
}
int LogDeviceCharacteristics(sqlite3_file* file) {
    return Real(file)->pMethods->xDeviceCharacteristics(Real(file));
}

// SQLite maps no log into memory and keeps its shared memory on the data file.
const sqlite3_io_methods kLogMethods = {
    1,
    LogClose,
    LogRead,
    LogWrite,
    LogTruncate,
    LogSync,
    LogFileSize,
    LogLock,
    LogUnlock,
    LogCheckReservedLock,
    LogFileControl,
    LogSectorSize,
    LogDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int OpenLog(sqlite3_vfs* base, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    LogHandle* log = Log(file);
    log->file.pMethods = nullptr;
    sqlite3_file* real = log->Real();
    const int rc = base->xOpen(base, name, real, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (real->pMethods != nullptr)
            real->pMethods->xClose(real);
        return rc;
    }
    char magic[sizeof kMagic] = {};
    const bool headed = real->pMethods->xRead(real, magic, sizeof magic, 0) == SQLITE_OK &&
                        std::memcmp(magic, kMagic, sizeof magic) == 0;
    log->start = headed ? kLogHeaderBytes : 0;
    log->file.pMethods = &kLogMethods;
    return SQLITE_OK;
}

int ShimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    sqlite3_vfs* base = State().base;
    if ((flags & SQLITE_OPEN_WAL) != 0)
        return OpenLog(base, MapName(name), file, flags, outFlags);
    return base->xOpen(base, name, file, flags, outFlags);
}

int ShimDelete(sqlite3_vfs*, const char* name, int syncDir) {
    sqlite3_vfs* base = State().base;
    return base->xDelete(base, MapName(name), syncDir);
}

int ShimAccess(sqlite3_vfs*, const char* name, int flags, int* result) {
    sqlite3_vfs* base = State().base;
    return base->xAccess(base, MapName(name), flags, result);
}

int ShimFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    sqlite3_vfs* base = State().base;
    return base->xFullPathname(base, name, size, out);
}

std::string FullPath(const std::string& path) {
    sqlite3_vfs* base = State().base;
    std::vector<char> buffer(static_cast<size_t>(base->mxPathname) + 1);
    if (base->xFullPathname(base, path.c_str(), static_cast<int>(buffer.size()), buffer.data()) !=
        SQLITE_OK)
        return path;
    return std::string(buffer.data());
}

void EnsureRegistered() {
    static std::once_flag once;
    std::call_once(once, [] {
        VfsState& s = State();
        s.base = sqlite3_vfs_find(nullptr);
        s.vfs = *s.base;
        s.vfs.szOsFile = static_cast<int>(sizeof(LogHandle)) + s.base->szOsFile;
        s.vfs.zName = "kelvo";
        s.vfs.pNext = nullptr;
        s.vfs.xOpen = ShimOpen;
        s.vfs.xDelete = ShimDelete;
        s.vfs.xAccess = ShimAccess;
        s.vfs.xFullPathname = ShimFullPathname;
        sqlite3_vfs_register(&s.vfs, 0);
    });
}

} // namespace

const char* LogFileVfsName() {
    EnsureRegistered();
    return "kelvo";
}

void RegisterLogFile(const QString& dataFile, const QString& logFile) {
    EnsureRegistered();
    const std::string key = FullPath(dataFile.toStdString()) + "-wal";
    const std::string value = FullPath(logFile.toStdString());
    VfsState& s = State();
    std::lock_guard lock(s.mutex);
    s.logs[key] = s.names.insert(value).first->c_str();
}

QString NewLogBinding() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString LogBinding(const QString& logFile) {
    QFile log(logFile);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    const QByteArray header = log.read(kBindingOffset + kBindingBytes);
    if (header.size() < kBindingOffset + kBindingBytes ||
        !header.startsWith(QByteArray(kMagic, sizeof kMagic)))
        return {};
    const QByteArray binding = header.mid(kBindingOffset);
    return QString::fromLatin1(binding.left(binding.indexOf('\0')));
}

bool WriteLogBinding(const QString& logFile, const QString& binding) {
    QFile log(logFile);
    if (!log.open(QIODevice::ReadWrite) || log.size() != 0)
        return false;
    QByteArray header(kLogHeaderBytes, '\0');
    std::memcpy(header.data(), kMagic, sizeof kMagic);
    const QByteArray text = binding.toLatin1().left(kBindingBytes - 1);
    std::memcpy(header.data() + kBindingOffset, text.constData(), static_cast<size_t>(text.size()));
    return log.write(header) == header.size() && log.flush() && fsync(log.handle()) == 0;
}

} // namespace kelvo::engine
