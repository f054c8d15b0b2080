#include "data/DBGridEhExportUnit.h"
#include "data/DbgridEhAdoUnit.h"
#include "data/GridPrintJobUnit.h"
#include "shell/core/WorkstationClock.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempEngineDatabase.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Runs a poppler tool on the file and returns its output.
QString Poppler(const char* tool, const QStringList& arguments) {
    QProcess process;
    process.start(QLatin1String(tool), arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << tool << " (poppler-utils) did not run";
    return QString::fromUtf8(process.readAllStandardOutput());
}

int PdfPages(const QString& file) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Poppler("pdfinfo", {file}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

bool IsLandscape(const QString& file) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)"))
            .match(Poppler("pdfinfo", {file}));
    return m.hasMatch() && m.captured(1).toDouble() > m.captured(2).toDouble();
}

QString PdfText(const QString& file) {
    return Poppler("pdftotext", {QStringLiteral("-layout"), file, QStringLiteral("-")});
}

// A customer list of `rows` rows whose every tenth customer is a deal of 1,000.50.
class GridPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.Exec(QStringLiteral("create table Digit (n int)"));
        for (int n = 0; n < 10; ++n)
            db.Exec(QStringLiteral("insert into Digit values (%1)").arg(n));
        db.Exec(QStringLiteral("create table Customer (cCusCode varchar(20), cCusFullName "
                               "varchar(100), mForcastMoney float, cCusState varchar(20))"));
        connection.ConnectionString = db.ConnectionString();
        connection.Open();
        // The list's window inside a frame with a caption of its own, as in the program.
        frame.setWindowTitle(QStringLiteral("Kelvo客户管理系统 "));
        (new QVBoxLayout(&frame))->addWidget(&form);
        form.setWindowTitle(QStringLiteral("客户管理"));
        auto* layout = new QVBoxLayout(&form);
        grid = new TDBGridEh(&form);
        layout->addWidget(grid);
        frame.resize(900, 400);
    }

    void Fill(int rows) {
        db.Exec(QStringLiteral(
                    "insert into Customer select 'C' + cast(a.n*100+b.n*10+c.n as varchar(5)), "
                    "'华信科技' + cast(a.n*100+b.n*10+c.n as varchar(5)) + '号有限公司', "
                    "case when c.n = 0 then 1000.5 else 0 end, "
                    "case when c.n = 0 then '成交客户' else '目标客户' end "
                    "from Digit a, Digit b, Digit c where a.n*100+b.n*10+c.n < %1")
                    .arg(rows));
    }

    void Open(const char* widths) {
        binding.BindGrid(grid);
        binding.SetFieldNames(QStringLiteral("cCusFullName,cCusCode,mForcastMoney,cCusState"));
        binding.SetTitleCaptions(QStringLiteral("单位名称,编码,预测金额,客户状态"));
        binding.SetColumnWidths(QString::fromLatin1(widths));
        binding.BuildColumns();
        binding.SetGridStyle();
        binding.SetFooter(QStringLiteral("cCusFullName"), TFooterValueType::fvtCount);
        binding.SetFooter(QStringLiteral("mForcastMoney"), TFooterValueType::fvtSum);
        binding.SetMoneyFormat(QStringLiteral("mForcastMoney"));
        binding.AdoAQ->SetSqlSelStr(QStringLiteral("select * from Customer"));
        binding.AdoAQ->SetSqlOrderStr(QStringLiteral("cCusCode"));
        binding.OpenData();
        frame.show();
        QApplication::processEvents();
    }

    QString Export(const QString& name) {
        const QString file = db.TempPath(name);
        QString error;
        EXPECT_TRUE(WritePdf(TDBGridEhExporter(*grid).PrintTable(), file, {}, &error))
            << error.toStdString();
        return file;
    }

    // Opens the grid's context menu from the keyboard and chooses the item with Return.
    void ChooseFromMenu(const QString& item) {
        QTimer::singleShot(0, [item] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(popup, nullptr);
            for (QAction* action : popup->actions())
                if (action->text() == item)
                    popup->setActiveAction(action);
            QTest::keyClick(popup, Qt::Key_Return);
        });
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                grid->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(grid->viewport(), &event);
    }

    TTempEngineDatabase db{TTempEngineDatabase::TSchema::Empty};
    TMessageRecorder recorder;
    TFixedWorkstationClock clock{QDate(2024, 5, 8)};
    TADOConnection connection;
    QWidget frame;
    QWidget form;
    TDBGridEh* grid = nullptr;
    TDbgridEhAdo binding{&connection};
};

TEST_F(GridPrintTest, ThePdfHoldsWhatTheGridShowsOnTheExpectedPages) {
    Fill(130);
    // The code column hidden and the state moved before the money, as a user may leave them.
    Open("200,60,90,80");
    grid->SetColumnVisible(1, false);
    grid->horizontalHeader()->moveSection(3, 2);
    const QString file = Export(QStringLiteral("list.pdf"));
    ASSERT_TRUE(QFile::exists(file));
    // 58 rows a page in portrait: 130 rows and the footer row take three pages.
    EXPECT_EQ(PdfPages(file), 3);
    EXPECT_FALSE(IsLandscape(file));
    const QString text = PdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("客户管理")));
    EXPECT_TRUE(text.contains(QStringLiteral("日期：2024-05-08")));
    EXPECT_TRUE(
        text.contains(QRegularExpression(QStringLiteral("单位名称\\s+客户状态\\s+预测金额"))));
    EXPECT_FALSE(text.contains(QStringLiteral("编码")));
    EXPECT_TRUE(text.contains(QStringLiteral("华信科技129号有限公司")));
    EXPECT_TRUE(text.contains(QStringLiteral("成交客户")));
    // The footer row with the sum of 13 deals, as the grid formats money.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("合计\\s+13,006\\.5\\s"))));
    for (const char* page :
         {"第\\s*1\\s*页\\s*/\\s*共\\s*3\\s*页", "第\\s*3\\s*页\\s*/\\s*共\\s*3\\s*页"})
        EXPECT_TRUE(text.contains(QRegularExpression(QString::fromUtf8(page)))) << page;
    EXPECT_TRUE(recorder.Texts().isEmpty());
}

TEST_F(GridPrintTest, ColumnsWiderThanPortraitTurnThePage) {
    Fill(3);
    Open("400,100,200,150");
    const QString file = Export(QStringLiteral("wide.pdf"));
    EXPECT_TRUE(IsLandscape(file));
    EXPECT_EQ(PdfPages(file), 1);
    // Wider than landscape too: the columns shrink to fit, nothing is cut off.
    grid->SetColumnWidth(0, 1400);
    const QString wider = Export(QStringLiteral("wider.pdf"));
    EXPECT_TRUE(IsLandscape(wider));
    EXPECT_TRUE(PdfText(wider).contains(QStringLiteral("客户状态")));
}

TEST_F(GridPrintTest, ACancelledOrFailedExportKeepsTheOldFile) {
    Fill(200);
    Open("200,80,90,80");
    const QString file = db.TempPath(QStringLiteral("kept.pdf"));
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    const TPrintTable table = TDBGridEhExporter(*grid).PrintTable();
    // Cancelled after the first page.
    int pagesSeen = 0;
    QString error;
    const auto cancel = [&](int done, int) {
        pagesSeen = done;
        return false;
    };
    EXPECT_FALSE(WritePdf(table, file, cancel, &error));
    EXPECT_EQ(pagesSeen, 1);
    EXPECT_TRUE(error.isEmpty());
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));

    EXPECT_FALSE(WritePdf(table, db.TempPath(QStringLiteral("no/such/dir/x.pdf")), {}, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(GridPrintTest, AnEmptyListPrintsItsTitlesOnOnePage) {
    Open("200,80,90,80");
    const QString file = Export(QStringLiteral("empty.pdf"));
    EXPECT_EQ(PdfPages(file), 1);
    EXPECT_TRUE(PdfText(file).contains(QStringLiteral("单位名称")));
}

TEST_F(GridPrintTest, TheGridsMenuExportsThePdfToTheChosenFile) {
    Fill(20);
    Open("200,80,90,80");
    const QString file = db.TempPath(QStringLiteral("from-menu"));
    OnNextModal([&](QWidget* dialog) {
        auto fileDialog = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(fileDialog, nullptr);
        // The file name box holds the window's caption; the user types over it.
        auto* name = fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), QStringLiteral("客户管理.pdf"));
        name->setText(file);
        QMetaObject::invokeMethod(fileDialog, "accept");
    });
    ChooseFromMenu(QStringLiteral("导出PDF…"));
    // The extension is added to the chosen name.
    const QString pdf = file + QStringLiteral(".pdf");
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(PdfPages(pdf), 1);
    EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("华信科技19号有限公司")));
    EXPECT_TRUE(recorder.Texts().isEmpty());
}

TEST_F(GridPrintTest, ALongExportShowsItsProgressAndTheCancelButtonStopsIt) {
    // 1,000 rows take 23 pages.
    Fill(1000);
    Open("200,80,90,80");
    const QString file = db.TempPath(QStringLiteral("long.pdf"));
    OnNextModal([&](QWidget* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(file);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    // The user presses the button as soon as the bar shows its third page.
    QString label;
    int pagesAtCancel = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto progress = frame.findChild<QProgressDialog*>(QStringLiteral("PrintProgress"));
        if (!progress || !progress->isVisible() || progress->value() < 3 || pagesAtCancel)
            return;
        label = progress->labelText();
        pagesAtCancel = progress->value();
        QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
    });
    watch.start(0);
    ChooseFromMenu(QStringLiteral("导出PDF…"));
    watch.stop();
    EXPECT_EQ(label, QStringLiteral("正在生成第 3 页，共 23 页"));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(recorder.Texts().isEmpty());
    EXPECT_EQ(frame.findChild<QProgressDialog*>(), nullptr);
}

TEST_F(GridPrintTest, ThePreviewShowsThePagesOfTheList) {
    Fill(130);
    Open("200,80,90,80");
    int pages = 0;
    QString title;
    OnNextModal([&](QWidget* dialog) {
        auto preview = qobject_cast<QPrintPreviewDialog*>(dialog);
        ASSERT_NE(preview, nullptr);
        title = preview->windowTitle();
        pages = preview->findChild<QPrintPreviewWidget*>()->pageCount();
        preview->close();
    });
    ChooseFromMenu(QStringLiteral("打印预览…"));
    EXPECT_EQ(title, QStringLiteral("打印预览 - 客户管理"));
    EXPECT_EQ(pages, 3);
    EXPECT_TRUE(recorder.Texts().isEmpty());
}

} // namespace
