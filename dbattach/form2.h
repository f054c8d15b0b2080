#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QMainWindow>
#include <QSet>
#include <QString>

#include <utility>
#include <vector>

class Form1;
class QAction;
class QComboBox;
class QFileSystemModel;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

// One file found by the search.
struct TSearchEntry {
    QString fullPath; // folder + name as found
    QString fileName; // the name, trimmed
    QString folder;   // where it was found, ending with "/"
};

// The main window "dbattach": the server's databases on the left, the search for database files
// on the right, and the attach, detach and shrink commands.
class form2 : public QMainWindow {
    Q_OBJECT
public:
    explicit form2(Form1& login, QWidget* parent = nullptr);
    ~form2() override;

    // Window load: the date line, the progress panel hidden, the database list loaded. A failing
    // list load throws.
    void Load();
    // Window activation.
    void Activate();

    // The search folder follows the folder list.
    void SetFolder(const QString& path);
    QString SearchFolder() const { return searchFolder_; }

    // "搜索数据".
    void Search();
    // The recursive search: a folder's files are listed before any of its subfolders is entered.
    void alf(const QString& folder, const QString& pattern);

    const std::vector<TSearchEntry>& Entries() const { return entries_; }
    // The current entry of the search result, -1 for none.
    int SelectedIndex() const;
    void SelectEntry(int index);
    void RemoveSelectedEntry();

    void showdate();
    void listdbs();
    void readdbname();
    void readfiles();
    void attachone();
    void attachstep(int index);
    void AttachWithoutLog();
    void AttachAll();
    // Creates every missing folder along path; errors are ignored.
    static void mdir(const QString& path);
    // The batch's check of its target folder; shows the message and returns false when it fails.
    bool TargetCheck(const QString& folder);

    // The database that the database list's commands act on.
    void SelectDatabase(const QString& name);
    void Detach();
    void ShrinkLog();
    void ShrinkDatabase();

    // Back up, restore and check the selected database (on SQL Server's statements, so that
    // users go on working during a backup or a check).
    void BackupDatabase();
    void RestoreDatabase();
    void CheckDatabase();

    // The working values of the last command.
    const QString& DataFile() const { return dataFile_; }
    const QString& DatabaseName() const { return dbName_; }
    const QString& LogFile() const { return logFile_; }
    const QString& SelectedDatabase() const { return selectedDb_; }

    // The pop-up menus with their items enabled and captioned as a right click leaves them.
    QMenu* PrepareFileMenu();
    QMenu* PrepareDatabaseMenu();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWindow();
    void BuildMenus();
    void LayoutWindow();
    void DriveChanged(int index);
    void FolderChanged(const QString& path);
    void UpdateSearchCaption();
    void ShowResultCount();
    void Pump();
    static QString WithSlash(const QString& path);
    void ExecuteInMaster(const QString& sql);
    void Shrink(int fileId, QString& logicalName, const QString& doneText);
    bool RequireSelectedDatabase();
    QString ChooseBackupFile(bool forSaving);
    // Runs a backup or restore statement in master with a progress bar that shows when the
    // work takes a while.
    void RunWithProgress(const QString& sql, const QString& caption);

    Form1& login_;

    QTreeWidget* ListView1;
    QGroupBox* fm1;
    QComboBox* drive;
    QLineEdit* Text1;
    QTreeView* Dir1;
    QFileSystemModel* dirModel_;
    QGroupBox* fm;
    QPushButton* Command1;
    QPushButton* Command5;
    QPushButton* Command2;
    QLabel* Label3;
    QListWidget* List3;
    QFrame* Picture4;
    QProgressBar* ProgressBar1;
    QLabel* panels_[4];

    QMenu* mfile;
    QAction* FjDG;
    QAction* Fjqb;
    QAction* WLDF;
    QMenu* FJ;
    QAction* FLSJ;
    QAction* SSRZ;
    QAction* SSSJK;
    QAction* BFSJK;
    QAction* HYSJK;
    QAction* JCSJK;

    std::vector<TSearchEntry> entries_;
    QString folder_; // the path of the folder list
    QString searchFolder_;
    QHash<QString, QString> lastFolderOnDrive_;
    QSet<std::pair<quint64, quint64>> visited_;
    QElapsedTimer pumpTimer_;
    bool pumpNow_ = false; // a search paints its first folder at once

    QString dataFile_;
    QString dbName_;
    QString logFile_;
    QString selectedDb_;
    QString logLogicalName_;
    QString dataLogicalName_;
    QString backupFolder_; // where the last backup file was chosen

    bool reloading_ = false;
    bool ending_ = false;
};
