#include "engine/tsql/TsqlBatchState.h"

#include <sqlite3.h>

#include <algorithm>

namespace kelvo::engine {
namespace {

QString ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
}

// One conversion of a RAISERROR message: % [flags] [width] [.precision] [h|l] type.
struct Conversion {
    bool left = false;
    bool plus = false;
    bool blank = false;
    bool zero = false;
    bool alternate = false;
    int width = 0;
    int precision = -1;
    QChar type;
};

QString Padded(QString body, const QString& prefix, const Conversion& c, bool numeric) {
    const qsizetype length = prefix.size() + body.size();
    if (length >= c.width)
        return prefix + body;
    const QString fill(c.width - length, QLatin1Char(c.zero && numeric && !c.left ? '0' : ' '));
    if (c.left)
        return prefix + body + fill;
    if (c.zero && numeric)
        return prefix + fill + body;
    return fill + prefix + body;
}

QString FormatNumber(qint64 value, const Conversion& c) {
    QString prefix;
    QString digits;
    const QChar type = c.type;
    if (type == QLatin1Char('d') || type == QLatin1Char('i')) {
        if (value < 0)
            prefix = QStringLiteral("-");
        else if (c.plus)
            prefix = QStringLiteral("+");
        else if (c.blank)
            prefix = QStringLiteral(" ");
        digits = QString::number(value < 0 ? -value : value);
    } else {
        // The unsigned conversions read the 32 bits of an int.
        const quint32 bits = static_cast<quint32>(value);
        const int base = type == QLatin1Char('o') ? 8 : type == QLatin1Char('u') ? 10 : 16;
        digits = QString::number(bits, base);
        if (type == QLatin1Char('X'))
            digits = digits.toUpper();
        if (c.alternate && bits != 0 && base == 8)
            prefix = QStringLiteral("0");
        if (c.alternate && bits != 0 && base == 16)
            prefix = type == QLatin1Char('X') ? QStringLiteral("0X") : QStringLiteral("0x");
    }
    if (c.precision >= 0 && digits.size() < c.precision)
        digits.prepend(QString(c.precision - digits.size(), QLatin1Char('0')));
    Conversion padding = c;
    padding.zero = c.zero && c.precision < 0;
    return Padded(digits, prefix, padding, true);
}

TsqlError MismatchedArgument(int argument) {
    return TsqlError(2786, QStringLiteral("The data type of substitution parameter %1 does not "
                                          "match the expected type of the format specification.")
                               .arg(argument));
}

} // namespace

void BatchState::Reset() {
    values_.clear();
    error_ = 0;
}

void BatchState::Bind(sqlite3_stmt* stmt, int index, const char* name) const {
    const auto found = values_.find(QByteArray(name));
    if (found == values_.end())
        sqlite3_bind_null(stmt, index);
    else
        sqlite3_bind_value(stmt, index, found->second.get());
}

void BatchState::Assign(sqlite3_stmt* stmt, const TranslatedStatement& assign) {
    for (int i = 0; i < assign.variables.size(); ++i) {
        std::shared_ptr<sqlite3_value> value(sqlite3_value_dup(sqlite3_column_value(stmt, i)),
                                             sqlite3_value_free);
        if (!value)
            throw std::bad_alloc();
        values_[assign.variables[i].toUtf8()] = std::move(value);
    }
}

RaisedMessage FormatRaisedMessage(sqlite3_stmt* stmt, const TranslatedStatement& raise) {
    RaisedMessage message;
    if (sqlite3_column_type(stmt, 0) == SQLITE_INTEGER)
        throw TsqlError(2758, QStringLiteral("RAISERROR could not locate entry for error %1 in "
                                             "sysmessages.")
                                  .arg(sqlite3_column_int64(stmt, 0)));
    // Severities above 25 are 25, as on SQL Server; those above 18 need WITH LOG.
    message.severity = std::clamp(sqlite3_column_int(stmt, 1), 0, 25);
    message.state = sqlite3_column_int(stmt, 2);
    if (message.severity > 18 && !raise.options.contains(QLatin1String("LOG")))
        throw TsqlError(2754, QStringLiteral("Error severity levels greater than 18 can only be "
                                             "specified by members of the sysadmin role, using "
                                             "the WITH LOG option."));
    const QString format = ColumnText(stmt, 0);
    const int arguments = sqlite3_column_count(stmt) - 3;
    int next = 0;
    // The next argument: its column, or -1 when none is left.
    const auto take = [&]() {
        return next < arguments ? 3 + next++ : -1;
    };
    const auto whole = [&](int column) -> qint64 {
        const int type = sqlite3_column_type(stmt, column);
        if (type == SQLITE_FLOAT)
            throw TsqlError(2748, QStringLiteral("Cannot specify float data type (parameter %1) "
                                                 "as a substitution parameter.")
                                      .arg(column - 2));
        if (type == SQLITE_TEXT || type == SQLITE_BLOB)
            throw MismatchedArgument(column - 2);
        return sqlite3_column_int64(stmt, column);
    };
    QString& out = message.text;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != QLatin1Char('%') || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        if (format[i + 1] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        Conversion c;
        qsizetype p = i + 1;
        for (; p < format.size(); ++p) {
            const QChar f = format[p];
            if (f == QLatin1Char('-'))
                c.left = true;
            else if (f == QLatin1Char('+'))
                c.plus = true;
            else if (f == QLatin1Char(' '))
                c.blank = true;
            else if (f == QLatin1Char('0'))
                c.zero = true;
            else if (f == QLatin1Char('#'))
                c.alternate = true;
            else
                break;
        }
        const auto number = [&](int& into) {
            if (p < format.size() && format[p] == QLatin1Char('*')) {
                ++p;
                const int column = take();
                into = column < 0 ? 0 : static_cast<int>(whole(column));
                return;
            }
            into = 0;
            while (p < format.size() && format[p].isDigit())
                into = std::min(into * 10 + format[p++].digitValue(), 8000);
        };
        number(c.width);
        if (p < format.size() && format[p] == QLatin1Char('.')) {
            ++p;
            number(c.precision);
        }
        if (p < format.size() && (format[p] == QLatin1Char('h') || format[p] == QLatin1Char('l')))
            ++p;
        if (p == format.size() || !QStringLiteral("dioxXus").contains(format[p])) {
            // Not a conversion: the text stays as written.
            out += format[i];
            continue;
        }
        c.type = format[p];
        i = p;
        const int column = take();
        if (column < 0 || sqlite3_column_type(stmt, column) == SQLITE_NULL) {
            out += Padded(QStringLiteral("(null)"), {}, c, false);
        } else if (c.type == QLatin1Char('s')) {
            if (sqlite3_column_type(stmt, column) != SQLITE_TEXT)
                throw MismatchedArgument(column - 2);
            QString text = ColumnText(stmt, column);
            if (c.precision >= 0)
                text.truncate(c.precision);
            out += Padded(text, {}, c, false);
        } else {
            out += FormatNumber(whole(column), c);
        }
    }
    return message;
}

} // namespace kelvo::engine
