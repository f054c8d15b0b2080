// The commands on the server: the database list, attach one, all or without log, detach and
// shrink.

#include "dbattach/form2.h"

#include "dbattach/Form1.h"
#include "dbattach/MsgBox.h"
#include "dbattach/conn.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QScopeGuard>
#include <QStyle>
#include <QTreeWidget>

#include <sys/stat.h>

#include <cerrno>

namespace {

// The batch's fixed target folder.
const QString kTargetFolder = QStringLiteral("/");

// A file that the batch would attach: present, not a folder and not hidden.
bool IsOrdinaryFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && !info.fileName().startsWith(u'.');
}

} // namespace

void form2::listdbs() {
    TConnection& list = openconn(login_.MasterString());
    const TResult result = list.Open(QStringLiteral("select *  from sysdatabases ORDER BY name"));
    reloading_ = true;
    const auto reloaded = qScopeGuard([this] { reloading_ = false; });
    ListView1->clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (qsizetype row = 0; row < result.rows.size(); ++row) {
        auto* item = new QTreeWidgetItem(ListView1);
        item->setIcon(0, icon);
        item->setText(0, result.Value(row, QStringLiteral("name")).toString());
        item->setText(1, result.Value(row, QStringLiteral("filename")).toString());
    }
}

void form2::ExecuteInMaster(const QString& sql) {
    TConnection connection(login_.MasterString());
    connection.Execute(sql);
}

void form2::readdbname() {
    const int index = SelectedIndex();
    if (index < 0) {
        dataFile_.clear();
        dbName_.clear();
        logFile_.clear();
        return;
    }
    dataFile_ = entries_[index].fullPath;
    {
        TConnection master(login_.MasterString());
        const TResult result = master.Open(QStringLiteral("dbcc checkprimaryfile (") +
                                           SqlText(dataFile_) + QStringLiteral(",2) "));
        dbName_ = result.Value(0, 1).toString();
    }
    readfiles();
}

void form2::readfiles() {
    const int index = SelectedIndex();
    if (index < 0)
        return;
    const TSearchEntry& entry = entries_[index];
    dataFile_ = entry.fullPath;
    TConnection master(login_.MasterString());
    const TResult result = master.Open(QStringLiteral("dbcc checkprimaryfile (") +
                                       SqlText(dataFile_) + QStringLiteral(",3) "));
    // The log is looked for next to the data file under its recorded name: the recorded data
    // path less the data file's name gives the length of the recorded folder.
    const QString dataPath = result.Value(0, 3).toString().remove(u' ');
    const QString logPath = result.Value(1, 3).toString().remove(u' ');
    const qsizetype folderLength = dataPath.size() - entry.fileName.size();
    if (folderLength < 0)
        throw EDbError(QStringLiteral("无效的日志文件路径。"));
    logFile_ = entry.folder + logPath.mid(folderLength);
}

void form2::attachone() {
    try {
        readdbname();
        if (dbName_.isEmpty() && dataFile_.isEmpty() && logFile_.isEmpty()) {
            MsgBox(QStringLiteral("请指定物理数据文件路径！"), MsgIcon::Critical,
                   QStringLiteral("错误："));
        } else {
            ExecuteInMaster(QStringLiteral("sp_attach_db  ") + SqlText(dbName_) +
                            QStringLiteral(", ") + SqlText(dataFile_) + QStringLiteral(", ") +
                            SqlText(logFile_));
            MsgBox(QStringLiteral("附加 ") + dbName_ + QStringLiteral(" 完成！"),
                   MsgIcon::Information, QStringLiteral("提示："));
        }
        listdbs();
    } catch (const EDbError&) {
        // The command ends without a word, as a failed attach always has.
    }
}

void form2::AttachWithoutLog() {
    Picture4->hide();
    try {
        readdbname();
        if (!dbName_.isEmpty() && !dataFile_.isEmpty()) {
            ExecuteInMaster(QStringLiteral("sp_attach_single_file_db  ") + SqlText(dbName_) +
                            QStringLiteral(",") + SqlText(dataFile_ + u' '));
            MsgBox(QStringLiteral("附加 ") + dbName_ + QStringLiteral(" 完成！"),
                   MsgIcon::Information, QStringLiteral("提示："));
        } else {
            MsgBox(QStringLiteral("请指定物理数据文件路径！"), MsgIcon::Critical,
                   QStringLiteral("错误："));
        }
        listdbs();
    } catch (const EDbError&) {
        // Silent, as attach one.
    }
}

void form2::mdir(const QString& path) {
    for (qsizetype k = 1; k < path.size(); ++k) {
        if (path[k] != u'/')
            continue;
        const QString prefix = path.left(k);
        if (!QFileInfo::exists(prefix))
            QDir().mkdir(prefix);
    }
}

bool form2::TargetCheck(const QString& folder) {
    const QString target = WithSlash(folder);
    mdir(target);
    struct stat info {};
    if (stat(QFile::encodeName(target).constData(), &info) != 0 && errno != ENOENT &&
        errno != ENOTDIR) {
        MsgBox(QStringLiteral("\n目标驱动器无写操作权！ "), MsgIcon::Critical);
        return false;
    }
    if (!QFileInfo(target).isDir()) {
        MsgBox(QStringLiteral("\n非法路径！  \n\n请重新输入目标路径。 "), MsgIcon::Critical);
        return false;
    }
    return true;
}

void form2::AttachAll() {
    if (entries_.empty()) {
        Picture4->hide();
        MsgBox(QStringLiteral("\n没有要附加的文件！ "), MsgIcon::Exclamation);
        return;
    }
    if (!TargetCheck(kTargetFolder)) {
        ShowResultCount();
        List3->show();
        fm->show();
        return;
    }
    fm->hide();
    repaint();

    // With no entry selected the batch starts at the first.
    int i = std::max(0, SelectedIndex());
    try {
        for (; i < static_cast<int>(entries_.size()); ++i) {
            SelectEntry(i);
            List3->repaint();
            if (IsOrdinaryFile(entries_[i].fullPath)) {
                readdbname();
                attachstep(i);
            }
            QCoreApplication::processEvents();
            if (ending_)
                return;
        }
    } catch (const EDbError&) {
        Picture4->hide();
        const QString path =
            i < static_cast<int>(entries_.size()) ? entries_[i].fullPath : QString();
        MsgBox(QStringLiteral("\n无法附加：") + path +
                   QStringLiteral("  \n\n数据库有错误或数据库名已存在！  "),
               MsgIcon::Critical);
        ShowResultCount();
        List3->show();
        fm->show();
        return;
    }
    ShowResultCount();
    if (!entries_.empty())
        SelectEntry(0);
    List3->show();
    fm->show();
    Picture4->hide();
    MsgBox(QStringLiteral("全部附加完成！"), MsgIcon::Information, QStringLiteral("附加完成"));
}

void form2::attachstep(int index) {
    Picture4->show();
    const auto count = static_cast<int>(entries_.size());
    Label3->setText(QStringLiteral("正在附加：［%1/%2］－").arg(index + 1).arg(count) + dbName_);
    // The quotient rounded to two decimals, then made a percentage: whole percents, rounded
    // once (half up).
    ProgressBar1->setValue((200 * (index + 1) + count) / (2 * count));
    if (dbName_.isEmpty() && dataFile_.isEmpty() && logFile_.isEmpty())
        return;
    ExecuteInMaster(QStringLiteral("sp_attach_db  ") + SqlText(dbName_) + QStringLiteral(", ") +
                    SqlText(dataFile_) + QStringLiteral(", ") + SqlText(logFile_));
    listdbs();
}

void form2::SelectDatabase(const QString& name) {
    selectedDb_ = name;
}

void form2::Detach() {
    if (selectedDb_.isEmpty())
        return;
    ExecuteInMaster(QStringLiteral("EXEC sp_detach_db @dbname = ") + SqlText(selectedDb_));
    MsgBox(QStringLiteral("分离数据库 ") + selectedDb_ + QStringLiteral(" 成功！"),
           MsgIcon::Information, QStringLiteral("提示："));
    listdbs();
}

void form2::Shrink(int fileId, QString& logicalName, const QString& doneText) {
    if (selectedDb_.isEmpty()) {
        MsgBox(QStringLiteral("请选择数据库名称！"), MsgIcon::Critical, QStringLiteral("提示:"));
        return;
    }
    {
        TConnection database(login_.DatabaseString(selectedDb_));
        const TResult result = database.Open(
            QStringLiteral("SELECT name FROM sysfiles WHERE(fileid= %1)").arg(fileId));
        logicalName = result.Value(0, QStringLiteral("name")).toString();
    }
    {
        TConnection database(login_.DatabaseString(selectedDb_));
        database.Execute(QStringLiteral("BACKUP LOG ") + SqlName(selectedDb_) +
                         QStringLiteral(" WITH TRUNCATE_ONLY DBCC SHRINKFILE (") +
                         SqlText(logicalName) + u')');
    }
    MsgBox(doneText, MsgIcon::Information, QStringLiteral("提示："));
}

void form2::ShrinkLog() {
    Shrink(2, logLogicalName_, QStringLiteral("日志文件收缩成功！"));
}

void form2::ShrinkDatabase() {
    Shrink(1, dataLogicalName_, QStringLiteral("数据库收缩成功！"));
}
