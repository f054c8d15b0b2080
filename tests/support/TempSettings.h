#pragma once

#include <QByteArray>
#include <QTemporaryDir>

// Points the per-user settings store at a fresh empty folder for the lifetime of the object.
class TTempSettings {
public:
    TTempSettings();
    ~TTempSettings();
    TTempSettings(const TTempSettings&) = delete;
    TTempSettings& operator=(const TTempSettings&) = delete;

    QString Dir() const { return dir_.path(); }
    QString RegistryFile() const;

private:
    QTemporaryDir dir_;
    QByteArray saved_;
    bool hadSaved_;
};
