#include "tools/SqlcmdScript.h"

#include "tools/SqlcmdClient.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Nested :r deeper than this is taken for a file that reads itself.
constexpr int kMaxIncludeDepth = 16;

// A command argument as sqlcmd takes it: "quoted" with "" inside, or a plain word.
QString Unquoted(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.size() >= 2 && trimmed.startsWith(u'"') && trimmed.endsWith(u'"'))
        return trimmed.mid(1, trimmed.size() - 2)
            .replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return trimmed;
}

} // namespace

SqlcmdScript::SqlcmdScript(QHash<QString, QString>& variables, bool abortOnError, Hooks hooks)
    : variables_(variables), abortOnError_(abortOnError), hooks_(std::move(hooks)) {}

bool SqlcmdScript::Feed(const QString& text) {
    QString line = text;
    if (line.endsWith(u'\r'))
        line.chop(1);
    bool handled = false;
    const bool goOn = Command(line, handled);
    if (!handled)
        batch_ << line;
    return goOn;
}

bool SqlcmdScript::FeedText(const QString& text) {
    for (const QString& line : text.split(u'\n')) {
        if (!Feed(line))
            return false;
    }
    return Finish();
}

bool SqlcmdScript::Finish() {
    return Run(1);
}

bool SqlcmdScript::Command(const QString& line, bool& handled) {
    static const QRegularExpression go(QStringLiteral("^\\s*GO(?:\\s+(\\d+))?\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression exit(
        QStringLiteral("^\\s*:?(QUIT|EXIT)\\s*(?:\\((.*)\\))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression command(QStringLiteral("^\\s*:(\\w+)\\s*(.*)$"));
    handled = true;
    if (const QRegularExpressionMatch m = go.match(line); m.hasMatch()) {
        const int times = m.captured(1).isEmpty() ? 1 : m.captured(1).toInt();
        return Run(std::max(times, 1));
    }
    if (const QRegularExpressionMatch m = exit.match(line); m.hasMatch()) {
        const bool quit = m.captured(1).compare(QLatin1String("QUIT"), Qt::CaseInsensitive) == 0;
        if (quit || !m.hasCaptured(2)) {
            batch_.clear();
            return false;
        }
        // EXIT() runs the batch; EXIT(query) runs it with the query, whose first value is the
        // exit code.
        if (m.captured(2).trimmed().isEmpty()) {
            Run(1);
            return false;
        }
        batch_ << m.captured(2);
        QVariant value;
        const bool ok = hooks_.run(batch_.join(u'\n'), &value);
        batch_.clear();
        exitCode_ = ok ? value.toInt() : 1;
        return false;
    }
    const QRegularExpressionMatch m = command.match(line);
    if (!m.hasMatch()) {
        handled = false;
        return true;
    }
    const QString name = m.captured(1).toLower();
    const QString argument = m.captured(2);
    auto mistake = [&](const QString& text) {
        hooks_.fail(text);
        if (abortOnError_)
            exitCode_ = 1;
        return !abortOnError_;
    };
    if (name == u"setvar") {
        static const QRegularExpression assignment(
            QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)(?:\\s+(.*))?$"));
        const QRegularExpressionMatch a = assignment.match(argument.trimmed());
        if (!a.hasMatch())
            return mistake(QStringLiteral("Syntax error near command ':setvar %1'.").arg(argument));
        if (a.captured(2).trimmed().isEmpty())
            variables_.remove(a.captured(1).toUpper());
        else
            variables_.insert(a.captured(1).toUpper(), Unquoted(a.captured(2)));
        return true;
    }
    if (name == u"r") {
        QString path = Unquoted(argument);
        QString missing;
        if (!SubstituteVariables(path, variables_, missing))
            return mistake(QStringLiteral("'%1' scripting variable not defined.").arg(missing));
        return Include(path);
    }
    return mistake(QStringLiteral("Syntax error near command ':%1'.").arg(m.captured(1)));
}

bool SqlcmdScript::Run(int times) {
    const QString text = batch_.join(u'\n');
    batch_.clear();
    if (text.trimmed().isEmpty())
        return true;
    for (int i = 0; i < times; ++i) {
        if (!hooks_.run(text, nullptr) && abortOnError_) {
            exitCode_ = 1;
            return false;
        }
    }
    return true;
}

bool SqlcmdScript::Include(const QString& path) {
    auto mistake = [&](const QString& text) {
        hooks_.fail(text);
        if (abortOnError_)
            exitCode_ = 1;
        return !abortOnError_;
    };
    if (depth_ >= kMaxIncludeDepth)
        return mistake(QStringLiteral(":r '%1' nests too deep.").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return mistake(QStringLiteral("cannot read '%1'.").arg(path));
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    ++depth_;
    bool goOn = true;
    for (const QString& line : text.split(u'\n')) {
        if (!(goOn = Feed(line)))
            break;
    }
    --depth_;
    return goOn;
}
