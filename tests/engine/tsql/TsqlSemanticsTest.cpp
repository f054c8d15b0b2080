#include "engine/tsql/ServerClock.h"
#include "engine/tsql/TsqlCollation.h"
#include "tests/engine/tsql/TsqlTestSupport.h"

#include <gtest/gtest.h>

#include <QCollator>
#include <QDateTime>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>

#include <sqlite3.h>

namespace kelvo::engine::test {
namespace {

// SQL Server's answers: the first value of the first row as text, "NULL" for NULL. A row
// PostgreSQL cannot answer as SQL Server does says why in notOnPostgreSql and is skipped there.
struct Answer {
    const char* tsql;
    const char* expected;
    const char* notOnPostgreSql = nullptr;
};

// SQL Server's errors: number and text.
struct Failure {
    const char* tsql;
    int number;
    const char* message;
    const char* notOnPostgreSql = nullptr;
};

QString Render(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

class TsqlSemantics : public ::testing::Test {
protected:
    void SetUp() override {
        SetServerNow(QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30, 123)));
        db_.Run(QStringLiteral(
            "CREATE TABLE t (id int IDENTITY(1,1), cName varchar(20), cDigits varchar(10), "
            "iNum int, mAmount money, dWhen datetime)\r\n"
            "INSERT INTO t (cName, cDigits, iNum, mAmount, dWhen) "
            "VALUES ('abc', '5', 10, 12.5, '2024-03-15')\r\n"
            "INSERT INTO t (cName, cDigits, iNum, mAmount, dWhen) "
            "VALUES ('ABD', 'x', NULL, NULL, '20240315 10:00')\r\n"
            "INSERT INTO t (cName, cDigits, iNum, mAmount, dWhen) "
            "VALUES (N'Ａbc ', NULL, 3, 1.25, '2024-03-14 23:59:59.997')"));
    }
    void TearDown() override { SetServerNow(std::nullopt); }

    void Expect(const std::vector<Answer>& answers) {
        for (const Answer& answer : answers) {
            if (answer.notOnPostgreSql != nullptr && db_.OnPostgreSql())
                continue;
            const QString tsql = QString::fromUtf8(answer.tsql);
            try {
                EXPECT_EQ(Render(db_.Value(tsql)), QString::fromUtf8(answer.expected))
                    << answer.tsql;
            } catch (const TsqlError& error) {
                ADD_FAILURE() << answer.tsql << ": " << error.what();
            }
        }
    }

    void ExpectFailures(const std::vector<Failure>& failures) {
        for (const Failure& failure : failures) {
            if (failure.notOnPostgreSql != nullptr && db_.OnPostgreSql())
                continue;
            try {
                db_.Run(QString::fromUtf8(failure.tsql));
                ADD_FAILURE() << failure.tsql << " did not fail";
            } catch (const TsqlError& error) {
                EXPECT_EQ(error.Number(), failure.number) << failure.tsql;
                EXPECT_EQ(error.Message(), QString::fromUtf8(failure.message)) << failure.tsql;
            }
        }
    }

    TsqlDatabase db_{false};
};

TEST_F(TsqlSemantics, PlusConcatenatesTextAndAddsNumbers) {
    Expect({
        {"SELECT 'a' + 'b'", "ab"},
        {"SELECT N'中' + N'文'", "中文"},
        {"SELECT 1 + '2'", "3"},
        {"SELECT '1' + 2", "3"},
        {"SELECT 1.5 + '2'", "3.5"},
        {"SELECT NULL + 'x'", "NULL"},
        {"SELECT 'x' + NULL", "NULL"},
        {"SELECT cName + cDigits FROM t WHERE id = 1", "abc5"},
        {"SELECT iNum + cDigits FROM t WHERE id = 1", "15"},
        {"SELECT cName + CHAR(13) + CHAR(10) + 'x' FROM t WHERE id = 1", "abc\r\nx"},
        {"SELECT ISNULL(CAST(NULL AS int), '7') + 1", "8"},
        {"SELECT ISNULL(MAX(SUBSTRING(cName, 7, 3)), 0) + 1 FROM t WHERE 1 = 0", "1"},
        {"SELECT RIGHT(CAST((ISNULL(MAX(SUBSTRING(cDigits, 1, 1)), 0) + 1) + 1000 AS "
         "VARCHAR(4)), 3) FROM t WHERE id = 1",
         "006"},
        {"SELECT 7 / 2", "3"},
        {"SELECT 7.0 / 2", "3.5"},
        {"SELECT 7 % 3", "1"},
        {"SELECT 5.5 % 2", "1.5"},
    });
}

TEST_F(TsqlSemantics, IsNullTakesTheTypeOfItsFirstArgument) {
    Expect({
        {"SELECT ISNULL(CAST(NULL AS varchar(2)), 'abcdef')", "ab"},
        {"SELECT ISNULL(NULL, 5)", "5"},
        {"SELECT ISNULL(iNum, 0) FROM t WHERE id = 2", "0"},
        {"SELECT '[' + ISNULL(CONVERT(CHAR(10), NULL, 120), '') + ']'", "[          ]"},
        {"SELECT ISNULL(CONVERT(VARCHAR(10), NULL, 120), '')", ""},
    });
}

TEST_F(TsqlSemantics, ConversionsPadTruncateAndMarkOverflow) {
    Expect({
        {"SELECT '[' + CAST('ab' AS char(5)) + ']'", "[ab   ]"},
        {"SELECT CAST('abcdef' AS varchar(3))", "abc"},
        {"SELECT CAST(12345 AS varchar(4))", "*"},
        {"SELECT CAST(1001 AS varchar(4))", "1001"},
        {"SELECT CAST(2.7 AS int)", "2"},
        {"SELECT CONVERT(int, ' 42 ')", "42"},
        {"SELECT CAST(12.345 AS decimal(5,2))", "12.35"},
        {"SELECT CONVERT(varchar(20), CAST(1234.5 AS money))", "1234.50"},
        {"SELECT CAST(mAmount AS varchar(10)) FROM t WHERE id = 3", "1.25"},
        {"SELECT CAST('2024-03-01 10:20:30.001' AS datetime)", "2024-03-01 10:20:30.000"},
        {"SELECT CONVERT(datetime, '20240301')", "2024-03-01 00:00:00.000"},
        {"SELECT CAST('2024-03-15 10:20:29.998' AS smalldatetime)", "2024-03-15 10:20:00.000"},
        {"SELECT CAST('' AS datetime)", "1900-01-01 00:00:00.000"},
        // money and datetime round to an integer; a datetime is its days since 1900-01-01.
        {"SELECT CAST(CAST(2.5 AS money) AS int)", "3"},
        {"SELECT CAST(CAST('2024-01-02 12:00' AS datetime) AS float)", "45291.5"},
        {"SELECT CAST(CAST('2024-01-02 12:00' AS datetime) AS int)", "45292"},
        {"SELECT CONVERT(varchar(10), CAST(1.005 AS money))", "1.01"},
        {"SELECT CONVERT(varchar(10), CAST(-1.005 AS money))", "-1.01"},
        {"SELECT CAST(10 AS money) / 3", "3.3333"},
        // A typed NULL stays NULL whatever it becomes.
        {"SELECT CAST(CAST(NULL AS varchar) AS int)", "NULL"},
        {"SELECT CAST(CAST(NULL AS varchar(5)) AS tinyint)", "NULL"},
        {"SELECT CAST(CAST(NULL AS nvarchar(5)) AS smallint)", "NULL"},
        {"SELECT CAST(CAST(NULL AS char(2)) AS bigint)", "NULL"},
        {"SELECT CAST(CAST(NULL AS varchar) AS bit)", "NULL"},
        {"SELECT CAST(CAST(NULL AS varchar) AS char(3))", "NULL"},
        {"SELECT CAST(CAST(NULL AS varchar) AS datetime)", "NULL"},
        // smalldatetime rounds a datetime's ticks to the minute from 30 seconds up.
        {"SELECT CAST('2024-03-15 10:20:29.999' AS smalldatetime)", "2024-03-15 10:21:00.000"},
        {"SELECT CAST('2024-03-15 10:20:30' AS smalldatetime)", "2024-03-15 10:21:00.000"},
        {"SELECT CAST('2024-03-15 23:59:30' AS smalldatetime)", "2024-03-16 00:00:00.000"},
        {"SELECT CAST(CAST('2024-03-15 10:20:29.997' AS datetime) AS smalldatetime)",
         "2024-03-15 10:20:00.000"},
        // A number of days becomes whole 1/300-second ticks, rounded once: 1.49 ticks is 1.
        {"SELECT CAST(0.0000000575 AS datetime)", "1900-01-01 00:00:00.003"},
    });
    db_.Run(QStringLiteral("CREATE TABLE minutes (id int, w smalldatetime)\r\n"
                           "INSERT INTO minutes (id, w) VALUES (1, '2024-03-15 10:20:30')\r\n"
                           "INSERT INTO minutes (id, w) VALUES (2, GETDATE())\r\n"
                           "INSERT INTO minutes (id, w) VALUES (3, '2024-03-15 10:20:29.998')\r\n"
                           "INSERT INTO minutes (id, w) VALUES (4, CAST(NULL AS varchar))"));
    Expect({
        {"SELECT w FROM minutes WHERE id = 1", "2024-03-15 10:21:00.000"},
        {"SELECT w FROM minutes WHERE id = 2", "2024-03-15 10:21:00.000"},
        {"SELECT w FROM minutes WHERE id = 3", "2024-03-15 10:20:00.000"},
        {"SELECT w FROM minutes WHERE id = 4", "NULL"},
    });
}

// decimal, numeric and money work on their digits with SQL Server's precision and scale.
TEST_F(TsqlSemantics, ExactNumbersKeepTheirDigits) {
    db_.Run(QStringLiteral(
        "CREATE TABLE nums (id int, a numeric(6,4), b numeric(6,3), d decimal(10,2), m money)\r\n"
        "INSERT INTO nums (id, a, b, d, m) VALUES (1, 1.0004, 1.000, 1.00, 0.1)\r\n"
        "INSERT INTO nums (id, a, b, d, m) VALUES (2, 1.0000, 4.000, 2.00, 0.2)\r\n"
        "INSERT INTO nums (id, a, b, d, m) VALUES (3, NULL, NULL, 2.00, NULL)\r\n"
        "CREATE TABLE tenths (x decimal(5,1))"));
    for (int i = 0; i < 10; ++i)
        db_.Run(QStringLiteral("INSERT INTO tenths (x) VALUES (0.1)"));
    Expect({
        {"SELECT 10/3.0", "3.333333"},
        {"SELECT 2/3.0", "0.666666"},
        {"SELECT -2/3.0", "-0.666666"},
        {"SELECT 1/3.00000", "0.3333333"},
        {"SELECT 0.1 + 0.2 - 0.3", "0"},
        {"SELECT 7.5 % 2", "1.5"},
        {"SELECT a / b FROM nums WHERE id = 2", "0.25"},
        {"SELECT a - b FROM nums WHERE id = 1", "0.0004"},
        {"SELECT a * b - 1.0004 FROM nums WHERE id = 1", "0"},
        {"SELECT d / 3 FROM nums WHERE id = 1", "0.3333333333333"},
        {"SELECT AVG(d) FROM nums", "1.666666"},
        {"SELECT SUM(d) FROM nums", "5"},
        {"SELECT SUM(x) - 1 FROM tenths", "0"},
        {"SELECT AVG(x) FROM tenths", "0.1"},
        {"SELECT SUM(m) - 0.3 FROM nums", "0"},
        {"SELECT AVG(a) FROM nums WHERE id = 3", "NULL"},
        {"SELECT CAST(1.005 AS decimal(5,2))", "1.01"},
        {"SELECT CAST(-1.005 AS decimal(5,2))", "-1.01"},
        {"SELECT CAST('2.675' AS decimal(5,2))", "2.68"},
        // money keeps four places: a quotient is cut there.
        {"SELECT CAST(100 AS money)/CAST(339 AS money)*CAST(10000 AS money)", "2949"},
        {"SELECT CAST(2 AS money) / 3", "0.6666"},
        {"SELECT CAST(1.00005 AS money)", "1.0001"},
        {"SELECT m * 3 - 0.3 FROM nums WHERE id = 1", "0"},
        // A decimal that meets money or an integer in CASE or UNION makes room for both.
        {"SELECT CASE WHEN id = 1 THEN 12.5 ELSE m / 3 END FROM nums WHERE id = 2", "0.0666"},
        {"SELECT SUM(CASE WHEN id = 3 THEN 12.5 ELSE m / 3 END) FROM nums", "12.5999"},
        {"SELECT MAX(v) FROM (SELECT 12.5 AS v UNION ALL SELECT CAST(123456.0125 AS money)) u",
         "123456.0125"},
    });
    ExpectFailures({
        {"SELECT 1.5 / 0", 8134, "Divide by zero error encountered."},
        {"SELECT d / (d - d) FROM nums WHERE id = 1", 8134, "Divide by zero error encountered."},
        {"SELECT CAST(999.995 AS decimal(5,2))", 8115,
         "Arithmetic overflow error converting numeric to data type numeric."},
    });
}

TEST_F(TsqlSemantics, DatesFollowTheServerClockAndStyles) {
    Expect({
        {"SELECT GETDATE()", "2024-03-15 10:20:30.123"},
        {"SELECT CONVERT(VARCHAR(12), GETDATE(), 112)", "20240315"},
        {"SELECT CONVERT(varchar(8), GETDATE(), 1) + '|' + CONVERT(varchar(10), GETDATE(), 101)",
         "03/15/24|03/15/2024"},
        {"SELECT CONVERT(varchar(8), GETDATE(), 2) + '|' + CONVERT(varchar(10), GETDATE(), 103)",
         "24.03.15|15/03/2024"},
        {"SELECT CONVERT(varchar(8), GETDATE(), 4) + '|' + CONVERT(varchar(10), GETDATE(), 105)",
         "15.03.24|15-03-2024"},
        {"SELECT CONVERT(varchar(8), GETDATE(), 10) + '|' + CONVERT(varchar(10), GETDATE(), 111)",
         "03-15-24|2024/03/15"},
        {"SELECT CONVERT(varchar(6), GETDATE(), 12)", "240315"},
        {"SELECT CONVERT(varchar(9), GETDATE(), 6) + '|' + CONVERT(varchar(10), GETDATE(), 7) + "
         "'|' "
         "+ CONVERT(varchar(10), GETDATE(), 5) + '|' + CONVERT(varchar(10), GETDATE(), 110)",
         "15 Mar 24|Mar 15, 24|15-03-24|03-15-2024"},
        {"SELECT CONVERT(varchar(30), GETDATE(), 126) + '|' + CONVERT(varchar(30), "
         "DATEADD(ms, -123, GETDATE()), 126)",
         "2024-03-15T10:20:30.123|2024-03-15T10:20:30"},
        {"SELECT CONVERT(varchar(19), GETDATE(), 120)", "2024-03-15 10:20:30"},
        {"SELECT CONVERT(varchar, GETDATE(), 23)", "2024-03-15"},
        {"SELECT CONVERT(char(10), DATEADD(day, -30, GETDATE()), 120)", "2024-02-14"},
        {"SELECT CONVERT(varchar(30), GETDATE())", "Mar 15 2024 10:20AM"},
        {"SELECT CONVERT(varchar(30), GETDATE(), 113)", "15 Mar 2024 10:20:30:123"},
        {"SELECT CONVERT(varchar(30), GETDATE(), 109)", "Mar 15 2024 10:20:30:123AM"},
        {"SELECT CONVERT(varchar(12), GETDATE(), 114)", "10:20:30:123"},
        {"SELECT CONVERT(varchar(11), GETDATE(), 106)", "15 Mar 2024"},
        {"SELECT CONVERT(varchar(12), GETDATE(), 107)", "Mar 15, 2024"},
        {"SELECT DATEDIFF(day, '2024-03-14 23:59:59', GETDATE())", "1"},
        {"SELECT DATEDIFF(dd, GETDATE(), '2024-03-20')", "5"},
        {"SELECT DATEDIFF(d, '2024-03-16', GETDATE())", "-1"},
        {"SELECT DATEDIFF(DAY, dWhen, GETDATE()) FROM t WHERE id = 3", "1"},
        {"SELECT DATEDIFF(month, '2024-01-31', '2024-02-01')", "1"},
        {"SELECT DATEDIFF(mm, '2024-02-01', '2024-02-29')", "0"},
        {"SELECT DATEDIFF(year, '2023-12-31', '2024-01-01')", "1"},
        {"SELECT DATEADD(day, 1, '2024-02-28')", "2024-02-29 00:00:00.000"},
        {"SELECT DATEADD(month, 1, '2024-01-31')", "2024-02-29 00:00:00.000"},
        {"SELECT DATEADD(year, -1, '2024-02-29')", "2023-02-28 00:00:00.000"},
        {"SELECT DATEDIFF(ms, '2024-01-01', '2024-01-01 00:00:01')", "1000"},
        // A datetime meets a number, a text or a datetime as days since 1900-01-01.
        {"SELECT CAST('2024-01-01' AS datetime) + 1.5", "2024-01-02 12:00:00.000"},
        {"SELECT dWhen - 0.25 FROM t WHERE id = 1", "2024-03-14 18:00:00.000"},
        {"SELECT dWhen - CAST('2024-03-14' AS datetime) FROM t WHERE id = 2",
         "1900-01-02 10:00:00.000"},
        {"SELECT dWhen + '1900-01-02 06:00' FROM t WHERE id = 1", "2024-03-16 06:00:00.000"},
        {"SELECT YEAR(GETDATE()) * 10000 + MONTH(GETDATE()) * 100 + DAY(GETDATE())", "20240315"},
    });
}

TEST_F(TsqlSemantics, DatetimeColumnsHoldCanonicalTextAndCompareAsDates) {
    Expect({
        {"SELECT dWhen FROM t WHERE id = 2", "2024-03-15 10:00:00.000"},
        {"SELECT COUNT(*) FROM t WHERE dWhen = '2024-03-15'", "1"},
        {"SELECT COUNT(*) FROM t WHERE dWhen = '20240315'", "1"},
        {"SELECT COUNT(*) FROM t WHERE dWhen >= '2024-03-15'", "2"},
        {"SELECT COUNT(*) FROM t WHERE dWhen <= '2024-03-15'", "2"},
        {"SELECT COUNT(*) FROM t WHERE dWhen > '2024-03-15'", "1"},
        {"SELECT COUNT(*) FROM t WHERE dWhen BETWEEN '2024-03-14' AND '2024-03-15'", "2"},
        {"SELECT COUNT(*) FROM t WHERE GETDATE() > '2024-03-15'", "3"},
    });
    db_.Run(QStringLiteral("UPDATE t SET dWhen = '2024-03-16 08:00:00' WHERE id = 1"));
    Expect({{"SELECT dWhen FROM t WHERE id = 1", "2024-03-16 08:00:00.000"}});
}

TEST_F(TsqlSemantics, StringFunctions) {
    Expect({
        {"SELECT SUBSTRING('abcdef', 2, 3)", "bcd"},
        {"SELECT SUBSTRING('abc', 0, 2)", "a"},
        {"SELECT SUBSTRING(N'中文字符', 2, 2)", "文字"},
        {"SELECT SUBSTRING('abc', 5, 2)", ""},
        {"SELECT '[' + SUBSTRING(N'ab', 0, 1) + ']'", "[]"},
        {"SELECT RIGHT('1006', 3)", "006"},
        {"SELECT RIGHT('abc', 2147483646)", "abc"},
        {"SELECT RIGHT(N'中文', 2147483647)", "中文"},
        {"SELECT LEFT('abc', 2147483647)", "abc"},
        {"SELECT LEFT('abc', 5)", "abc"},
        {"SELECT LEN('ab  ')", "2"},
        {"SELECT LEN(N'中文 ')", "2"},
        {"SELECT LEN(cName) FROM t WHERE id = 3", "3"},
        {"SELECT LEN(1.50)", "4"},
        {"SELECT CHAR(65)", "A"},
        {"SELECT '|' + LTRIM('  a ') + '|'", "|a |"},
        {"SELECT '|' + RTRIM('  a ') + '|'", "|  a|"},
        {"SELECT UPPER(N'abcａ')", "ABCＡ"},
        {"SELECT LOWER('ABC')", "abc"},
        {"SELECT REPLACE('aBcabc', 'b', 'x')", "axcaxc"},
        {"SELECT CHARINDEX('C', 'abcabc')", "3"},
        {"SELECT CHARINDEX('c', 'abcabc', 4)", "6"},
        {"SELECT CHARINDEX('z', 'abc')", "0"},
        {"SELECT CHARINDEX(N'ｂ', N'abc')", "2"},
        {"SELECT ABS(-2)", "2"},
        {"SELECT ROUND(2.567, 2)", "2.57"},
        {"SELECT ROUND(1234, -2)", "1200"},
        {"SELECT ROUND(-2.5, 0)", "-3"},
        {"SELECT ROUND(1.005, 2)", "1.01"},
        {"SELECT ROUND(0.29, 2, 1)", "0.29"},
    });
}

// Chinese_PRC_CI_AS: case- and width-insensitive, accent-sensitive, trailing blanks ignored.
TEST_F(TsqlSemantics, TextComparesWithoutCaseWidthAndTrailingBlanks) {
    Expect({
        {"SELECT CASE WHEN 'abc' = 'ABC  ' THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN 'abc' < 'ABD' THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN N'ａ' = N'Ａ' THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN N'é' = N'e' THEN 1 ELSE 0 END", "0"},
        {"SELECT COUNT(*) FROM t WHERE cName = 'ABC'", "2"},
        {"SELECT COUNT(*) FROM t WHERE cName = N'ａBC'", "2"},
        {"SELECT COUNT(*) FROM t WHERE UPPER(cName) = 'abd'", "1"},
        {"SELECT MIN(cName) FROM t", "abc",
         "of equal texts ('abc', 'Ａbc ') PostgreSQL's MIN keeps the last one read"},
        {"SELECT TOP 1 cName FROM t ORDER BY cName DESC", "ABD"},
        // Texts equal but for trailing blanks tie in ORDER BY: the next key decides.
        {"SELECT TOP 1 id FROM t WHERE cName <> 'ABD' ORDER BY cName DESC, id", "1"},
        {"SELECT TOP 1 n FROM (SELECT 'a ' AS k, 2 AS n UNION ALL SELECT 'a', 1 UNION ALL "
         "SELECT 'A  ', 3) d ORDER BY k DESC, n",
         "1"},
        {"SELECT TOP 1 id AS n, cName AS k FROM t WHERE cName <> 'ABD' ORDER BY k DESC, n", "1"},
        {"SELECT TOP 1 id, cName FROM t WHERE cName <> 'ABD' ORDER BY 2 DESC, 1", "1"},
        {"SELECT DISTINCT TOP 1 id, cName + '' AS k FROM t WHERE cName <> 'ABD' "
         "ORDER BY k DESC, id",
         "1"},
        {"SELECT TOP 1 id, 'x' AS k FROM t ORDER BY k, id DESC", "3"},
        {"SELECT DISTINCT TOP 1 cName AS n, 'x' AS cName FROM t ORDER BY cName, n DESC", "ABD"},
        {"SELECT COUNT(DISTINCT cName) FROM (SELECT 'a' cName UNION ALL SELECT 'A ') x", "1"},
        {"SELECT NULLIF('abc', 'ABC  ')", "NULL"},
        {"SELECT NULLIF(cName, 'x') FROM t WHERE id = 1", "abc"},
        // Only trailing blanks are ignored: a blank inside a text counts.
        {"SELECT CASE WHEN 'a b' = 'ab' THEN 1 ELSE 0 END", "0"},
        {"SELECT COUNT(*) FROM t WHERE cName = 'a bc'", "0"},
        {"SELECT CASE WHEN 'ab ' IN ('AB', 'x') THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN 'ab' BETWEEN 'ab ' AND 'AB  ' THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE 'ab  ' WHEN 'a b' THEN 1 WHEN 'AB' THEN 2 END", "2"},
        {"SELECT COUNT(*) FROM t WHERE cName IN (SELECT 'ABC  ')", "2"},
        {"SELECT COUNT(*) FROM (SELECT 'a b' x UNION ALL SELECT 'ab') d GROUP BY x "
         "HAVING COUNT(*) = 1",
         "1"},
        // Grouping, DISTINCT and UNION tell texts apart as '=' does; a group shows one of its
        // values.
        {"SELECT COUNT(*) FROM (SELECT cName FROM t GROUP BY cName) d", "2"},
        {"SELECT COUNT(*) FROM (SELECT DISTINCT cName FROM t) d", "2"},
        {"SELECT COUNT(*) FROM (SELECT cName FROM t UNION SELECT 'ABC ') d", "2"},
        {"SELECT COUNT(*) FROM (SELECT cName FROM t UNION ALL SELECT 'x' UNION SELECT 'X ') d",
         "3"},
        {"SELECT COUNT(*) FROM (SELECT 'a ' x UNION SELECT 'a' UNION ALL SELECT 'a') d", "2"},
        {"SELECT COUNT(*) FROM (SELECT DISTINCT cName, iNum / 100 AS n FROM t) d", "2"},
        {"SELECT COUNT(*) FROM (SELECT 'b' x UNION ALL SELECT 'a' UNION ALL SELECT 'a ') d "
         "GROUP BY x ORDER BY x",
         "2"},
        {"SELECT COUNT(*) FROM t GROUP BY cName HAVING cName = 'abc'", "2"},
        {"SELECT COUNT(*) FROM (SELECT cName FROM t GROUP BY cName HAVING COUNT(*) = 2) d "
         "WHERE cName IN ('abc', N'Ａbc ')",
         "1"},
        {"SELECT TOP 1 UPPER(cName) + '|' FROM t GROUP BY cName ORDER BY cName DESC", "ABD|"},
        {"SELECT TOP 1 LEN(cName) FROM t GROUP BY cName ORDER BY COUNT(*) DESC, cName", "3"},
        {"SELECT DISTINCT TOP 1 cName FROM t ORDER BY cName DESC", "ABD"},
    });
    // Keys follow the same rule.
    db_.Run(QStringLiteral("CREATE TABLE codes (code varchar(10) NOT NULL "
                           "CONSTRAINT UQ_codes UNIQUE)\r\n"
                           "INSERT INTO codes (code) VALUES ('ab')\r\n"
                           "INSERT INTO codes (code) VALUES ('a b')"));
    EXPECT_THROW(db_.Run(QStringLiteral("INSERT INTO codes (code) VALUES ('AB  ')")), TsqlError);
    Expect({{"SELECT COUNT(*) FROM codes WHERE code = 'ab '", "1"},
            {"SELECT COUNT(DISTINCT code) FROM codes", "2"}});
}

// A join compares a varchar and a char(n) code as WHERE does: without case and trailing blanks,
// whichever side the columns are on and however the rows are read.
TEST_F(TsqlSemantics, JoinsMatchCharAndVarcharCodesAsWhereDoes) {
    db_.Run(QStringLiteral("CREATE TABLE pair (id int IDENTITY(1,1), v varchar(20), c char(6))\r\n"
                           "INSERT INTO pair (v, c) VALUES ('ABC', 'ABC')\r\n"
                           "INSERT INTO pair (v, c) VALUES ('ABC   ', 'abc  ')\r\n"
                           "INSERT INTO pair (v, c) VALUES ('abc  ', NULL)\r\n"
                           "INSERT INTO pair (v, c) VALUES (NULL, N'王芳')\r\n"
                           "INSERT INTO pair (v, c) VALUES (N'王芳 ', 'x')"));
    Expect({
        {"SELECT COUNT(*) FROM pair WHERE v = c", "2"},
        {"SELECT COUNT(*) FROM pair a, pair b WHERE a.v = b.c", "7"},
        {"SELECT COUNT(*) FROM pair a JOIN pair b ON a.v = b.c", "7"},
        {"SELECT COUNT(*) FROM pair a JOIN pair b ON b.c = a.v", "7"},
        {"SELECT COUNT(*) FROM pair a INNER JOIN pair b ON a.c = b.v", "7"},
        {"SELECT COUNT(*) FROM pair a LEFT JOIN pair b ON a.v = b.c WHERE b.id IS NOT NULL", "7"},
        {"SELECT COUNT(*) FROM pair a WHERE a.v IN (SELECT c FROM pair)", "4"},
        {"SELECT COUNT(*) FROM pair a WHERE EXISTS (SELECT 1 FROM pair b WHERE b.c = a.v)", "4"},
        {"SELECT COUNT(*) FROM (SELECT v FROM pair) a JOIN (SELECT c FROM pair) b ON a.v = b.c",
         "7"},
    });
}

// A value written as '%1' or '%2' is text like any other, wherever the translation puts it.
TEST_F(TsqlSemantics, PercentSignsAndDigitsInTextStayWhatTheyAre) {
    Expect({
        {"SELECT CASE WHEN '%1_' LIKE '%1_' THEN CAST(2 AS money) ELSE CAST(3 AS money) END + -3",
         "-1"},
        {"SELECT LEFT('%1%2', 3) + '|' + RIGHT('a%1%2', 4)", "%1%|%1%2"},
        {"SELECT DATALENGTH(CASE WHEN '%2' = '%2' THEN '%1%2' END)", "4"},
        {"SELECT CAST('%2' + '%1' AS varchar(3))", "%2%"},
        {"SELECT CAST(CASE WHEN '%1' = '%1' THEN '123' END AS int) + 1", "124"},
        {"SELECT CAST(CASE WHEN '%1' <> '' THEN '1.25' END AS decimal(5,2)) * 2", "2.5"},
        {"SELECT CONVERT(varchar(12), CASE WHEN '%1' = '%1' THEN 12 END) + '%3'", "12%3"},
        {"SELECT CONVERT(varchar(23), CONVERT(datetime, CASE WHEN '%1' = '%1' THEN '2024-01-31' "
         "END), 121)",
         "2024-01-31 00:00:00.000"},
        {"SELECT SUM(CASE WHEN '%2%' LIKE '[%]2%' THEN 1.5 END) * 2", "3"},
    });
}

// A code-page text is cut by its code-page bytes: ë is outside GBK and takes four.
TEST_F(TsqlSemantics, CodePageTextIsCutByItsBytes) {
    Expect({
        {"SELECT LEN(CAST(CAST(N'Zoë' AS varchar(10)) + '2024.03' AS char(12)))", "9"},
        {"SELECT CAST(CAST(N'王芳' AS varchar(10)) + 'abc' AS varchar(5))", "王芳a"},
    });
}

// SELECT DISTINCT takes texts without trailing blanks and case, also where another column of the
// list reads such a text.
TEST_F(TsqlSemantics, DistinctRowsWhoseOtherColumnsReadADistinctText) {
    db_.Run(QStringLiteral("CREATE TABLE dk (role varchar(10), name varchar(10), d datetime)\r\n"
                           "INSERT INTO dk VALUES ('a', 'b', '2024-01-31 23:59:59')\r\n"
                           "INSERT INTO dk VALUES ('a ', 'A', '2024-02-01')\r\n"
                           "INSERT INTO dk VALUES ('A', 'c', '2024-01-31 23:59:59')\r\n"
                           "INSERT INTO dk VALUES ('b', NULL, NULL)"));
    Expect({
        {"SELECT COUNT(*) FROM (SELECT DISTINCT role AS r, CASE WHEN role < name THEN 1 ELSE 2 "
         "END AS c FROM dk) x",
         "3"},
        {"SELECT COUNT(*) FROM (SELECT DISTINCT role AS r, CASE WHEN role < name THEN d ELSE d "
         "END AS c FROM dk) x",
         "3"},
        {"SELECT COUNT(*) FROM (SELECT DISTINCT d, CASE WHEN role = 'A' THEN 0 ELSE 1 END AS c, "
         "role FROM dk) x",
         "3"},
        {"SELECT COUNT(*) FROM (SELECT DISTINCT CASE WHEN EXISTS (SELECT 1 FROM dk i WHERE "
         "i.name = o.role) THEN o.role ELSE 'none' END AS r FROM dk o) x",
         "2"},
    });
}

// An inner join whose condition reads none of its tables and is false leaves nothing to join,
// yet a later RIGHT or FULL join still keeps the rows of its own side.
TEST_F(TsqlSemantics, AnInnerJoinThatMatchesNothingKeepsTheRowsOfALaterOuterJoin) {
    db_.Run(QStringLiteral("CREATE TABLE ja (x int)\r\n"
                           "CREATE TABLE jb (y int)\r\n"
                           "CREATE TABLE jc (z int, name nvarchar(10))\r\n"
                           "INSERT INTO ja (x) VALUES (1)\r\n"
                           "INSERT INTO ja (x) VALUES (2)\r\n"
                           "INSERT INTO jb (y) VALUES (1)\r\n"
                           "INSERT INTO jc (z, name) VALUES (1, N'王芳')\r\n"
                           "INSERT INTO jc (z, name) VALUES (3, NULL)"));
    Expect({
        {"SELECT COUNT(*) FROM ja JOIN jb ON 1 = 0 FULL JOIN jc ON ja.x = jc.z", "2"},
        {"SELECT SUM(jc.z) FROM ja JOIN jb ON 1 = 0 FULL JOIN jc ON ja.x = jc.z", "4"},
        {"SELECT COUNT(*) FROM ja JOIN jb ON '' NOT LIKE '%' FULL JOIN jc ON ja.x = jc.z", "2"},
        {"SELECT COUNT(*) FROM ja JOIN jb ON ja.x = jb.y AND 1 = 0 FULL JOIN jc ON ja.x = jc.z",
         "2"},
        {"SELECT COUNT(*) FROM ja JOIN jb ON ABS(0) = 1 RIGHT JOIN jc ON 1 = 1", "2"},
        {"SELECT COUNT(*) FROM ja JOIN jb ON 1 = 1 JOIN jc ON 1 = 0 FULL JOIN jb b2 ON 1 = 1", "1"},
        {"SELECT (SELECT COUNT(*) FROM ja JOIN jb ON o.v = 1 FULL JOIN jc ON ja.x = jc.z) "
         "FROM (SELECT 0 AS v) o",
         "2"},
        // A condition that holds keeps its rows, matched and unmatched.
        {"SELECT COUNT(*) FROM ja JOIN jb ON 1 = 1 FULL JOIN jc ON ja.x = jc.z", "3"},
        {"SELECT COUNT(*) FROM ja JOIN jb ON 1 = 0 FULL JOIN jc ON ja.x = jc.z "
         "WHERE jc.name IS NULL",
         "1"},
    });
}

TEST_F(TsqlSemantics, LikeMatchesSqlServerPatterns) {
    Expect({
        {"SELECT CASE WHEN 'Abc' LIKE 'a%' THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN 'ab ' LIKE 'ab' THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN 'ab' LIKE 'ab ' THEN 1 ELSE 0 END", "0"},
        {"SELECT CASE WHEN '5%' LIKE '5[%]' THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN 'b' LIKE '[^a]' THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN 'B' LIKE '[a-c]' THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN 'd' LIKE '[a-c]' THEN 1 ELSE 0 END", "0"},
        // A reversed range holds nothing; the rest of its set still counts.
        {"SELECT CASE WHEN 'abc' LIKE '[c-a]bc' THEN 1 ELSE 0 END", "0"},
        {"SELECT CASE WHEN 'abc' LIKE '[^c-a]bc' THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN 'Bc' LIKE '[c-ab]c' THEN 1 ELSE 0 END", "1"},
        {"SELECT COUNT(*) FROM t WHERE cName LIKE '[z-a]%'", "0"},
        // Inside a set, signs are plain characters and letters match in either width.
        {"SELECT CASE WHEN 'a\\b' LIKE 'a[\\]b' THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN 'a^' LIKE 'a[x^]' THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN '-' LIKE '[a-]' THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN '.' LIKE '[.]' THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN 'x' LIKE '[.]' THEN 1 ELSE 0 END", "0"},
        {"SELECT CASE WHEN N'Ｂ' LIKE '[a-c]' THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN N'ｂ' LIKE N'[^ａ-ｃ]' THEN 1 ELSE 0 END", "0"},
        {"SELECT COUNT(*) FROM t WHERE cName LIKE '[a]%'", "3"},
        {"SELECT CASE WHEN '10%' LIKE '10!%' ESCAPE '!' THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN N'北京公司' LIKE N'%京%' THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN NULL LIKE '%' THEN 1 ELSE 0 END", "0"},
        // Width-insensitive as the collation: "Ａbc " matches too.
        {"SELECT COUNT(*) FROM t WHERE cName LIKE 'ab_'", "3"},
        {"SELECT CASE WHEN N'ＡＢ％' LIKE N'ab!%' ESCAPE '!' THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN N'ａ　b' LIKE N'A b' THEN 1 ELSE 0 END", "1"},
        // Code-page text matches without its trailing blanks ("Ａbc " included).
        {"SELECT COUNT(*) FROM t WHERE cName LIKE '%c'", "2"},
        {"SELECT COUNT(*) FROM t WHERE cName NOT LIKE '%c'", "1"},
        // A pattern's trailing blanks match the value's.
        {"SELECT CASE WHEN 'a ' LIKE 'a ' THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN 'a ' LIKE 'a_' THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN 'a ' NOT LIKE 'a_' THEN 1 ELSE 0 END", "0"},
        {"SELECT CASE WHEN 'a' LIKE 'a_' THEN 1 ELSE 0 END", "0"},
        // An unclosed [ stands for itself.
        {"SELECT CASE WHEN 'a[b' LIKE 'a[b' THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN 'a[bc' LIKE '%[b%' THEN 1 ELSE 0 END", "1"},
        // The escape character is found by its exact code: 'A' is no escape 'a'.
        {"SELECT CASE WHEN 'ab' LIKE 'Aa%' ESCAPE 'a' THEN 1 ELSE 0 END", "0"},
        {"SELECT CASE WHEN 'a%' LIKE 'Aa%' ESCAPE 'a' THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN 'a_' LIKE 'aB_' ESCAPE 'B' THEN 1 ELSE 0 END", "1"},
        // ESCAPE NULL leaves the match unknown, whichever way it is asked.
        {"SELECT CASE WHEN 'a' LIKE 'a' ESCAPE NULL THEN 1 ELSE 0 END", "0"},
        {"SELECT CASE WHEN 'a' NOT LIKE 'a' ESCAPE NULL THEN 1 ELSE 0 END", "0"},
    });
}

TEST_F(TsqlSemantics, InAndExistsKeepNullRules) {
    Expect({
        {"SELECT CASE WHEN 1 IN (1, NULL) THEN 1 ELSE 0 END", "1"},
        {"SELECT CASE WHEN 2 NOT IN (1, NULL) THEN 1 ELSE 0 END", "0"},
        {"SELECT CASE WHEN NOT (2 IN (1, NULL)) THEN 1 ELSE 0 END", "0"},
        {"SELECT COUNT(*) FROM t WHERE iNum IN (SELECT iNum FROM t)", "2"},
        {"SELECT COUNT(*) FROM t WHERE 5 NOT IN (SELECT iNum FROM t)", "0"},
        {"SELECT COUNT(*) FROM t WHERE 5 NOT IN (SELECT iNum FROM t WHERE iNum IS NOT NULL)", "3"},
        {"SELECT CASE WHEN EXISTS (SELECT * FROM t WHERE cName = 'abd') THEN 1 ELSE 0 END", "1"},
        {"SELECT COUNT(*) FROM t a WHERE NOT EXISTS (SELECT 1 FROM t b WHERE b.iNum > a.iNum)",
         "2"},
        {"SELECT (SELECT iNum FROM t WHERE iNum > 5)", "10"},
        {"SELECT (SELECT iNum FROM t WHERE iNum > 50)", "NULL"},
    });
}

TEST_F(TsqlSemantics, AggregatesAndCase) {
    Expect({
        {"SELECT COUNT(*) FROM t", "3"},
        {"SELECT COUNT(iNum) FROM t", "2"},
        {"SELECT AVG(iNum) FROM t", "6"},
        {"SELECT AVG(mAmount) FROM t", "6.875"},
        {"SELECT SUM(mAmount) FROM t", "13.75"},
        {"SELECT MAX(iNum) FROM t", "10"},
        {"SELECT MAX(id) FROM t", "3"},
        {"SELECT CASE iNum WHEN 10 THEN 'ten' ELSE 'other' END FROM t WHERE id = 1", "ten"},
        {"SELECT CASE WHEN iNum IS NULL THEN 'none' WHEN iNum > 5 THEN 'big' END FROM t "
         "WHERE id = 2",
         "none"},
        {"SELECT cDigits, COUNT(*) FROM t GROUP BY cDigits HAVING COUNT(*) = 1 "
         "ORDER BY cDigits DESC",
         "x"},
    });
}

// A grouped LEFT JOIN sees every match of each row (keys compare without case and trailing
// blanks), and a row without one as NULLs; PostgreSQL groups the joined table first when only
// its greatest and least values are asked for, which must not change a single answer.
TEST_F(TsqlSemantics, GroupedLeftJoinsSeeEveryMatchAndTheUnmatched) {
    db_.Run(QStringLiteral("CREATE TABLE p (k varchar(10), n int)\r\n"
                           "CREATE TABLE q (k varchar(10), d datetime, v int)\r\n"
                           "INSERT INTO p VALUES ('a', 1)\r\nINSERT INTO p VALUES ('B ', 2)\r\n"
                           "INSERT INTO p VALUES ('c', 3)\r\nINSERT INTO p VALUES ('c', 4)\r\n"
                           "INSERT INTO p VALUES ('d', 6)\r\nINSERT INTO p VALUES (NULL, 5)\r\n"
                           "INSERT INTO q VALUES ('A', '2024-01-02', 10)\r\n"
                           "INSERT INTO q VALUES ('a ', '2024-03-01 08:30', NULL)\r\n"
                           "INSERT INTO q VALUES ('b', '2023-05-05', 7)\r\n"
                           "INSERT INTO q VALUES (NULL, '2025-01-01', 99)\r\n"
                           "INSERT INTO q VALUES ('c', NULL, 5)"));
    const struct {
        const char* tsql;
        const char* rows; // rows by ";", values by "|"
    } cases[] = {
        {"SELECT p.k, MAX(ISNULL(q.d, '2005-01-01')) AS m FROM p LEFT JOIN q ON p.k = q.k "
         "GROUP BY p.k ORDER BY p.k",
         "NULL|2005-01-01 00:00:00.000;a|2024-03-01 08:30:00.000;B |2023-05-05 00:00:00.000;"
         "c|2005-01-01 00:00:00.000;d|2005-01-01 00:00:00.000"},
        {"SELECT a.k, MIN(b.v), MAX(b.v + 1), MAX(a.n) FROM p a LEFT JOIN q b ON b.k = a.k "
         "WHERE a.n > 1 GROUP BY a.k ORDER BY a.k",
         "NULL|NULL|NULL|5;B |7|8|2;c|5|6|4;d|NULL|NULL|6"},
        {"SELECT MAX(q.d), MIN(CONVERT(char(10), q.d, 120)) FROM p LEFT JOIN q ON p.k = q.k",
         "2024-03-01 08:30:00.000|2023-05-05"},
        // Counts and sums count each match of each row.
        {"SELECT p.k, COUNT(*), COUNT(q.v), SUM(p.n), MAX(q.v) FROM p LEFT JOIN q "
         "ON p.k = q.k GROUP BY p.k ORDER BY p.k",
         "NULL|1|0|5|NULL;a|2|1|2|10;B |1|1|2|7;c|2|2|7|5;d|1|0|6|NULL"},
        {"SELECT p.k, MAX(q.v) FROM p LEFT JOIN q ON p.k = q.k GROUP BY p.k "
         "ORDER BY MAX(q.v) DESC, p.k",
         "a|10;B |7;c|5;NULL|NULL;d|NULL"},
        // A key that holds another key shows as the key it is.
        {"SELECT CASE WHEN p.k = 'c' THEN p.n ELSE 0 END AS m, COUNT(*) FROM p "
         "GROUP BY p.k, CASE WHEN p.k = 'c' THEN p.n ELSE 0 END ORDER BY m DESC",
         "4|1;3|1;0|1;0|1;0|1;0|1"},
        // ORDER BY names the select list before the FROM clause, whose tables have a k too.
        {"SELECT p.k AS n, SUM(q.v) AS k FROM p JOIN q ON p.k = q.k GROUP BY p.k "
         "ORDER BY k DESC, n",
         "a|10;c|10;B |7"},
    };
    for (const auto& c : cases) {
        try {
            const ResultSet result = db_.Run(QString::fromUtf8(c.tsql));
            QStringList rows;
            for (const QVariantList& row : result.rows) {
                QStringList values;
                for (const QVariant& value : row)
                    values << Render(value);
                rows << values.join(QLatin1Char('|'));
            }
            EXPECT_EQ(rows.join(QLatin1Char(';')).toStdString(), c.rows) << c.tsql;
        } catch (const TsqlError& error) {
            ADD_FAILURE() << c.tsql << ": " << error.what();
        }
    }
}

// Where SQL Server's answer depends on the types of expressions: ISNULL keeps its first
// argument's type, COALESCE and comparisons take the type of highest precedence, texts meeting
// numbers become numbers, character types count bytes (char, varchar) or characters (nchar,
// nvarchar), and LIKE keeps trailing blanks of Unicode text only.
TEST_F(TsqlSemantics, TypedExpressionsGiveSqlServerAnswers) {
    db_.Run(QStringLiteral("CREATE TABLE typed (c char(6), nc nchar(6), v varchar(10), "
                           "nv nvarchar(10))\r\n"
                           "INSERT INTO typed (c, nc, v, nv) VALUES ('ab', N'ab', 'ab ', N'ab ')"));
    Expect({
        {"SELECT ISNULL(CAST(NULL AS datetime), '2005-01-01')", "2005-01-01 00:00:00.000"},
        {"SELECT ISNULL(dWhen, '20050101') FROM t WHERE id = 2", "2024-03-15 10:00:00.000"},
        {"SELECT ISNULL(CAST(NULL AS char(3)), 'a') + '|'", "a  |"},
        {"SELECT COALESCE(NULL, '5', 1) + 1", "6"},
        {"SELECT COALESCE(CAST(NULL AS datetime), '20050101')", "2005-01-01 00:00:00.000"},
        {"SELECT COALESCE(NULL, 'a', 'bc')", "a"},
        {"SELECT CASE WHEN '10' > 9 THEN 1 ELSE 0 END", "1"},
        {"SELECT x + 1 FROM (SELECT '41' AS x) d", "42"},
        {"SELECT ISNULL(x + 1, -1) FROM (SELECT CAST(NULL AS int) AS x) d", "-1"},
        {"SELECT CASE WHEN 1 = 1 THEN x ELSE 2.5 END FROM (SELECT CAST(NULL AS money) AS x) d",
         "NULL"},
        {"SELECT COUNT(*) FROM (SELECT '5' AS x) d WHERE x = 5", "1"},
        {"SELECT COUNT(*) FROM t WHERE iNum IN ('3', '10')", "2"},
        {"SELECT CASE WHEN 1 = 1 THEN '7' ELSE 1 END + 1", "8"},
        {"SELECT CAST(1234 AS nchar(6)) + '|'", "1234  |"},
        {"SELECT CAST(N'中文字' AS varchar(4))", "中文"},
        {"SELECT CAST(N'中文字' AS nvarchar(2))", "中文"},
        {"SELECT DATALENGTH('abc')", "3"},
        {"SELECT DATALENGTH(N'abc')", "6"},
        {"SELECT DATALENGTH('中文')", "4"},
        {"SELECT DATALENGTH(N'中文')", "4"},
        {"SELECT DATALENGTH('ab  ')", "4"},
        {"SELECT DATALENGTH(c) FROM typed", "6"},
        {"SELECT DATALENGTH(nc) FROM typed", "12"},
        {"SELECT DATALENGTH(12)", "4"},
        {"SELECT DATALENGTH(GETDATE())", "8"},
        {"SELECT DATALENGTH(NULL)", "NULL"},
        {"SELECT CASE WHEN N'ab ' LIKE N'ab' THEN 1 ELSE 0 END", "0"},
        {"SELECT CASE WHEN 'ab ' LIKE 'ab' THEN 1 ELSE 0 END", "1"},
        {"SELECT COUNT(*) FROM typed WHERE c LIKE '%b'", "1"},
        {"SELECT COUNT(*) FROM typed WHERE nc LIKE N'%b'", "0"},
        {"SELECT COUNT(*) FROM typed WHERE RTRIM(nc) LIKE N'%b'", "1"},
        {"SELECT COUNT(*) FROM typed WHERE v LIKE '%b'", "1"},
        {"SELECT COUNT(*) FROM typed WHERE nv LIKE '%b'", "0"},
        {"SELECT CAST(2147483647 AS bigint) + 1", "2147483648"},
        // A text made from a date compares with a column in the column's collation.
        {"SELECT COUNT(*) FROM t WHERE CONVERT(varchar(10), dWhen, 101) < cName", "3"},
        {"SELECT COUNT(*) FROM t WHERE cName > CONVERT(varchar(10), dWhen, 120)", "3"},
        {"SELECT COUNT(*) FROM t WHERE UPPER(cName) = cName", "3"},
    });
}

TEST_F(TsqlSemantics, TypedExpressionsFailAsSqlServerDoes) {
    db_.Run(QStringLiteral("CREATE TABLE notes (body text NULL, nbody ntext NULL)\r\n"
                           "CREATE TABLE amounts (m money NULL, d decimal(5,2) NULL)\r\n"
                           "INSERT INTO amounts (m, d) VALUES (1, 999.99)"));
    ExpectFailures({
        {"SELECT COALESCE(NULL, 'x', 1)", 245,
         "Conversion failed when converting the varchar value 'x' to data type int."},
        {"SELECT COUNT(*) FROM t WHERE cDigits = 5", 245,
         "Conversion failed when converting the varchar value 'x' to data type int."},
        {"SELECT COUNT(*) FROM (SELECT 'x' AS x) d WHERE x > 1", 245,
         "Conversion failed when converting the varchar value 'x' to data type int."},
        {"SELECT N'x' + 1", 245,
         "Conversion failed when converting the nvarchar value 'x' to data type int."},
        {"SELECT CAST(12345 AS nvarchar(4))", 8115,
         "Arithmetic overflow error converting expression to data type nvarchar."},
        {"SELECT CONVERT(nchar(2), 123)", 8115,
         "Arithmetic overflow error converting expression to data type nchar."},
        {"SELECT body + 'x' FROM notes", 402,
         "The data types text and varchar are incompatible in the add operator."},
        {"SELECT COUNT(*) FROM notes WHERE nbody = N'x'", 402,
         "The data types ntext and nvarchar are incompatible in the equal to operator."},
        {"SELECT body FROM notes ORDER BY body", 306,
         "The text, ntext, and image data types cannot be compared or sorted, except when using "
         "IS NULL or LIKE operator."},
        {"SELECT COUNT(*) FROM notes GROUP BY nbody", 306,
         "The text, ntext, and image data types cannot be compared or sorted, except when using "
         "IS NULL or LIKE operator."},
        {"SELECT 2147483647 + 1", 8115,
         "Arithmetic overflow error converting expression to data type int."},
        // Left to right: the running sum overflows, although the last two terms cancel.
        {"SELECT 2147483647 + 1 + -1", 8115,
         "Arithmetic overflow error converting expression to data type int."},
        {"SELECT 2 * 1073741824 * 0", 8115,
         "Arithmetic overflow error converting expression to data type int."},
        {"SELECT iNum * 1000000000 FROM t WHERE id = 1", 8115,
         "Arithmetic overflow error converting expression to data type int."},
        // ROUND keeps its decimal's precision, as SQL Server's documentation shows.
        {"SELECT ROUND(748.58, -3)", 8115,
         "Arithmetic overflow error converting expression to data type numeric."},
        {"SELECT ROUND(0.5, 0)", 8115,
         "Arithmetic overflow error converting expression to data type numeric."},
        {"SELECT CAST(99999.999 AS decimal(5,2))", 8115,
         "Arithmetic overflow error converting numeric to data type numeric."},
        {"INSERT INTO amounts (d) VALUES (1234.5)", 8115,
         "Arithmetic overflow error converting numeric to data type numeric."},
        {"UPDATE amounts SET d = d * 10", 8115,
         "Arithmetic overflow error converting numeric to data type numeric."},
        {"INSERT INTO amounts (m) VALUES (922337203685478)", 8115,
         "Arithmetic overflow error converting numeric to data type money."},
    });
    // What text and ntext do allow.
    EXPECT_EQ(Render(db_.Value(QStringLiteral(
                  "SELECT COUNT(*) FROM notes WHERE body LIKE '%a%' OR nbody IS NULL"))),
              QStringLiteral("0"));
}

// The database's collation orders Chinese by pinyin through ICU's Chinese collation, which reads
// 重庆 as Chongqing and puts Han before Latin letters; case and width do not count.
TEST_F(TsqlSemantics, ChineseTextSortsByPinyin) {
    db_.Run(QString::fromUtf8("CREATE TABLE names (n nvarchar(20) NOT NULL, v varchar(20) NULL)\r\n"
                              "INSERT INTO names (n, v) VALUES (N'中国', '中国'), (N'Zebra', "
                              "'Zebra'), (N'长城', '长城'), (N'apple', 'apple'), (N'北京', "
                              "'北京'), (N'重庆', '重庆'), (N'阿里', '阿里')"));
    const QStringList pinyin = QString::fromUtf8("阿里 北京 重庆 长城 中国 apple Zebra").split(' ');
    for (const char* order : {"SELECT n FROM names ORDER BY n", "SELECT v FROM names ORDER BY v",
                              "SELECT x FROM (SELECT n + N'' AS x FROM names) d ORDER BY x"}) {
        QStringList sorted;
        for (const QVariantList& row : db_.Run(QString::fromUtf8(order)).rows)
            sorted << row.value(0).toString();
        EXPECT_EQ(sorted, pinyin) << order;
    }
    Expect({
        {"SELECT MIN(n) FROM names", "阿里"},
        {"SELECT MAX(v) FROM names", "Zebra"},
        {"SELECT CASE WHEN N'北京' < N'中国' THEN 1 ELSE 0 END", "1"},
        {"SELECT COUNT(*) FROM names WHERE n > N'北京'", "5"},
        {"SELECT COUNT(*) FROM names WHERE v = 'ZEBRA  '", "1"},
        // 重庆 sorts as chong, 重 alone as zhong: a prefix need not sort before its extensions.
        {"SELECT COUNT(*) FROM names WHERE SUBSTRING(n, 1, 1) = N'重'", "1"},
    });
}

TEST_F(TsqlSemantics, UserFunctionCallsReachTheNativeFunction) {
    // The database's own definition; the engines answer with their native function.
    db_.Run(QStringLiteral("CREATE FUNCTION dbo.KELVO_Fn_GetPy (@str nvarchar(4000))\r\n"
                           "RETURNS nvarchar(4000)\r\nAS\r\nBEGIN\r\n    RETURN @str\r\nEND"));
    EXPECT_EQ(db_.Value(QStringLiteral("SELECT dbo.KELVO_Fn_GetPy(N'北京甲')")).toString(),
              QStringLiteral("BJJ"));
    EXPECT_EQ(db_.Value(QStringLiteral("SELECT [dbo].[Kelvo_Fn_GetPy](N'上海')")).toString(),
              QStringLiteral("SH"));
}

TEST_F(TsqlSemantics, ParametersPassThrough) {
    EXPECT_EQ(
        db_.Value(QStringLiteral("SELECT :a + :b"), {QStringLiteral("x"), QStringLiteral("y")})
            .toString(),
        QStringLiteral("xy"));
    // A name used twice is one parameter, bound for each use.
    EXPECT_EQ(db_.Value(QStringLiteral("SELECT :a + :a"), {QStringLiteral("x")}).toString(),
              QStringLiteral("xx"));
    EXPECT_EQ(
        db_.Value(QStringLiteral("SELECT :b + :a + :b"), {QStringLiteral("x"), QStringLiteral("y")})
            .toString(),
        QStringLiteral("xyx"));
    // TOP comes first in the text but last in SQLite's; positional numbers keep the order.
    EXPECT_EQ(
        db_.Value(QStringLiteral("SELECT TOP (?) cName FROM t WHERE iNum > ? ORDER BY id"), {1, 5})
            .toString(),
        QStringLiteral("abc"));
    const auto named = TranslateBatch(QStringLiteral("UPDATE t SET cName = :n WHERE id = :id "
                                                     "OR iNum = :id"));
    EXPECT_EQ(named[0].parameterNames, (QStringList{QStringLiteral(":n"), QStringLiteral(":id")}));
    const auto positional = TranslateBatch(QStringLiteral("SELECT ? + ?"));
    EXPECT_EQ(positional[0].parameterNames,
              (QStringList{QStringLiteral("?"), QStringLiteral("?")}));
}

TEST_F(TsqlSemantics, IdentityColumnsNumberFromTheirSeed) {
    db_.Run(QStringLiteral("CREATE TABLE s (AutoId int IDENTITY(100,1) PRIMARY KEY, cName "
                           "varchar(10) NOT NULL)\r\n"
                           "INSERT INTO s (cName) VALUES ('a')\r\nINSERT INTO s (cName) VALUES "
                           "('b')"));
    EXPECT_EQ(db_.Value(QStringLiteral("SELECT MAX(AutoId) FROM s")).toInt(), 101);
    EXPECT_EQ(db_.Value(QStringLiteral("SELECT SCOPE_IDENTITY()")).toInt(), 101);
}

// @@ROWCOUNT reads what the statement before changed or, through a driver, returned.
TEST_F(TsqlSemantics, RowCountFollowsTheStatementBefore) {
    db_.Run(QStringLiteral("UPDATE t SET iNum = iNum WHERE id > 1"));
    EXPECT_EQ(Render(db_.Value(QStringLiteral("SELECT @@ROWCOUNT"))), QStringLiteral("2"));
    db_.Run(QStringLiteral("DELETE FROM t WHERE id = 3"));
    EXPECT_EQ(Render(db_.Value(QStringLiteral("SELECT @@ROWCOUNT + 10"))), QStringLiteral("11"));
    // A bare engine connection counts changes only; the driver counts the rows a SELECT gave.
    if (db_.OnPostgreSql()) {
        db_.Run(QStringLiteral("SELECT cName FROM t"));
        EXPECT_EQ(Render(db_.Value(QStringLiteral("SELECT @@ROWCOUNT"))), QStringLiteral("2"));
        db_.Run(QStringLiteral("SELECT cName FROM t WHERE 1 = 0\r\n"
                               "UPDATE t SET iNum = @@ROWCOUNT WHERE id = 1"));
        EXPECT_EQ(Render(db_.Value(QStringLiteral("SELECT iNum FROM t WHERE id = 1"))),
                  QStringLiteral("0"));
    }
}

TEST_F(TsqlSemantics, RuntimeErrorsCarrySqlServerNumbers) {
    ExpectFailures({
        {"SELECT 'x' + 1", 245,
         "Conversion failed when converting the varchar value 'x' to data type int."},
        {"SELECT 1 + cDigits FROM t WHERE id = 2", 245,
         "Conversion failed when converting the varchar value 'x' to data type int."},
        // The text converts whatever the number it meets, NULL included.
        {"SELECT iNum + cDigits FROM t WHERE id = 2", 245,
         "Conversion failed when converting the varchar value 'x' to data type int."},
        {"SELECT CAST('1.5' AS int)", 245,
         "Conversion failed when converting the varchar value '1.5' to data type int."},
        {"SELECT 1 / 0", 8134, "Divide by zero error encountered."},
        {"SELECT iNum / (iNum - 10) FROM t WHERE id = 1", 8134,
         "Divide by zero error encountered."},
        {"SELECT CAST('2024-13-01' AS datetime)", 242,
         "The conversion of a varchar data type to a datetime data type resulted in an "
         "out-of-range value."},
        {"SELECT COUNT(*) FROM t WHERE dWhen < '2024-02-30'", 242,
         "The conversion of a varchar data type to a datetime data type resulted in an "
         "out-of-range value."},
        {"SELECT 'a' + dWhen FROM t WHERE id = 1", 241,
         "Conversion failed when converting date and/or time from character string."},
        {"SELECT DATEDIFF(second, '1990-01-01', '2100-01-01')", 535,
         "The datediff function resulted in an overflow. The number of dateparts separating two "
         "date/time instances is too large. Try to use datediff with a less precise datepart."},
        {"SELECT SUM(iNum * 200000000) FROM t", 8115,
         "Arithmetic overflow error converting expression to data type int."},
        {"SELECT (SELECT iNum FROM t WHERE iNum IS NOT NULL)", 512,
         "Subquery returned more than 1 value. This is not permitted when the subquery follows "
         "=, !=, <, <= , >, >= or when the subquery is used as an expression."},
        {"SELECT cName FROM t UNION SELECT cName, iNum FROM t", 205,
         "All queries combined using a UNION, INTERSECT or EXCEPT operator must have an equal "
         "number of expressions in their target lists."},
        {"SELECT cName FROM t UNION ALL SELECT iNum FROM t", 245,
         "Conversion failed when converting the varchar value 'abc' to data type int."},
        {"SELECT cName FROM t ORDER BY 2", 108,
         "The ORDER BY position number 2 is out of range of the number of items in the select "
         "list."},
        {"INSERT INTO t (cName, nosuch) VALUES ('a', 1)", 207, "Invalid column name 'nosuch'."},
        {"SELECT cName, COUNT(*) FROM t", 8120,
         "Column 't.cName' is invalid in the select list because it is not contained in either "
         "an aggregate function or the GROUP BY clause."},
        {"SELECT COUNT(*) FROM t HAVING cName = 'abc'", 8121,
         "Column 't.cName' is invalid in the HAVING clause because it is not contained in either "
         "an aggregate function or the GROUP BY clause."},
        {"SELECT MAX(COUNT(*)) FROM t", 130,
         "Cannot perform an aggregate function on an expression containing an aggregate or a "
         "subquery."},
        {"SELECT cName FROM t WHERE COUNT(*) > 1", 147,
         "An aggregate may not appear in the WHERE clause unless it is in a subquery contained in "
         "a HAVING clause or a select list, and the column being aggregated is an outer "
         "reference."},
        {"SELECT SUM(cName) FROM t", 8117,
         "Operand data type varchar is invalid for sum operator."},
        {"SELECT cName AS n FROM t WHERE n = 'abc'", 207, "Invalid column name 'n'."},
        {"SELECT DISTINCT cName FROM t ORDER BY iNum", 145,
         "ORDER BY items must appear in the select list if SELECT DISTINCT is specified."},
        {"SELECT cName FROM t UNION SELECT cDigits FROM t ORDER BY iNum", 104,
         "ORDER BY items must appear in the select list if the statement contains a UNION, "
         "INTERSECT or EXCEPT operator."},
        {"SELECT n FROM (SELECT cName AS n FROM t ORDER BY cName) d", 1033,
         "The ORDER BY clause is invalid in views, inline functions, derived tables, subqueries, "
         "and common table expressions, unless TOP or FOR XML is also specified."},
        {"SELECT x.cName FROM t x GROUP BY cDigits", 8120,
         "Column 'x.cName' is invalid in the select list because it is not contained in either "
         "an aggregate function or the GROUP BY clause."},
        {"INSERT INTO t (dWhen) VALUES ('not a date')", 241,
         "Conversion failed when converting date and/or time from character string."},
        {"SELECT SUBSTRING('abc', 1, -1)", 537,
         "Invalid length parameter passed to the substring function."},
        {"SELECT LEFT('abc', -1)", 536, "Invalid length parameter passed to the left function."},
        {"SELECT CONVERT(varchar, GETDATE(), 7777)", 281,
         "7777 is not a valid style number when converting from datetime to a character "
         "string."},
        {"SELECT CAST(300 AS tinyint)", 8115,
         "Arithmetic overflow error converting expression to data type tinyint."},
        {"SELECT 'a' - 'b'", 8117, "Operand data type varchar is invalid for subtract operator."},
        {"SELECT -cName FROM t", 8117, "Operand data type varchar is invalid for minus operator."},
        // Decimals are doubles here: a literal a double cannot hold exactly is refused.
        {"SELECT 1234567890123456.5", 1007,
         "The number '1234567890123456.5' is out of the range for numeric representation "
         "(maximum precision 15)."},
        {"SELECT 1 WHERE 'a' LIKE 'a' ESCAPE 'xy'", 506,
         "The invalid escape character \"xy\" was specified in a LIKE predicate."},
    });
    // A failed insert leaves nothing behind.
    EXPECT_EQ(db_.Value(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 3);
}

// The data grids sort on the client with QCollator for zh_CN, case-insensitive; the engine must
// order texts the same way, its quick path for ASCII included.
TEST(TextOrder, AgreesWithTheGridsCollator) {
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const QString alphabet = QString::fromUtf8("aAbB zZ09_-.,:;!?'\"()[]{}@*/\\&#%`^+<=>|~$\t"
                                               "北京中国长城重庆阿里éÉｅ");
    QRandomGenerator random(7);
    auto text = [&] {
        QString value;
        const int length = static_cast<int>(random.bounded(6));
        for (int i = 0; i < length; ++i)
            value += alphabet[static_cast<qsizetype>(random.bounded(alphabet.size()))];
        return value;
    };
    auto sign = [](int order) {
        return (order > 0) - (order < 0);
    };
    for (int i = 0; i < 20000; ++i) {
        QString a = text();
        QString b = random.bounded(4) == 0 ? a + text() : text();
        while (a.endsWith(QLatin1Char(' ')))
            a.chop(1); // the engine ignores trailing blanks, the grid does not
        while (b.endsWith(QLatin1Char(' ')))
            b.chop(1);
        const QByteArray x = a.toUtf8();
        const QByteArray y = b.toUtf8();
        ASSERT_EQ(sign(tsql::CompareText(std::string_view(x.constData(), x.size()),
                                         std::string_view(y.constData(), y.size()))),
                  sign(collator.compare(a, b)))
            << a.toStdString() << " vs " << b.toStdString();
    }
}

TEST(ServerClock, SetServerNowStopsAndRestoresTheClock) {
    const QDateTime fixed(QDate(2001, 2, 3), QTime(4, 5, 6, 7));
    SetServerNow(fixed);
    EXPECT_EQ(ServerNow(), fixed);
    SetServerNow(std::nullopt);
    EXPECT_LE(qAbs(ServerNow().secsTo(QDateTime::currentDateTime())), 5);
}

TEST(ServerClock, EnvironmentStopsTheClockForAProcess) {
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KELVO_ENGINE_NOW"),
                       QStringLiteral("2023-07-01 08:09:10.500"));
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(TSQL_CLOCK_PROBE), {});
    ASSERT_TRUE(probe.waitForFinished(60000));
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_EQ(QString::fromLatin1(probe.readAllStandardOutput()).trimmed(),
              QStringLiteral("2023-07-01 08:09:10.500"));
}

} // namespace
} // namespace kelvo::engine::test
