#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

// sqlcmd's input, one line at a time: T-SQL lines gather into a batch that GO [count] runs;
// :setvar and :r act at once; EXIT, EXIT(), EXIT(query) and QUIT end the input (with or without
// the colon). Lines come from -Q, script files, a pipe or the terminal alike.
class SqlcmdScript {
public:
    struct Hooks {
        // Runs a batch; false stops a script under -b. `firstValue` as SqlcmdClient gives it.
        std::function<bool(const QString& batch, QVariant* firstValue)> run;
        // Reports a mistake in a command line of the script.
        std::function<void(const QString& text)> fail;
    };

    SqlcmdScript(QHash<QString, QString>& variables, bool abortOnError, Hooks hooks);

    // Takes one line; false once the input is to end (EXIT, QUIT, an error under -b).
    bool Feed(const QString& line);
    // Takes every line of a text (a script file, -Q), then runs what is left as sqlcmd does at
    // the end of a file. False as Feed.
    bool FeedText(const QString& text);
    // Runs the batch in hand; false as Feed.
    bool Finish();

    // The line number of the next line within the batch, for the prompt "n> ".
    int NextLine() const { return static_cast<int>(batch_.size()) + 1; }
    // The exit code EXIT(query) asked for, or 1 after an error under -b.
    std::optional<int> ExitCode() const { return exitCode_; }

private:
    bool Command(const QString& line, bool& handled);
    bool Run(int times);
    bool Include(const QString& path);

    QHash<QString, QString>& variables_;
    bool abortOnError_;
    Hooks hooks_;
    QStringList batch_;
    std::optional<int> exitCode_;
    int depth_ = 0;
};
