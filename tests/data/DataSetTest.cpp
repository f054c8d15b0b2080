#include "data/AdoQueryUnit.h"
#include "data/FormatFloatUnit.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempEngineDatabase.h"

#include <QPersistentModelIndex>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.Exec(QStringLiteral("create table people (id int, name varchar(20), city "
                               "varchar(20), amount float)"));
        db.Exec(QStringLiteral("insert into people values (1, 'Zhang', '北京', 10.5)"));
        db.Exec(QStringLiteral("insert into people values (2, 'li', NULL, 3)"));
        db.Exec(QStringLiteral("insert into people values (3, 'Wang', '上海', NULL)"));
        db.Exec(QStringLiteral("insert into people values (4, 'LI', '北京', 7)"));
        db.Exec(QStringLiteral("insert into people values (5, 'zhao', '广州', 3)"));
        connection.ConnectionString = db.ConnectionString();
        connection.Open();
    }

    void OpenPeople() {
        query.SQL = QStringList{QStringLiteral("select id, name, city, amount from people")};
        query.Open();
    }

    // The ids in the order the data set shows them.
    std::vector<int> Ids() const {
        std::vector<int> ids;
        for (int row = 0; row < query.RecordCount(); ++row)
            ids.push_back(query.Value(row, 0).toInt());
        return ids;
    }

    TTempEngineDatabase db{TTempEngineDatabase::TSchema::Empty};
    TADOConnection connection;
    TADOQuery query{&connection};
};

TEST_F(DataSetTest, OpenHoldsEveryRowAndReadsFieldsByNameOrPosition) {
    OpenPeople();
    EXPECT_TRUE(query.Active());
    EXPECT_EQ(query.RecordCount(), 5);
    EXPECT_EQ(query.FieldCount(), 4);
    EXPECT_EQ(query.RecNo(), 0);
    EXPECT_EQ(query.FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("Zhang"));
    EXPECT_EQ(query.FieldByName(QStringLiteral("[Amount]")).AsFloat(), 10.5);
    EXPECT_EQ(query.Fields(0).AsInteger(), 1);
    EXPECT_EQ(query.FindField(QStringLiteral("City")), 2);
    EXPECT_EQ(query.FindField(QStringLiteral("nothing")), -1);
    EXPECT_THROW(query.FieldByName(QStringLiteral("nothing")), EDatabaseError);

    query.SetRecNo(1);
    EXPECT_TRUE(query.FieldByName(QStringLiteral("city")).IsNull());
    EXPECT_EQ(query.FieldByName(QStringLiteral("city")).AsString(), QString());
    EXPECT_EQ(query.FieldByName(QStringLiteral("amount")).AsString(), QStringLiteral("3"));
}

TEST_F(DataSetTest, ClosedAndEmptyDataSets) {
    EXPECT_FALSE(query.Active());
    EXPECT_THROW(query.FieldByName(QStringLiteral("id")), EDatabaseError);
    EXPECT_THROW(query.SetSort(QStringLiteral("id")), EDatabaseError);
    EXPECT_FALSE(query.Locate(QStringLiteral("id"), 1));

    query.SQL = QStringList{QStringLiteral("select id, name from people where id > 100")};
    query.Open();
    EXPECT_TRUE(query.Active());
    EXPECT_TRUE(query.IsEmpty());
    EXPECT_EQ(query.RecNo(), -1);
    EXPECT_TRUE(query.Eof());
    EXPECT_TRUE(query.FieldByName(QStringLiteral("name")).IsNull());
    EXPECT_EQ(query.FieldByName(QStringLiteral("name")).AsString(), QString());
    EXPECT_FALSE(query.Locate(QStringLiteral("name"), QStringLiteral("li")));

    query.Close();
    EXPECT_FALSE(query.Active());
    EXPECT_EQ(query.FieldCount(), 0);
}

TEST_F(DataSetTest, FailedOpenLeavesTheDataSetClosedWithTheServersMessage) {
    OpenPeople();
    query.SQL = QStringList{QStringLiteral("select nothing from nowhere")};
    try {
        query.Open();
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_FALSE(e.Message().isEmpty());
    }
    EXPECT_FALSE(query.Active());
    EXPECT_EQ(query.rowCount(), 0);
}

TEST_F(DataSetTest, NavigationAndAfterScroll) {
    QSignalSpy scrolled(&query, &TADOQuery::AfterScroll);
    OpenPeople();
    EXPECT_EQ(scrolled.count(), 1);

    std::vector<int> seen;
    for (query.First(); !query.Eof(); query.Next())
        seen.push_back(query.FieldByName(QStringLiteral("id")).AsInteger());
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(query.RecNo(), 4);

    scrolled.clear();
    query.SetRecNo(4);
    EXPECT_EQ(scrolled.count(), 0);
    query.SetRecNo(99);
    EXPECT_EQ(query.RecNo(), 4);
    query.Prior();
    EXPECT_EQ(query.RecNo(), 3);
    query.First();
    query.Prior();
    EXPECT_TRUE(query.Bof());
    EXPECT_EQ(query.RecNo(), 0);
    query.Last();
    EXPECT_TRUE(query.Eof());
    EXPECT_EQ(query.RecNo(), 4);
    EXPECT_EQ(scrolled.count(), 3);
}

TEST_F(DataSetTest, ClientSortIsStableWithNullsFirstAscending) {
    struct Case {
        const char* sort;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {"", {1, 2, 3, 4, 5}},
        // Letters without regard to case; equal names keep the statement's order both ways.
        {"name ASC ", {2, 4, 3, 1, 5}},
        {"name DESC ", {5, 1, 3, 2, 4}},
        // Chinese in pinyin order: 北京 bei, 广州 guang, 上海 shang.
        {"city", {2, 1, 4, 5, 3}},
        {"city DESC", {3, 5, 1, 4, 2}},
        {"amount ASC", {3, 2, 5, 4, 1}},
        {"[amount] DESC", {1, 4, 2, 5, 3}},
        {"city ASC, id DESC", {2, 4, 1, 5, 3}},
    };
    OpenPeople();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sort);
        query.SetSort(QString::fromUtf8(c.sort));
        EXPECT_EQ(Ids(), c.ids);
        EXPECT_EQ(query.Sort(), QString::fromUtf8(c.sort));
    }
    EXPECT_THROW(query.SetSort(QStringLiteral("nothing ASC")), EDatabaseError);
}

TEST_F(DataSetTest, SortKeepsTheCurrentRecordAndPersistentIndexes) {
    OpenPeople();
    query.SetRecNo(2);
    const QPersistentModelIndex wang(query.index(2, 1));
    query.SetSort(QStringLiteral("name DESC"));
    EXPECT_EQ(query.FieldByName(QStringLiteral("id")).AsInteger(), 3);
    EXPECT_EQ(wang.data().toString(), QStringLiteral("Wang"));
    EXPECT_EQ(wang.row(), query.RecNo());

    // Reopening returns to the statement's order.
    OpenPeople();
    EXPECT_EQ(query.Sort(), QString());
    EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(DataSetTest, LocateIgnoresLetterCaseAndFollowsTheShownOrder) {
    OpenPeople();
    EXPECT_TRUE(query.Locate(QStringLiteral("NAME"), QStringLiteral("ZHANG")));
    EXPECT_EQ(query.FieldByName(QStringLiteral("id")).AsInteger(), 1);
    EXPECT_TRUE(query.Locate(QStringLiteral("name"), QStringLiteral("li")));
    EXPECT_EQ(query.FieldByName(QStringLiteral("id")).AsInteger(), 2);
    EXPECT_TRUE(query.Locate(QStringLiteral("id"), QStringLiteral("4")));
    EXPECT_EQ(query.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("LI"));
    EXPECT_TRUE(query.Locate(QStringLiteral("amount"), 10.5));
    EXPECT_EQ(query.RecNo(), 0);

    query.SetRecNo(3);
    EXPECT_FALSE(query.Locate(QStringLiteral("name"), QStringLiteral("nobody")));
    EXPECT_EQ(query.RecNo(), 3);

    query.SetSort(QStringLiteral("id DESC"));
    EXPECT_TRUE(query.Locate(QStringLiteral("name"), QStringLiteral("Li")));
    EXPECT_EQ(query.FieldByName(QStringLiteral("id")).AsInteger(), 4);
    EXPECT_THROW(query.Locate(QStringLiteral("nothing"), 1), EDatabaseError);
}

TEST_F(DataSetTest, NamedParametersAndCommands) {
    query.SQL = QStringList{QStringLiteral("update people set amount = :amount1"),
                            QStringLiteral("where name = :name2")};
    query.SetParameter(QStringLiteral("amount1"), 99.5);
    query.SetParameter(QStringLiteral("name2"), QStringLiteral("王'五"));
    EXPECT_EQ(query.ExecSQL(), 0);
    query.SetParameter(QStringLiteral("name2"), QStringLiteral("Wang"));
    EXPECT_EQ(query.ExecSQL(), 1);
    EXPECT_EQ(query.CommandText(),
              QStringLiteral("update people set amount = :amount1\r\nwhere name = :name2"));

    query.SQL = QStringList{QStringLiteral("select amount from people where id = :id1")};
    query.ClearParameters();
    query.SetParameter(QStringLiteral("id1"), 3);
    query.Open();
    EXPECT_EQ(query.Fields(0).AsFloat(), 99.5);
}

TEST(VariantText, AsTheDataLayerShowsValues) {
    struct Case {
        QVariant value;
        const char* text;
    };
    const Case cases[] = {
        {QVariant(), ""},
        {QVariant(QMetaType::fromType<QString>()), ""},
        {QVariant(true), "True"},
        {QVariant(12.0), "12"},
        {QVariant(1234.5), "1234.5"},
        {QVariant(qlonglong(1234567890123)), "1234567890123"},
        {QVariant(QDate(2010, 3, 7)), "2010-03-07"},
        {QVariant(QDateTime(QDate(2010, 3, 7), QTime(0, 0))), "2010-03-07"},
        {QVariant(QDateTime(QDate(2010, 3, 7), QTime(9, 5, 1))), "2010-03-07 09:05:01"},
        {QVariant(QStringLiteral("中文")), "中文"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VariantToText(c.value), QString::fromUtf8(c.text)) << c.text;
}

TEST(FieldValue, ReadsAsTheCallersAsk) {
    const QDateTime planned(QDate(2010, 3, 7), QTime(9, 30));
    struct Case {
        QVariant value;
        int integer;
        double number;
        bool flag;
        QDateTime dateTime;
    };
    const Case cases[] = {
        {QVariant(), 0, 0, false, QDateTime()},
        {QVariant(QStringLiteral(" 12 ")), 12, 12, true, QDateTime()},
        {QVariant(QStringLiteral("abc")), 0, 0, false, QDateTime()},
        {QVariant(QStringLiteral("True")), 0, 0, true, QDateTime()},
        {QVariant(2.5), 3, 2.5, true, QDateTime()},
        {QVariant(0), 0, 0, false, QDateTime()},
        {QVariant(planned), 0, 0, false, planned},
        {QVariant(QStringLiteral("2010-03-07 09:30:00")), 0, 0, false, planned},
        {QVariant(QStringLiteral("2010-03-07")), 0, 0, false,
         QDateTime(QDate(2010, 3, 7), QTime(0, 0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        const TField field(QStringLiteral("f"), c.value);
        EXPECT_EQ(field.AsInteger(), c.integer);
        EXPECT_EQ(field.AsFloat(), c.number);
        EXPECT_EQ(field.AsBoolean(), c.flag);
        EXPECT_EQ(field.AsDateTime(), c.dateTime);
    }
}

TEST(FormatFloat, DisplayFormats) {
    struct Case {
        const char* format;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {"###,###.##", 1234567.891, "1,234,567.89"},
        {"###,###.##", 1234.5, "1,234.5"},
        {"###,###.##", 100, "100"},
        {"###,###.##", -1234.5, "-1,234.5"},
        {"###,###.##", 0, ""},
        {"###,###.##", 0.5, ".5"},
        {"###,###.##", 0.001, ""},
        {"#,##0.00", 0, "0.00"},
        {"#,##0.00", 1234.5, "1,234.50"},
        {"0.0;(0.0);零", -2.26, "(2.3)"},
        {"0.0;(0.0);零", 0, "零"},
        {"'¥'#,##0", 1500, "¥1,500"},
        {"", 1e20, "1e+20"},
        {"", 12, "12"},
        {"", 0.25, "0.25"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.text))
            << c.format << " " << c.value;
}

} // namespace
