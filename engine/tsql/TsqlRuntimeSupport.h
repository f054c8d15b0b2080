#pragma once

#include "engine/tsql/TsqlDateTime.h"

#include <QString>

#include <sqlite3.h>

#include <string_view>

// What the runtime functions share: SQL Server errors raised from inside SQLite, texts read from
// SQLite values, and numbers and dates read from texts as SQL Server reads them.

namespace kelvo::engine::runtime {

using tsql::DatePart;
using tsql::DateTimeValue;

// Fails the function with SQLite message "Msg <number>: <text>", which the engine turns back
// into SQL Server's error.
void Fail(sqlite3_context* ctx, int number, const QString& message);
QString FromUtf8(std::string_view text);
// SQL Server's name for the storage class of a value ("int", "float", "varchar").
const char* TypeNameOf(sqlite3_value* v);

std::string_view Text(sqlite3_value* v);
void ResultText(sqlite3_context* ctx, std::string_view text);
std::string_view TrimTrailingBlanks(std::string_view text);
std::string_view TrimBlanks(std::string_view text);
// Byte offset of code point `count` (0-based), or the text's size.
size_t Utf8Offset(std::string_view text, qint64 count);
qint64 Utf8Length(std::string_view text);
// Case and width folding for LIKE: ASCII fast, full-width forms to ASCII, ideographs unchanged.
char32_t Fold(char32_t c);

// SQL Server's text to integer: blanks around, a sign, digits; '' is 0.
bool ParseIntText(std::string_view text, qint64& out);
bool ParseFloatText(std::string_view text, double& out, bool allowExponent = true);

struct Number {
    bool integer = true;
    qint64 i = 0;
    double d = 0;
    double AsDouble() const { return integer ? static_cast<double>(i) : d; }
};

Number NumberOf(sqlite3_value* v);
bool IsText(sqlite3_value* v);
// A text operand converts to the type of the number it meets; fails with 245 or 8114.
bool TextToNumber(sqlite3_context* ctx, sqlite3_value* text, bool integer, Number& out);
bool IntegerArgument(sqlite3_context* ctx, sqlite3_value* v, qint64& out);
bool AnyNull(int argc, sqlite3_value** argv);

enum class Read { Ok, Null, Failed };
// Reads a datetime argument; NULL gives a NULL result, a bad text fails with 241 or 242.
Read ReadDateTime(sqlite3_context* ctx, sqlite3_value* v, DateTimeValue& out);
void ResultDateTime(sqlite3_context* ctx, const DateTimeValue& value);
// A text that is no date fails with 241; one whose fields are out of range with 242.
void FailDateText(sqlite3_context* ctx, bool outOfRange, bool small);

using Function = void (*)(sqlite3_context*, int, sqlite3_value**);

struct Registration {
    const char* name;
    int arguments;
    Function function;
};

// Every function is deterministic for SQLite, GETDATE() included: SQLite then evaluates it once
// per statement execution, which is when SQL Server evaluates it too.
void Register(sqlite3* db, const Registration* functions, size_t count);

} // namespace kelvo::engine::runtime
