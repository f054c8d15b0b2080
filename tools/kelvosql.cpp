// kelvosql: a command-line client for the embedded engine in the manner of sqlcmd.
//
//   kelvosql [-S server] [-U login] [-P password] [-d database]
//            [-Q query | -i file ...] [-v name=value ...] [-s separator] [-W] [-b] [-h -1]
//   kelvosql --create-instance [-S server] [-P password]
//   kelvosql --hash-password
//
// Without -P the password comes from SQLCMDPASSWORD or, failing that, from the first line of
// standard input; -P on a command line is visible to other users of the machine.

#include "engine/Instance.h"
#include "engine/PasswordHash.h"
#include "engine/QKelvoDriver.h"
#include "engine/tsql/TsqlTranslator.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitError = 1;
constexpr int kExitUsage = 2;

struct Options {
    QString server = QStringLiteral(".");
    QString login = QStringLiteral("sa");
    std::optional<QString> password;
    QString database;
    QString query;
    QStringList inputFiles;
    QHash<QString, QString> variables; // upper-case name -> value
    QString separator = QStringLiteral(" ");
    bool trim = false;
    bool abortOnError = false;
    bool headers = true;
    bool createInstance = false;
    bool hashPassword = false;
};

void Print(const QString& text, FILE* stream = stdout) {
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stream);
}

void Fail(const QString& text) {
    Print(QStringLiteral("kelvosql: ") + text + QLatin1Char('\n'), stderr);
}

const char* const kUsage =
    "usage: kelvosql [-S server] [-U login] [-P password] [-d database]\n"
    "                [-Q query | -i file ...] [-v name=value ...] [-s separator] [-W] [-b]\n"
    "                [-h -1]\n"
    "       kelvosql --create-instance [-S server] [-P password]\n"
    "       kelvosql --hash-password\n"
    "The password is taken from -P, else from SQLCMDPASSWORD, else from standard input.\n";

// Reads one line from standard input without echoing it on a terminal.
QString ReadPasswordLine(const char* prompt) {
    const bool terminal = isatty(STDIN_FILENO) != 0;
    termios saved{};
    if (terminal) {
        std::fputs(prompt, stderr);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fputs("\n", stderr);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

QString Password(const Options& options, const char* prompt) {
    if (options.password)
        return *options.password;
    if (qEnvironmentVariableIsSet("SQLCMDPASSWORD"))
        return qEnvironmentVariable("SQLCMDPASSWORD");
    return ReadPasswordLine(prompt);
}

bool ParseArguments(const QStringList& args, Options& options) {
    auto value = [&](qsizetype& i) -> std::optional<QString> {
        if (i + 1 >= args.size()) {
            Fail(QStringLiteral("option %1 needs a value").arg(args[i]));
            return std::nullopt;
        }
        return args[++i];
    };
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        std::optional<QString> v;
        if (arg == u"--create-instance") {
            options.createInstance = true;
        } else if (arg == u"--hash-password") {
            options.hashPassword = true;
        } else if (arg == u"-W") {
            options.trim = true;
        } else if (arg == u"-b") {
            options.abortOnError = true;
        } else if (arg == u"-S" || arg == u"-U" || arg == u"-P" || arg == u"-d" || arg == u"-Q" ||
                   arg == u"-i" || arg == u"-s" || arg == u"-h") {
            if (!(v = value(i)))
                return false;
            if (arg == u"-S")
                options.server = *v;
            else if (arg == u"-U")
                options.login = *v;
            else if (arg == u"-P")
                options.password = *v;
            else if (arg == u"-d")
                options.database = *v;
            else if (arg == u"-Q")
                options.query = *v;
            else if (arg == u"-i")
                options.inputFiles << *v;
            else if (arg == u"-s")
                options.separator = *v;
            else
                options.headers = v->trimmed() != u"-1";
        } else if (arg == u"-v") {
            // One -v takes every following name=value until the next option.
            bool any = false;
            while (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1Char('-')) &&
                   args[i + 1].contains(QLatin1Char('='))) {
                const QString assignment = args[++i];
                const qsizetype eq = assignment.indexOf(QLatin1Char('='));
                QString name = assignment.left(eq).trimmed();
                QString text = assignment.mid(eq + 1);
                if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) &&
                    text.endsWith(QLatin1Char('"')))
                    text = text.mid(1, text.size() - 2);
                options.variables.insert(name.toUpper(), text);
                any = true;
            }
            if (!any) {
                Fail(QStringLiteral("-v needs name=value"));
                return false;
            }
        } else if (arg == u"-?" || arg == u"--help") {
            Print(QString::fromLatin1(kUsage));
            std::exit(kExitOk);
        } else {
            Fail(QStringLiteral("unknown option '%1'").arg(arg));
            return false;
        }
    }
    return true;
}

int CreateInstance(const Options& options) {
    const QString directory = kelvo::engine::Instance::DirectoryFor(options.server);
    if (directory.isEmpty()) {
        Fail(QStringLiteral("'%1' is not a local server; an instance can be created only on this "
                            "machine.")
                 .arg(options.server));
        return kExitError;
    }
    const QString password = Password(options, "New sa password: ");
    try {
        kelvo::engine::Instance::Create(directory, password);
    } catch (const kelvo::engine::TsqlError& error) {
        Fail(error.Message());
        return kExitError;
    }
    Print(QStringLiteral("Instance created in %1.\n").arg(directory));
    return kExitOk;
}

int HashPassword() {
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    try {
        Print(kelvo::engine::HashPassword(QString::fromStdString(line)) + QLatin1Char('\n'));
    } catch (const std::exception& error) {
        Fail(QString::fromLocal8Bit(error.what()));
        return kExitError;
    }
    return kExitOk;
}

// Replaces $(name) with the scripting variable's value. Returns false and names the variable
// when one is not defined.
bool SubstituteVariables(QString& batch, const QHash<QString, QString>& variables,
                         QString& missing) {
    static const QRegularExpression reference(QStringLiteral("\\$\\(([A-Za-z_][A-Za-z0-9_]*)\\)"));
    QString result;
    qsizetype last = 0;
    auto it = reference.globalMatch(batch);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        const auto found = variables.constFind(name.toUpper());
        if (found == variables.constEnd()) {
            missing = name;
            return false;
        }
        result += QStringView(batch).mid(last, match.capturedStart() - last);
        result += *found;
        last = match.capturedEnd();
    }
    result += QStringView(batch).mid(last);
    batch = result;
    return true;
}

QString Display(const QVariant& value) {
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QByteArray:
        return QStringLiteral("0x") + QString::fromLatin1(value.toByteArray().toHex().toUpper());
    default:
        return value.toString();
    }
}

class Client {
public:
    Client(const Options& options, QSqlDatabase db) : options_(options), db_(std::move(db)) {}

    // Runs one batch; false when it failed.
    bool RunBatch(QString batch) {
        QString missing;
        if (!SubstituteVariables(batch, options_.variables, missing)) {
            Fail(QStringLiteral("'%1' scripting variable not defined.").arg(missing));
            return false;
        }
        if (batch.trimmed().isEmpty())
            return true;
        static const QRegularExpression nocount(QStringLiteral("\\bSET\\s+NOCOUNT\\s+(ON|OFF)\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
        QSqlQuery query(db_);
        query.setForwardOnly(true);
        if (!query.exec(batch)) {
            const QSqlError error = query.lastError();
            const int number = error.nativeErrorCode().toInt();
            Print(QStringLiteral("Msg %1, Level %2, State 1, Server %3\n%4\n")
                      .arg(number)
                      .arg(number == 18456 ? 14 : 16)
                      .arg(options_.server, error.databaseText()),
                  stderr);
            return false;
        }
        auto it = nocount.globalMatch(batch);
        while (it.hasNext())
            nocount_ = it.next().captured(1).compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0;
        do {
            if (query.isSelect())
                PrintRows(query);
        } while (query.nextResult());
        const int affected = query.numRowsAffected();
        if (affected >= 0 && !nocount_)
            Print(QStringLiteral("\n(%1 rows affected)\n").arg(affected));
        return true;
    }

private:
    void PrintRows(QSqlQuery& query) {
        const QSqlRecord record = query.record();
        const int columns = record.count();
        std::vector<QStringList> rows;
        while (query.next()) {
            QStringList row;
            for (int c = 0; c < columns; ++c) {
                QString text = Display(query.value(c));
                if (options_.trim)
                    text = text.trimmed();
                row << text;
            }
            rows.push_back(row);
        }
        // sqlcmd gives every column at least one character, so the dash line always shows it.
        QList<qsizetype> widths(columns, 0);
        if (!options_.trim) {
            for (int c = 0; c < columns; ++c) {
                widths[c] = std::max<qsizetype>(1, record.fieldName(c).size());
                for (const QStringList& row : rows)
                    widths[c] = std::max(widths[c], row[c].size());
            }
        }
        auto line = [&](const QStringList& cells) {
            QStringList padded;
            for (int c = 0; c < columns; ++c)
                padded << cells[c].leftJustified(widths[c]);
            QString text = padded.join(options_.separator);
            if (options_.trim) {
                while (text.endsWith(QLatin1Char(' ')))
                    text.chop(1);
            }
            Print(text + QLatin1Char('\n'));
        };
        if (options_.headers) {
            QStringList names;
            QStringList dashes;
            for (int c = 0; c < columns; ++c) {
                names << record.fieldName(c);
                dashes << QString(std::max<qsizetype>({1, widths[c], record.fieldName(c).size()}),
                                  QLatin1Char('-'));
            }
            line(names);
            line(dashes);
        }
        for (const QStringList& row : rows)
            line(row);
        if (!nocount_)
            Print(QStringLiteral("\n(%1 rows affected)\n").arg(rows.size()));
    }

    const Options& options_;
    QSqlDatabase db_;
    bool nocount_ = false;
};

QString ReadScript(const QString& path, bool& ok) {
    QFile file(path);
    ok = file.open(QIODevice::ReadOnly);
    if (!ok)
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

int RunQueries(const Options& options) {
    kelvo::engine::RegisterQtDriver();
    int status = kExitOk;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(
            QString::fromLatin1(kelvo::engine::kQtDriverName), QStringLiteral("kelvosql"));
        db.setHostName(options.server);
        db.setUserName(options.login);
        db.setPassword(Password(options, "Password: "));
        db.setDatabaseName(options.database);
        if (!db.open()) {
            const QSqlError error = db.lastError();
            Print(QStringLiteral("Msg %1, Level %2, State 1, Server %3\n%4\n")
                      .arg(error.nativeErrorCode(),
                           error.nativeErrorCode() == u"18456" ? QStringLiteral("14")
                                                               : QStringLiteral("16"),
                           options.server, error.databaseText()),
                  stderr);
            return kExitError;
        }
        Client client(options, db);
        QStringList scripts;
        if (!options.query.isEmpty()) {
            scripts << options.query;
        } else if (!options.inputFiles.isEmpty()) {
            for (const QString& path : options.inputFiles) {
                bool ok = false;
                scripts << ReadScript(path, ok);
                if (!ok) {
                    Fail(QStringLiteral("cannot read '%1'").arg(path));
                    return kExitError;
                }
            }
        } else {
            QTextStream in(stdin);
            scripts << in.readAll();
        }
        for (const QString& script : std::as_const(scripts)) {
            for (const QString& batch : kelvo::engine::SplitBatches(script)) {
                if (client.RunBatch(batch))
                    continue;
                if (options.abortOnError) {
                    status = kExitError;
                    break;
                }
            }
            if (status != kExitOk)
                break;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("kelvosql"));
    return status;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Options options;
    if (!ParseArguments(QCoreApplication::arguments(), options)) {
        Print(QString::fromLatin1(kUsage), stderr);
        return kExitUsage;
    }
    if (options.hashPassword)
        return HashPassword();
    if (options.createInstance)
        return CreateInstance(options);
    return RunQueries(options);
}
