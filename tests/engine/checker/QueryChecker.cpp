// Random queries over the program's schema and a hostile data set, checked against relations
// that hold whatever the right answer is, on the embedded engine and, when KELVO_TEST_SERVER
// names one, on PostgreSQL as well.
//
//   query_checker [--seconds N] [--seed S] [--cases N] [--case K] [--keep-going]
//
// Without --seed the seed is drawn at random and printed. Case k of a seed is always the same
// query, so "--seed S --case K" replays one. A failure prints the smallest case the reducer
// finds, ready to paste into a test; the exit status is then 1.

#include "tests/engine/checker/Backends.h"
#include "tests/engine/checker/CheckerData.h"
#include "tests/engine/checker/Relations.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>

using namespace kelvo::checker;

namespace {

struct Options {
    double seconds = 60;
    std::uint64_t seed = 0;
    bool seeded = false;
    long long cases = -1;
    long long only = -1;
    bool keepGoing = false;
};

bool Parse(const QStringList& arguments, Options& options) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        const QString value = arguments.value(i + 1);
        bool ok = true;
        if (a == QLatin1String("--seconds")) {
            options.seconds = value.toDouble(&ok);
            ++i;
        } else if (a == QLatin1String("--seed")) {
            options.seed = value.toULongLong(&ok);
            options.seeded = true;
            ++i;
        } else if (a == QLatin1String("--cases")) {
            options.cases = value.toLongLong(&ok);
            ++i;
        } else if (a == QLatin1String("--case")) {
            options.only = value.toLongLong(&ok);
            ++i;
        } else if (a == QLatin1String("--keep-going")) {
            options.keepGoing = true;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "query_checker: cannot read '%s %s'\n", qPrintable(a),
                         qPrintable(value));
            return false;
        }
    }
    return true;
}

void Print(const QString& text) {
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

std::uint64_t CaseSeed(std::uint64_t seed, long long index) {
    return seed * 0x100000001B3ULL + static_cast<std::uint64_t>(index) * 0x9E3779B97F4A7C15ULL;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Options options;
    if (!Parse(app.arguments(), options))
        return 2;
    if (!options.seeded)
        options.seed = QRandomGenerator::system()->generate() % 1000000000;

    const QStringList data = HostileData(options.seed);
    std::unique_ptr<Backend> engine = Backend::Engine();
    std::unique_ptr<Backend> postgres = Backend::PostgreSql();
    for (Backend* backend : {engine.get(), postgres.get()}) {
        QString error;
        if (backend != nullptr && !backend->Load(data, error)) {
            Print(QStringLiteral("query_checker: the data does not load on %1: %2\n")
                      .arg(backend->Name(), error));
            return 1;
        }
    }
    Relations relations(*engine, postgres.get());
    Print(QStringLiteral("query_checker: seed %1, %2%3\n")
              .arg(options.seed)
              .arg(engine->Name())
              .arg(postgres ? QStringLiteral(" and ") + postgres->Name() : QString()));

    QElapsedTimer timer;
    timer.start();
    long long ran = 0;
    long long checks = 0;
    int failures = 0;
    const long long first = std::max(0LL, options.only);
    for (long long index = first;; ++index) {
        if (options.only >= 0 ? index > options.only
                              : (timer.elapsed() > options.seconds * 1000 ||
                                 (options.cases >= 0 && index >= options.cases)))
            break;
        Rng rng(CaseSeed(options.seed, index));
        const Query query = Generate(rng);
        ++ran;
        for (const Case& c : relations.CasesFor(query, rng)) {
            ++checks;
            const std::optional<QString> failure = relations.Check(c);
            if (!failure)
                continue;
            ++failures;
            const Case smallest = relations.Reduce(c, 400);
            const std::optional<QString> reduced = relations.Check(smallest);
            Print(QStringLiteral("\nFAILED (seed %1, case %2): %3\n%4\nreduced to:\n%5\n")
                      .arg(options.seed)
                      .arg(index)
                      .arg(QLatin1String(NameOf(c.relation)), *failure,
                           reduced ? *reduced : QStringLiteral("(the reduced case holds)")));
            break;
        }
        if (failures > 0 && !options.keepGoing)
            break;
    }

    QString refusals;
    QList<std::pair<int, QString>> counted;
    for (auto it = relations.Refusals().begin(); it != relations.Refusals().end(); ++it)
        counted.append({it.value().count, it.key()});
    std::sort(counted.begin(), counted.end(), std::greater<>());
    for (qsizetype i = 0; i < std::min<qsizetype>(counted.size(), 5); ++i)
        refusals += QStringLiteral("\n  %1 x %2\n    %3")
                        .arg(counted[i].first)
                        .arg(counted[i].second, relations.Refusals()[counted[i].second].example);
    Print(QStringLiteral("query_checker: seed %1, %2 queries generated, %3 relations checked, "
                         "%4 statements on the embedded engine, %5 on PostgreSQL, %6 failures in "
                         "%7 s%8%9\n")
              .arg(options.seed)
              .arg(ran)
              .arg(checks)
              .arg(engine->Queries())
              .arg(postgres ? postgres->Queries() : 0)
              .arg(failures)
              .arg(timer.elapsed() / 1000.0, 0, 'f', 1)
              .arg(counted.isEmpty() ? QString() : QStringLiteral("; refused by every back end:"))
              .arg(refusals));
    return failures == 0 ? 0 : 1;
}
