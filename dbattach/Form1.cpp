#include "dbattach/Form1.h"

#include "dbattach/MsgBox.h"
#include "dbattach/conn.h"
#include "dbattach/form2.h"
#include "engine/ServerRoute.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

void EndProgram() {
    QCoreApplication::quit();
}

Form1::Form1(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("登陆"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                   Qt::WindowTitleHint);

    Label1 = new QLabel(QStringLiteral("服务器："), this);
    Label4 = new QLabel(QStringLiteral("用户名："), this);
    Label3 = new QLabel(QStringLiteral("SA密码："), this);
    fwq = new QLineEdit(QStringLiteral("(local)"), this);
    YH = new QLineEdit(QStringLiteral("SA"), this);
    mm = new QLineEdit(this);
    mm->setEchoMode(QLineEdit::Password);
    mm->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    Command1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    Command2 = new QPushButton(QStringLiteral("退出(&C)"), this);
    DataGrid1 = new QTableView(this);
    gridModel_ = new QStandardItemModel(this);
    DataGrid1->setModel(gridModel_);
    DataGrid1->setVisible(false);

    Label1->setObjectName(QStringLiteral("Label1"));
    Label4->setObjectName(QStringLiteral("Label4"));
    Label3->setObjectName(QStringLiteral("Label3"));
    fwq->setObjectName(QStringLiteral("fwq"));
    YH->setObjectName(QStringLiteral("YH"));
    mm->setObjectName(QStringLiteral("mm"));
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2->setObjectName(QStringLiteral("Command2"));
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));

    // Three boxes in one row with their labels above, the buttons below on the right.
    const int top = 86;
    const int boxWidth = 130;
    const int gap = 14;
    QLabel* const labels[] = {Label1, Label4, Label3};
    QLineEdit* const boxes[] = {fwq, YH, mm};
    for (int i = 0; i < 3; ++i) {
        const int x = 20 + i * (boxWidth + gap);
        labels[i]->setGeometry(x, top, boxWidth, 18);
        boxes[i]->setGeometry(x, top + 20, boxWidth, 24);
    }
    Command1->setGeometry(20 + 3 * boxWidth + 2 * gap - 2 * 96 - 10, top + 62, 96, 28);
    Command2->setGeometry(20 + 3 * boxWidth + 2 * gap - 96, top + 62, 96, 28);
    setFixedSize(40 + 3 * boxWidth + 2 * gap, top + 106);

    Command1->setDefault(true);
    Command1->setAutoDefault(true);
    Command2->setAutoDefault(false);
    setTabOrder(fwq, YH);
    setTabOrder(YH, mm);
    setTabOrder(mm, Command1);
    setTabOrder(Command1, Command2);

    fwq->installEventFilter(this);
    mm->installEventFilter(this);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1Click(); });
    connect(Command2, &QPushButton::clicked, this, [] { EndProgram(); });
}

Form1::~Form1() = default;

QString Form1::TestString() const {
    return ::TestString(fwq->text(), YH->text(), mm->text());
}

QString Form1::MasterString() const {
    return ::MasterString(fwq->text(), YH->text(), mm->text());
}

QString Form1::DatabaseString(const QString& database) const {
    return ::DatabaseString(fwq->text(), YH->text(), mm->text(), database);
}

void Form1::Command1Click() {
    // A PostgreSQL server keeps its databases in its own cluster: there are no database files
    // for this tool to attach, detach or shrink.
    if (kelvo::engine::RouteOf(fwq->text()) == kelvo::engine::ServerKind::PostgreSql) {
        MsgBox(QStringLiteral("PostgreSQL 服务器上不能附加、分离或收缩数据库文件，"
                              "请用 PostgreSQL 的工具维护数据库。"),
               MsgIcon::Information, QStringLiteral("提示："));
        return;
    }
    try {
        {
            TConnection test(TestString());
            const TResult result =
                test.Open(QStringLiteral("SELECT * FROM sysdatabases WHERE (name >= N'u')"));
            gridModel_->clear();
            gridModel_->setHorizontalHeaderLabels(result.columns);
            for (const QVariantList& row : result.rows) {
                QList<QStandardItem*> items;
                for (const QVariant& value : row)
                    items.append(new QStandardItem(value.toString()));
                gridModel_->appendRow(items);
            }
        }
        if (!main_) {
            auto window = std::make_unique<form2>(*this);
            window->Load();
            window->move(window->screen()->availableGeometry().center() - window->rect().center());
            main_ = std::move(window);
        }
        main_->show();
        hide();
    } catch (const EDbError&) {
        MsgBox(QStringLiteral("数据库连接失败，请检查登陆信息！"), MsgIcon::Critical,
               QStringLiteral("错误提示:"));
    }
}

void Form1::reject() {
    close();
}

void Form1::closeEvent(QCloseEvent* event) {
    event->accept();
    EndProgram();
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    // Typing into the server or password box replaces its text; deferred so that the click that
    // brought the focus does not place the cursor afterwards.
    if (event->type() == QEvent::FocusIn) {
        auto* box = static_cast<QLineEdit*>(watched);
        box->selectAll();
        QTimer::singleShot(0, box, [box] {
            if (box->hasFocus())
                box->selectAll();
        });
    }
    return QDialog::eventFilter(watched, event);
}

void Form1::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // The background picture: a banner with the tool's name above a light ground.
    QPainter painter(this);
    QLinearGradient ground(0, 0, 0, height());
    ground.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    ground.setColorAt(0.38, QColor(0x3b, 0x78, 0xc2));
    ground.setColorAt(0.39, QColor(0xee, 0xf2, 0xf8));
    ground.setColorAt(1, QColor(0xd6, 0xe0, 0xee));
    painter.fillRect(rect(), ground);
    QFont title = font();
    title.setPointSizeF(title.pointSizeF() * 1.8);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRect(20, 10, width() - 40, 40), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("dbattach"));
    QFont subtitle = font();
    painter.setFont(subtitle);
    painter.setPen(QColor(0xdd, 0xe8, 0xf6));
    painter.drawText(QRect(20, 46, width() - 40, 22), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("SQL Server 数据库附加工具"));
}
