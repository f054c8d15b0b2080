#include "shell/core/ProgramStart.h"

#include <QByteArray>
#include <QStringList>

#include <xcb/xcb.h>

#include <cstdio>

namespace {

void Print(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

QString Spelling(const QCommandLineOption& option) {
    QStringList names;
    for (const QString& name : option.names())
        names.append((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
    return names.join(QStringLiteral(", "));
}

QString Usage(const TProgramStart& start, const QList<QCommandLineOption>& options) {
    QStringList names;
    for (const QCommandLineOption& option : options)
        names.append(QStringLiteral("[--%1]").arg(option.names().constLast()));
    return QStringLiteral("usage: %1 %2\n").arg(start.program, names.join(QLatin1Char(' ')));
}

QString Help(const TProgramStart& start, const QList<QCommandLineOption>& options) {
    qsizetype width = 0;
    for (const QCommandLineOption& option : options)
        width = std::max(width, Spelling(option).size());
    QString text = QStringLiteral("Usage: %1 [options]\n%2\n\nOptions:\n")
                       .arg(start.program, start.description);
    for (const QCommandLineOption& option : options)
        text += QStringLiteral("  %1  %2\n")
                    .arg(Spelling(option).leftJustified(width), option.description());
    return text;
}

} // namespace

std::optional<int> ParseProgramCommandLine(const TProgramStart& start, QCommandLineParser& parser,
                                           int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    const QList<QCommandLineOption> options =
        QList<QCommandLineOption>{help, version} + start.options;
    parser.addOptions(options);
    // The toolkit's own options, which QApplication reads from the same arguments.
    for (const char* name : {"platform", "display", "style", "stylesheet", "qwindowgeometry"}) {
        QCommandLineOption toolkit(QString::fromLatin1(name));
        toolkit.setValueName(QStringLiteral("value"));
        toolkit.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(toolkit);
    }
    QCommandLineOption reverse(QStringLiteral("reverse"));
    reverse.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(reverse);
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    QString wrong;
    if (!parser.parse(arguments))
        wrong = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        wrong = QStringLiteral("Unexpected argument '%1'.")
                    .arg(parser.positionalArguments().constFirst());
    if (!wrong.isEmpty()) {
        Print(stderr, QStringLiteral("%1: %2\n").arg(start.program, wrong) + Usage(start, options));
        return 2;
    }
    if (parser.isSet(help)) {
        Print(stdout, Help(start, options));
        return 0;
    }
    if (parser.isSet(version)) {
        Print(stdout, QStringLiteral("%1 %2.%3.%4.%5\n")
                          .arg(start.program)
                          .arg(KELVO_VERSION_MAJOR)
                          .arg(KELVO_VERSION_MINOR)
                          .arg(KELVO_VERSION_PATCH)
                          .arg(KELVO_VERSION_TWEAK));
        return 0;
    }
    return std::nullopt;
}

std::optional<QString> MissingDisplay(const QString& program, const QCommandLineParser& parser) {
    const QString howTo =
        QStringLiteral("run it in a desktop session, or under Xvfb: xvfb-run -a %1").arg(program);
    const QByteArray platform = parser.isSet(QStringLiteral("platform"))
                                    ? parser.value(QStringLiteral("platform")).toLocal8Bit()
                                    : qgetenv("QT_QPA_PLATFORM");
    // A platform that needs no display server (offscreen, minimal, vnc), or Wayland's own.
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return std::nullopt;
    if (platform.isEmpty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return std::nullopt;
    const QByteArray display = parser.isSet(QStringLiteral("display"))
                                   ? parser.value(QStringLiteral("display")).toLocal8Bit()
                                   : qgetenv("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("%1: no graphical display (DISPLAY is not set): %2")
            .arg(program, howTo);
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (!reached)
        return QStringLiteral("%1: cannot open display %2: %3")
            .arg(program, QString::fromLocal8Bit(display), howTo);
    return std::nullopt;
}
