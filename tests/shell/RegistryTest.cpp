#include "data/PublicMethodUnit.h"
#include "shell/core/RegistryUnit.h"

#include "tests/support/TempSettings.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {
const QString Key = QStringLiteral("SoftWare\\Pandrel\\Kelvo客户管理\\ServerSet\\");
}

TEST(RegistryStore, ValuesReadBackByteForByte) {
    TTempSettings settings;
    QString withZero;
    for (int i = 0; i < 256; ++i)
        withZero.append(QChar(i));
    const QString values[] = {QStringLiteral("plain"), QStringLiteral("中文值"), withZero,
                              QStringLiteral("a=b;[c]\\d\"e'"), QString()};
    int n = 0;
    for (const QString& v : values) {
        const QString name = QStringLiteral("Value%1").arg(n++);
        WriteRegString(Key, name, v);
        EXPECT_EQ(ReadRegString(Key, name), v) << name.toStdString();
    }
    // A scrambled value that holds a zero byte comes back whole.
    QString scrambled;
    for (int i = 0; i < 2000 && !scrambled.contains(QChar(0)); ++i)
        scrambled = EncryptText(QStringLiteral("password%1").arg(i));
    ASSERT_TRUE(scrambled.contains(QChar(0)));
    WriteRegString(Key, QStringLiteral("MasterDBPwd"), scrambled);
    EXPECT_EQ(ReadRegString(Key, QStringLiteral("MasterDBPwd")), scrambled);
}

TEST(RegistryStore, KeyPathsAreGroupsAndTheFileIsPrivate) {
    TTempSettings settings;
    WriteRegString(Key, QStringLiteral("Section"), QStringLiteral("Kelvo客户管理"));
    EXPECT_EQ(ReadRegString(QStringLiteral("SoftWare\\Pandrel\\Kelvo客户管理\\ServerSet"),
                            QStringLiteral("Section")),
              QStringLiteral("Kelvo客户管理"));
    EXPECT_EQ(
        ReadRegString(QStringLiteral("SoftWare\\Pandrel\\Other\\"), QStringLiteral("Section")),
        QString());
    EXPECT_EQ(QFileInfo(settings.RegistryFile()).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
}

TEST(RegistryStore, MissingOrBrokenFilesReadEmptyWithoutFuss) {
    TTempSettings settings;
    EXPECT_EQ(ReadRegString(Key, QStringLiteral("Missing"), false), QString());
    EXPECT_FALSE(QFileInfo::exists(settings.RegistryFile()));
    EXPECT_EQ(ReadRegString(Key, QStringLiteral("Missing")), QString());
    EXPECT_TRUE(QFileInfo::exists(settings.RegistryFile()));

    QFile file(settings.RegistryFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[broken\n\x01\x02=@ByteArray(\n\xff\xfe garbage");
    file.close();
    EXPECT_EQ(ReadRegString(Key, QStringLiteral("MasterServer")), QString());

    file.setPermissions(QFile::Permissions());
    EXPECT_EQ(ReadRegString(Key, QStringLiteral("MasterServer")), QString());
    WriteRegString(Key, QStringLiteral("MasterServer"), QStringLiteral("x"));
}
