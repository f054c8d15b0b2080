#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>

#include <optional>

// What a desktop program of the suite does before its first window: answer its command line as
// Linux programs do (--help and --version without a display, a short usage and exit 2 for a
// wrong option), and refuse with one clear line instead of an abort when no display is there.

struct TProgramStart {
    QString program;                   // the command's name, as in messages: "kelvocrm"
    QString description;               // one line for --help
    QList<QCommandLineOption> options; // the program's own, besides --help and --version
};

// Parses the arguments; the toolkit's own options (-platform, -display, -style...) pass. Returns
// the exit code when the command line has been answered (help, version, an error), or nothing when
// the program goes on; the parser then holds the options. Needs neither a display nor an
// application object.
std::optional<int> ParseProgramCommandLine(const TProgramStart& start, QCommandLineParser& parser,
                                           int argc, char** argv);

// Nothing when a window can be shown on the platform and display that the arguments or the
// environment name; otherwise the line that says what is missing and how to run the program.
std::optional<QString> MissingDisplay(const QString& program, const QCommandLineParser& parser);
