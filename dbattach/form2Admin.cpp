// Backup, restore and the integrity check of a listed database, through SQL Server's own
// statements: a backup and a check leave the database's users working.

#include "dbattach/form2.h"

#include "dbattach/Form1.h"
#include "dbattach/MsgBox.h"
#include "dbattach/conn.h"
#include "shell/core/WorkstationClock.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QScopeGuard>

namespace {

// A quick backup finishes before its progress bar would show.
constexpr int kProgressDelayMs = 700;
// A check lists this many findings and says how many more there are.
constexpr qsizetype kFindingsShown = 10;
// SQL Server's "N percent processed." under WITH STATS.
constexpr int kPercentMessage = 3211;

} // namespace

bool form2::RequireSelectedDatabase() {
    if (!selectedDb_.isEmpty())
        return true;
    MsgBox(QStringLiteral("请选择数据库名称！"), MsgIcon::Critical, QStringLiteral("提示:"));
    return false;
}

QString form2::ChooseBackupFile(bool forSaving) {
    QFileDialog dialog(
        this, (forSaving ? QStringLiteral("备份数据库：") : QStringLiteral("还原数据库：")) +
                  selectedDb_);
    dialog.setObjectName(QStringLiteral("BackupFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters({QStringLiteral("备份文件 (*.bak)"), QStringLiteral("所有文件 (*)")});
    dialog.setDirectory(backupFolder_.isEmpty() ? QDir::homePath() : backupFolder_);
    if (forSaving) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("bak"));
        QString name = selectedDb_;
        name.replace(u'/', u'_');
        dialog.selectFile(name + u'_' +
                          WorkstationClock::Today().toString(QStringLiteral("yyyyMMdd")) +
                          QStringLiteral(".bak"));
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString file = dialog.selectedFiles().constFirst();
    backupFolder_ = QFileInfo(file).absolutePath();
    return file;
}

void form2::RunWithProgress(const QString& sql, const QString& caption) {
    TConnection master(login_.MasterString());
    QProgressDialog progress(caption, QString(), 0, 100, this);
    progress.setObjectName(QStringLiteral("AdminProgress"));
    progress.setWindowTitle(ProgramTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setCancelButton(nullptr);
    progress.setMinimumDuration(kProgressDelayMs);
    progress.setAutoReset(false);
    progress.setValue(0);
    static const QRegularExpression percent(QStringLiteral("^(\\d+) percent processed"));
    // A modal progress dialog handles pending events as its value changes, so the window
    // paints while the statement runs.
    master.OnMessage([&progress](int number, int, const QString& text) {
        const QRegularExpressionMatch match = percent.match(text);
        if (number == kPercentMessage && match.hasMatch())
            progress.setValue(std::min(match.captured(1).toInt(), 100));
    });
    master.Execute(sql);
    progress.setValue(100);
}

void form2::BackupDatabase() {
    if (!RequireSelectedDatabase())
        return;
    const QString name = selectedDb_;
    const QString file = ChooseBackupFile(true);
    if (file.isEmpty())
        return;
    RunWithProgress(QStringLiteral("BACKUP DATABASE ") + SqlName(name) +
                        QStringLiteral(" TO DISK = ") + SqlText(file) +
                        QStringLiteral(" WITH INIT, STATS = 1"),
                    QStringLiteral("正在备份数据库 ") + name + QStringLiteral("，请稍候……"));
    MsgBox(QStringLiteral("备份数据库 ") + name + QStringLiteral(" 成功！\n\n") + file,
           MsgIcon::Information, QStringLiteral("提示："));
}

void form2::RestoreDatabase() {
    if (!RequireSelectedDatabase())
        return;
    const QString name = selectedDb_;
    const QString file = ChooseBackupFile(false);
    if (file.isEmpty())
        return;
    // What the file holds is read first: a file that is no backup goes no further.
    TResult sets;
    {
        TConnection master(login_.MasterString());
        sets = master.Open(QStringLiteral("RESTORE HEADERONLY FROM DISK = ") + SqlText(file));
    }
    if (sets.rows.isEmpty())
        throw EDbError(QStringLiteral("文件 ") + file + QStringLiteral(" 中没有备份。"));
    // The file's latest backup.
    const qsizetype last = sets.rows.size() - 1;
    const int position = sets.Value(last, QStringLiteral("Position")).toInt();
    const QString from = sets.Value(last, QStringLiteral("DatabaseName")).toString();
    const QString taken = sets.Value(last, QStringLiteral("BackupFinishDate"))
                              .toDateTime()
                              .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString question = QStringLiteral("用 %1 备份的数据库 %2 还原数据库 %3？\n\n数据库 %3 "
                                            "现有的数据将被备份中的数据替换。")
                                 .arg(taken, from, name);
    if (!AskBox(question, QStringLiteral("还原数据库：")))
        return;
    RunWithProgress(QStringLiteral("RESTORE DATABASE ") + SqlName(name) +
                        QStringLiteral(" FROM DISK = ") + SqlText(file) +
                        QStringLiteral(" WITH REPLACE, FILE = %1, STATS = 1").arg(position),
                    QStringLiteral("正在还原数据库 ") + name + QStringLiteral("，请稍候……"));
    MsgBox(QStringLiteral("还原数据库 ") + name + QStringLiteral(" 成功！"), MsgIcon::Information,
           QStringLiteral("提示："));
    listdbs();
}

void form2::CheckDatabase() {
    if (!RequireSelectedDatabase())
        return;
    const QString name = selectedDb_;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    TResult findings;
    {
        TConnection master(login_.MasterString());
        findings = master.Open(QStringLiteral("DBCC CHECKDB (") + SqlText(name) +
                               QStringLiteral(") WITH TABLERESULTS, NO_INFOMSGS"));
    }
    QStringList lines;
    for (qsizetype row = 0; row < findings.rows.size(); ++row)
        lines << findings.Value(row, QStringLiteral("MessageText")).toString();
    if (lines.isEmpty()) {
        MsgBox(QStringLiteral("数据库 ") + name + QStringLiteral(" 检查完毕，没有发现错误。"),
               MsgIcon::Information, QStringLiteral("提示："));
        return;
    }
    // The last line is the count of errors; the findings before it are cut to a readable few.
    const QString summary = lines.takeLast();
    if (lines.size() > kFindingsShown) {
        const qsizetype more = lines.size() - kFindingsShown;
        lines = lines.mid(0, kFindingsShown);
        lines << QStringLiteral("……另有 %1 处").arg(more);
    }
    MsgBox(QStringLiteral("数据库 ") + name + QStringLiteral(" 有错误：\n\n") + lines.join(u'\n') +
               QStringLiteral("\n\n") + summary,
           MsgIcon::Critical, QStringLiteral("检查数据库："));
}
