#include "dbattach/form2.h"

#include "dbattach/DateLine.h"
#include "dbattach/Form1.h"
#include "dbattach/MsgBox.h"
#include "dbattach/conn.h"
#include "shell/core/WorkstationClock.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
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
#include <QStatusBar>
#include <QStorageInfo>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// The window keeps painting during a search or a batch; pending events are handled this often.
constexpr int kPumpIntervalMs = 15;

// Sizes that follow the window: what the result list and the database list leave free.
constexpr int kResultListLeft = 298;
constexpr int kResultListTop = 187;
constexpr int kResultListWidthMargin = 302;
constexpr int kResultListHeightMargin = 215;
constexpr int kDatabaseListHeightMargin = 32;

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

} // namespace

QString form2::WithSlash(const QString& path) {
    return path.endsWith(u'/') ? path : path + u'/';
}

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
    FJ->addSeparator();
    BFSJK = FJ->addAction(QStringLiteral("备份…"), this, Guarded([this] { BackupDatabase(); }));
    HYSJK = FJ->addAction(QStringLiteral("还原…"), this, Guarded([this] { RestoreDatabase(); }));
    JCSJK = FJ->addAction(QStringLiteral("检查…"), this, Guarded([this] { CheckDatabase(); }));
    BFSJK->setObjectName(QStringLiteral("BFSJK"));
    HYSJK->setObjectName(QStringLiteral("HYSJK"));
    JCSJK->setObjectName(QStringLiteral("JCSJK"));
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

void form2::Pump() {
    if (!pumpNow_ && pumpTimer_.elapsed() < kPumpIntervalMs)
        return;
    pumpNow_ = false;
    Label3->repaint();
    QCoreApplication::processEvents();
    pumpTimer_.restart();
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
    BFSJK->setEnabled(selected);
    HYSJK->setEnabled(selected);
    JCSJK->setEnabled(selected);
    FLSJ->setText(QStringLiteral("分离数据库：") + selectedDb_);
    SSRZ->setText(QStringLiteral("收缩日志：") + selectedDb_);
    SSSJK->setText(QStringLiteral("收缩数据库：") + selectedDb_);
    return FJ;
}

void form2::showdate() {
    panels_[2]->setText(DateLine(WorkstationClock::Today()));
}
