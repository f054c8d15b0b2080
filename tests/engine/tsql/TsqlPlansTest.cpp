#include "tests/engine/tsql/TsqlTestSupport.h"

#include <gtest/gtest.h>

namespace kelvo::engine::test {
namespace {

// A query the translator answers by a better plan than its plain form must give the plain
// form's answer to the row. Each table exists twice with the same rows: with the index the
// plan needs, and without any, so that each statement runs both ways against one written-out
// answer.
class TsqlPlans : public ::testing::Test {
protected:
    void SetUp() override {
        // Codes differing in case, width and trailing blanks, a char key against varchar ones,
        // NULL keys and dates, equal dates, dates on day, month and year boundaries.
        db_.Run(QStringLiteral("CREATE TABLE p (k char(3), n int)\r\n"
                               "INSERT INTO p VALUES ('a', 1)\r\nINSERT INTO p VALUES ('B ', 2)\r\n"
                               "INSERT INTO p VALUES ('c', 3)\r\nINSERT INTO p VALUES ('c', 4)\r\n"
                               "INSERT INTO p VALUES ('d', 6)\r\nINSERT INTO p VALUES (NULL, 5)\r\n"
                               "INSERT INTO p VALUES ('e', 7)\r\nINSERT INTO p VALUES ('F', 8)\r\n"
                               "INSERT INTO p VALUES ('z', 9)"));
        for (const char* table : {"q", "q_plain"}) {
            Fill(QString::fromLatin1(table), QStringLiteral("k varchar(10), d datetime, v int"),
                 {"'A', '2024-01-31 23:59:59.997', 10", "'a ', '2024-02-01', NULL",
                  "'a', '2024-02-01', 3", "'b', NULL, 7", "'b', '2023-12-31 23:59:59.997', 8",
                  "NULL, '2025-01-01', 99", "'c', NULL, 5", "'e', '2024-02-29 12:00', NULL",
                  "N'ｆ', '2024-03-01', 1"});
        }
        for (const char* table : {"r", "r_plain"}) {
            Fill(QString::fromLatin1(table),
                 QStringLiteral("k varchar(10) NOT NULL, d datetime NOT NULL"),
                 {"'A', '2024-01-31 23:59:59.997'", "'a ', '2024-02-01'", "'a', '2024-02-01'",
                  "'b', '2023-12-31 23:59:59.997'", "'e', '2024-02-29 12:00'",
                  "N'ｆ', '2024-03-01'"});
        }
        db_.Run(QStringLiteral("CREATE INDEX IX_q ON q (k, d)\r\nCREATE INDEX IX_q_d ON q (d)\r\n"
                               "CREATE INDEX IX_r ON r (k, d)"));
    }

    // The table with the given rows and two hundred more of the code 'z', an hour apart from
    // the first of January on.
    void Fill(const QString& table, const QString& columns,
              std::initializer_list<const char*> rows) {
        QStringList batch{QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns)};
        for (const char* row : rows)
            batch
                << QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, QString::fromUtf8(row));
        const bool withValue = columns.contains(QLatin1String(" v int"));
        for (int i = 0; i < 200; ++i)
            batch << QStringLiteral(
                         "INSERT INTO %1 VALUES ('z', DATEADD(hour, %2, '2024-01-01')%3)")
                         .arg(table)
                         .arg(i)
                         .arg(withValue ? QStringLiteral(", %1").arg(i) : QString());
        db_.Run(batch.join(QLatin1String("\r\n")));
    }

    static QString Render(const QVariant& value) {
        return value.isNull() ? QStringLiteral("NULL") : value.toString();
    }

    // Runs the statement over the indexed table (%1) and its plain twin and compares the rows
    // of each with the answer.
    void ExpectRows(const char* tsql, const QString& table, const char* rows) {
        for (const QString& name : {table, table + QLatin1String("_plain")}) {
            const QString statement = QString::fromUtf8(tsql).arg(name);
            try {
                const ResultSet result = db_.Run(statement);
                QStringList texts;
                for (const QVariantList& row : result.rows) {
                    QStringList values;
                    for (const QVariant& value : row)
                        values << Render(value);
                    texts << values.join(QLatin1Char('|'));
                }
                EXPECT_EQ(texts.join(QLatin1Char(';')).toStdString(), rows)
                    << statement.toStdString();
            } catch (const TsqlError& error) {
                ADD_FAILURE() << statement.toStdString() << ": " << error.what();
            }
        }
    }

    TsqlDatabase db_{false};
};

// The greatest or least value per key of a grouped LEFT JOIN: every match counts, NULLs of a
// match are no value, and a row without a match sees its expression over NULLs.
TEST_F(TsqlPlans, GroupedLeftJoinExtremesAnswerAsThePlainJoin) {
    const struct {
        const char* tsql;
        const char* table;
        const char* rows; // rows by ";", values by "|"
    } cases[] = {
        {"SELECT p.k, MAX(ISNULL(q.d, '2005-01-01')) AS m FROM p LEFT JOIN %1 q ON p.k = q.k "
         "GROUP BY p.k ORDER BY p.k",
         "q",
         "NULL|2005-01-01 00:00:00.000;a  |2024-02-01 00:00:00.000;"
         "B  |2023-12-31 23:59:59.997;c  |2005-01-01 00:00:00.000;d  |2005-01-01 00:00:00.000;"
         "e  |2024-02-29 12:00:00.000;F  |2024-03-01 00:00:00.000;z  |2024-01-09 07:00:00.000"},
        {"SELECT p.k, MIN(q.d), MAX(q.v + 1), MAX(p.n) FROM p LEFT JOIN %1 q ON q.k = p.k "
         "WHERE p.n > 1 GROUP BY p.k ORDER BY p.k",
         "q",
         "NULL|NULL|NULL|5;B  |2023-12-31 23:59:59.997|9|2;c  |NULL|6|4;d  |NULL|NULL|6;"
         "e  |2024-02-29 12:00:00.000|NULL|7;F  |2024-03-01 00:00:00.000|2|8;"
         "z  |2024-01-01 00:00:00.000|200|9"},
        {"SELECT p.k, MIN(CONVERT(char(10), q.d, 120)) FROM p LEFT JOIN %1 q ON p.k = q.k "
         "GROUP BY p.k ORDER BY p.k",
         "q",
         "NULL|NULL;a  |2024-01-31;B  |2023-12-31;c  |NULL;d  |NULL;e  |2024-02-29;"
         "F  |2024-03-01;z  |2024-01-01"},
        // A match whose value is NULL is no row without a match: 'e' has one, 'd' none.
        {"SELECT p.k, MAX(CASE WHEN q.k IS NULL THEN 'none' ELSE CONVERT(varchar(10), q.v) END) "
         "FROM p LEFT JOIN %1 q ON p.k = q.k GROUP BY p.k ORDER BY p.k",
         "q", "NULL|none;a  |3;B  |8;c  |5;d  |none;e  |NULL;F  |1;z  |99"},
        // A date that holds no NULL: the replacement counts only for a row without a match.
        {"SELECT p.k, MAX(ISNULL(r.d, '2005-01-01')), MIN(r.d) FROM p LEFT JOIN %1 r "
         "ON p.k = r.k GROUP BY p.k ORDER BY p.k",
         "r",
         "NULL|2005-01-01 00:00:00.000|NULL;"
         "a  |2024-02-01 00:00:00.000|2024-01-31 23:59:59.997;"
         "B  |2023-12-31 23:59:59.997|2023-12-31 23:59:59.997;"
         "c  |2005-01-01 00:00:00.000|NULL;d  |2005-01-01 00:00:00.000|NULL;"
         "e  |2024-02-29 12:00:00.000|2024-02-29 12:00:00.000;"
         "F  |2024-03-01 00:00:00.000|2024-03-01 00:00:00.000;"
         "z  |2024-01-09 07:00:00.000|2024-01-01 00:00:00.000"},
        // As the customer list reads it: the latest date per key, joined back to each row.
        {"SELECT x.n, y.m FROM p x LEFT JOIN (SELECT a.k, MAX(ISNULL(b.d, '2005-01-01')) AS m "
         "FROM p a LEFT JOIN %1 b ON a.k = b.k GROUP BY a.k) y ON x.k = y.k ORDER BY x.n",
         "r",
         "1|2024-02-01 00:00:00.000;2|2023-12-31 23:59:59.997;3|2005-01-01 00:00:00.000;"
         "4|2005-01-01 00:00:00.000;5|NULL;6|2005-01-01 00:00:00.000;"
         "7|2024-02-29 12:00:00.000;8|2024-03-01 00:00:00.000;9|2024-01-09 07:00:00.000"},
    };
    for (const auto& c : cases)
        ExpectRows(c.tsql, QString::fromLatin1(c.table), c.rows);
}

// A day rendering of a date compared with a text: the date's own index narrows the rows, and
// the answer stays that of comparing the texts, on day, month and year boundaries and for a
// text that is no whole day.
TEST_F(TsqlPlans, DayRenderingsComparedWithTextsAnswerAsThePlainComparison) {
    const struct {
        const char* where;
        const char* rows;
    } cases[] = {
        {"day >= '2024-01-31' AND day <= '2024-02-29'", "4|3|10"},
        {"day > '2023-12-31' AND day < '2024-01-02'", "24|0|23"},
        {"day <= '2023-12-31'", "1|8|8"},
        {"day >= '2024-03-01'", "2|1|99"},
        {"day = '2024-02-01'", "2|3|3"},
        {"day >= '2024-02'", "5|1|99"},
        {"day < '2024-01-01 '", "1|8|8"},
        {"day BETWEEN '2024-01-09' AND '2024-01-31'", "9|10|199"},
    };
    for (const auto& c : cases) {
        for (const char* definition :
             {"CONVERT(CHAR(10), d, 120)", "CONVERT(CHAR(10), DATEADD(DAY, 0, d), 120)"}) {
            const QString tsql = QStringLiteral("SELECT COUNT(*), MIN(v), MAX(v) FROM (SELECT "
                                                "day = %2, v FROM %1) x WHERE %3")
                                     .arg(QStringLiteral("%1"), QString::fromLatin1(definition),
                                          QString::fromLatin1(c.where));
            ExpectRows(tsql.toUtf8().constData(), QStringLiteral("q"), c.rows);
        }
    }
}

} // namespace
} // namespace kelvo::engine::test
