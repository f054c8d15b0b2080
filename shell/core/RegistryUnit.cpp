#include "shell/core/RegistryUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <sys/stat.h>

namespace {

QString GroupPath(const QString& keyPath) {
    QString group = keyPath;
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (group.endsWith(QLatin1Char('/')))
        group.chop(1);
    while (group.startsWith(QLatin1Char('/')))
        group.remove(0, 1);
    return group;
}

// Files and folders made while this is alive are private to the user.
class TPrivateUmask {
public:
    TPrivateUmask() : saved_(::umask(077)) {}
    ~TPrivateUmask() { ::umask(saved_); }
    TPrivateUmask(const TPrivateUmask&) = delete;
    TPrivateUmask& operator=(const TPrivateUmask&) = delete;

private:
    mode_t saved_;
};

bool EnsureStore() {
    const QString path = RegistryFilePath();
    if (QFileInfo::exists(path))
        return true;
    TPrivateUmask umask;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

} // namespace

QString RegistryFilePath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/kelvo/registry.ini");
}

QString ReadRegString(const QString& keyPath, const QString& name, bool createKey) {
    if (createKey && !EnsureStore())
        return {};
    if (!QFileInfo::exists(RegistryFilePath()))
        return {};
    QSettings settings(RegistryFilePath(), QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return {};
    settings.beginGroup(GroupPath(keyPath));
    // Stored as UTF-8 bytes so that scrambled texts, zero bytes included, come back unchanged.
    const QVariant value = settings.value(name);
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

void WriteRegString(const QString& keyPath, const QString& name, const QString& value,
                    bool createKey) {
    if (!QFileInfo::exists(RegistryFilePath()) && (!createKey || !EnsureStore()))
        return;
    TPrivateUmask umask;
    QSettings settings(RegistryFilePath(), QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return;
    settings.beginGroup(GroupPath(keyPath));
    settings.setValue(name, value.toUtf8());
    settings.endGroup();
    settings.sync();
}
