#pragma once

#include <QString>

// Every box the tool shows goes through one replaceable sink, so that tests read exactly what a
// user would have seen.

enum class MsgIcon { Critical, Exclamation, Information };

class TMsgSink {
public:
    virtual ~TMsgSink() = default;
    virtual void Show(MsgIcon icon, const QString& title, const QString& text) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool Ask(const QString& title, const QString& text) = 0;
};

// Installs a sink; nullptr restores the default one, which shows QMessageBox.
void SetMsgSink(TMsgSink* sink);

// The tool's own name, the title of boxes that are given none.
QString ProgramTitle();

// One box with an OK button; an empty title stands for the program's title.
void MsgBox(const QString& text, MsgIcon icon, const QString& title = QString());

// A question with Yes and No, No the default; true for Yes.
bool AskBox(const QString& text, const QString& title);
