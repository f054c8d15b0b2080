#pragma once

#include "engine/tsql/TsqlTranslator.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>

struct sqlite3_stmt;
struct sqlite3_value;

// What a batch keeps while the session runs it statement by statement: the values of its
// variables, held as the runtime gave them, and @@ERROR.

namespace kelvo::engine {

class BatchState {
public:
    // A new batch: no variable has a value, @@ERROR is 0.
    void Reset();

    // Binds the variable a parameter name ("@name") stands for: NULL until it is assigned.
    void Bind(sqlite3_stmt* stmt, int index, const char* name) const;
    // The columns of the row the statement is on go to the variables of an Assign.
    void Assign(sqlite3_stmt* stmt, const TranslatedStatement& assign);

    int Error() const { return error_; }
    void SetError(int number) { error_ = number; }

private:
    std::map<QByteArray, std::shared_ptr<sqlite3_value>> values_;
    int error_ = 0;
};

// What RAISERROR sends.
struct RaisedMessage {
    QString text;
    int number = 50000;
    int severity = 0;
    int state = 0;
};

// The message of a RAISERROR from the row of its statement: the text with its arguments put in
// as printf does, the severity and the state. Throws TsqlError where SQL Server refuses it.
RaisedMessage FormatRaisedMessage(sqlite3_stmt* stmt, const TranslatedStatement& raise);

} // namespace kelvo::engine
