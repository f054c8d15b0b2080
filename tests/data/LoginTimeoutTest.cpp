#include "data/AdoConnectionUnit.h"
#include "data/DataBaseOperateADOUnit.h"
#include "engine/pg/PgDriver.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// A SQL Server address that takes the connection and never answers: the kernel completes the
// handshake into the listen queue and nobody reads it. Nothing but the login timeout ends a
// login there (the test's own time limit catches a driver that waits forever).
class SilentServer {
public:
    SilentServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = 0;
        inet_pton(AF_INET, "127.0.0.2", &address.sin_addr);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(fd_, 8) != 0)
            return;
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { close(fd_); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

QStringList* logged = nullptr;

void KeepLog(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (logged != nullptr)
        logged->append(text);
}

class LoginTimeout : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        const QString path = dir_.filePath(QStringLiteral("servers.ini"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[odbc]\nloginTimeout=2\n");
        file.close();
        setenv("KELVO_SERVERS_FILE", path.toLocal8Bit().constData(), 1);
        ASSERT_GT(server_.Port(), 0);
        logged = &log_;
        previous_ = qInstallMessageHandler(KeepLog);
    }
    void TearDown() override {
        qInstallMessageHandler(previous_);
        logged = nullptr;
        unsetenv("KELVO_SERVERS_FILE");
    }

    QString Server() const { return QStringLiteral("127.0.0.2,%1").arg(server_.Port()); }

    QTemporaryDir dir_;
    SilentServer server_;
    QStringList log_;
    QtMessageHandler previous_ = nullptr;
    const QString password_ = QStringLiteral("s3cret;PWD=x");
};

// SQL Server over ODBC and PostgreSQL alike.
TEST_F(LoginTimeout, ASilentServerFailsTheLoginWithTheConnectionMessage) {
    kelvo::engine::RegisterPgDriver();
    for (const QString& server : {Server(), QStringLiteral("pg:") + Server()}) {
        SCOPED_TRACE(server.toStdString());
        log_.clear();
        TMessageRecorder messages;
        TADOConnection connection;
        EXPECT_THROW(ReConnect(connection, BuildConnectionString(server, QStringLiteral("kelvocrm"),
                                                                 QStringLiteral("sa"), password_)),
                     EAbort);
        EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("连接数据库错误,请重新设置")});
        EXPECT_FALSE(connection.Connected());
        EXPECT_FALSE(
            CanConnectTo(server, QStringLiteral("kelvocrm"), QStringLiteral("sa"), password_));
        ASSERT_FALSE(log_.isEmpty());
        for (const QString& line : log_)
            EXPECT_FALSE(line.contains(QStringLiteral("s3cret"))) << line.toStdString();
    }
}

} // namespace
