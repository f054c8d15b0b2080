#include "data/TransactionGuardUnit.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempEngineDatabase.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class TransactionGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.Exec(QStringLiteral("create table T (a int)"));
        connection.ConnectionString = db.ConnectionString();
        connection.Open();
    }
    void Insert(int value) {
        QSqlQuery query(connection.Database());
        ASSERT_TRUE(query.exec(QStringLiteral("insert into T (a) values (%1)").arg(value)));
    }
    QString Rows() { return db.Scalar(QStringLiteral("select count(*) from T")); }

    TTempEngineDatabase db{TTempEngineDatabase::TSchema::Empty};
    TADOConnection connection;
};

TEST_F(TransactionGuardTest, CommitKeepsAndAnExceptionRollsBack) {
    {
        TTransactionGuard guard(connection);
        Insert(1);
        guard.Commit();
    }
    EXPECT_FALSE(connection.InTransaction());
    EXPECT_EQ(Rows(), QStringLiteral("1"));

    EXPECT_THROW(
        {
            TTransactionGuard guard(connection);
            Insert(2);
            throw std::runtime_error("second step failed");
        },
        std::runtime_error);
    EXPECT_FALSE(connection.InTransaction());
    EXPECT_EQ(Rows(), QStringLiteral("1"));
}

TEST_F(TransactionGuardTest, AnInnerGuardLeavesTheOuterTransactionToItsOwner) {
    {
        TTransactionGuard outer(connection);
        {
            TTransactionGuard inner(connection);
            Insert(1);
            inner.Commit();
        }
        EXPECT_TRUE(connection.InTransaction());
    }
    EXPECT_EQ(Rows(), QStringLiteral("0"));
}

} // namespace
