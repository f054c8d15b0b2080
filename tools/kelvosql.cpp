// kelvosql: a command-line client for the embedded engine in the manner of sqlcmd.
//
//   kelvosql [-S server] [-U login] [-P password] [-d database] [-Q query | -q query | -i file]
//            [-o file] [-v name=value ...] [-s separator] [-W] [-h headers] [-t seconds]
//            [-l seconds] [-e] [-b] [-r[0|1]] [-V severity] [-m level]
//   kelvosql --create-instance [-S server] [-P password]
//   kelvosql --hash-password
//
// Without -P the password comes from SQLCMDPASSWORD or, failing that, from the first line of
// standard input; -P on a command line is visible to other users of the machine. Without -Q or
// -i the statements come from standard input: on a terminal with a prompt and line editing.

#include "engine/Instance.h"
#include "engine/PasswordHash.h"
#include "engine/tsql/TsqlTranslator.h"
#include "tools/SqlcmdClient.h"
#include "tools/SqlcmdOptions.h"
#include "tools/SqlcmdScript.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include <editline/readline.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitError = 1;

void Print(const QString& text, FILE* stream = stdout) {
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stream);
}

void Fail(const QString& text) {
    SqlcmdOutput::Fail(text);
}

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

QString Password(const SqlcmdOptions& options, const char* prompt) {
    if (options.password)
        return *options.password;
    if (qEnvironmentVariableIsSet("SQLCMDPASSWORD"))
        return qEnvironmentVariable("SQLCMDPASSWORD");
    return ReadPasswordLine(prompt);
}

int CreateInstance(const SqlcmdOptions& options) {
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

// One line of input; on a terminal with the prompt and line editing. False at the end of input.
bool ReadLine(const QString& prompt, QString& line) {
    if (isatty(STDIN_FILENO) != 0) {
        char* raw = readline(prompt.toUtf8().constData());
        if (raw == nullptr)
            return false;
        if (raw[0] != 0)
            add_history(raw);
        line = QString::fromUtf8(raw);
        std::free(raw);
        return true;
    }
    std::string text;
    if (!std::getline(std::cin, text))
        return false;
    line = QString::fromStdString(text);
    return true;
}

int RunQueries(SqlcmdOptions& options) {
    SqlcmdOutput output(options);
    QString problem;
    if (!output.Open(problem)) {
        Fail(problem);
        return kExitError;
    }
    SqlcmdClient client(options, output);
    if (!client.Connect(Password(options, "Password: ")))
        return kExitError;
    SqlcmdScript script(
        options.variables, options.abortOnError,
        {[&](const QString& batch, QVariant* value) { return client.RunBatch(batch, value); },
         [](const QString& text) {
             Fail(text);
         }});
    if (!options.query.isEmpty()) {
        script.FeedText(options.query);
    } else if (!options.inputFiles.isEmpty()) {
        for (const QString& path : std::as_const(options.inputFiles)) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                Fail(QStringLiteral("cannot read '%1'").arg(path));
                return kExitError;
            }
            QString text = QString::fromUtf8(file.readAll());
            if (text.startsWith(QChar(0xFEFF)))
                text.remove(0, 1);
            if (!script.FeedText(text))
                break;
        }
    } else if (options.initialQuery.isEmpty() || script.FeedText(options.initialQuery)) {
        const bool terminal = isatty(STDIN_FILENO) != 0;
        QString line;
        bool goOn = true;
        while (goOn &&
               ReadLine(terminal ? QStringLiteral("%1> ").arg(script.NextLine()) : QString(), line))
            goOn = script.Feed(line);
        if (goOn)
            script.Finish();
    }
    if (script.ExitCode())
        return *script.ExitCode();
    // Without -b an error changes the exit code only when -V asks for it.
    if (options.errorSeverity && client.WorstError() >= *options.errorSeverity)
        return kExitError;
    return kExitOk;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SqlcmdOptions options;
    QString error;
    if (!ParseSqlcmdArguments(QCoreApplication::arguments(), options, error)) {
        Fail(error);
        Print(QString::fromLatin1(kSqlcmdUsage), stderr);
        return kExitError;
    }
    if (options.help) {
        Print(QString::fromLatin1(kSqlcmdUsage));
        return kExitOk;
    }
    if (options.hashPassword)
        return HashPassword();
    if (options.createInstance)
        return CreateInstance(options);
    return RunQueries(options);
}
