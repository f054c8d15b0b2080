// The search for database files: drive and folder, the recursive search and its result list.

#include "dbattach/form2.h"

#include "dbattach/MsgBox.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStorageInfo>
#include <QTreeView>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// A search is refused once the result list holds this many entries.
constexpr int kResultLimit = 32736;

// "*" and "?" wildcards, without regard to case.
bool WildcardMatch(QStringView pattern, QStringView name) {
    qsizetype p = 0;
    qsizetype n = 0;
    qsizetype starP = -1;
    qsizetype starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == u'?' || pattern[p].toCaseFolded() == name[n].toCaseFolded())) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

QString ResultCaption(std::size_t count) {
    return QStringLiteral("搜索结果列表：%1 个文件").arg(count);
}

} // namespace

void form2::SetFolder(const QString& path) {
    const QString root = QStorageInfo(path).rootPath();
    int index = drive->findText(root);
    if (index < 0) {
        drive->addItem(root);
        index = drive->count() - 1;
    }
    drive->setCurrentIndex(index);
    Dir1->setRootIndex(dirModel_->index(root));
    const QModelIndex folder = dirModel_->index(path);
    if (folder.isValid()) {
        Dir1->setCurrentIndex(folder);
        Dir1->scrollTo(folder);
    }
    FolderChanged(path);
}

void form2::DriveChanged(int index) {
    const QString root = drive->itemText(index);
    Text1->setFocus();
    const QStorageInfo volume(root);
    const QFileInfo rootInfo(root);
    if (!volume.isValid() || !volume.isReady() || !rootInfo.isDir()) {
        MsgBox(QStringLiteral("\n无法访问驱动器 ") + root + QStringLiteral("：  "),
               MsgIcon::Critical);
        drive->setCurrentIndex(drive->findText(QStorageInfo(folder_).rootPath()));
        return;
    }
    if (!rootInfo.isReadable() || !rootInfo.isExecutable()) {
        MsgBox(QStringLiteral("\n应用程序错误。"), MsgIcon::Critical);
        return;
    }
    QString folder = lastFolderOnDrive_.value(root, root);
    if (!QFileInfo(folder).isDir())
        folder = root;
    SetFolder(folder);
}

void form2::FolderChanged(const QString& path) {
    folder_ = path;
    searchFolder_ = WithSlash(path);
    lastFolderOnDrive_.insert(QStorageInfo(path).rootPath(), path);
    UpdateSearchCaption();
}

void form2::UpdateSearchCaption() {
    fm1->setTitle(QStringLiteral("搜索: ") + searchFolder_ + Text1->text());
}

void form2::ShowResultCount() {
    Label3->setText(ResultCaption(entries_.size()));
}

void form2::Search() {
    if (entries_.size() >= static_cast<std::size_t>(kResultLimit)) {
        MsgBox(QStringLiteral("\n搜索的文件总数不能超过32726！ "), MsgIcon::Critical);
        return;
    }
    fm->hide();
    List3->clear();
    entries_.clear();
    Text1->setFocus();
    visited_.clear();
    pumpNow_ = true;
    alf(searchFolder_, Text1->text());
    ShowResultCount();
    fm->show();
    List3->show();
}

void form2::alf(const QString& folder, const QString& pattern) {
    if (ending_)
        return;
    Label3->setText(QStringLiteral("正在搜索：") + folder);
    Pump();

    DIR* dir = opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;
    // A folder reached twice (a bind mount inside itself) is searched once.
    struct stat self {};
    if (fstat(dirfd(dir), &self) != 0 ||
        visited_.contains({static_cast<quint64>(self.st_dev), static_cast<quint64>(self.st_ino)})) {
        closedir(dir);
        return;
    }
    visited_.insert({static_cast<quint64>(self.st_dev), static_cast<quint64>(self.st_ino)});

    QStringList subfolders;
    while (const dirent* entry = readdir(dir)) {
        const char* raw = entry->d_name;
        if (raw[0] == '.' && (raw[1] == 0 || (raw[1] == '.' && raw[2] == 0)))
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (fstatat(dirfd(dir), raw, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
        }
        const QString name = QFile::decodeName(raw);
        if (type == DT_DIR) {
            subfolders.append(folder + name + u'/');
        } else if (WildcardMatch(pattern, name)) {
            // A link is listed when it does not lead to a folder; links are never followed
            // into, so they cannot loop.
            struct stat target {};
            if (type != DT_LNK || fstatat(dirfd(dir), raw, &target, 0) != 0 ||
                !S_ISDIR(target.st_mode)) {
                entries_.push_back({folder + name, name.trimmed(), folder});
                List3->addItem(folder + name);
            }
        }
        Pump();
        if (ending_)
            break;
    }
    closedir(dir);

    for (const QString& subfolder : subfolders)
        alf(subfolder, pattern);
}

int form2::SelectedIndex() const {
    const int row = List3->currentRow();
    return row >= 0 && List3->item(row)->isSelected() ? row : -1;
}

void form2::SelectEntry(int index) {
    if (index < 0 || index >= List3->count()) {
        List3->setCurrentRow(-1);
        List3->clearSelection();
        return;
    }
    List3->setCurrentRow(index);
}

void form2::RemoveSelectedEntry() {
    const int index = SelectedIndex();
    if (index < 0)
        return;
    delete List3->takeItem(index);
    entries_.erase(entries_.begin() + index);
}
