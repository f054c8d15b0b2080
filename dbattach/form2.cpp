#include "dbattach/form2.h"

#include "dbattach/DateLine.h"
#include "dbattach/Form1.h"
#include "dbattach/MsgBox.h"
#include "dbattach/conn.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QStorageInfo>
#include <QStyle>
#include <QTreeView>
#include <QTreeWidget>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>

namespace {

// The window keeps painting during a search or a batch; pending events are handled this often.
constexpr int kPumpIntervalMs = 15;
// A search is refused once the result list holds this many entries.
constexpr int kResultLimit = 32736;
// The batch's fixed target folder.
const QString kTargetFolder = QStringLiteral("/");

// Sizes that follow the window: what the result list and the database list leave free.
constexpr int kResultListLeft = 298;
constexpr int kResultListTop = 187;
constexpr int kResultListWidthMargin = 302;
constexpr int kResultListHeightMargin = 215;
constexpr int kDatabaseListHeightMargin = 32;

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

QString WithSlash(const QString& path) {
    return path.endsWith(u'/') ? path : path + u'/';
}

// A file that the batch would attach: present, not a folder and not hidden.
bool IsOrdinaryFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && !info.fileName().startsWith(u'.');
}

// A command of the window: a statement that fails shows the server's text and the tool stays
// usable.
template <class F> auto Guarded(F action) {
    return [action] {
        try {
            action();
        } catch (const EDbError& e) {
            MsgBox(e.Text(), MsgIcon::Critical, QStringLiteral("错误："));
        }
    };
}

QString ResultCaption(std::size_t count) {
    return QStringLiteral("搜索结果列表：%1 个文件").arg(count);
}

} // namespace

form2::form2(Form1& login, QWidget* parent) : QMainWindow(parent), login_(login) {
    setObjectName(QStringLiteral("form2"));
    setWindowTitle(QStringLiteral("dbattach"));
    BuildWindow();
    BuildMenus();
    resize(857, 460);
    pumpTimer_.start();
}

form2::~form2() {
    closeconn();
}

void form2::BuildWindow() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    central->setAutoFillBackground(true);
    QPalette silver = central->palette();
    silver.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
    central->setPalette(silver);
    setCentralWidget(central);

    ListView1 = new QTreeWidget(central);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setColumnCount(2);
    ListView1->setHeaderLabels({QStringLiteral("数据库名"), QStringLiteral("数据库路径")});
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->header()->setStretchLastSection(false);
    ListView1->setColumnWidth(0, 133);
    ListView1->setColumnWidth(1, 400);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);

    fm1 = new QGroupBox(QStringLiteral("文件搜索设置"), central);
    fm1->setObjectName(QStringLiteral("fm1"));
    fm1->setGeometry(kResultListLeft, 4, 380, 160);
    auto* diskLabel = new QLabel(QStringLiteral("磁盘："), fm1);
    diskLabel->setGeometry(10, 22, 40, 24);
    drive = new QComboBox(fm1);
    drive->setObjectName(QStringLiteral("drive"));
    drive->setGeometry(50, 22, 180, 24);
    auto* fileLabel = new QLabel(QStringLiteral("文件："), fm1);
    fileLabel->setGeometry(242, 22, 40, 24);
    Text1 = new QLineEdit(QStringLiteral("*.MDF"), fm1);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setGeometry(282, 22, 88, 24);
    Dir1 = new QTreeView(fm1);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Dir1->setGeometry(10, 52, 360, 100);
    dirModel_ = new QFileSystemModel(this);
    dirModel_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    dirModel_->setRootPath(QStringLiteral("/"));
    Dir1->setModel(dirModel_);
    Dir1->setHeaderHidden(true);
    for (int c = 1; c < dirModel_->columnCount(); ++c)
        Dir1->hideColumn(c);

    fm = new QGroupBox(QStringLiteral("操作选项"), central);
    fm->setObjectName(QStringLiteral("fm"));
    fm->setGeometry(684, 4, 165, 160);
    Command1 = new QPushButton(QStringLiteral("搜索数据"), fm);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(14, 24, 137, 34);
    Command5 = new QPushButton(QStringLiteral("自动附加"), fm);
    Command5->setObjectName(QStringLiteral("Command5"));
    Command5->setGeometry(14, 66, 137, 34);
    Command2 = new QPushButton(QStringLiteral("退出程序"), fm);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(14, 108, 137, 34);

    Label3 = new QLabel(QStringLiteral("搜索结果列表："), central);
    Label3->setObjectName(QStringLiteral("Label3"));
    QPalette blue = Label3->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    Label3->setPalette(blue);

    List3 = new QListWidget(central);
    List3->setObjectName(QStringLiteral("List3"));
    QFont listFont(QStringLiteral("宋体"));
    listFont.setPointSizeF(10.5);
    List3->setFont(listFont);
    List3->setToolTip(QStringLiteral("双击清除单条列表记录"));
    List3->setSelectionMode(QAbstractItemView::SingleSelection);
    List3->setUniformItemSizes(true);
    List3->setContextMenuPolicy(Qt::CustomContextMenu);
    List3->installEventFilter(this);

    Picture4 = new QFrame(central);
    Picture4->setObjectName(QStringLiteral("Picture4"));
    Picture4->setFrameShape(QFrame::Panel);
    Picture4->setFrameShadow(QFrame::Raised);
    Picture4->setAutoFillBackground(true);
    auto* waitLabel = new QLabel(QStringLiteral("附加进行中，请稍后．．．．．．"), Picture4);
    waitLabel->setGeometry(16, 12, 330, 22);
    ProgressBar1 = new QProgressBar(Picture4);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setGeometry(16, 42, 330, 22);
    Picture4->resize(362, 78);
    Picture4->hide();

    const QString panelTexts[4] = {QStringLiteral("Pandrel 软件工作室"),
                                   QStringLiteral("技术支持：Pandrel"), QString(),
                                   QStringLiteral("【SQL 工具】")};
    for (int i = 0; i < 4; ++i) {
        panels_[i] = new QLabel(panelTexts[i], this);
        panels_[i]->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i + 1));
        panels_[i]->setFrameShape(QFrame::StyledPanel);
        panels_[i]->setFrameShadow(QFrame::Sunken);
        panels_[i]->setContentsMargins(4, 0, 4, 0);
        statusBar()->addWidget(panels_[i], i == 2 ? 1 : 0);
    }
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->setSizeGripEnabled(true);

    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid())
            drive->addItem(volume.rootPath());
    }
    drive->model()->sort(0);

    setTabOrder(drive, Text1);
    setTabOrder(Text1, Dir1);
    setTabOrder(Dir1, Command1);
    setTabOrder(Command1, Command5);
    setTabOrder(Command5, Command2);
    setTabOrder(Command2, List3);
    setTabOrder(List3, ListView1);

    // The folder model loads in the background; the current folder is brought into view as its
    // parents arrive.
    connect(dirModel_, &QFileSystemModel::directoryLoaded, this, [this] {
        if (Dir1->currentIndex().isValid())
            Dir1->scrollTo(Dir1->currentIndex());
    });
    connect(drive, &QComboBox::activated, this, [this](int index) { DriveChanged(index); });
    connect(Dir1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    FolderChanged(dirModel_->filePath(current));
            });
    connect(Text1, &QLineEdit::textChanged, this, [this](const QString& text) {
        Command1->setEnabled(!text.isEmpty());
        UpdateSearchCaption();
    });
    connect(Text1, &QLineEdit::returnPressed, this, Guarded([this] {
                // Not while a search or a batch has the buttons put away.
                if (Command1->isEnabled() && fm->isVisibleTo(this))
                    Search();
            }));
    connect(Command1, &QPushButton::clicked, this, Guarded([this] { Search(); }));
    connect(Command5, &QPushButton::clicked, this, Guarded([this] { AttachAll(); }));
    connect(Command2, &QPushButton::clicked, this, [this] { close(); });

    connect(List3, &QListWidget::itemDoubleClicked, this, [this] { RemoveSelectedEntry(); });
    connect(List3, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        PrepareFileMenu()->popup(List3->viewport()->mapToGlobal(pos));
    });
    connect(ListView1, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { SelectDatabase(item->text(0)); });
    connect(ListView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // Reloading the list moves the current item; only the user's choice selects.
        if (item && !reloading_)
            SelectDatabase(item->text(0));
    });
    connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        PrepareDatabaseMenu()->popup(ListView1->viewport()->mapToGlobal(pos));
    });
}

void form2::BuildMenus() {
    mfile = new QMenu(this);
    mfile->setObjectName(QStringLiteral("mfile"));
    FjDG = mfile->addAction(QStringLiteral("附加："), this, Guarded([this] { attachone(); }));
    Fjqb = mfile->addAction(QStringLiteral("附加：全部数据库"), this,
                            Guarded([this] { AttachAll(); }));
    mfile->addSeparator();
    WLDF = mfile->addAction(QStringLiteral("无LDF附加："), this,
                            Guarded([this] { AttachWithoutLog(); }));
    FjDG->setObjectName(QStringLiteral("FjDG"));
    Fjqb->setObjectName(QStringLiteral("Fjqb"));
    WLDF->setObjectName(QStringLiteral("WLDF"));

    FJ = new QMenu(this);
    FJ->setObjectName(QStringLiteral("FJ"));
    FLSJ = FJ->addAction(QStringLiteral("分离："), this, Guarded([this] { Detach(); }));
    FJ->addSeparator();
    SSRZ = FJ->addAction(QStringLiteral("收缩日志"), this, Guarded([this] { ShrinkLog(); }));
    SSSJK =
        FJ->addAction(QStringLiteral("收缩数据库"), this, Guarded([this] { ShrinkDatabase(); }));
    FLSJ->setObjectName(QStringLiteral("FLSJ"));
    SSRZ->setObjectName(QStringLiteral("SSRZ"));
    SSSJK->setObjectName(QStringLiteral("SSSJK"));
}

void form2::Load() {
    showdate();
    Picture4->hide();
    SetFolder(QDir::currentPath());
    listdbs();
}

void form2::Activate() {
    Text1->setText(QStringLiteral("*.MDF"));
    searchFolder_ = WithSlash(folder_);
    fm1->setTitle(QStringLiteral("搜索: "));
}

void form2::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Activate();
}

void form2::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    LayoutWindow();
}

void form2::LayoutWindow() {
    const int listWidth = std::max(0, width() - kResultListWidthMargin);
    const int listHeight = std::max(0, height() - kResultListHeightMargin);
    const int dbListHeight = std::max(0, height() - kDatabaseListHeightMargin);
    ListView1->setGeometry(4, 4, kResultListLeft - 10, dbListHeight);
    Label3->setGeometry(kResultListLeft, kResultListTop - 20, std::max(0, listWidth), 18);
    List3->setGeometry(kResultListLeft, kResultListTop, listWidth, listHeight);
    Picture4->move(kResultListLeft + std::max(0, (listWidth - Picture4->width()) / 2),
                   kResultListTop + std::max(0, (listHeight - Picture4->height()) / 2));
}

void form2::closeEvent(QCloseEvent* event) {
    ending_ = true;
    event->accept();
    EndProgram();
}

bool form2::eventFilter(QObject* watched, QEvent* event) {
    // Delete does from the keyboard what a double-click does.
    if (watched == List3 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        RemoveSelectedEntry();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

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

void form2::Pump() {
    if (!pumpNow_ && pumpTimer_.elapsed() < kPumpIntervalMs)
        return;
    pumpNow_ = false;
    Label3->repaint();
    QCoreApplication::processEvents();
    pumpTimer_.restart();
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

QMenu* form2::PrepareFileMenu() {
    const int index = SelectedIndex();
    const bool selected = index >= 0;
    FjDG->setEnabled(selected);
    Fjqb->setEnabled(selected);
    WLDF->setEnabled(selected);
    if (selected) {
        FjDG->setText(QStringLiteral("附加：") + entries_[index].fileName);
        WLDF->setText(QStringLiteral("无LDF附加：") + entries_[index].fileName);
    }
    return mfile;
}

QMenu* form2::PrepareDatabaseMenu() {
    const bool selected = !selectedDb_.isEmpty();
    FLSJ->setEnabled(selected);
    SSRZ->setEnabled(selected);
    SSSJK->setEnabled(selected);
    FLSJ->setText(QStringLiteral("分离数据库：") + selectedDb_);
    SSRZ->setText(QStringLiteral("收缩日志：") + selectedDb_);
    SSSJK->setText(QStringLiteral("收缩数据库：") + selectedDb_);
    return FJ;
}

void form2::showdate() {
    panels_[2]->setText(DateLine(QDate::currentDate()));
}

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
    // Rounded to two decimals first, as the percentage has always been computed.
    const double percent = std::round(100.0 * (index + 1) / count * 100.0) / 100.0;
    ProgressBar1->setValue(static_cast<int>(std::lround(percent)));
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
