// Speed of the attach tool: the search of a generated tree of 10,000 folders and 100,000 files
// against `find -iname '*.mdf'` on the same tree, and a batch attach of 50 generated databases.
// Prints one line per figure.

#include "dbattach/Form1.h"
#include "dbattach/MsgBox.h"
#include "dbattach/conn.h"
#include "dbattach/form2.h"
#include "engine/Instance.h"
#include "engine/QKelvoDriver.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kTopFolders = 100;
constexpr int kSubFolders = 99; // 100 + 100 × 99 = 10,000 folders
// Each of the 10,000 folders gets this many files, for 100,000 in all.
constexpr int kFilesPerFolder = 10;
constexpr int kMdfEvery = 100; // 1,000 of the 100,000 files
constexpr int kDatabases = 50;
constexpr int kRounds = 5;
const char* const kPassword = "Bench;pw'1";

// Installed as the message sink, it records the last message text. Every question is answered no.
class TQuietSink final : public TMsgSink {
public:
    void Show(MsgIcon, const QString&, const QString& text) override { last = text; }
    bool Ask(const QString&, const QString& text) override {
        last = text;
        return false;
    }
    QString last;
};

// Writes the tree; every 100th file is a data file, its extension in mixed case.
void MakeTree(const QString& root) {
    // The data-file extensions cycle by file / kMdfEvery: file 0 gets .mdf, 100 gets .MDF, 200
    // gets .Mdf and 300 gets .mDf. Other files use file % 4, so file 1 gets .txt and file 4 gets
    // .ldf.
    const char* const extensions[] = {".mdf", ".MDF", ".Mdf", ".mDf"};
    const char* const others[] = {".ldf", ".txt", ".dat", ".bak"};
    // Captured by reference, so numbering continues across folders and names stay unique.
    int file = 0;
    auto fill = [&](const QString& folder) {
        for (int i = 0; i < kFilesPerFolder; ++i, ++file) {
            const bool data = file % kMdfEvery == 0;
            const QString name =
                folder + QStringLiteral("/f%1").arg(file) +
                QString::fromLatin1(data ? extensions[(file / kMdfEvery) % 4] : others[file % 4]);
            // POSIX open creates an empty file. A failed create is skipped without notice.
            const int fd = open(QFile::encodeName(name).constData(), O_CREAT | O_WRONLY, 0644);
            if (fd >= 0)
                close(fd);
        }
    };
    for (int t = 0; t < kTopFolders; ++t) {
        const QString top = root + QStringLiteral("/t%1").arg(t);
        // mkpath also creates the root. The subfolders use mkdir because their parent already
        // exists.
        QDir().mkpath(top);
        fill(top);
        for (int s = 0; s < kSubFolders; ++s) {
            const QString sub = top + QStringLiteral("/s%1").arg(s);
            QDir().mkdir(sub);
            fill(sub);
        }
    }
}

// Picks the upper middle value, so the vector must not be empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds for find(1) to list the tree's data files into a pipe; the count found.
double FindMs(const QString& root, int& count) {
    QElapsedTimer timer;
    timer.start();
    QProcess find;
    find.start(QStringLiteral("find"), {root, QStringLiteral("-iname"), QStringLiteral("*.mdf")});
    find.waitForFinished(-1);
    const QByteArray out = find.readAllStandardOutput();
    const double ms = timer.nsecsElapsed() / 1e6;
    count = static_cast<int>(out.count('\n'));
    return ms;
}

// Fills the login form's fields by object name and triggers its button handler. The returned Form1
// is heap-allocated, and main deletes it.
Form1* Login(const QString& server) {
    auto* login = new Form1;
    login->findChild<QLineEdit*>(QStringLiteral("fwq"))->setText(server);
    login->findChild<QLineEdit*>(QStringLiteral("YH"))->setText(QStringLiteral("sa"));
    login->findChild<QLineEdit*>(QStringLiteral("mm"))->setText(QString::fromUtf8(kPassword));
    login->Command1Click();
    return login;
}

void BenchSearch(form2& window, const QString& root) {
    MakeTree(root);
    int found = 0;
    // Discards this result; it only loads the tree into the cache before timing.
    FindMs(root, found); // warm the cache for both
    std::vector<double> findRuns;
    std::vector<double> searchRuns;
    for (int round = 0; round < kRounds; ++round) {
        findRuns.push_back(FindMs(root, found));
        // The folder is set again before each timed search.
        window.SetFolder(root);
        QElapsedTimer timer;
        timer.start();
        window.Search();
        searchRuns.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double find = Median(findRuns);
    const double search = Median(searchRuns);
    std::printf("search 10000 folders / 100000 files: dbattach %.1f ms (%zu found), find %.1f ms "
                "(%d found), ratio %.2f\n",
                search, window.Entries().size(), find, found, search / find);
}

void BenchBatch(form2& window, const QString& instance, const QString& dataFolder,
                TQuietSink& sink) {
    QDir().mkpath(dataFolder);
    {
        // Creates bench00 through bench49, then detaches them all. Their files are moved after the
        // master connection goes out of scope.
        TConnection master(
            MasterString(instance, QStringLiteral("sa"), QString::fromUtf8(kPassword)));
        for (int i = 0; i < kDatabases; ++i)
            master.Execute(
                QStringLiteral("CREATE DATABASE bench%1").arg(i, 2, 10, QLatin1Char('0')));
        for (int i = 0; i < kDatabases; ++i)
            master.Execute(QStringLiteral("EXEC sp_detach_db @dbname = N'bench%1'")
                               .arg(i, 2, 10, QLatin1Char('0')));
    }
    for (int i = 0; i < kDatabases; ++i) {
        const QString name = QStringLiteral("bench%1").arg(i, 2, 10, QLatin1Char('0'));
        // Moves each database's .mdf and _log.ldf from the instance folder to the data folder. The
        // rename results are not checked.
        for (const QString& file :
             {name + QStringLiteral(".mdf"), name + QStringLiteral("_log.ldf")})
            QFile::rename(instance + u'/' + file, dataFolder + u'/' + file);
    }
    // Listing, searching and selecting run untimed; only AttachAll is measured.
    window.listdbs();
    window.SetFolder(dataFolder);
    window.Search();
    window.SelectEntry(0);
    QElapsedTimer timer;
    timer.start();
    window.AttachAll();
    const double ms = timer.nsecsElapsed() / 1e6;
    // sink.last shows the last message the tool produced during the attach.
    std::printf("batch attach of %d databases: %.1f ms, %.2f ms per database (%s)\n", kDatabases,
                ms, ms / kDatabases, qPrintable(sink.last));
}

} // namespace

int main(int argc, char** argv) {
    // Keeps a platform given in the environment and uses offscreen only when none is set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kelvo::engine::RegisterQtDriver();
    TQuietSink sink;
    SetMsgSink(&sink);

    QTemporaryDir work;
    const QString instance = work.path() + QStringLiteral("/instance");
    kelvo::engine::Instance::Create(instance, QString::fromUtf8(kPassword));
    // The main window is fetched from the login form. A null window means the login failed, and
    // the sink holds the reason.
    Form1* login = Login(instance);
    form2* window = login->MainWindow();
    if (!window) {
        std::fprintf(stderr, "login failed: %s\n", qPrintable(sink.last));
        return 1;
    }
    BenchSearch(*window, work.path() + QStringLiteral("/tree"));
    BenchBatch(*window, instance, work.path() + QStringLiteral("/data"), sink);
    // The login form is deleted before the sink is cleared.
    delete login;
    SetMsgSink(nullptr);
    return 0;
}
