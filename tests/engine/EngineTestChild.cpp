// A second process for the engine tests: writes into a test database until it is killed or its
// work is done. The password comes from KELVO_TEST_PASSWORD.
//
//   EngineTestChild hold   <server> <database>               a transaction left open, "ready"
//   EngineTestChild commit <server> <database>               numbered batches, each printed
//                                                            once committed
//   EngineTestChild write  <server> <database> <tag> <count> rows one by one, some in
//                                                            transactions
//   EngineTestChild transactions <server> <database> <tag> <count>
//                                                            transactions of five rows each,
//                                                            batch tag * 1000 + transaction
//   EngineTestChild holduntil <server> <database>            a transaction left open, "ready",
//                                                            committed once a line comes in
//   EngineTestChild insert <server> <database> <tag> [<lock timeout>]
//                                                            "asking", then one row into
//                                                            arrivals (AutoId, who)

#include "engine/Session.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <iostream>
#include <string>

using kelvo::engine::Session;
using kelvo::engine::TsqlError;

namespace {

void InsertBatch(Session& session, int batch, int rows) {
    for (int n = 1; n <= rows; ++n)
        session.Execute(QStringLiteral("INSERT INTO t (batch, n) VALUES (?, ?)"), {batch, n});
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 4)
        return 2;
    try {
        auto session = Session::Open(args[2], QStringLiteral("sa"),
                                     qEnvironmentVariable("KELVO_TEST_PASSWORD"), args[3]);
        const QString mode = args[1];
        if (mode == u"hold") {
            session->BeginTransaction();
            InsertBatch(*session, -1, 500);
            std::puts("ready");
            std::fflush(stdout);
            for (;;)
                QThread::sleep(1);
        }
        if (mode == u"holduntil") {
            session->Execute(QStringLiteral("BEGIN TRAN"));
            InsertBatch(*session, -1, 5);
            std::puts("ready");
            std::fflush(stdout);
            std::string line;
            std::getline(std::cin, line);
            session->Execute(QStringLiteral("COMMIT TRAN"));
            return 0;
        }
        if (mode == u"insert" && args.size() >= 5) {
            if (args.size() == 6)
                session->Execute(QStringLiteral("SET LOCK_TIMEOUT %1").arg(args[5].toInt()));
            std::puts("asking");
            std::fflush(stdout);
            session->Execute(QStringLiteral("INSERT INTO arrivals (who) VALUES (?)"),
                             {args[4].toInt()});
            return 0;
        }
        if (mode == u"commit") {
            for (int batch = 1;; ++batch) {
                session->Execute(QStringLiteral("BEGIN TRAN"));
                InsertBatch(*session, batch, 20);
                session->Execute(QStringLiteral("COMMIT TRAN"));
                std::printf("%d\n", batch);
                std::fflush(stdout);
            }
        }
        if (mode == u"write" && args.size() == 6) {
            const int tag = args[4].toInt();
            const int count = args[5].toInt();
            for (int n = 1; n <= count; ++n) {
                const bool inTransaction = n % 10 == 0;
                if (inTransaction)
                    session->BeginTransaction();
                session->Execute(QStringLiteral("INSERT INTO t (batch, n) VALUES (?, ?)"),
                                 {tag, n});
                if (inTransaction)
                    session->CommitTransaction();
            }
            return 0;
        }
        if (mode == u"transactions" && args.size() == 6) {
            const int tag = args[4].toInt();
            const int count = args[5].toInt();
            for (int n = 1; n <= count; ++n) {
                session->Execute(QStringLiteral("BEGIN TRAN"));
                InsertBatch(*session, tag * 1000 + n, 5);
                session->Execute(QStringLiteral("COMMIT TRAN"));
            }
            return 0;
        }
    } catch (const TsqlError& error) {
        std::fprintf(stderr, "Msg %d: %s\n", error.Number(), error.what());
        return 1;
    }
    return 2;
}
