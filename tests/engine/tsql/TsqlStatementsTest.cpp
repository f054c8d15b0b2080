/*
 * Runs list, code-sequence, record-writing and system-table statements through TsqlDatabase
 * against one small data set, and checks the rows that come back. Some statements are written out
 * as literal text. Others are built by the helpers here: Parts edits the nine where parts from
 * DefaultWhereParts, CustomerList, MemoList and PlanList wrap those parts in each list's select
 * and order, DayRange builds date windows, and InsertRecord, UpdateRecord, DeleteRecord and
 * GetTopValue build CR LF joined statements with numbered named parameters. Each test gets a fresh
 * fixture whose SetUp pins the server clock to 2024-03-15 10:20:30.123 before loading the data, so
 * every relative date and generated code below follows from that instant.
 */
#include "engine/tsql/ServerClock.h"
#include "tests/engine/tsql/TsqlTestSupport.h"
#include "tests/support/ListStatements.h"

#include <gtest/gtest.h>

#include <QDateTime>

// The statements kelvocrm and dbattach send, exactly as they write them, on a small data set.

namespace kelvo::engine::test {
namespace {

using namespace list_statements;

// Holds one INSERT per line with no separators between them, so the whole text runs as a single
// batch. The dates are set against the pinned clock: the memos fall today, yesterday, 30 days back
// and 31 days back. The plans fall today, yesterday and five days back, and only the last of them
// is finished. The customer codes leave 202403002 as the highest code for March, and u1 is
// assigned to 202403001 and 202402005. The memo dated '20240213 23:00' uses the compact date form
// that the engine must also accept.
const char* const kData = R"sql(
INSERT INTO Bs_User (cUserCode, cUserName, cPwd, cRoleName) VALUES ('admin', N'管理员', 'h', 'Admin')
INSERT INTO Bs_User (cUserCode, cUserName, cPwd, cRoleName) VALUES ('u1', N'张三', 'h', 'user')
INSERT INTO Bs_User (cUserCode, cUserName, cPwd, cRoleName) VALUES ('tiavesk', N'李四', 'h', '')
INSERT INTO BS_UserPower (cUserCode, cPowerCode) VALUES ('u1', 'CRM')
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCusMemo, cCreatePsn, cCusState, cForcastMonth)
    VALUES ('202403001', N'北京甲公司', N'甲', 'm1', 'u1', N'非客户', '2024.05')
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCreatePsn)
    VALUES ('202403002', N'上海乙公司', N'乙', 'u1')
INSERT INTO Bs_Customer (cCusCode, cCusFullName, cCusName, cCreatePsn, cCusState)
    VALUES ('202402005', 'Acme Ltd', 'acme', 'admin', '')
INSERT INTO CRM_BusinessOpportunity (cBusOppCode, cCusCode, cBusOppState, cBusOppType,
    mForcastMoney, cForcastMonth, cBusOppMemo, cCreatePsnCode, dEditDate, cForcastTypeName)
    VALUES ('202401041', '202403001', N'商机客户', '', 1000.5, '2024.03', 'opp', 'u1', '2024-01-07', N'服务')
INSERT INTO CRM_BusinessOpportunity (cBusOppCode, cCusCode, cBusOppState, cBusOppType,
    mForcastMoney, cForcastMonth, cBusOppMemo, cCreatePsnCode, dEditDate, cForcastTypeName)
    VALUES ('202401040', '202403001', '', N'11-重要', NULL, NULL, NULL, 'admin', '2024-01-08', '')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('u1', '202403001')
INSERT INTO Bs_UserCustomer (cUserCode, cCusCode) VALUES ('u1', '202402005')
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
    VALUES ('202403001', N'拜访', N'2024-03-15 拜访', 'u1', '2024-03-15 09:00')
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
    VALUES ('202403001', N'三月', N'2024-02-14 三月工作计划', 'admin', '2024-02-14')
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
    VALUES ('202403001', 'old', '2024-02-13 old', 'u1', '20240213 23:00')
INSERT INTO CRM_CustomerMemo (cCusCode, cCusMemoTitle, cCusMemo, cCreatePsn, dCreateDate)
    VALUES ('202402005', 'call', '2024-03-14 call', 'admin', '2024-03-14 10:00')
INSERT INTO CRM_PlanMemo (cPlanCode, cCusCode, dPlanDate, cPlanTitle, cPlanMemo, cCreatePsn, bFinished)
    VALUES ('202403150007', '202403001', '2024-03-15', 'p1', 'p1', 'u1', 0)
INSERT INTO CRM_PlanMemo (cPlanCode, cCusCode, dPlanDate, cPlanTitle, cPlanMemo, cCreatePsn, bFinished)
    VALUES ('202403140001', '202402005', '2024-03-14', 'p2', 'p2', 'u1', 0)
INSERT INTO CRM_PlanMemo (cPlanCode, cCusCode, dPlanDate, cPlanTitle, cPlanMemo, cCreatePsn,
    bFinished, cFinishPsn, dFinishDate, cFinishMemo)
    VALUES ('202403100001', '202403001', '2024-03-10', 'p3', 'p3', 'admin', 1, 'u1', '2024-03-12 16:00', 'done')
)sql";

// The nine where parts with some of them replaced; an empty text removes a part.
QStringList Parts(std::initializer_list<std::pair<int, const char*>> changes) {
    // Changes are applied in order, so a later change to the same index wins. Each index must lie
    // in 0..8, the positions named by Part; an empty text leaves that part blank.
    QStringList parts = DefaultWhereParts();
    for (const auto& [index, text] : changes)
        parts[index] = QString::fromUtf8(text);
    return parts;
}

// Names the positions of the nine where parts, from Begin at 0 to End at 8, so changes can be
// written as {Defined1, "..."} instead of bare numbers.
enum Part { Begin, First, User, Defined1, Defined2, Defined3, Defined4, Defined5, End };

QString CustomerList(std::initializer_list<std::pair<int, const char*>> changes) {
    QStringList parts = Parts(changes);
    // Set after the changes are applied, so the customer list always opens its conditions with
    // "and(" even if a change targets Begin.
    parts[Begin] = QStringLiteral("and(");
    return AssembleStatement(CustomerSelect(), parts, CustomerOrder());
}

QString MemoList(std::initializer_list<std::pair<int, const char*>> changes) {
    // Uses the parts exactly as changed, with the memo list's own select and order around them.
    return AssembleStatement(MemoSelect(), Parts(changes), MemoOrder());
}

QString PlanList(std::initializer_list<std::pair<int, const char*>> changes) {
    // Uses the parts exactly as changed, with the plan list's own select and order around them.
    return AssembleStatement(PlanSelect(), Parts(changes), PlanOrder());
}

// Builds a closed window of whole days relative to the server date, in the style-120 text form
// yyyy-mm-dd. With the clock pinned to 2024-03-15, DayRange("dcreatedate", -30, 0) compares the
// column against '2024-02-14' and '2024-03-15', both bounds included.
QString DayRange(const char* column, int from, int to) {
    return QStringLiteral("and ((%1>=CONVERT(CHAR(10),dateadd(day,%2,getdate()),120))"
                          "and (%1<=CONVERT(CHAR(10),dateadd(day,%3,getdate()),120)))")
        .arg(QLatin1String(column))
        .arg(from)
        .arg(to);
}

// The table statement builder: one line per piece, lines joined with CR LF.
QStringList Items(const QString& list) {
    // Splits on commas and trims each piece, so "a, b" gives ["a", "b"]. A trailing comma, as in
    // "cCreatePsn,", gives an extra empty item, and an empty list gives one empty item.
    QStringList items = list.split(QLatin1Char(','));
    for (QString& item : items)
        item = item.trimmed();
    return items;
}

// Turns parallel comma lists of keys and operators, plus an optional list of values, into the
// where lines shared by the update, delete and top-value builders. For example, keys
// "cUserCode,cCusCode" with operators "=,=" give "Where (1=1)", " and (cUserCode = :cUserCode1)"
// and " and (cCusCode = :cCusCode2)".
QStringList KeyWhere(const QString& keys, const QString& operators, const QStringList& values) {
    QStringList lines;
    // With no keys the statement gets no where clause at all, so it acts on every row of the
    // table.
    if (keys.trimmed().isEmpty())
        return lines;
    // The constant first condition lets every key line start with " and" whatever its position.
    lines << QStringLiteral("Where (1=1)");
    const QStringList fields = Items(keys);
    const QStringList ops = Items(operators);
    for (qsizetype k = 0; k < fields.size(); ++k) {
        const QString& f = fields[k];
        // QStringList::value returns an empty string past the end, so a key with no matching
        // operator or value takes the empty branches below instead of failing here.
        const QString o = ops.value(k);
        const QString v = values.value(k);
        // The first match wins. An operator other than "in" binds a parameter named after the key
        // and its 1-based position. "in" pastes the ready list from values, with no parameter. A
        // key without an operator is used as a condition of its own, as in "cCusState is null". An
        // empty key with a non-blank value pastes the value as the condition. A line where all
        // three are empty is dropped.
        if (!o.isEmpty() && o != QLatin1String("in"))
            lines << QStringLiteral(" and (%1 %2 :%1%3)").arg(f, o).arg(k + 1);
        else if (o == QLatin1String("in"))
            lines << QStringLiteral(" and (%1 %2 (%3))").arg(f, o, v);
        else if (!f.isEmpty())
            lines << QStringLiteral(" and (%1)").arg(f);
        else if (!v.trimmed().isEmpty())
            lines << QStringLiteral(" and (%1)").arg(v);
    }
    // Returned unjoined so each caller can append the lines to its own and join everything once.
    return lines;
}

// For table "T" and fields "a,b" the lines are "Insert into T", "(a,b)", "Values", "(:a1," and
// ":b2)", joined with CR LF. The first placeholder opens the bracket, the last one closes it, and
// each placeholder takes its field's 1-based position. Values are then passed in that same order.
QString InsertRecord(const QString& table, const QString& fields) {
    QStringList lines{QStringLiteral("Insert into ") + table, QStringLiteral("(%1)").arg(fields),
                      QStringLiteral("Values")};
    const QStringList items = Items(fields);
    for (qsizetype k = 0; k < items.size(); ++k)
        lines << (k == 0 ? QStringLiteral("(") : QString()) + QLatin1Char(':') + items[k] +
                     QString::number(k + 1) +
                     (k + 1 < items.size() ? QStringLiteral(",") : QStringLiteral(")"));
    return lines.join(QLatin1String("\r\n"));
}

// Numbers the set fields from 1, and KeyWhere numbers the keys from 1 again. Fields
// "cUserName,cPwd" with key "cUserCode" therefore give ":cUserName1", ":cPwd2" and then
// ":cUserCode1". The tests pass field values first, then key values, in placeholder order.
QString UpdateRecord(const QString& table, const QString& fields, const QString& keys,
                     const QString& operators, const QStringList& keyValues = {}) {
    QStringList lines{QStringLiteral("Update ") + table, QStringLiteral("Set")};
    const QStringList items = Items(fields);
    for (qsizetype k = 0; k < items.size(); ++k)
        lines << items[k] + QLatin1String("=:") + items[k] + QString::number(k + 1) +
                     (k + 1 < items.size() ? QStringLiteral(",") : QString());
    lines << KeyWhere(keys, operators, keyValues);
    return lines.join(QLatin1String("\r\n"));
}

QString DeleteRecord(const QString& table, const QString& keys, const QString& operators,
                     const QStringList& keyValues = {}) {
    QStringList lines{QStringLiteral("Delete  "), QStringLiteral("From ") + table};
    lines << KeyWhere(keys, operators, keyValues);
    return lines.join(QLatin1String("\r\n"));
}

QString GetTopValue(const QString& table, const QString& select, const QString& keys,
                    const QString& operators, const QStringList& keyValues = {}) {
    // Used for single-value lookups. With empty keys it reads the top row of the whole source,
    // which is how the opportunity code below is fetched.
    QStringList lines{QStringLiteral("Select top 1"), select, QStringLiteral("From ") + table};
    lines << KeyWhere(keys, operators, keyValues);
    return lines.join(QLatin1String("\r\n"));
}

// Takes the three characters at positions 7..9 of every opportunity code, whatever month the code
// carries. For example, '202401041' gives '041', which beats '040'. Adding 1001 gives 1042 and the
// text '1042'; with no opportunities the max is NULL, becomes 0, and gives '1001'.
const QString kOppCodeTable = QStringLiteral(
    "(SELECT  CAST((Isnull(MAX(Substring(cBusOppCode,7,3)),0))+1001 as varchar(4)) as MaxId  "
    "From CRM_BusinessOpportunity) a");
// Prefixes the last three digits of MaxId with the current yyyymm from style 112. At 2024-03-15
// that is '202403' plus '042', so the next opportunity code is '202403042'.
const QString kOppCodeSelect = QStringLiteral(
    "Substring(CONVERT(VARCHAR(12),Getdate(),112),1,6)+RIGHT(MaxId,3) As cBusOppCode");

// Takes the highest 4-digit counter among plan codes whose first 8 characters equal day, adds
// 10001, and drops the leading 1. On 20240315 the only code is '202403150007', so '0007' gives
// 10008 and then '0008'. A day with no plans takes ISNULL's 0, giving 10001 and then '0001'.
QString PlanCode(const QString& day) {
    return QStringLiteral("SELECT Substring(Cast(Isnull(max(substring(cPlanCode,9,4)),0)+10001 as "
                          "varchar (5)),2,4) as MaxId\rFROM   crm_planmemo \rWHERE  "
                          "Substring(cplancode,1,8) = '%1'")
        .arg(day);
}

// Gives each test its own database, loaded with kData against a pinned clock. The fixture also
// offers Run and Texts, which turn engine errors into test failures that name the statement.
class TsqlStatements : public ::testing::Test {
protected:
    void SetUp() override {
        // Pinned before the data is loaded, so columns filled from the server time are already at
        // this instant. Every getdate in the statements, and every expected date and code in the
        // tests, is computed from it.
        SetServerNow(QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30, 123)));
        // The attach tool's system tables exist on the embedded engine only.
        if (!db_.OnPostgreSql())
            db_.RunSqlite(QStringLiteral(
                "ATTACH DATABASE ':memory:' AS master;"
                "CREATE TABLE master.sysdatabases (name TEXT COLLATE TSQL, dbid INTEGER, filename "
                "TEXT);"
                "INSERT INTO master.sysdatabases VALUES ('master', 1, '/i/master.mdf'),"
                "('kelvocrm', 5, '/i/kelvocrm.mdf'), ('userdb', 6, '/i/userdb.mdf');"
                "CREATE TABLE sysfiles (fileid INTEGER, name TEXT COLLATE TSQL, filename TEXT);"
                "INSERT INTO sysfiles VALUES (1, 'kelvocrm_Data', '/i/kelvocrm.mdf'), (2, "
                "'kelvocrm_Log', '/i/kelvocrm_log.ldf');"));
        // Runs after the system tables are attached, so the data batch and any later statement see
        // both.
        db_.Run(QString::fromUtf8(kData));
    }
    // Clears the pin so the next test, or other suites, do not inherit a fixed server time.
    void TearDown() override { SetServerNow(std::nullopt); }

    // Values bind to the statement's parameters in the order they appear.
    ResultSet Run(const QString& tsql, const QVariantList& values = {}) {
        try {
            return db_.Run(tsql, values);
        } catch (const TsqlError& error) {
            ADD_FAILURE() << error.what() << " (line " << error.Line() << ") in\n"
                          << tsql.toStdString();
            // An empty ResultSet makes later column checks fail on their own instead of crashing.
            return {};
        }
    }

    // Turns one column into text for list comparisons. NULL becomes the word NULL, so a NULL and
    // an empty string give different expectations.
    QStringList Texts(const QString& tsql, const char* column) {
        QStringList texts;
        for (const QVariant& value : Run(tsql).Column(QString::fromLatin1(column)))
            texts << (value.isNull() ? QStringLiteral("NULL") : value.toString());
        return texts;
    }

    // Created anew for each test, so changes made by one test never reach another.
    TsqlDatabase db_;
};

// The customer list shows one row per opportunity for customers that have one, and one plain row
// for customers without. 202403001 has two opportunities and so appears twice, while 202402005 and
// 202403002 appear once each.
TEST_F(TsqlStatements, CustomerListMergesOpportunitiesAndLastContact) {
    const ResultSet list = Run(CustomerList({}));
    EXPECT_EQ(list.Column(QStringLiteral("cCusCode")),
              (QVariantList{QStringLiteral("202403001"), QStringLiteral("202402005"),
                            QStringLiteral("202403002"), QStringLiteral("202403001")}));
    // maxdate is the day of the customer's latest memo. 202403002 has no memos and shows
    // 2005-01-01 instead.
    EXPECT_EQ(list.Column(QStringLiteral("maxdate")),
              (QVariantList{QStringLiteral("2024-03-15"), QStringLiteral("2024-03-14"),
                            QStringLiteral("2005-01-01"), QStringLiteral("2024-03-15")}));
    // This is the daydiff of 202403002, counted from 2005-01-01 to the pinned day. The other rows
    // give 0 for a memo today and 1 for a memo yesterday.
    const qlonglong since2005 = QDate(2005, 1, 1).daysTo(QDate(2024, 3, 15));
    EXPECT_EQ(list.Column(QStringLiteral("daydiff")), (QVariantList{0LL, 1LL, since2005, 0LL}));
    // An opportunity's empty state shows the customer's; its NULL month wins over the customer's.
    EXPECT_EQ(list.Column(QStringLiteral("cCusState")),
              (QVariantList{QString::fromUtf8("商机客户"), QString(), QVariant(),
                            QString::fromUtf8("非客户")}));
    // Only the first opportunity has a forecast month. The second opportunity has NULL, and its
    // row shows NULL even though the customer row holds '2024.05'.
    EXPECT_EQ(list.Column(QStringLiteral("cForcastMonth")),
              (QVariantList{QStringLiteral("2024.03"), QVariant(), QVariant(), QVariant()}));
    // The last row comes from the opportunity whose type is '11-重要', which shows up as the
    // customer grade.
    EXPECT_EQ(list.Column(QStringLiteral("cCusGrade")).last().toString(),
              QString::fromUtf8("11-重要"));
    // The first row joins the customer memo 'm1' and the opportunity memo 'opp' with a carriage
    // return.
    EXPECT_EQ(list.Column(QStringLiteral("cCusMemo")).first().toString(),
              QStringLiteral("m1\ropp"));
    // The opportunity creator's code is shown as that user's name from Bs_User.
    EXPECT_EQ(list.Column(QStringLiteral("cBusOppCreatePsnName")).first().toString(),
              QString::fromUtf8("张三"));
    EXPECT_DOUBLE_EQ(list.Column(QStringLiteral("mForcastMoney")).first().toDouble(), 1000.5);
}

// Each entry replaces one where part with text as the list screen writes it. The entry then names
// the customer codes expected back, in list order.
TEST_F(TsqlStatements, CustomerListFilters) {
    // Restricts the list to customers assigned to u1, which are 202403001 and 202402005. The state
    // check after it keeps all three of their rows in this data.
    const char* restricted = "and (cCusCode in (Select cCusCode from bs_userCustomer\rwhere "
                             "cUserCode ='u1')\rand (cCusState not like '%成交客户%' or cCusState "
                             "not like '%尾款客户%'))";
    struct Filter {
        QString statement;
        QStringList codes;
    };
    const QString c1 = QStringLiteral("202403001"), c2 = QStringLiteral("202403002"),
                  c3 = QStringLiteral("202402005");
    // The first two state filters split the rows. 202402005 has the state '' and 202403002 has
    // NULL, so ISNULL matches both to ''. Only the first 202403001 row carries the opportunity's
    // state '商机客户'.
    const Filter filters[] = {
        {CustomerList({{User, restricted}}), {c1, c3, c1}},
        {CustomerList({{Defined1, "and isnull(cCusState,'') =''"}}), {c3, c2}},
        {CustomerList({{Defined1, "and isnull(cCusState,'') ='商机客户'"}}), {c1}},
        {CustomerList({{Defined1, "\rAnd(\r((cCusName like '%甲%')\ror "
                                  "(dbo.KELVO_Fn_GetPy(cCusName) like '%甲%')))"}}),
         {c1, c1}},
        {CustomerList({{Defined1, "\rAnd(\r((cCusFullName like '%BJ%')\ror "
                                  "(dbo.KELVO_Fn_GetPy(cCusFullName) like '%BJ%')))"}}),
         {c1, c1}},
        {CustomerList(
             {{Defined1, "\rAnd((\r((cCusName like '%acme%')\ror (dbo.KELVO_Fn_GetPy(cCusName) "
                         "like '%acme%'))\ror\r\r((cCusFullName like '%乙%')\ror "
                         "(dbo.KELVO_Fn_GetPy(cCusFullName) like '%乙%'))))"}}),
         {c3, c2}},
        {CustomerList({{Defined1, "\rAnd((1=1))"}}), {c1, c3, c2, c1}},
        {CustomerList({{Defined1, ""}}), {c1, c3, c2, c1}},
        {CustomerList({{Defined2, "and isnull(cForcastMonth,'') ='2024.03'"}}), {c1}},
        {CustomerList({{Defined2, "and isnull(cForcastMonth,'') <='2024.04'"}}), {c1, c3, c2, c1}},
        {CustomerList({{Defined2, "and isnull(cForcastMonth,'') >='2024.01'"}}), {c1}},
        {CustomerList({{Defined2, "and (isnull(cForcastMonth,'') >='2024.01' and "
                                  "isnull(cForcastMonth,'') <='2024.12')"}}),
         {c1}},
        {CustomerList({{Defined3, "and (cCusGrade='11-重要')"}}), {c1}},
        {CustomerList({{Defined3, "and (cCusGrade='')"}}), {}},
    };
    for (const Filter& filter : filters) {
        QStringList codes;
        for (const QVariant& code : Run(filter.statement).Column(QStringLiteral("cCusCode")))
            codes << code.toString();
        // The statement is printed with the failure, so a wrong entry can be found among the many
        // in one loop.
        EXPECT_EQ(codes, filter.codes) << filter.statement.toStdString();
    }
}

// Each code query must continue its own sequence from the loaded data, with the clock at
// 2024-03-15.
TEST_F(TsqlStatements, CodeQueriesContinueTheirSequences) {
    // The highest March customer code is 202403002, so the next one is 202403003.
    EXPECT_EQ(db_.Value(CustomerCode()).toString(), QStringLiteral("202403003"));
    // The highest counter among all opportunity codes is 041, under the month 202401, and the next
    // code takes the current month: 202403042.
    EXPECT_EQ(db_.Value(GetTopValue(kOppCodeTable, kOppCodeSelect, {}, {})).toString(),
              QStringLiteral("202403042"));
    // The existing plan 202403150007 leads to 0008, while a day without plans starts at 0001.
    EXPECT_EQ(db_.Value(PlanCode(QStringLiteral("20240315"))).toString(), QStringLiteral("0008"));
    EXPECT_EQ(db_.Value(PlanCode(QStringLiteral("20240316"))).toString(), QStringLiteral("0001"));
    // A month without customers starts at 001, whatever earlier months hold.
    SetServerNow(QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
    // Even though 202403002 is the highest code overall, April begins again at 001.
    EXPECT_EQ(db_.Value(CustomerCode()).toString(), QStringLiteral("202404001"));
}

// Each entry sets where parts for the memo list and names the dcreatedate values expected back, in
// list order.
TEST_F(TsqlStatements, MemoListPeriodsAndFilters) {
    const char* restricted = "and (cCusCode in (Select cCusCode from bs_userCustomer\rwhere "
                             "cUserCode ='u1'))";
    struct Filter {
        QString statement;
        QStringList dates;
    };
    const QString today = QStringLiteral("2024-03-15"), yesterday = QStringLiteral("2024-03-14"),
                  d30 = QStringLiteral("2024-02-14"), d31 = QStringLiteral("2024-02-13");
    // At 2024-03-15 this covers 2024-02-14 through 2024-03-15. The memo on 2024-02-13 falls just
    // outside, while the one on 2024-02-14 is kept.
    const QString thisMonth = DayRange("dcreatedate", -30, 0);
    // Covers 2024-03-01 through 2024-03-07, a span with no memos in the data.
    const QString lastWeek = DayRange("dcreatedate", -14, -8);
    // Both bounds are 2024-03-14, so only yesterday's memo matches.
    const QString yesterdayRange = DayRange("dcreatedate", -1, -1);
    // The built conditions are held as UTF-8 bytes because the change lists take const char*.
    // These arrays must stay alive while filters is built.
    const QByteArray thisMonthText = thisMonth.toUtf8();
    const QByteArray lastWeekText = lastWeek.toUtf8();
    const QByteArray yesterdayText = yesterdayRange.toUtf8();
    const Filter filters[] = {
        {MemoList({{Defined1, "and (cCusCode='202403001')"}}), {today, d30, d31}},
        {MemoList({{User, restricted}, {Defined1, "and (cCusCode='202403001')"}}),
         {today, d30, d31}},
        {MemoList({{User, "and (cCusCode in (Select cCusCode from bs_userCustomer\rwhere "
                          "cUserCode ='nobody'))"}}),
         {}},
        {MemoList({{Defined1, thisMonthText.constData()}}), {today, yesterday, d30}},
        {MemoList({{Defined1, yesterdayText.constData()}}), {yesterday}},
        {MemoList({{Defined1, lastWeekText.constData()}}), {}},
        {MemoList(
             {{Defined1, thisMonthText.constData()}, {Defined3, "and (cCusCode='202402005')"}}),
         {yesterday}},
        {MemoList({{Defined1, "and (1=1)"}, {Defined2, "and (cUserName='管理员')"}}),
         {yesterday, d30}},
        {MemoList({{Defined1, "and (1=1)"}, {Defined2, ""}, {Defined3, ""}}),
         {today, yesterday, d30, d31}},
        {MemoList({{Defined1, "and (cCusMemo like '%月%工作%计划%'\ror cCusMemo like "
                              "'%月%工作%总结%'\ror cCusMemo like '%月%工作%目标%')"}}),
         {d30}},
        {MemoList({{Defined1, "and (cCusMemo like '%季%工作%计划%'\ror cCusMemo like "
                              "'%季%工作%总结%'\ror cCusMemo like '%季%工作%目标%')"}}),
         {}},
        {MemoList({{Defined1, "and (cCusMemo like '%年%工作%计划%'\ror cCusMemo like "
                              "'%年%工作%总结%'\ror cCusMemo like '%年%工作%目标%')"}}),
         {}},
    };
    for (const Filter& filter : filters)
        EXPECT_EQ(Texts(filter.statement, "dcreatedate"), filter.dates)
            << filter.statement.toStdString();
    // Besides the date-only column dcreatedate, the list carries the full timestamp in
    // dcreatedate2 and the customer's full name.
    const ResultSet memo = Run(MemoList({{Defined1, "and (cCusCode='202403001')"}}));
    EXPECT_EQ(memo.Column(QStringLiteral("dcreatedate2")).first().toString(),
              QStringLiteral("2024-03-15 09:00:00.000"));
    EXPECT_EQ(memo.Column(QStringLiteral("ccusfullname")).first().toString(),
              QString::fromUtf8("北京甲公司"));
}

// Checks the plan list's labels for bFinished, its day difference, and its order, then runs each
// period and user filter as a table.
TEST_F(TsqlStatements, PlanListStatesPeriodsAndOrder) {
    // With the First part set to the open-plan label, only the two unfinished plans remain.
    // DayDiff is -1 for the plan dated 2024-03-14 and 0 for today's plan.
    const ResultSet open = Run(PlanList({{First, "(bFinished='未完成')"}}));
    EXPECT_EQ(open.Column(QStringLiteral("cplantitle")),
              (QVariantList{QStringLiteral("p2"), QStringLiteral("p1")}));
    EXPECT_EQ(open.Column(QStringLiteral("DayDiff")), (QVariantList{-1LL, 0LL}));

    // With default parts all three plans come back, in plan-date order from 2024-03-10 to
    // 2024-03-15. The finished plan comes first and has a NULL DayDiff.
    const ResultSet all = Run(PlanList({}));
    EXPECT_EQ(all.Column(QStringLiteral("cplantitle")),
              (QVariantList{QStringLiteral("p3"), QStringLiteral("p2"), QStringLiteral("p1")}));
    EXPECT_EQ(all.Column(QStringLiteral("bfinished")),
              (QVariantList{QString::fromUtf8("已完成"), QString::fromUtf8("未完成"),
                            QString::fromUtf8("未完成")}));
    EXPECT_EQ(all.Column(QStringLiteral("DayDiff")).first(), QVariant());
    // dfinishdate is shown as a date without a time. An unfinished plan's value is empty once
    // trimmed.
    EXPECT_EQ(all.Column(QStringLiteral("dfinishdate")).first().toString(),
              QStringLiteral("2024-03-12"));
    EXPECT_EQ(all.Column(QStringLiteral("dfinishdate")).last().toString().trimmed(), QString());
    // The finisher's code becomes the user's name, and plans without a finisher show an empty
    // string rather than NULL.
    EXPECT_EQ(all.Column(QStringLiteral("cfinishpsn")),
              (QVariantList{QString::fromUtf8("张三"), QString(), QString()}));
    EXPECT_EQ(all.Column(QStringLiteral("ccreatepsn")).first().toString(),
              QString::fromUtf8("管理员"));

    struct Filter {
        QString statement;
        QStringList titles;
    };
    // Today is 2024-03-15, so only p1 matches.
    const QByteArray today = DayRange("dPlanDate", 0, 0).toUtf8();
    // Covers 2024-03-08 through 2024-03-22, which includes all three plans.
    const QByteArray week = DayRange("dPlanDate", -7, 7).toUtf8();
    // Ends at 2024-03-14, so p3 on the 10th and p2 on the 14th match.
    const QByteArray past = DayRange("dPlanDate", -3000, -1).toUtf8();
    // Starts at 2024-03-15, so only p1 matches.
    const QByteArray future = DayRange("dPlanDate", 0, 3000).toUtf8();
    // Covers 2024-01-13 through 2024-02-13, before any plan date.
    const QByteArray lastMonth = DayRange("dPlanDate", -62, -31).toUtf8();
    const Filter filters[] = {
        {PlanList({{First, "(bFinished='已完成')"}}), {QStringLiteral("p3")}},
        {PlanList({{User, "and(cUserCode='u1')"}}), {QStringLiteral("p2"), QStringLiteral("p1")}},
        {PlanList({{Defined1, today.constData()}}), {QStringLiteral("p1")}},
        {PlanList({{Defined1, week.constData()}}),
         {QStringLiteral("p3"), QStringLiteral("p2"), QStringLiteral("p1")}},
        {PlanList({{Defined1, past.constData()}}), {QStringLiteral("p3"), QStringLiteral("p2")}},
        {PlanList({{Defined1, future.constData()}}), {QStringLiteral("p1")}},
        {PlanList({{Defined1, lastMonth.constData()}}), {}},
        {PlanList({{Defined2, "and (cCusCode ='202402005')"}}), {QStringLiteral("p2")}},
        {PlanList({{Defined3, "and (cCreatePsn='张三')"}}),
         {QStringLiteral("p2"), QStringLiteral("p1")}},
        {PlanList({{Defined1, "and (1=1)"}, {Defined2, "and (1=1)"}, {Defined3, ""}}),
         {QStringLiteral("p3"), QStringLiteral("p2"), QStringLiteral("p1")}},
        // A plan on the day named is neither after it nor before it.
        {PlanList({{Defined1, "and (dPlanDate>CONVERT(CHAR(10),dateadd(day,-1,getdate()),120))"}}),
         {QStringLiteral("p1")}},
        {PlanList({{Defined1, "and (dPlanDate<CONVERT(CHAR(10),dateadd(day,-1,getdate()),120))"}}),
         {QStringLiteral("p3")}},
        {PlanList({{First, "(bFinished<>'未完成')"}}), {QStringLiteral("p3")}},
    };
    for (const Filter& filter : filters)
        EXPECT_EQ(Texts(filter.statement, "cplantitle"), filter.titles)
            << filter.statement.toStdString();
}

// A server may keep a query's plan: a table made again with other columns is read as it is now.
TEST_F(TsqlStatements, AQueryReadAgainSeesItsTableAsItIsNow) {
    // The first round fixes the table's shape as a single int column. The later rounds recreate
    // Probe with other columns and must not read through the first shape.
    Run(QStringLiteral("CREATE TABLE Probe (a int)"));
    Run(QStringLiteral("INSERT INTO Probe (a) VALUES (1)"));
    EXPECT_EQ(Run(QStringLiteral("SELECT * FROM Probe")).Column(QStringLiteral("a")),
              (QVariantList{1LL}));
    Run(QStringLiteral("DROP TABLE Probe"));
    Run(QStringLiteral("CREATE TABLE Probe (a int, b varchar(5))"));
    Run(QStringLiteral("INSERT INTO Probe (a, b) VALUES (2, 'x')"));
    EXPECT_EQ(Run(QStringLiteral("SELECT * FROM Probe")).Column(QStringLiteral("b")),
              (QVariantList{QStringLiteral("x")}));
    // Inside a transaction the dropped and recreated table must already read as the new empty
    // shape. After the commit its single row is visible.
    Run(QStringLiteral("BEGIN TRANSACTION"));
    Run(QStringLiteral("DROP TABLE Probe"));
    Run(QStringLiteral("CREATE TABLE Probe (c int)"));
    EXPECT_TRUE(Run(QStringLiteral("SELECT * FROM Probe")).Column(QStringLiteral("c")).isEmpty());
    Run(QStringLiteral("INSERT INTO Probe (c) VALUES (3)"));
    Run(QStringLiteral("COMMIT TRANSACTION"));
    EXPECT_EQ(Run(QStringLiteral("SELECT * FROM Probe")).Column(QStringLiteral("c")),
              (QVariantList{3LL}));
}

// Writes a customer and its memos with the statements the customer screens send. Parameters bind
// by position even though they carry names.
TEST_F(TsqlStatements, CustomerRecordsAndMemosAreWritten) {
    Run(QStringLiteral("insert into Bs_Customer\r([cCusCode], [cCusFullName], "
                       "[cCusName],[cCusMemo],[cCreatePsn])\rvalues(:cCusCode,:cCusFullName,:"
                       "cCusName,:cCusMemo,:cCreatePsn)"),
        {QStringLiteral("202403003"), QStringLiteral("New Co"), QStringLiteral("new"),
         QStringLiteral("memo"), QStringLiteral("u1")});
    Run(QStringLiteral("insert into Bs_UserCustomer\r([cCusCode], "
                       "[cUserCode])\rvalues(:cCusCode,:cUserCode)"),
        {QStringLiteral("202403003"), QStringLiteral("u1")});
    // The insert gives no creation date, yet the row gets the pinned server time with
    // milliseconds.
    EXPECT_EQ(db_.Value(QStringLiteral("select dCreateDate from Bs_Customer where cCusCode = "
                                       "'202403003'"))
                  .toString(),
              QStringLiteral("2024-03-15 10:20:30.123"));
    // The new 202403003 pushes the next customer code to 202403004.
    EXPECT_EQ(db_.Value(CustomerCode()).toString(), QStringLiteral("202403004"));

    Run(QStringLiteral("UPDATE  BS_Customer \rSET\rccusmemo =:cCusMemo\r,cCusFullName "
                       "=:cCusFullName\r,cCusName =:cCusName\rWHERE  ccuscode = '202403003'"),
        {QStringLiteral("m2"), QStringLiteral("Newer Co"), QStringLiteral("newer")});
    Run(QStringLiteral("UPDATE  BS_Customer \rSET    ccusmemo = :cCusMemo\rWHERE  ccuscode = "
                       "'202403003'"),
        {QStringLiteral("m3")});
    // A NULL money value and an empty month are both stored. The read below shows the money as
    // NULL.
    Run(QStringLiteral("UPDATE  BS_Customer SET    mforcastmoney = :mforcastmoney, cForcastMonth "
                       "= :cForcastMonth WHERE  ccuscode = :ccuscode"),
        {QVariant(), QString(), QStringLiteral("202403003")});
    // The last of the three updates to ccusmemo wins, so the memo reads 'm3' below.
    Run(QString::fromUtf8("Update BS_Customer Set cCusGrade='02-跟进中' where cCusCode "
                          "='202403003'"));
    Run(QString::fromUtf8("Update BS_Customer Set cCusState='非客户' where cCusCode "
                          "='202403003'"));
    const ResultSet customer = Run(QStringLiteral(
        "select cCusFullName, cCusMemo, mForcastMoney, cCusGrade, cCusState from Bs_Customer "
        "where cCusCode = '202403003'"));
    ASSERT_EQ(customer.rows.size(), 1u);
    EXPECT_EQ(customer.rows[0],
              (QVariantList{QStringLiteral("Newer Co"), QStringLiteral("m3"), QVariant(),
                            QString::fromUtf8("02-跟进中"), QString::fromUtf8("非客户")}));

    Run(QStringLiteral("INSERT INTO CRM_CustomerMemo           (ccuscode,             "
                       "ccusmemotitle,             ccusmemo,             ccreatepsn) VALUES     "
                       "(:cCusCode,             :ccusmemotitle,             :ccusmemo,            "
                       " :ccreatepsn)"),
        {QStringLiteral("202403003"), QStringLiteral("t"), QStringLiteral("2024-03-15 first"),
         QStringLiteral("u1")});
    // Same insert with an extra cPlanMemoAutoId column, so the two rows differ only in what they
    // link to.
    Run(QStringLiteral("INSERT INTO CRM_CustomerMemo           (ccuscode,             "
                       "ccusmemotitle,             ccusmemo,             "
                       "ccreatepsn,cPlanMemoAutoId) VALUES     (:cCusCode,             "
                       ":ccusmemotitle,             :ccusmemo,             "
                       ":ccreatepsn,:cPlanMemoAutoId)"),
        {QStringLiteral("202403003"), QStringLiteral("t2"), QStringLiteral("done"),
         QStringLiteral("u1"), QStringLiteral("1")});
    // The smaller AutoId is the first memo inserted for 202403003, which the two updates then
    // edit.
    const QVariant id = db_.Value(
        QStringLiteral("select min(AutoId) from CRM_CustomerMemo where cCusCode = '202403003'"));
    Run(QStringLiteral("UPDATE  CRM_CustomerMemo \rSET    ccusmemo = "
                       ":cCusMemo\r,ccusmemotitle=:ccusmemotitle\rWHERE  ccuscode = "
                       "'202403003'\rAnd AutoId='%1'")
            .arg(id.toString()),
        {QStringLiteral("2024-03-15 edited"), QStringLiteral("edited")});
    // Appends to the stored memo with two CR LF pairs built from char(13) and char(10). This gives
    // 'edited' followed by a blank line and the new text.
    Run(QStringLiteral("UPDATE CRM_CustomerMemo \rSET    ccusmemo = cCusmemo "
                       "+char(13)+char(10)+char(13)+char(10)+:cCusMemo\rWHERE  ccuscode = "
                       "'202403003'\rAnd AutoId='%1'")
            .arg(id.toString()),
        {QStringLiteral("2024-03-16 more")});
    const ResultSet memo =
        Run(QStringLiteral("select cCusMemo, cCusMemoTitle, dCreateDate from CRM_CustomerMemo "
                           "where AutoId = %1")
                .arg(id.toString()));
    // The creation date again comes from the pinned clock, since neither memo insert named
    // dCreateDate.
    EXPECT_EQ(memo.rows.at(0),
              (QVariantList{QStringLiteral("2024-03-15 edited\r\n\r\n2024-03-16 more"),
                            QStringLiteral("edited"), QStringLiteral("2024-03-15 10:20:30.123")}));
}

// Runs the builders' own CR LF statements with values in placeholder order. Field values come
// first and key values last.
TEST_F(TsqlStatements, BuilderStatementsRunWithNamedParameters) {
    Run(InsertRecord(QStringLiteral("BS_User"),
                     QStringLiteral("cUserCode,cUserName,cPwd,cRoleName")),
        {QStringLiteral("u2"), QStringLiteral("Wang"), QStringLiteral("pw"),
         QStringLiteral("user")});
    // The key value 'U2' still finds the row inserted as 'u2', so key comparison here ignores
    // case.
    Run(UpdateRecord(QStringLiteral("BS_User"), QStringLiteral("cUserName,cPwd,cRoleName"),
                     QStringLiteral("cUserCode"), QStringLiteral("=")),
        {QStringLiteral("Wang Wu"), QStringLiteral("pw2"), QStringLiteral("admin"),
         QStringLiteral("U2")});
    // Value reads the first column of the first row, cUserCode, and the clause after the CR line
    // break matches nothing.
    EXPECT_EQ(db_.Value(QStringLiteral("Select * from BS_User where cUserCode='u2'\ror cUserName "
                                       "='nobody'"))
                  .toString(),
              QStringLiteral("u2"));
    EXPECT_EQ(db_.Value(QStringLiteral("select top 1 cRoleName from BS_User where "
                                       "cUserCode='U2'"))
                  .toString(),
              QStringLiteral("admin"));
    // With one key and one operator the delete removes just the user u2, so the lookup after it
    // finds no row.
    Run(DeleteRecord(QStringLiteral("BS_User"), QStringLiteral("cUserCode"), QStringLiteral("=")),
        {QStringLiteral("u2")});
    EXPECT_FALSE(db_.Value(QStringLiteral("Select * from BS_User where cUserCode='u2'")).isValid());

    Run(InsertRecord(QStringLiteral("BS_UserCustomer"), QStringLiteral("cUserCode,cCusCode")),
        {QStringLiteral("tiavesk"), QStringLiteral("202403002")});
    // Two keys with two operators give two bound conditions. This removes only the row just
    // inserted and brings the count back to the loaded 2.
    Run(DeleteRecord(QStringLiteral("BS_UserCustomer"), QStringLiteral("cUserCode,cCusCode"),
                     QStringLiteral("=,=")),
        {QStringLiteral("tiavesk"), QStringLiteral("202403002")});
    EXPECT_EQ(db_.Value(QStringLiteral("select count(*) from Bs_UserCustomer")).toInt(), 2);

    const QString oppFields = QStringLiteral(
        "cBusOppCode,cCusCode,cBusOppState,cBusOppType,mForcastMoney,cForcastMonth,cBusOppMemo,"
        "cCreatePsnCode,dEditDate,cForcastTypeName");
    // Inserts opportunity 202403042 with ten fields numbered 1..10. The update below then binds
    // eight fields, followed by the two keys.
    Run(InsertRecord(QStringLiteral("CRM_BusinessOpportunity"), oppFields),
        {QStringLiteral("202403042"), QStringLiteral("202403002"), QString::fromUtf8("目标客户"),
         QString(), 2000.0, QStringLiteral("2024.06"), QStringLiteral("memo"), QStringLiteral("u1"),
         QStringLiteral("2024-03-15"), QString::fromUtf8("销售Q7")});
    Run(UpdateRecord(QStringLiteral("CRM_BusinessOpportunity"),
                     QStringLiteral("cBusOppState,cBusOppType,mForcastMoney,cForcastMonth,"
                                    "cBusOppMemo,cCreatePsnCode,dEditDate,cForcastTypeName"),
                     QStringLiteral("cBusOppCode,cCusCode"), QStringLiteral("=,=")),
        {QString::fromUtf8("成交客户"), QString(), 2500.0, QStringLiteral("2024.07"),
         QStringLiteral("memo2"), QStringLiteral("admin"), QStringLiteral("2024-03-16"), QString(),
         QStringLiteral("202403042"), QStringLiteral("202403002")});
    Run(UpdateRecord(QStringLiteral("CRM_BusinessOpportunity"), QStringLiteral("cBusOppType"),
                     QStringLiteral("cBusOppCode,cCusCode"), QStringLiteral("=,=")),
        {QString::fromUtf8("16-已签"), QStringLiteral("202403042"), QStringLiteral("202403002")});
    const ResultSet opp = Run(QStringLiteral(
        "select cBusOppState, cBusOppType, mForcastMoney, dEditDate from CRM_BusinessOpportunity "
        "where cBusOppCode = '202403042'"));
    // 2500.0 reads back as the integer 2500. The date-only text '2024-03-16' reads back with a
    // zero time.
    EXPECT_EQ(opp.rows.at(0),
              (QVariantList{QString::fromUtf8("成交客户"), QString::fromUtf8("16-已签"), 2500LL,
                            QStringLiteral("2024-03-16 00:00:00.000")}));

    Run(InsertRecord(QStringLiteral("CRM_PlanMemo"),
                     QStringLiteral("cPlanCode,cCusCode,dPlanDate,cPlanTitle,cPlanMemo,cCreatePsn,"
                                    "bFinished")),
        {QStringLiteral("202403150008"), QStringLiteral("202403002"), QStringLiteral("2024-03-20"),
         QStringLiteral("call"), QStringLiteral("call them"), QStringLiteral("u1"), 0});
    // The plan's AutoId is looked up by its code so the updates can key on it.
    const QString planId = db_.Value(QStringLiteral("select AutoId from CRM_PlanMemo where "
                                                    "cPlanCode = '202403150008'"))
                               .toString();
    Run(UpdateRecord(QStringLiteral("CRM_PlanMemo"), QStringLiteral("dPlanDate,cPlanMemo"),
                     QStringLiteral("AutoId"), QStringLiteral("=")),
        {QStringLiteral("2024-03-21"), QStringLiteral("later"), planId});
    // 1 is passed for bFinished and the finish time as text. Both read back below, the time with
    // milliseconds.
    Run(UpdateRecord(QStringLiteral("CRM_PlanMemo"),
                     QStringLiteral("bFinished,cFinishPsn,dFinishDate,cFinishMemo"),
                     QStringLiteral("AutoId"), QStringLiteral("=")),
        {1, QStringLiteral("u1"), QStringLiteral("2024-03-15 11:00:00"), QStringLiteral("ok"),
         planId});
    const ResultSet plan = Run(QStringLiteral("select dPlanDate, cPlanMemo, bFinished, dFinishDate "
                                              "from CRM_PlanMemo where AutoId = %1")
                                   .arg(planId));
    EXPECT_EQ(plan.rows.at(0),
              (QVariantList{QStringLiteral("2024-03-21 00:00:00.000"), QStringLiteral("later"), 1LL,
                            QStringLiteral("2024-03-15 11:00:00.000")}));
}

// Each case counts customers through GetTopValue's "count(*) as n". It checks how KeyWhere handles
// "in", keys without operators, and empty keys that carry a value.
TEST_F(TsqlStatements, BuilderKeyConditions) {
    struct Case {
        QString statement;
        QVariantList values;
        int count;
    };
    const Case cases[] = {
        // "in" takes a ready list; a key without operator is a condition of its own.
        {GetTopValue(QStringLiteral("Bs_Customer"), QStringLiteral("count(*) as n"),
                     QStringLiteral("cCusCode"), QStringLiteral("in"),
                     {QStringLiteral("'202403001','202403002'")}),
         {},
         2},
        {GetTopValue(QStringLiteral("Bs_Customer"), QStringLiteral("count(*) as n"),
                     QStringLiteral("cCreatePsn,cCusState is null"), QStringLiteral("=")),
         {QStringLiteral("u1")},
         1},
        {GetTopValue(QStringLiteral("Bs_Customer"), QStringLiteral("count(*) as n"),
                     QStringLiteral("cCreatePsn,"), QStringLiteral("=,"),
                     {QString(), QStringLiteral("cCusCode like '2024%'")}),
         {QStringLiteral("admin")},
         1},
    };
    // A value list is passed only to cases that have a "=" placeholder. The count comes from the
    // first column of the first row.
    for (const Case& c : cases)
        EXPECT_EQ(db_.Value(c.statement, c.values).toInt(), c.count) << c.statement.toStdString();
    // A bare column where a condition belongs fails as it does on SQL Server.
    try {
        // The operator list covers only cUserCode, so cUserName becomes the bare condition " and
        // (cUserName)". That is the fifth line, after "Delete  ", "From BS_User", "Where (1=1)"
        // and the cUserCode line.
        db_.Run(DeleteRecord(QStringLiteral("BS_User"), QStringLiteral("cUserCode,cUserName"),
                             QStringLiteral("=")),
                {QStringLiteral("u1")});
        ADD_FAILURE() << "a bare column was taken as a condition";
    } catch (const TsqlError& error) {
        // The error must carry the SQL Server error number and the line of the bare column.
        // db_.Run is used directly so the exception reaches this catch and not the fixture's Run.
        EXPECT_EQ(error.Number(), 4145);
        EXPECT_EQ(error.Line(), 5);
    }
}

// Covers the user screen's name search, lookups that ignore case, the quote escaping, and the
// assigned and unassigned customer lists built from where parts.
TEST_F(TsqlStatements, UserScreensAndRights) {
    const QString search = QString::fromUtf8("And (\r(cUserName like '%张%')\rOr\r"
                                             "(dbo.Kelvo_Fn_GetPy(cUserName) like '%张%')\r)");
    const QByteArray searchText = search.toUtf8();
    // Only one user's name contains the searched character, so the search returns only u1. The
    // select has no order text.
    EXPECT_EQ(Texts(AssembleStatement(QStringLiteral("Select * from BS_User"),
                                      Parts({{Defined1, searchText.constData()}}), {}),
                    "cUserCode"),
              QStringList{QStringLiteral("u1")});
    EXPECT_EQ(Texts(QStringLiteral("Select * from BS_User"), "cUserCode").size(), 3);
    // 'ADMIN' finds the stored 'admin', and 'crm' finds 'CRM' below, so these comparisons ignore
    // case.
    EXPECT_EQ(
        db_.Value(QStringLiteral("Select * from bs_user where cUserCode ='ADMIN'")).toString(),
        QStringLiteral("admin"));
    EXPECT_EQ(Texts(QStringLiteral("Select cUserCode,cPowerCode from BS_UserPower where "
                                   "cUserCode='u1' and cPowerCode ='crm'"),
                    "cPowerCode"),
              QStringList{QStringLiteral("CRM")});
    // The doubled quote in the literal is stored as a single quote, as the read below shows.
    Run(QStringLiteral("Update BS_User set cPwd='it''s' where cUserCode ='u1'"));
    EXPECT_EQ(db_.Value(QStringLiteral("select top 1 * from BS_User where cUserCode='u1'"), {})
                  .toString(),
              QStringLiteral("u1"));
    EXPECT_EQ(db_.Value(QStringLiteral("select cPwd from BS_User where cUserCode='u1'")).toString(),
              QStringLiteral("it's"));

    // Both lists go in the First part, with an empty order. u1 is assigned 202403001 and
    // 202402005.
    const QString assigned = QStringLiteral(
        "cCusCode in (\rselect cCusCode from Bs_UserCustomer where cUserCode ='u1')");
    const QString unassigned = QStringLiteral(
        "cCusCode not in (\rselect cCusCode from Bs_UserCustomer where cUserCode ='u1')");
    const QString find = QString::fromUtf8(
        "And (\r(cCusName like '%a%')\rOr\r(dbo.Kelvo_Fn_GetPy(cCusName) like "
        "'%a%')\rOr\r(cCusFullName like '%a%')\rOr\r(dbo.Kelvo_Fn_GetPy(cCusFullName) like "
        "'%a%')\r)");
    // Parts is edited in place, so each statement below keeps the changes made before it.
    QStringList parts = DefaultWhereParts();
    parts[First] = assigned;
    EXPECT_EQ(
        Texts(AssembleStatement(QStringLiteral("Select * from Bs_Customer"), parts, {}), "cCusCode")
            .size(),
        2);
    parts[First] = unassigned;
    EXPECT_EQ(Texts(AssembleStatement(QStringLiteral("Select * from Bs_Customer"), parts, {}),
                    "cCusCode"),
              QStringList{QStringLiteral("202403002")});
    parts[First] = assigned;
    parts[Defined1] = find;
    // Among u1's two customers only 202402005 matches the 'a' search, because its short name holds
    // the letter.
    EXPECT_EQ(Texts(AssembleStatement(QStringLiteral("Select * from Bs_Customer"), parts, {}),
                    "cCusCode"),
              QStringList{QStringLiteral("202402005")});
}

// The system-table reads depend on the tables SetUp attaches on the embedded engine. The attach
// commands are checked as translated statements without being run.
TEST_F(TsqlStatements, AttachToolStatements) {
    // Only 'userdb' sorts at or after 'u'. 'kelvocrm' and 'master' both come before it.
    EXPECT_EQ(Texts(QStringLiteral("SELECT * FROM sysdatabases WHERE (name >= N'u')"), "name"),
              QStringList{QStringLiteral("userdb")});
    EXPECT_EQ(Texts(QStringLiteral("select *  from sysdatabases ORDER BY name"), "name"),
              (QStringList{QStringLiteral("kelvocrm"), QStringLiteral("master"),
                           QStringLiteral("userdb")}));
    // Both master..sysdatabases and master.dbo.sysdatabases must resolve to the attached master
    // table.
    EXPECT_EQ(Texts(QStringLiteral("select name from master..sysdatabases where dbid = 5"), "name"),
              QStringList{QStringLiteral("kelvocrm")});
    EXPECT_EQ(
        Texts(QStringLiteral("select name from master.dbo.sysdatabases where dbid = 6"), "name"),
        QStringList{QStringLiteral("userdb")});
    EXPECT_EQ(db_.Value(QStringLiteral("SELECT name FROM sysfiles WHERE(fileid= 2)")).toString(),
              QStringLiteral("kelvocrm_Log"));
    EXPECT_EQ(db_.Value(QStringLiteral("SELECT name FROM sysfiles WHERE(fileid= 1)")).toString(),
              QStringLiteral("kelvocrm_Data"));

    struct Command {
        QString text;
        StatementKind kind;
        QString object;
        QVariantList arguments;
        QList<QPair<QString, QVariant>> named;
        QStringList options;
    };
    // Each command must translate to exactly one statement with the given kind, object name,
    // positional arguments, named arguments and options. The N prefix and the quotes are removed,
    // a doubled quote becomes one quote, and numbers arrive as qlonglong.
    const Command commands[] = {
        {QStringLiteral("dbcc checkprimaryfile (N'/data/My Files/kelvo.mdf',2) "),
         StatementKind::Dbcc,
         QStringLiteral("CHECKPRIMARYFILE"),
         {QStringLiteral("/data/My Files/kelvo.mdf"), 2LL},
         {},
         {}},
        {QStringLiteral("dbcc checkprimaryfile (N'/data/o''brien.mdf',3) "),
         StatementKind::Dbcc,
         QStringLiteral("CHECKPRIMARYFILE"),
         {QStringLiteral("/data/o'brien.mdf"), 3LL},
         {},
         {}},
        {QStringLiteral("sp_attach_db  N'kelvo', N'/data/kelvo.mdf', N'/data/kelvo_log.ldf'"),
         StatementKind::Exec,
         QStringLiteral("sp_attach_db"),
         {QStringLiteral("kelvo"), QStringLiteral("/data/kelvo.mdf"),
          QStringLiteral("/data/kelvo_log.ldf")},
         {},
         {}},
        {QStringLiteral("sp_attach_single_file_db  kelvo,'/data/kelvo.mdf '"),
         StatementKind::Exec,
         QStringLiteral("sp_attach_single_file_db"),
         {QStringLiteral("kelvo"), QStringLiteral("/data/kelvo.mdf ")},
         {},
         {}},
        {QStringLiteral("EXEC sp_detach_db @dbname = 'kelvo'"),
         StatementKind::Exec,
         QStringLiteral("sp_detach_db"),
         {},
         {{QStringLiteral("dbname"), QStringLiteral("kelvo")}},
         {}},
        {QStringLiteral("BACKUP LOG kelvo WITH TRUNCATE_ONLY"),
         StatementKind::BackupLog,
         QStringLiteral("kelvo"),
         {},
         {},
         {QStringLiteral("TRUNCATE_ONLY")}},
    };
    // Each check prints the command text, so a failing row of the table can be identified.
    for (const Command& command : commands) {
        const auto statements = TranslateBatch(command.text);
        ASSERT_EQ(statements.size(), 1u) << command.text.toStdString();
        const TranslatedStatement& s = statements[0];
        EXPECT_EQ(s.kind, command.kind) << command.text.toStdString();
        EXPECT_EQ(s.objectName, command.object) << command.text.toStdString();
        EXPECT_EQ(s.arguments, command.arguments) << command.text.toStdString();
        EXPECT_EQ(s.namedArguments, command.named) << command.text.toStdString();
        EXPECT_EQ(s.options, command.options) << command.text.toStdString();
    }
    // Truncating and shrinking go in one batch without a separator.
    const auto shrink = TranslateBatch(
        QStringLiteral("BACKUP LOG kelvo WITH TRUNCATE_ONLY DBCC SHRINKFILE (kelvo_Log)"));
    // The two commands in the batch are split at the DBCC keyword. The second one keeps its own
    // object name and its single argument.
    ASSERT_EQ(shrink.size(), 2u);
    EXPECT_EQ(shrink[0].kind, StatementKind::BackupLog);
    EXPECT_EQ(shrink[1].kind, StatementKind::Dbcc);
    EXPECT_EQ(shrink[1].objectName, QStringLiteral("SHRINKFILE"));
    EXPECT_EQ(shrink[1].arguments, QVariantList{QStringLiteral("kelvo_Log")});
}

} // namespace
} // namespace kelvo::engine::test
