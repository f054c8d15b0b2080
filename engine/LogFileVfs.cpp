#include "engine/LogFileVfs.h"

#include <sqlite3.h>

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

int ShimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    sqlite3_vfs* base = State().base;
    if ((flags & SQLITE_OPEN_WAL) != 0)
        return base->xOpen(base, MapName(name), file, flags, outFlags);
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

} // namespace kelvo::engine
