#include "dbattach/conn.h"

#include "tests/dbattach/QtPrinters.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

TEST(ConnectionStrings, AreBuiltInTheirOrder) {
    EXPECT_EQ(TestString(QStringLiteral("(local)"), QStringLiteral("SA"), QString()).toStdString(),
              "Provider=SQLOLEDB;Data Source=(local);Initial Catalog=master;User ID=SA;Password=");
    EXPECT_EQ(MasterString(QStringLiteral("srv"), QStringLiteral("SA"), QStringLiteral("pw"))
                  .toStdString(),
              "Provider=SQLOLEDB.1;Persist Security Info=False;User ID=SA;"
              "Initial Catalog=master;Data Source=srv;Password=pw");
    EXPECT_EQ(DatabaseString(QStringLiteral("srv"), QStringLiteral("SA"), QStringLiteral("pw"),
                             QStringLiteral("Sales"))
                  .toStdString(),
              "Provider=SQLOLEDB.1;Persist Security Info=False;User ID=SA;"
              "Initial Catalog=Sales;Data Source=srv;Password=pw");
}

struct QuotingCase {
    const char* value;
    const char* quoted;
};

void PrintTo(const QuotingCase& c, std::ostream* os) {
    *os << '[' << c.value << ']';
}

class OleDbQuoting : public ::testing::TestWithParam<QuotingCase> {};

// Every value comes back unchanged from the string it was put into, whatever it holds.
TEST_P(OleDbQuoting, QuotesAndReadsBack) {
    const QString value = QString::fromUtf8(GetParam().value);
    EXPECT_EQ(OleDbValue(value).toStdString(), GetParam().quoted);
    const QString s = DatabaseString(QStringLiteral("(local)"), value, value, value);
    const QMap<QString, QString> pairs = ParseConnectionString(s);
    EXPECT_EQ(pairs.value(QStringLiteral("user id")), value);
    EXPECT_EQ(pairs.value(QStringLiteral("password")), value);
    EXPECT_EQ(pairs.value(QStringLiteral("initial catalog")), value);
    EXPECT_EQ(pairs.value(QStringLiteral("data source")), QStringLiteral("(local)"));
    EXPECT_EQ(pairs.value(QStringLiteral("persist security info")), QStringLiteral("False"));
}

INSTANTIATE_TEST_SUITE_P(Values, OleDbQuoting,
                         ::testing::Values(QuotingCase{"", ""}, QuotingCase{"plain", "plain"},
                                           QuotingCase{"a=b", "a=b"},
                                           QuotingCase{"pa;ss", "\"pa;ss\""},
                                           QuotingCase{"it's", "\"it's\""},
                                           QuotingCase{"say \"hi\";", "'say \"hi\";'"},
                                           QuotingCase{"'\";\"'", "\"'\"\";\"\"'\""},
                                           QuotingCase{" padded ", "\" padded \""},
                                           QuotingCase{"密码;1", "\"密码;1\""}));

TEST(ConnectionStrings, ParseLikeTheProvider) {
    const QMap<QString, QString> pairs = ParseConnectionString(
        QStringLiteral(" Data  Source = srv ; USER ID='o''k';Pass==word=x;Password=\"a\"\"b\""));
    EXPECT_EQ(pairs.value(QStringLiteral("data source")), QStringLiteral("srv"));
    EXPECT_EQ(pairs.value(QStringLiteral("user id")), QStringLiteral("o'k"));
    EXPECT_EQ(pairs.value(QStringLiteral("pass=word")), QStringLiteral("x"));
    EXPECT_EQ(pairs.value(QStringLiteral("password")), QStringLiteral("a\"b"));
}

TEST(StatementText, DoublesQuotesAndBrackets) {
    EXPECT_EQ(SqlText(QStringLiteral("/data/o'neil/a.mdf")).toStdString(),
              "N'/data/o''neil/a.mdf'");
    EXPECT_EQ(SqlName(QStringLiteral("we]ird db")).toStdString(), "[we]]ird db]");
}

} // namespace
