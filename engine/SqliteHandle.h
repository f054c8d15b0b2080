#pragma once

#include <QString>
#include <QVariant>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace kelvo::engine {

struct HandleCloser {
    void operator()(sqlite3* db) const;
};
using HandlePtr = std::unique_ptr<sqlite3, HandleCloser>;

// A prepared statement that finalizes itself; errors surface as TsqlError.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, const QVariant& value);
    // True while a row is available.
    bool Step();
    QString Text(int column) const;
    qint64 Int(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Runs statements that return no rows.
void Exec(sqlite3* db, const QString& sql);

// Binds a Qt value the way the engine stores it (dates as "YYYY-MM-DD HH:MM:SS.mmm").
void BindValue(sqlite3_stmt* stmt, int index, const QVariant& value);

// "file:" URI for a path, with the characters a URI gives meaning to escaped.
QString FileUri(const QString& path);

} // namespace kelvo::engine
