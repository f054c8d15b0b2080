// Shows one statement in a list grid set up as the program's windows set theirs up, so that any
// statement of the system can be looked at with the lists' look and behaviour.
//
//   data_grid_viewer --server S --database D --user U --sql "select ..." [options]
//   data_grid_viewer --demo [--grab out.png]
//
// The password is read from the environment variable KELVO_PASSWORD. With --demo the viewer
// makes a temporary engine instance holding a small customer list.

#include "data/DBGridEhOperateUnit.h"
#include "data/DataBaseOperateADOUnit.h"
#include "data/DbgridEhAdoUnit.h"
#include "engine/Instance.h"
#include "engine/QKelvoDriver.h"
#include "shell/core/MessageService.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

const char* const kDemoFields = "cCusFullName,cCusCode,cCusState,mForcastMoney,cForcastMonth,"
                                "dLastDate,iDays";
const char* const kDemoTitles = "客户名称,编码,状态,预测|金额,预测|月份,最近联系,天数";
const char* const kDemoWidths = "220,80,80,90,70,90,50";

// A temporary instance with one database holding a customer list; returns the server name.
QString MakeDemoDatabase(const QTemporaryDir& dir, const QString& password) {
    const QString server = dir.filePath(QStringLiteral("instance"));
    kelvo::engine::Instance::Create(server, password);
    {
        TADOConnection master;
        master.ConnectionString =
            BuildConnectionString(server, QStringLiteral("master"), QStringLiteral("sa"), password);
        master.Open();
        QSqlQuery(master.Database()).exec(QStringLiteral("CREATE DATABASE kelvodemo"));
    }
    TADOConnection connection;
    connection.ConnectionString =
        BuildConnectionString(server, QStringLiteral("kelvodemo"), QStringLiteral("sa"), password);
    connection.Open();
    QSqlQuery query(connection.Database());
    query.exec(QStringLiteral("create table Customer (cCusCode varchar(20), cCusFullName "
                              "varchar(100), cCusState varchar(20), mForcastMoney money, "
                              "cForcastMonth varchar(7), dLastDate datetime, iDays int)"));
    const char* const names[] = {
        "北京远大科技有限公司",   "上海东方贸易, 分公司", "广州\"南方\"电器", "深圳华强电子",
        "Hangzhou West Lake Tea", "成都天府软件园",       "武汉光谷生物",     "南京金陵饭店"};
    const char* const states[] = {"目标客户", "商机客户", "成交客户", "尾款客户", "普通客户"};
    QStringList values;
    for (int i = 0; i < 60; ++i) {
        const QString money = i % 7 == 3 ? QStringLiteral("NULL")
                                         : QString::number((i * 7919) % 250000 + 0.5 * (i % 3));
        values.append(QStringLiteral("('2010%1%2', N'%3', N'%4', %5, '2010.%6', '2010-%6-%7', %8)")
                          .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                          .arg(i, 3, 10, QLatin1Char('0'))
                          .arg(QString::fromUtf8(names[i % 8])
                                   .replace(QLatin1Char('\''), QStringLiteral("''")))
                          .arg(QString::fromUtf8(states[i % 5]))
                          .arg(money)
                          .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                          .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                          .arg(i * 3 % 40));
    }
    for (const QString& row : values)
        query.exec(QStringLiteral("insert into Customer values ") + row);
    return server;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kelvo::engine::RegisterQtDriver();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows a statement in a list grid."));
    parser.addHelpOption();
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("Server."),
                                    QStringLiteral("name"));
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("Database."),
                                      QStringLiteral("name"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Login."),
                                  QStringLiteral("name"), QStringLiteral("sa"));
    const QCommandLineOption sql(QStringLiteral("sql"), QStringLiteral("The statement."),
                                 QStringLiteral("text"));
    const QCommandLineOption fields(QStringLiteral("fields"),
                                    QStringLiteral("Field list (default: every field)."),
                                    QStringLiteral("list"));
    const QCommandLineOption titles(QStringLiteral("titles"), QStringLiteral("Title list."),
                                    QStringLiteral("list"));
    const QCommandLineOption widths(QStringLiteral("widths"), QStringLiteral("Width list."),
                                    QStringLiteral("list"));
    const QCommandLineOption sum(QStringLiteral("sum"), QStringLiteral("Fields to sum."),
                                 QStringLiteral("list"));
    const QCommandLineOption count(QStringLiteral("count"), QStringLiteral("Field to count under."),
                                   QStringLiteral("list"));
    const QCommandLineOption money(QStringLiteral("money"),
                                   QStringLiteral("Fields in the money format."),
                                   QStringLiteral("list"));
    const QCommandLineOption sort(QStringLiteral("sort"),
                                  QStringLiteral("Click this column's title once."),
                                  QStringLiteral("field"));
    const QCommandLineOption grab(QStringLiteral("grab"),
                                  QStringLiteral("Save a picture of the window and quit."),
                                  QStringLiteral("file.png"));
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Show a customer list in a temporary instance."));
    parser.addOptions(
        {server, database, user, sql, fields, titles, widths, sum, count, money, sort, grab, demo});
    parser.process(app);

    QTemporaryDir demoDir;
    QString serverName = parser.value(server);
    QString databaseName = parser.value(database);
    QString password = qEnvironmentVariable("KELVO_PASSWORD");
    QString statement = parser.value(sql);
    QString fieldList = parser.value(fields);
    QString titleList = parser.value(titles);
    QString widthList = parser.value(widths);
    QString sumList = parser.value(sum);
    QString countList = parser.value(count);
    QString moneyList = parser.value(money);
    if (parser.isSet(demo)) {
        password = QStringLiteral("Demo-pw1");
        serverName = MakeDemoDatabase(demoDir, password);
        databaseName = QStringLiteral("kelvodemo");
        statement = QStringLiteral("select * from Customer");
        fieldList = QString::fromUtf8(kDemoFields);
        titleList = QString::fromUtf8(kDemoTitles);
        widthList = QString::fromUtf8(kDemoWidths);
        sumList = QStringLiteral("mForcastMoney");
        countList = QStringLiteral("cCusFullName");
        moneyList = QStringLiteral("mForcastMoney");
    }
    if (serverName.isEmpty() || statement.isEmpty()) {
        std::fprintf(stderr, "Give --server and --sql, or --demo.\n");
        return 2;
    }

    QWidget window;
    window.setObjectName(QStringLiteral("frmGridViewer"));
    window.setWindowTitle(QStringLiteral("列表"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* grid = new TDBGridEh(&window);
    grid->setObjectName(QStringLiteral("dbgrdhList"));
    layout->addWidget(grid);
    window.resize(900, 480);

    int status = 1;
    Guard([&] {
        TADOConnection connection;
        ReConnect(connection,
                  BuildConnectionString(serverName, databaseName, parser.value(user), password));
        TDbgridEhAdo binding(&connection);
        binding.BindGrid(grid);
        binding.AdoAQ->SetSqlSelStr(statement);
        binding.OpenData();
        if (fieldList.isEmpty()) {
            fieldList = binding.AdoAQ->DataSet->FieldNames().join(QLatin1Char(','));
            titleList = fieldList;
        }
        binding.SetFieldNames(fieldList);
        binding.SetTitleCaptions(titleList);
        binding.SetColumnWidths(widthList);
        binding.BuildColumns();
        binding.EnableTitleSort();
        if (!sumList.isEmpty())
            binding.SetFooter(sumList, TFooterValueType::fvtSum);
        if (!countList.isEmpty())
            binding.SetFooter(countList, TFooterValueType::fvtCount);
        if (!moneyList.isEmpty())
            binding.SetMoneyFormat(moneyList);
        binding.SetGridStyle();
        window.show();
        if (parser.isSet(sort)) {
            const int column = grid->FindColumn(parser.value(sort));
            if (column >= 0)
                DBGridEhTitleBtnClick(grid, column);
        }
        grid->setFocus();
        if (parser.isSet(grab)) {
            QTimer::singleShot(200, &window, [&] {
                status = window.grab().save(parser.value(grab)) ? 0 : 1;
                QApplication::quit();
            });
        }
        if (!parser.isSet(grab))
            status = QApplication::exec();
        else
            QApplication::exec();
        // The binding owns the grid from here on and frees it with itself.
        window.hide();
    });
    return status;
}
