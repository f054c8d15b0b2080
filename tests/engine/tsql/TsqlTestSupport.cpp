#include "tests/engine/tsql/TsqlTestSupport.h"

#include "engine/ServerRoute.h"
#include "engine/pg/PgDriver.h"
#include "engine/tsql/TsqlCatalog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <optional>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QHash>
#include <QRegularExpression>

namespace kelvo::engine::test {
namespace {

const char* const kSchema = R"sql(
CREATE TABLE [dbo].[Bs_Customer] (
    [AutoId] int IDENTITY(1,1) NOT NULL,
    [cCusCode] varchar(20) NOT NULL,
    [cCusFullName] nvarchar(200) NULL, [cCusName] nvarchar(100) NULL,
    [cCusMemo] nvarchar(4000) NULL, [cCreatePsn] varchar(30) NULL,
    [dCreateDate] datetime NOT NULL CONSTRAINT DF_Bs_Customer_dCreateDate DEFAULT (getdate()),
    [mForcastMoney] money NULL, [cForcastMonth] varchar(7) NULL,
    [cCusState] nvarchar(20) NULL, [cCusGrade] nvarchar(20) NULL,
    cCusAddRessMx nvarchar(200), cCusMainPerson nvarchar(50), cMainPersonZw nvarchar(50),
    cCusPhone varchar(50), cCusMobile varchar(50), cCusFax varchar(50), cCusEmail varchar(100),
    cEntType nvarchar(50), cCreaName nvarchar(50), cLastName nvarchar(50),
    cXsCusStatus nvarchar(50), cSourcePerson nvarchar(50), cUserStatus nvarchar(50),
    iFzSalerId int, cFzSalerName nvarchar(50), iTelStaffId int, cTelStaffName nvarchar(50),
    iFwZrId int, cFwZrName nvarchar(50), iFwJyId int, cFwJyName nvarchar(50),
    cGradeName nvarchar(50), cTelGrade nvarchar(50), cFwGradeName nvarchar(50),
    cIndustryCode varchar(20), cIndustryName nvarchar(50),
    CONSTRAINT [PK_Bs_Customer] PRIMARY KEY CLUSTERED ([AutoId]) ON [PRIMARY],
    CONSTRAINT [UQ_Bs_Customer] UNIQUE NONCLUSTERED ([cCusCode])
) ON [PRIMARY]
GO
CREATE TABLE CRM_BusinessOpportunity (
    AutoId int IDENTITY(1,1) PRIMARY KEY, cBusOppCode varchar(20) NOT NULL UNIQUE,
    cCusCode varchar(20) NOT NULL, cBusOppState nvarchar(20), cBusOppType nvarchar(20),
    mForcastMoney money, cForcastMonth varchar(7), cBusOppMemo nvarchar(4000),
    cForcastTypeName nvarchar(20), cCreatePsnCode varchar(30), dEditDate datetime)
CREATE INDEX IX_BusOpp_Cus ON CRM_BusinessOpportunity (cCusCode)
CREATE TABLE Bs_User (cUserCode varchar(30) NOT NULL PRIMARY KEY, cUserName nvarchar(50),
    cPwd varchar(200), cRoleName varchar(20))
CREATE TABLE Bs_UserCustomer (cUserCode varchar(30) NOT NULL, cCusCode varchar(20) NOT NULL,
    CONSTRAINT UQ_UserCustomer UNIQUE (cUserCode, cCusCode))
CREATE TABLE BS_UserPower (cUserCode varchar(30) NOT NULL, cPowerCode varchar(20) NOT NULL)
CREATE TABLE CRM_CustomerMemo (AutoId int IDENTITY(1,1) PRIMARY KEY,
    cCusCode varchar(20) NOT NULL, cCusMemoTitle nvarchar(100), cCusMemo nvarchar(4000),
    cCreatePsn varchar(30), dCreateDate datetime NOT NULL DEFAULT (getdate()),
    cPlanMemoAutoId varchar(20))
CREATE NONCLUSTERED INDEX IX_Memo_Cus ON CRM_CustomerMemo (cCusCode, dCreateDate DESC)
CREATE TABLE CRM_PlanMemo (AutoId int IDENTITY(1,1) PRIMARY KEY,
    cPlanCode varchar(20) NOT NULL UNIQUE, cCusCode varchar(20) NOT NULL, dPlanDate datetime,
    cPlanTitle nvarchar(100), cPlanMemo nvarchar(2000), cCreatePsn varchar(30),
    bFinished bit NOT NULL DEFAULT (0), cFinishPsn varchar(30), dFinishDate datetime,
    cFinishMemo nvarchar(2000), dCreateDate datetime NOT NULL DEFAULT (getdate()))
CREATE INDEX IX_Plan_Psn ON CRM_PlanMemo (cCreatePsn, dPlanDate)
GO
CREATE FUNCTION dbo.KELVO_Fn_GetPy (@str nvarchar(4000))
RETURNS nvarchar(4000)
AS
BEGIN
    RETURN CASE WHEN @str IS NULL THEN NULL ELSE @str END
END
GO
)sql";

// Pinyin initials of the few characters the tests use.
void Pinyin(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    static const QHash<QChar, QChar> initials = {
        {QChar(0x5317), QLatin1Char('B')}, // 北
        {QChar(0x4eac), QLatin1Char('J')}, // 京
        {QChar(0x7532), QLatin1Char('J')}, // 甲
        {QChar(0x4e0a), QLatin1Char('S')}, // 上
        {QChar(0x6d77), QLatin1Char('H')}, // 海
        {QChar(0x4e59), QLatin1Char('Y')}, // 乙
    };
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
    for (QChar& c : text)
        c = initials.value(c, c);
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

TsqlError ErrorOf(sqlite3* db, int line) {
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    static const QRegularExpression numbered(QStringLiteral("^Msg (\\d+): (.*)$"),
                                             QRegularExpression::DotMatchesEverythingOption);
    if (const auto match = numbered.match(message); match.hasMatch())
        return TsqlError(match.captured(1).toInt(), match.captured(2), line);
    return TsqlError(0, message, line);
}

void Bind(sqlite3_stmt* stmt, int index, const QVariant& value) {
    if (value.isNull()) {
        sqlite3_bind_null(stmt, index);
    } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
        sqlite3_bind_int64(stmt, index, value.toLongLong());
    } else if (value.typeId() == QMetaType::Double) {
        sqlite3_bind_double(stmt, index, value.toDouble());
    } else {
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text(stmt, index, text.constData(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
}

QVariant Column(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_NULL:
        return QVariant();
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                 sqlite3_column_bytes(stmt, column));
    }
}

} // namespace

TsqlDatabase::TsqlDatabase(bool withSchema) {
    const QString server = qEnvironmentVariable("KELVO_TEST_SERVER");
    if (!server.isEmpty()) {
        static int serial = 0;
        RegisterPgDriver();
        database_ =
            QStringLiteral("tsql_%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        connection_ = database_;
        const QString password = qEnvironmentVariable("KELVO_TEST_PASSWORD");
        {
            QSqlDatabase admin = AddServerDatabase(
                {server, QStringLiteral("postgres"), QStringLiteral("sa"), password, 0},
                connection_ + QStringLiteral("-admin"));
            if (!admin.open() ||
                !QSqlQuery(admin).exec(QStringLiteral("CREATE DATABASE ") + database_))
                ADD_FAILURE() << admin.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(connection_ + QStringLiteral("-admin"));
        QSqlDatabase db =
            AddServerDatabase({server, database_, QStringLiteral("sa"), password, 0}, connection_);
        if (!db.open())
            ADD_FAILURE() << db.lastError().text().toStdString();
        if (withSchema)
            RunScript(QString::fromUtf8(kSchema));
        return;
    }
    sqlite3_open(":memory:", &db_);
    RegisterTsqlRuntime(db_);
    sqlite3_create_function_v2(db_, "udf_kelvo_fn_getpy", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                               nullptr, Pinyin, nullptr, nullptr, nullptr);
    if (withSchema)
        RunScript(QString::fromUtf8(kSchema));
}

TsqlDatabase::~TsqlDatabase() {
    if (OnPostgreSql()) {
        const QString server = qEnvironmentVariable("KELVO_TEST_SERVER");
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
        {
            QSqlDatabase admin =
                AddServerDatabase({server, QStringLiteral("postgres"), QStringLiteral("sa"),
                                   qEnvironmentVariable("KELVO_TEST_PASSWORD"), 0},
                                  connection_ + QStringLiteral("-admin"));
            if (admin.open())
                QSqlQuery(admin).exec(QStringLiteral("DROP DATABASE ") + database_);
        }
        QSqlDatabase::removeDatabase(connection_ + QStringLiteral("-admin"));
        return;
    }
    sqlite3_close(db_);
}

ResultSet TsqlDatabase::RunOnPostgreSql(const QString& batch, const QVariantList& values) {
    // What the front end refuses without the server's catalog fails through the driver too, with
    // the driver's message (which names columns by their tables) and the front end's line.
    std::vector<TranslatedStatement> statements;
    std::optional<TsqlError> refused;
    try {
        statements = TranslateBatch(batch, nullptr, SqlDialect::PostgreSql);
    } catch (const TsqlError& error) {
        refused = error;
    }
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    query.prepare(batch);
    // Values go to the parameters as on the embedded engine: one per name (as the program binds
    // them, by name), or one per ?.
    QStringList names;
    for (const TranslatedStatement& statement : statements)
        names << statement.parameterNames;
    qsizetype next = 0;
    for (const QString& name : names) {
        if (name == QLatin1String("?"))
            query.addBindValue(values.value(next++));
        else
            query.bindValue(name, values.value(next++));
    }
    if (!query.exec()) {
        const int number = query.lastError().nativeErrorCode().toInt();
        throw TsqlError(number, query.lastError().databaseText(),
                        refused && refused->Number() == number ? refused->Line() : 0);
    }
    if (refused)
        throw *refused;
    ResultSet result;
    const QSqlRecord record = query.record();
    for (int c = 0; c < record.count(); ++c)
        result.columns << record.fieldName(c);
    while (query.next()) {
        QVariantList row;
        for (int c = 0; c < record.count(); ++c) {
            const QVariant value = query.value(c);
            if (value.isNull())
                row << QVariant();
            else if (value.typeId() == QMetaType::QDateTime)
                row << value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
            else if (value.typeId() == QMetaType::Int)
                row << QVariant(value.toLongLong());
            else
                row << value;
        }
        result.rows.push_back(row);
    }
    return result;
}

QVariantList ResultSet::Column(const QString& name) const {
    qsizetype index = -1;
    for (qsizetype i = 0; i < columns.size() && index < 0; ++i) {
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            index = i;
    }
    QVariantList values;
    for (const QVariantList& row : rows)
        values << (index < 0 ? QVariant() : row.value(index));
    return values;
}

ResultSet TsqlDatabase::Run(const QString& batch, const QVariantList& values) {
    if (OnPostgreSql())
        return RunOnPostgreSql(batch, values);
    ResultSet rows;
    qsizetype next = 0;
    tsql::SqliteCatalog catalog(db_);
    catalog.Refresh();
    std::vector<TranslatedStatement> statements = TranslateBatch(batch, &catalog);
    for (size_t index = 0; index < statements.size(); ++index) {
        const TranslatedStatement& statement = statements[index];
        QStringList texts;
        if (!statement.sqlite.isEmpty())
            texts << statement.sqlite;
        texts << statement.sqliteAfter;
        for (const QString& text : texts) {
            sqlite3_stmt* stmt = nullptr;
            const QByteArray utf8 = text.toUtf8();
            if (sqlite3_prepare_v2(db_, utf8.constData(), static_cast<int>(utf8.size()), &stmt,
                                   nullptr) != SQLITE_OK)
                throw ErrorOf(db_, statement.line);
            const int count = sqlite3_bind_parameter_count(stmt);
            for (int i = 1; i <= count && text == statement.sqlite; ++i)
                Bind(stmt, i, values.value(next++));
            ResultSet result;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                result.columns << QString::fromUtf8(sqlite3_column_name(stmt, c));
            int rc;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                QVariantList row;
                for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                    row << Column(stmt, c);
                result.rows.push_back(row);
            }
            if (rc != SQLITE_DONE) {
                const TsqlError error = ErrorOf(db_, statement.line);
                sqlite3_finalize(stmt);
                throw error;
            }
            if (sqlite3_column_count(stmt) > 0)
                rows = std::move(result);
            sqlite3_finalize(stmt);
        }
        // The statements after a definition are read against it, as the engine's are.
        if (statement.kind == StatementKind::CreateTable ||
            statement.kind == StatementKind::DropTable ||
            statement.kind == StatementKind::CreateIndex) {
            catalog.Invalidate();
            statements = TranslateBatch(batch, &catalog);
        }
    }
    return rows;
}

QVariant TsqlDatabase::Value(const QString& batch, const QVariantList& values) {
    const ResultSet result = Run(batch, values);
    return result.rows.empty() || result.rows.front().isEmpty() ? QVariant()
                                                                : result.rows.front().front();
}

void TsqlDatabase::RunSqlite(const QString& sql) {
    if (OnPostgreSql())
        throw TsqlError(0, QStringLiteral("SQLite text on a PostgreSQL server"));
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message);
        sqlite3_free(message);
        throw TsqlError(0, text);
    }
}

void TsqlDatabase::RunScript(const QString& script) {
    for (const QString& batch : SplitBatches(script))
        Run(batch);
}

} // namespace kelvo::engine::test
