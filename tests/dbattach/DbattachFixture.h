#pragma once

#include "dbattach/Form1.h"
#include "dbattach/conn.h"
#include "dbattach/form2.h"
#include "engine/Instance.h"
#include "engine/QKelvoDriver.h"
#include "tests/dbattach/MsgRecorder.h"
#include "tests/dbattach/QtPrinters.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

// A password that needs quoting in a connection string.
inline const QString kPassword = QStringLiteral("Pw;'1\"x");

// A fresh engine instance per test, logged in through the login window, and a folder for the
// data files that the tests find and attach.
class DbattachTest : public ::testing::Test {
protected:
    void SetUp() override {
        kelvo::engine::RegisterQtDriver();
        ASSERT_TRUE(work_.isValid());
        instance_ = work_.path() + QStringLiteral("/instance");
        data_ = work_.path() + QStringLiteral("/data");
        QDir().mkpath(data_);
        kelvo::engine::Instance::Create(instance_, kPassword);
        login_ = std::make_unique<Form1>();
        login_->findChild<QLineEdit*>(QStringLiteral("fwq"))->setText(instance_);
        login_->findChild<QLineEdit*>(QStringLiteral("YH"))->setText(QStringLiteral("sa"));
        login_->findChild<QLineEdit*>(QStringLiteral("mm"))->setText(kPassword);
        login_->show();
        login_->Command1Click();
        window_ = login_->MainWindow();
        ASSERT_NE(window_, nullptr) << messages_.Texts().join(u'|').toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    }

    void Sql(const QString& sql, const QString& database = QStringLiteral("master")) {
        TConnection connection(
            DatabaseString(instance_, QStringLiteral("sa"), kPassword, database));
        connection.Execute(sql);
    }
    TResult Query(const QString& sql, const QString& database) {
        TConnection connection(
            DatabaseString(instance_, QStringLiteral("sa"), kPassword, database));
        return connection.Open(sql);
    }

    // Creates a database holding one row, detaches it and moves its files into folder under
    // the given data file name; returns the data file's path.
    QString MakeDetached(const QString& name, const QString& folder, QString dataName = {}) {
        if (dataName.isEmpty())
            dataName = name + QStringLiteral(".mdf");
        Sql(QStringLiteral("CREATE DATABASE ") + SqlName(name));
        Sql(QStringLiteral("CREATE TABLE t (n INT)"), name);
        Sql(QStringLiteral("INSERT INTO t (n) VALUES (42)"), name);
        Sql(QStringLiteral("EXEC sp_detach_db @dbname = ") + SqlText(name));
        QDir().mkpath(folder);
        const QString data = folder + u'/' + dataName;
        EXPECT_TRUE(QFile::rename(instance_ + u'/' + name + QStringLiteral(".mdf"), data));
        EXPECT_TRUE(QFile::rename(instance_ + u'/' + name + QStringLiteral("_log.ldf"),
                                  folder + u'/' + name + QStringLiteral("_log.ldf")));
        return data;
    }

    void SearchIn(const QString& folder) {
        window_->SetFolder(folder);
        window_->Search();
    }
    int IndexOf(const QString& path) const {
        const auto& entries = window_->Entries();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].fullPath == path)
                return static_cast<int>(i);
        }
        return -1;
    }
    QStringList Listed() const {
        QStringList names;
        auto* list = window_->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            names.append(list->topLevelItem(i)->text(0));
        return names;
    }
    QAction* Action(const char* name) const {
        return window_->findChild<QAction*>(QString::fromLatin1(name));
    }
    QString Label3() const { return window_->findChild<QLabel*>(QStringLiteral("Label3"))->text(); }

    TMsgRecorder messages_;
    QTemporaryDir work_;
    QString instance_;
    QString data_;
    std::unique_ptr<Form1> login_;
    form2* window_ = nullptr;
};
