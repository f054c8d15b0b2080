// Stack taken by the deepest statements the engine accepts, and the levels one thread stack of
// the GUI thread's size (8 MB on Linux) would hold.
//
// Each statement runs through a session (read, translated, prepared and stepped) on a thread
// whose stack is first filled with a pattern; the bytes found overwritten afterwards are the
// stack it took. A statement one level deeper than the limit shows what the refusal costs.
//
//   nesting_bench

#include "engine/Instance.h"
#include "engine/Session.h"
#include "engine/tsql/TsqlAst.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <vector>

using kelvo::engine::Session;
using kelvo::engine::TsqlError;
using kelvo::engine::tsql::kMaxNesting;

namespace {

constexpr size_t kStackBytes = 64 * 1024 * 1024;
constexpr unsigned char kPattern = 0xA5;

struct Job {
    Session* session;
    QString batch;
    int error = 0;
};

void* RunJob(void* argument) {
    auto* job = static_cast<Job*>(argument);
    try {
        job->session->Execute(job->batch);
    } catch (const TsqlError& error) {
        job->error = error.Number();
    }
    return nullptr;
}

// Bytes of stack the batch took, and the error it ended with (0 for none).
std::pair<size_t, int> StackTaken(Session& session, const QString& batch) {
    std::vector<unsigned char> stack(kStackBytes, kPattern);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstack(&attributes, stack.data(), stack.size());
    Job job{&session, batch};
    pthread_t thread;
    pthread_create(&thread, &attributes, RunJob, &job);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    // The stack grows down: the lowest byte changed marks the deepest point.
    size_t untouched = 0;
    while (untouched < stack.size() && stack[untouched] == kPattern)
        ++untouched;
    return {stack.size() - untouched, job.error};
}

QString Nested(const QString& open, const QString& inner, const QString& close, int levels) {
    return open.repeated(levels) + inner + close.repeated(levels);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString instance = dir.path() + QStringLiteral("/instance");
    kelvo::engine::Instance::Create(instance, QStringLiteral("bench-pw"));
    auto session = Session::Open(instance, QStringLiteral("sa"), QStringLiteral("bench-pw"));
    session->Execute(QStringLiteral("CREATE TABLE t (n int NULL)"));

    struct Shape {
        const char* name;
        QString open;
        QString inner;
        QString close;
        QString tail;
    };
    const Shape shapes[] = {
        {"parentheses", QStringLiteral("("), QStringLiteral("n"), QStringLiteral(")"), {}},
        {"ABS(", QStringLiteral("ABS("), QStringLiteral("n"), QStringLiteral(")"), {}},
        {"ISNULL(", QStringLiteral("ISNULL("), QStringLiteral("n"), QStringLiteral(", 0)"), {}},
        {"1 + (", QStringLiteral("1 + ("), QStringLiteral("n"), QStringLiteral(")"), {}},
        {"(SELECT", QStringLiteral("(SELECT "), QStringLiteral("n"), QStringLiteral(")"), {}},
        {"NOT",
         QStringLiteral("CASE WHEN NOT "),
         QStringLiteral("n = 1"),
         QStringLiteral(" THEN 1 END"),
         {}},
    };
    std::printf("limit: %d levels\n", kMaxNesting);
    std::printf("%-12s %8s %14s %14s %14s %10s\n", "shape", "levels", "stack bytes", "bytes/level",
                "error", "8 MB holds");
    for (const Shape& shape : shapes) {
        for (int levels : {kMaxNesting / 2, kMaxNesting - 8, kMaxNesting + 1}) {
            const QString batch = QStringLiteral("SELECT ") +
                                  Nested(shape.open, shape.inner, shape.close, levels) +
                                  QStringLiteral(" FROM t");
            const auto [bytes, error] = StackTaken(*session, batch);
            const size_t perLevel = bytes / static_cast<size_t>(levels);
            std::printf("%-12s %8d %14zu %14zu %14d %10zu\n", shape.name, levels, bytes, perLevel,
                        error, perLevel == 0 ? 0 : 8 * 1024 * 1024 / perLevel);
        }
    }
    return 0;
}
