// One workstation for the shared-server tests: logs in to the given server and database, waits
// until the start file exists (so that several start together), then creates customers and
// plans. Prints each code it got, one a line; the exit code counts the inserts that failed.
//   shared_server_child <server> <database> <password> <user> <count> <start file>
#include "customers/CustomerOperateUnit.h"
#include "engine/QKelvoDriver.h"
#include "engine/pg/PgDriver.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/core/MessageService.h"
#include "worklog/PlanMemoOperateUnit.h"

#include <QApplication>
#include <QFile>
#include <QThread>

#include <cstdio>

namespace {

// Every box goes to standard error; questions are answered Yes.
class TStderrSink final : public TMessageSink {
public:
    void Show(TMsgKind, const QString& caption, const QString& text) override {
        std::fprintf(stderr, "%s: %s\n", caption.toUtf8().constData(), text.toUtf8().constData());
    }
    bool Ask(const QString&, const QString&) override { return true; }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 7)
        return 100;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kelvo::engine::RegisterQtDriver();
    kelvo::engine::RegisterPgDriver();
    TStderrSink sink;
    SetMessageSink(&sink);
    GobalVariable = new TGobalVariableApp();
    GobalVariable->LoginServer = QString::fromLocal8Bit(argv[1]);
    GobalVariable->LoginDataBase = QString::fromLocal8Bit(argv[2]);
    GobalVariable->LoginDBUser = QStringLiteral("sa");
    GobalVariable->LoginDBPwd = QString::fromLocal8Bit(argv[3]);
    GobalVariable->LoginConnectionString = GobalVariable->GetLoginConnectionString();
    GobalVariable->UserCode = QString::fromLocal8Bit(argv[4]);
    const int count = QByteArray(argv[5]).toInt();
    int failed = 0;
    try {
        GobalVariable->BusinessAC->ConnectLogin();
        TCustomerOperate customers;
        TPlanMemoOperate plans;
        while (!QFile::exists(QString::fromLocal8Bit(argv[6])))
            QThread::msleep(5);
        for (int i = 0; i < count; ++i) {
            customers.CusFullName =
                QStringLiteral("%1 客户 %2").arg(GobalVariable->UserCode).arg(i);
            customers.CusName = customers.CusFullName;
            if (customers.InsertIntoCustomer())
                std::printf("customer %s\n", customers.CusCode.toUtf8().constData());
            else
                ++failed;
            plans.CusCode = customers.CusCode;
            plans.PlanDate = QStringLiteral("2025-03-20");
            plans.PlanMemo = QStringLiteral("%1 计划 %2").arg(GobalVariable->UserCode).arg(i);
            if (!plans.InsertIntoPlanMemo())
                ++failed;
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 101;
    }
    SetMessageSink(nullptr);
    return failed;
}
