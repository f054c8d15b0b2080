/*
 * Finds the prepare script relative to the real program path and replaces the current process with
 * it.
 */
#include "shell/PrepareDemoUnit.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

int RunPrepareDemo() {
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QByteArray script = QDir::cleanPath(QFileInfo(program).absolutePath() +
                                              QStringLiteral("/../share/kelvo/prepare-instance.sh"))
                                  .toLocal8Bit();
    char* const argv[] = {const_cast<char*>(script.constData()), nullptr};
    // execv returns only on failure, so the report and the 1 below run only when the script could
    // not be started.
    execv(script.constData(), argv);
    std::fprintf(stderr, "kelvocrm: cannot run %s: %s\n", script.constData(), std::strerror(errno));
    return 1;
}
