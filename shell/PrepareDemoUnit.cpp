#include "shell/PrepareDemoUnit.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

QString KelvoDataDir() {
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QDir::cleanPath(QFileInfo(program).absolutePath() + QStringLiteral("/../share/kelvo"));
}

int RunPrepareDemo() {
    const QByteArray script =
        (KelvoDataDir() + QStringLiteral("/prepare-instance.sh")).toLocal8Bit();
    char* const argv[] = {const_cast<char*>(script.constData()), nullptr};
    execv(script.constData(), argv);
    std::fprintf(stderr, "kelvocrm: cannot run %s: %s\n", script.constData(), std::strerror(errno));
    return 1;
}
