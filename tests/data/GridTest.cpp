#include "data/DBGridEhOperateUnit.h"
#include "data/DataBaseOperateADOUnit.h"
#include "data/DbgridEhAdoUnit.h"
#include "data/PublicMethodUnit.h"
#include "data/TableOperateSimpleUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempEngineDatabase.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

const char* const kFields = "cCusFullName,cCusCode,mForcastMoney,cCusState";
const char* const kTitles = "单位名称,编码,预测|金额,状态";
const char* const kWidths = "200,0,90,80";

class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.Exec(QStringLiteral("create table Customer (cCusCode varchar(20), cCusFullName "
                               "varchar(100), mForcastMoney float, cCusState varchar(20))"));
        const char* const rows[] = {
            "('abc', '北京远大, 有限公司', 1234.5, '目标客户')",
            "('b02', '上海\"东方\"贸易', 20000, '成交客户')",
            "('C03', '广州' + char(13) + char(10) + '分公司', NULL, '目标客户')",
            "('d04', 'Delta Tab' + char(9) + 'Ltd', 0.25, NULL)",
        };
        for (const char* row : rows)
            db.Exec(QStringLiteral("insert into Customer values ") + QString::fromUtf8(row));
        connection.ConnectionString = db.ConnectionString();
        connection.Open();

        form.setObjectName(QStringLiteral("frmTest"));
        auto* layout = new QVBoxLayout(&form);
        grid = new TDBGridEh(&form);
        grid->setObjectName(QStringLiteral("dbgrdhList"));
        layout->addWidget(grid);
        form.resize(700, 300);
    }

    // The list as a window sets it up, opened on the statement.
    void SetUpList(const QString& sql) {
        binding.BindGrid(grid);
        binding.SetFieldNames(QString::fromUtf8(kFields));
        binding.SetTitleCaptions(QString::fromUtf8(kTitles));
        binding.SetColumnWidths(QString::fromUtf8(kWidths));
        binding.BuildColumns();
        binding.EnableTitleSort();
        binding.SetGridStyle();
        binding.AdoAQ->SetSqlSelStr(sql);
        binding.OpenData();
        form.show();
        QApplication::processEvents();
    }
    void SetUpList() { SetUpList(QStringLiteral("select * from Customer")); }

    void ClickTitle(int column) {
        QHeaderView* titles = grid->horizontalHeader();
        QTest::mouseClick(
            titles->viewport(), Qt::LeftButton, {},
            QPoint(titles->sectionViewportPosition(column) + 10, titles->height() / 2));
    }

    QStringList Column(int column) const {
        QStringList texts;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            texts.append(grid->CellText(row, column));
        return texts;
    }

    TTempEngineDatabase db{TTempEngineDatabase::TSchema::Empty};
    TMessageRecorder recorder;
    TADOConnection connection;
    QWidget form;
    TDBGridEh* grid = nullptr;
    TDbgridEhAdo binding{&connection};
};

TEST(GridColours, StoredColoursReadAsBlueGreenRed) {
    EXPECT_EQ(ColorFromTColor(16772071), QColor(231, 235, 255));
    EXPECT_EQ(ColorFromTColor(9956080), QColor(240, 234, 151));
}

TEST_F(GridTest, ColumnsFromCommaLists) {
    struct Case {
        const char* fields;
        const char* widths;
        const char* titles;
        QStringList expectedFields;
        QStringList expectedTitles;
        QList<int> expectedWidths;
    };
    const Case cases[] = {
        {"a,b,c", "100,0,abc", " A ,B,C", {"a", "b", "c"}, {"A", "B", "C"}, {100, 65, 65}},
        {" a , b ", "", "x", {"a", "b"}, {"x", ""}, {65, 65}},
        {"a,b", "30", "x,y", {"a", "b"}, {"x", "y"}, {30, 65}},
        {"", "", "", {""}, {""}, {65}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        SetGridColumnsByList(grid, QString::fromUtf8(c.fields), QString::fromUtf8(c.widths),
                             QString::fromUtf8(c.titles));
        ASSERT_EQ(grid->ColumnCount(), c.expectedFields.size());
        for (int i = 0; i < grid->ColumnCount(); ++i) {
            EXPECT_EQ(grid->Column(i).FieldName, c.expectedFields[i]);
            EXPECT_EQ(grid->Column(i).Title.Caption, c.expectedTitles[i]);
            EXPECT_EQ(grid->ColumnWidth(i), c.expectedWidths[i]);
        }
    }
}

TEST_F(GridTest, BindingGivesTheListLook) {
    SetUpList();
    EXPECT_EQ(grid->FixedColor(), 16772071u);
    EXPECT_EQ(grid->FooterColor(), 9956080u);
    EXPECT_TRUE(grid->Flat());
    EXPECT_FALSE(grid->Ctl3D());
    EXPECT_TRUE(grid->UseMultiTitle());
    EXPECT_TRUE(grid->HasRowNO());
    EXPECT_EQ(grid->RowHeight(), 20);
    EXPECT_EQ(grid->verticalHeader()->sectionSize(0), 20);
    EXPECT_TRUE(grid->ReadOnly());
    EXPECT_FALSE(grid->EditingOption());
    EXPECT_FALSE(grid->DataSource()->AutoEdit);
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(grid->DataSource(), binding.AdoAQ->DataSource);
    EXPECT_EQ(grid->model()->rowCount(), 4);
    EXPECT_TRUE(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsSelectable);
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsEditable);

    // A title with "|" takes two lines.
    EXPECT_EQ(grid->TitleText(2), QStringLiteral("预测 金额"));
    const int twoLines = grid->horizontalHeader()->height();
    grid->SetUseMultiTitle(false);
    QApplication::processEvents();
    EXPECT_LT(grid->horizontalHeader()->height(), twoLines);
}

TEST_F(GridTest, AGridWithItsOwnDataSourceIsAdopted) {
    TDataSource formSource;
    grid->SetDataSource(&formSource);
    binding.BindGrid(grid);
    EXPECT_EQ(binding.AdoAQ->DataSource, &formSource);
    EXPECT_EQ(formSource.DataSet(), binding.AdoAQ->DataSet);

    // The binding owns its grid; the data source belongs to the window and may go first.
    auto* other = new TDBGridEh;
    TDbgridEhAdo second(&connection);
    TDataSource placed;
    second.SetDataSource(&placed);
    second.BindGrid(other);
    EXPECT_EQ(other->DataSource(), &placed);
    EXPECT_EQ(placed.DataSet(), second.AdoAQ->DataSet);
}

TEST_F(GridTest, TitleClicksCycleAscendingDescendingUnsorted) {
    SetUpList();
    QSignalSpy scrolled(binding.AdoAQ->DataSet, &TADOQuery::AfterScroll);
    const QStringList original = Column(1);
    struct Step {
        TSortMarkerEh marker;
        QStringList codes;
    };
    const Step steps[] = {
        {TSortMarkerEh::smUpEh, {"abc", "b02", "C03", "d04"}},
        {TSortMarkerEh::smDownEh, {"d04", "C03", "b02", "abc"}},
        {TSortMarkerEh::smNoneEh, original},
    };
    binding.AdoAQ->DataSet->SetSort(QStringLiteral("cCusState"));
    for (const Step& step : steps) {
        scrolled.clear();
        ClickTitle(1);
        EXPECT_EQ(grid->Column(1).Title.SortMarker, step.marker);
        EXPECT_EQ(Column(1), step.codes);
        EXPECT_EQ(scrolled.count(), 1);
    }
    EXPECT_EQ(binding.AdoAQ->DataSet->Sort(), QString());

    // Only the column that orders the list shows a marker.
    ClickTitle(1);
    ClickTitle(2);
    EXPECT_EQ(grid->Column(1).Title.SortMarker, TSortMarkerEh::smNoneEh);
    EXPECT_EQ(grid->Column(2).Title.SortMarker, TSortMarkerEh::smUpEh);
    EXPECT_EQ(Column(2).first(), QString());
    EXPECT_TRUE(recorder.Entries().isEmpty());

    // Reopening shows the statement's order, and no marker claims otherwise.
    binding.OpenData();
    EXPECT_EQ(grid->Column(2).Title.SortMarker, TSortMarkerEh::smNoneEh);
    EXPECT_EQ(Column(1), original);
}

TEST_F(GridTest, TitleClicksThatDoNothing) {
    binding.AdoAQ->SetSqlWhereStrFirst(QStringLiteral("(1=0)"));
    SetUpList();
    ClickTitle(0);
    EXPECT_EQ(grid->Column(0).Title.SortMarker, TSortMarkerEh::smNoneEh);

    SetGridColumnsByList(grid, QStringLiteral("cCusCode,NoSuchField"), QString(), QString());
    EnableTitleSort(grid);
    binding.AdoAQ->SetSqlWhereStrFirst(QStringLiteral("(1=1)"));
    binding.OpenData();
    ClickTitle(1);
    EXPECT_EQ(grid->Column(1).Title.SortMarker, TSortMarkerEh::smNoneEh);

    // A title that is not a button.
    SetGridColumnsByList(grid, QStringLiteral("cCusCode"), QString(), QString());
    ClickTitle(0);
    EXPECT_EQ(grid->Column(0).Title.SortMarker, TSortMarkerEh::smNoneEh);
    EXPECT_EQ(binding.AdoAQ->DataSet->Sort(), QString());
    EXPECT_TRUE(recorder.Entries().isEmpty());
}

TEST_F(GridTest, FootersSumCountAndMoneyFormat) {
    SetUpList();
    binding.SetFooter(QStringLiteral("mForcastMoney"), TFooterValueType::fvtSum);
    EXPECT_EQ(grid->FooterRowCount(), 1);
    EXPECT_TRUE(grid->SumListActive());
    EXPECT_EQ(grid->FooterText(0), QStringLiteral("合计"));
    EXPECT_EQ(grid->FooterText(2), QStringLiteral("21234.75"));
    EXPECT_EQ(grid->FooterText(1), QString());

    binding.SetFooter(QStringLiteral("CCUSFULLNAME"), TFooterValueType::fvtCount);
    binding.SetMoneyFormat(QStringLiteral("mForcastMoney"));
    EXPECT_EQ(grid->FooterText(0), QStringLiteral("4"));
    EXPECT_EQ(grid->FooterText(2), QStringLiteral("21,234.75"));
    EXPECT_EQ(Column(2), QStringList({"1,234.5", "20,000", "", ".25"}));

    // The footer follows a reopened list.
    binding.AdoAQ->SetSqlWhereStrFirst(QStringLiteral("(cCusCode = 'b02')"));
    binding.OpenData();
    EXPECT_EQ(grid->FooterText(0), QStringLiteral("1"));
    EXPECT_EQ(grid->FooterText(2), QStringLiteral("20,000"));
}

TEST_F(GridTest, TheFooterFollowsColumnWidthsAndScrolling) {
    SetUpList();
    binding.SetFooter(QStringLiteral("mForcastMoney"), TFooterValueType::fvtSum);
    form.resize(320, 300);
    QApplication::processEvents();
    QHeaderView* titles = grid->horizontalHeader();
    const QColor border = ColorFromTColor(grid->FooterColor()).darker(140);
    const int y = grid->viewport()->geometry().bottom() + 1 + grid->RowHeight() / 2;
    // The footer's line at the right edge of a column, where the title row has it.
    auto borderAtColumnEnd = [&](int column) {
        const int x = grid->viewport()->x() + titles->sectionViewportPosition(column) +
                      titles->sectionSize(column) - 1;
        return grid->grab().toImage().pixel(x, y) == border.rgb();
    };
    EXPECT_TRUE(borderAtColumnEnd(0));
    titles->resizeSection(0, 120);
    EXPECT_TRUE(borderAtColumnEnd(0));
    grid->horizontalScrollBar()->setValue(40);
    QApplication::processEvents();
    EXPECT_EQ(titles->sectionViewportPosition(0), -40);
    EXPECT_TRUE(borderAtColumnEnd(0));
    EXPECT_TRUE(borderAtColumnEnd(1));
}

TEST_F(GridTest, TheCurrentRowIsSharedByGridAndDataSet) {
    SetUpList();
    TADOQuery* dataSet = binding.AdoAQ->DataSet;
    EXPECT_TRUE(binding.LocateRecord(QStringLiteral("cCusCode"), QStringLiteral("c03")));
    EXPECT_EQ(dataSet->RecNo(), 2);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    EXPECT_FALSE(binding.LocateRecord(QStringLiteral("cCusCode"), QStringLiteral("zzz")));
    EXPECT_EQ(dataSet->RecNo(), 2);

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(1, 0)).center());
    EXPECT_EQ(dataSet->RecNo(), 1);
    EXPECT_EQ(dataSet->FieldByName(QStringLiteral("cCusCode")).AsString(), QStringLiteral("b02"));
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(dataSet->RecNo(), 2);
}

TEST_F(GridTest, CtrlCCopiesTheSelectedCellsWithTitles) {
    SetUpList();
    QAbstractItemModel* model = grid->model();
    grid->selectionModel()->select(QItemSelection(model->index(0, 0), model->index(2, 1)),
                                   QItemSelectionModel::ClearAndSelect);
    const QString expected = QStringLiteral("单位名称\t编码\n"
                                            "北京远大, 有限公司\tabc\n"
                                            "\"上海\"\"东方\"\"贸易\"\tb02\n"
                                            "\"广州\r\n分公司\"\tC03\n");
    EXPECT_EQ(grid->SelectionText(), expected);
    QApplication::clipboard()->clear();
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), expected);

    // Columns in the order shown; cells outside the selection stay empty.
    grid->horizontalHeader()->moveSection(1, 0);
    grid->selectionModel()->select(model->index(3, 0), QItemSelectionModel::ClearAndSelect);
    grid->selectionModel()->select(model->index(1, 1), QItemSelectionModel::Select);
    EXPECT_EQ(grid->SelectionText(), QStringLiteral("编码\t单位名称\n"
                                                    "b02\t\n"
                                                    "\t\"Delta Tab\tLtd\"\n"));
}

TEST_F(GridTest, CsvExportAsShown) {
    SetUpList();
    binding.SetFooter(QStringLiteral("mForcastMoney"), TFooterValueType::fvtSum);
    binding.SetMoneyFormat(QStringLiteral("mForcastMoney"));
    grid->horizontalHeader()->moveSection(3, 0);
    ClickTitle(1);
    ClickTitle(1);
    const QString fileName = db.TempPath(QStringLiteral("list.csv"));
    QString error;
    ASSERT_TRUE(grid->ExportToCsv(fileName, &error)) << error.toStdString();
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray expected = "\xEF\xBB\xBF"
                                "状态,单位名称,编码,预测 金额\r\n"
                                ",Delta Tab\tLtd,d04,.25\r\n"
                                "目标客户,\"广州\r\n分公司\",C03,\r\n"
                                "成交客户,\"上海\"\"东方\"\"贸易\",b02,\"20,000\"\r\n"
                                "目标客户,\"北京远大, 有限公司\",abc,\"1,234.5\"\r\n"
                                ",合计,,\"21,234.75\"\r\n";
    EXPECT_EQ(file.readAll(), expected);

    EXPECT_FALSE(grid->ExportToCsv(db.TempPath(QStringLiteral("no/such/dir/x.csv")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(GridTest, TheContextMenuAddsCopySortExportAndPrintAfterTheWindowsItems) {
    SetUpList();
    QMenu windowMenu;
    windowMenu.addAction(QStringLiteral("新增备注"));
    grid->SetPopupMenu(&windowMenu);
    grid->setCurrentIndex(grid->model()->index(0, 1));
    QStringList shown;
    QTimer::singleShot(0, [&] {
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : popup->actions())
                shown.append(action->isSeparator() ? QStringLiteral("-") : action->text());
            popup->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                            grid->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(grid->viewport(), &event);
    EXPECT_EQ(shown, QStringList({"新增备注", "-", "复制(&C)", "按当前列排序(&S)",
                                  "导出到CSV文件(&E)...", "-", "打印预览…", "打印…", "导出PDF…"}));
}

TEST_F(GridTest, TheLayoutStoreAndItsReadingBack) {
    SetUpList();
    QHeaderView* titles = grid->horizontalHeader();
    titles->moveSection(2, 0);
    titles->resizeSection(0, 150);
    grid->SetColumnVisible(3, false);
    const QString key = QStringLiteral("SoftWare\\Pandrel\\Kelvo客户管理\\frmTest");
    const QString gridKey = key + QStringLiteral("dbgrdhList\\");
    TTempSettings settings;
    SaveGridLayouts(key, &form);
    SaveHiddenColumns(key, &form);
    EXPECT_EQ(ReadRegValue(gridKey, QStringLiteral("DBGridFieldNamesDefault"), false),
              QStringLiteral("mForcastMoney,cCusFullName,cCusCode,cCusState"));
    EXPECT_EQ(ReadRegValue(gridKey, QStringLiteral("DBGridTitleCaptionsDefault"), false),
              QStringLiteral("预测|金额,单位名称,编码,状态"));
    EXPECT_EQ(ReadRegValue(gridKey, QStringLiteral("DBGridWidthDefault"), false),
              QStringLiteral("90,150,65,80"));
    EXPECT_EQ(ReadRegValue(gridKey, QStringLiteral("DBGridInvisbleColumns"), false),
              QStringLiteral("cCusState"));

    // The next window with that grid opens with the user's order and widths, and keeps them
    // when its columns are built again.
    QWidget next;
    next.setObjectName(QStringLiteral("frmTest"));
    auto* again = new TDBGridEh(&next);
    again->setObjectName(QStringLiteral("dbgrdhList"));
    SetGridColumnsByList(again, QString::fromUtf8(kFields), QString::fromUtf8(kWidths),
                         QString::fromUtf8(kTitles));
    RestoreGridLayouts(key, &next);
    const TGridLayout expected = {{QStringLiteral("mForcastMoney"), 90},
                                  {QStringLiteral("cCusFullName"), 150},
                                  {QStringLiteral("cCusCode"), 65},
                                  {QStringLiteral("cCusState"), 80}};
    auto same = [&](const TGridLayout& layout) {
        if (layout.size() != expected.size())
            return false;
        for (qsizetype i = 0; i < layout.size(); ++i) {
            if (layout[i].FieldName != expected[i].FieldName ||
                layout[i].Width != expected[i].Width)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(same(again->CurrentLayout()));
    SetGridColumnsByList(again, QString::fromUtf8(kFields), QString::fromUtf8(kWidths),
                         QString::fromUtf8(kTitles));
    EXPECT_TRUE(same(again->CurrentLayout()));

    // A user's change after that survives a rebuild too.
    again->horizontalHeader()->resizeSection(again->FindColumn(QStringLiteral("cCusCode")), 111);
    SetGridColumnsByList(again, QString::fromUtf8(kFields), QString::fromUtf8(kWidths),
                         QString::fromUtf8(kTitles));
    EXPECT_EQ(again->ColumnWidth(again->FindColumn(QStringLiteral("cCusCode"))), 111);
}

class TTestUserCustomerList : public TTableOperateSimple {
public:
    void SetSqlSelect() override { AdoAQ->SetSqlSelStr(QStringLiteral("select * from Customer")); }
};

TEST_F(GridTest, SimpleTableListsUseTheBusinessConnection) {
    TTestGlobals globals(db);
    TTestUserCustomerList list;
    EXPECT_EQ(list.AdoAQ->Connection, &GobalVariable->BusinessAC->Connection);
    list.SetGrid(grid);
    EXPECT_EQ(grid->DataSource(), list.AdoAQ->DataSource);
    list.SetGridColumns();
    ASSERT_EQ(grid->ColumnCount(), 1);
    EXPECT_EQ(grid->Column(0).FieldName, QString());
    EXPECT_EQ(grid->ColumnWidth(0), 65);
    list.SetSqlSelect();
    list.Refresh();
    EXPECT_EQ(grid->model()->rowCount(), 4);
    EXPECT_EQ(list.AdoAQ->SqlText.count(QStringLiteral("and (1=1)")), 6);
}

} // namespace
