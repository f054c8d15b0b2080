#include "data/PublicMethodUnit.h"
#include "shell/core/GobalVariableAppUnit.h"

#include "tests/support/TempSettings.h"

#include <gtest/gtest.h>

TEST(GobalVariable, EmptySettingsGiveEmptyFieldsAndConnectionStrings) {
    TTempSettings settings;
    TGobalVariableApp globals;
    EXPECT_FALSE(globals.ConnectOK);
    EXPECT_EQ(globals.ProductKey, QStringLiteral("Kelvo客户管理"));
    EXPECT_EQ(globals.RegistryRoot, QStringLiteral("SoftWare\\Pandrel\\Kelvo客户管理\\"));
    EXPECT_EQ(globals.ServerSetKey,
              QStringLiteral("SoftWare\\Pandrel\\Kelvo客户管理\\ServerSet\\"));
    EXPECT_TRUE(globals.MasterServer.isEmpty());
    EXPECT_EQ(globals.MasterConnectionString,
              QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=False;User ID=;"
                             "Initial Catalog=;Data Source="));
    EXPECT_TRUE(globals.BusinessAC && globals.MasterAC);
}

TEST(GobalVariable, ReadsAndUnscramblesTheStoredSettings) {
    TTempSettings settings;
    const QString key = QStringLiteral("SoftWare\\Pandrel\\Kelvo客户管理\\ServerSet\\");
    const struct {
        const char* name;
        QString value;
    } stored[] = {{"MasterServer", QStringLiteral("localhost")},
                  {"MasterDataBase", QStringLiteral("master")},
                  {"MasterDBUser", QStringLiteral("sa")},
                  {"MasterDBPwd", QStringLiteral("p;w'd中")},
                  {"LoginServer", QStringLiteral("localhost")},
                  {"LoginDataBase", QStringLiteral("kelvocrm")},
                  {"LoginDBUser", QStringLiteral("sa")},
                  {"LoginDBPwd", QString()}};
    for (const auto& s : stored)
        WriteRegValue(key, QLatin1String(s.name), true, EncryptText(s.value));
    TGobalVariableApp globals;
    EXPECT_EQ(globals.MasterDBPwd, QStringLiteral("p;w'd中"));
    EXPECT_EQ(globals.LoginDataBase, QStringLiteral("kelvocrm"));
    EXPECT_EQ(globals.LoginDBPwd, QString());
    EXPECT_EQ(globals.LoginConnectionString,
              QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=False;User ID=sa;"
                             "Initial Catalog=kelvocrm;Data Source=localhost"));
    EXPECT_EQ(globals.GetLoginConnectionString(), globals.LoginConnectionString);
    EXPECT_TRUE(globals.MasterConnectionString.startsWith(
        QStringLiteral("Provider=SQLOLEDB.1;PassWord=\"p;w'd中\";Persist Security Info=True;")));
}

TEST(GobalVariable, OpeningWithoutAServerFailsWithAnException) {
    TTempSettings settings;
    TGobalVariableApp globals;
    TADOConnection connection;
    EXPECT_THROW(globals.OpenMasterConnection(connection), EDatabaseError);
    EXPECT_FALSE(connection.Connected());
}
