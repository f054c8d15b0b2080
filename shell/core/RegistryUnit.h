#pragma once

#include <QString>

// The per-user settings store that stands in for HKEY_CURRENT_USER: one INI file readable only by
// its owner. A key path such as "SoftWare\Pandrel\Kelvo客户管理\ServerSet\" is a group path.
// Values read back exactly as written, whatever characters they hold. Failures are silent: a
// value that cannot be read is empty, one that cannot be written is dropped.

QString RegistryFilePath();

QString ReadRegString(const QString& keyPath, const QString& name, bool createKey = true);
void WriteRegString(const QString& keyPath, const QString& name, const QString& value,
                    bool createKey = true);
