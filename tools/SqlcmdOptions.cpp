#include "tools/SqlcmdOptions.h"

#include <limits>

const char* const kSqlcmdUsage =
    "usage: kelvosql [-S server] [-U login] [-P password] [-d database] [-l login timeout]\n"
    "                [-Q query | -q query | -i file ...] [-o file] [-v name=value ...]\n"
    "                [-s separator] [-W] [-h headers] [-t query timeout] [-e] [-b]\n"
    "                [-r[0|1]] [-V severity] [-m error level]\n"
    "       kelvosql --create-instance [-S server] [-P password]\n"
    "       kelvosql --hash-password\n"
    "Option values may follow their letter directly (-Sserver, -s\"|\") or as the next word.\n"
    "Without -Q or -i kelvosql reads statements from its input: on a terminal it prompts with\n"
    "1>, runs a batch at GO and ends at EXIT or QUIT.\n"
    "The password is taken from -P, else from SQLCMDPASSWORD, else from standard input.\n";

namespace {

bool ToInt(const QString& text, int& value) {
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

bool ParseSqlcmdArguments(const QStringList& args, SqlcmdOptions& options, QString& error) {
    static const QString withValue = QStringLiteral("SUPdQqiosvhtlVm");
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == u"--create-instance") {
            options.createInstance = true;
            continue;
        }
        if (arg == u"--hash-password") {
            options.hashPassword = true;
            continue;
        }
        if (arg == u"--help" || arg == u"-?") {
            options.help = true;
            continue;
        }
        if (arg.size() < 2 || arg[0] != u'-') {
            error = QStringLiteral("'%1': unexpected argument. Enter '-?' for help.").arg(arg);
            return false;
        }
        const QChar letter = arg[1];
        const QString attached = arg.mid(2);
        if (letter == u'r') {
            // -r, -r0, -r1, and "-r 0" or "-r 1".
            QString level = attached;
            if (level.isEmpty() && i + 1 < args.size() &&
                (args[i + 1] == u"0" || args[i + 1] == u"1"))
                level = args[++i];
            if (!level.isEmpty() && level != u"0" && level != u"1") {
                error = QStringLiteral("'-r': the value must be 0 or 1.");
                return false;
            }
            options.redirect = level == u"1" ? 1 : 0;
            continue;
        }
        if (!withValue.contains(letter)) {
            if (!attached.isEmpty() || !QStringLiteral("Wbe").contains(letter)) {
                error = QStringLiteral("'%1': unknown option. Enter '-?' for help.").arg(arg);
                return false;
            }
            if (letter == u'W')
                options.trim = true;
            else if (letter == u'b')
                options.abortOnError = true;
            else
                options.echo = true;
            continue;
        }
        QString value = attached;
        if (value.isEmpty()) {
            if (i + 1 >= args.size()) {
                error = QStringLiteral("'-%1': missing argument. Enter '-?' for help.").arg(letter);
                return false;
            }
            value = args[++i];
        }
        int number = 0;
        auto needNumber = [&](int low, int high) {
            if (ToInt(value, number) && number >= low && number <= high)
                return true;
            error = QStringLiteral("'-%1 %2': the value must be a number from %3 to %4.")
                        .arg(QString(letter), value, QString::number(low), QString::number(high));
            return false;
        };
        switch (letter.unicode()) {
        case 'S':
            options.server = value;
            break;
        case 'U':
            options.login = value;
            break;
        case 'P':
            options.password = value;
            break;
        case 'd':
            options.database = value;
            break;
        case 'Q':
            options.query = value;
            break;
        case 'q':
            options.initialQuery = value;
            break;
        case 'i':
            // sqlcmd also takes a comma-separated list after one -i.
            options.inputFiles << value.split(u',', Qt::SkipEmptyParts);
            break;
        case 'o':
            options.outputFile = value;
            break;
        case 's':
            options.separator = value;
            break;
        case 'h':
            if (!needNumber(-1, std::numeric_limits<int>::max()))
                return false;
            options.headers = number;
            break;
        case 't':
            if (!needNumber(0, 65534))
                return false;
            options.queryTimeout = number;
            break;
        case 'l':
            if (!needNumber(0, 65534))
                return false;
            options.loginTimeout = number;
            break;
        case 'V':
            if (!needNumber(1, 25))
                return false;
            options.errorSeverity = number;
            break;
        case 'm':
            if (!needNumber(-1, 25))
                return false;
            options.messageLevel = number;
            break;
        case 'v': {
            // One -v takes every following name=value until the next option.
            QStringList assignments{value};
            while (i + 1 < args.size() && !args[i + 1].startsWith(u'-') &&
                   args[i + 1].contains(u'='))
                assignments << args[++i];
            for (const QString& assignment : std::as_const(assignments)) {
                const qsizetype eq = assignment.indexOf(u'=');
                const QString name = assignment.left(eq).trimmed();
                if (eq < 0 || name.isEmpty()) {
                    error = QStringLiteral("'-v %1': a variable is given as name=value.")
                                .arg(assignment);
                    return false;
                }
                QString text = assignment.mid(eq + 1);
                if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
                    text = text.mid(1, text.size() - 2);
                options.variables.insert(name.toUpper(), text);
            }
            break;
        }
        default:
            break;
        }
    }
    if (!options.query.isEmpty() &&
        (!options.inputFiles.isEmpty() || !options.initialQuery.isEmpty())) {
        error = QStringLiteral("-Q cannot go with -i or -q.");
        return false;
    }
    return true;
}
