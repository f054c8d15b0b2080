// Loads the benchmarks' data set into a new database of an engine instance, for trying the
// program at scale. The sa password comes on standard input.
//
//   kelvo-large-demo <instance directory> <database>

#include "bench/BenchDataSet.h"
#include "engine/Session.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <iostream>
#include <string>

using kelvo::engine::Session;
using kelvo::engine::TsqlError;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: kelvo-large-demo <instance directory> <database>\n");
        return 2;
    }
    const QString instance = args[1];
    const QString database = args[2];
    std::string line;
    std::getline(std::cin, line);
    const QString password = QString::fromStdString(line);
    try {
        Session::Open(instance, QStringLiteral("sa"), password, QStringLiteral("master"))
            ->Execute(QStringLiteral("CREATE DATABASE [%1]").arg(database));
        auto session = Session::Open(instance, QStringLiteral("sa"), password, database);
        std::printf("loading %d customers, %d memos and %d plans into %s...\n",
                    bench_data::kCustomers, bench_data::kMemos, bench_data::kPlans,
                    database.toUtf8().constData());
        std::fflush(stdout);
        QElapsedTimer timer;
        timer.start();
        bench_data::LoadSchema(*session, QStringLiteral(KELVO_SOURCE_DIR "/data/kelvocrm.sql"));
        bench_data::Generate(*session);
        std::printf("loaded in %.0f s\n", static_cast<double>(timer.elapsed()) / 1000);
    } catch (const TsqlError& error) {
        std::fprintf(stderr, "kelvo-large-demo: Msg %d: %s\n", error.Number(),
                     error.Message().toUtf8().constData());
        return 1;
    }
    return 0;
}
