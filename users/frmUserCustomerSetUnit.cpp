#include "users/frmUserCustomerSetUnit.h"

#include "data/DBGridEhUnit.h"
#include "shell/core/MessageService.h"
#include "shell/core/NamedWidgetUnit.h"
#include "users/BS_UserOperateUnit.h"
#include "users/GridRowPickUnit.h"
#include "users/UserCustomerOperateUnit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const QString SearchHint = QStringLiteral("输入名称或者拼音可模糊查询");

// Runs the action when F3 is let go in the watched box.
class TF3Release : public QObject {
public:
    TF3Release(QObject* parent, std::function<void()> action)
        : QObject(parent), action_(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3 &&
            !static_cast<QKeyEvent*>(event)->isAutoRepeat())
            Guard([this] { action_(); });
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

QLineEdit* NewSearchBox(QWidget* parent, const char* name) {
    auto edit = Named(new QLineEdit(parent), name);
    edit->setToolTip(SearchHint);
    edit->setPlaceholderText(SearchHint);
    return edit;
}

// A caption, a search box and its button over a grid.
QVBoxLayout* ListColumn(const QString& caption, QLineEdit* search, QPushButton* find,
                        TDBGridEh* grid) {
    auto bar = new QHBoxLayout;
    bar->addWidget(new QLabel(caption));
    bar->addWidget(search, 1);
    bar->addWidget(find);
    auto column = new QVBoxLayout;
    column->addLayout(bar);
    column->addWidget(grid, 1);
    return column;
}

} // namespace

TfrmUserCustomerSet::TfrmUserCustomerSet(QWidget* parent) : TfrmModDialog(parent) {
    setObjectName(QStringLiteral("frmUserCustomerSet"));
    setWindowTitle(QStringLiteral("客户分配"));

    pnlUserCustomerTitle = Named(new QLabel(this), "pnlUserCustomerTitle");
    pnlUserCustomerTitle->setAlignment(Qt::AlignCenter);
    QFont titleFont = pnlUserCustomerTitle->font();
    titleFont.setPointSize(titleFont.pointSize() + 4);
    titleFont.setBold(true);
    pnlUserCustomerTitle->setFont(titleFont);
    edtUserName = NewSearchBox(this, "edtUserName");
    btnFindUser = Named(new QPushButton(QStringLiteral("查询"), this), "btnFindUser");
    btnRefresh = Named(new QPushButton(QStringLiteral("刷新客户权限"), this), "btnRefresh");
    dbgridUser = Named(new TDBGridEh(this), "dbgridUser");
    dsUser = Named(new TDataSource(this), "dsUser");
    dbgridUser->SetDataSource(dsUser);
    edtCustomerNotIn = NewSearchBox(this, "edtCustomerNotIn");
    btnFindNoRightCus = Named(new QPushButton(QStringLiteral("查询"), this), "btnFindNoRightCus");
    dbgridCustomerNotIn = Named(new TDBGridEh(this), "dbgridCustomerNotIn");
    btnAdd = Named(new QPushButton(QStringLiteral("添加"), this), "btnAdd");
    btnDel = Named(new QPushButton(QStringLiteral("撤回"), this), "btnDel");
    btnRefreshCus = Named(new QPushButton(QStringLiteral("刷新"), this), "btnRefreshCus");
    edtCustomerIn = NewSearchBox(this, "edtCustomerIn");
    btnFindHasRightCus = Named(new QPushButton(QStringLiteral("查询"), this), "btnFindHasRightCus");
    dbgridCustomerIn = Named(new TDBGridEh(this), "dbgridCustomerIn");
    redtMemo = Named(new QTextEdit(this), "redtMemo");
    redtMemo->setAcceptRichText(false);
    // Shows the remark of the last clicked customer; nothing typed here would be kept.
    redtMemo->setReadOnly(true);

    auto userBar = new QHBoxLayout;
    userBar->addWidget(new QLabel(QStringLiteral("用户列表：")));
    userBar->addWidget(edtUserName, 1);
    userBar->addWidget(btnFindUser);
    userBar->addWidget(btnRefresh);
    auto moveButtons = new QVBoxLayout;
    moveButtons->addStretch();
    for (QPushButton* button : {btnAdd, btnDel, btnRefreshCus})
        moveButtons->addWidget(button);
    moveButtons->addStretch();
    auto lists = new QHBoxLayout;
    lists->addLayout(ListColumn(QStringLiteral("无权限客户："), edtCustomerNotIn, btnFindNoRightCus,
                                dbgridCustomerNotIn),
                     1);
    lists->addLayout(moveButtons);
    lists->addLayout(ListColumn(QStringLiteral("有权限客户："), edtCustomerIn, btnFindHasRightCus,
                                dbgridCustomerIn),
                     1);

    auto left = new QWidget(this);
    auto leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(pnlUserCustomerTitle);
    leftLayout->addLayout(userBar);
    leftLayout->addWidget(dbgridUser, 1);
    leftLayout->addLayout(lists, 2);
    auto splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(left);
    splitter->addWidget(redtMemo);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    // Scaled to the splitter's width when it is laid out: a quarter for the remark.
    splitter->setSizes({750, 250});
    auto layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    resize(952, 586);

    GuardedConnect(btnRefresh, &QPushButton::clicked, this, [this] { btnRefreshClick(); });
    GuardedConnect(btnRefreshCus, &QPushButton::clicked, this, [this] { btnRefreshClick(); });
    GuardedConnect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    GuardedConnect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
    GuardedConnect(btnFindUser, &QPushButton::clicked, this, [this] { btnFindUserClick(); });
    edtUserName->installEventFilter(new TF3Release(edtUserName, [this] { btnFindUserClick(); }));
    GuardedConnect(btnFindHasRightCus, &QPushButton::clicked, this,
                   [this] { btnFindHasRightCusClick(); });
    GuardedConnect(btnFindNoRightCus, &QPushButton::clicked, this,
                   [this] { btnFindNoRightCusClick(); });
    OnGridRowPicked(dbgridCustomerIn, [this] {
        if (HasRightCus)
            redtMemo->setPlainText(HasRightCus->GetCusMemo());
    });
    OnGridRowPicked(dbgridCustomerNotIn, [this] {
        if (NoRightCus)
            redtMemo->setPlainText(NoRightCus->GetCusMemo());
    });
}

TfrmUserCustomerSet::~TfrmUserCustomerSet() = default;

void TfrmUserCustomerSet::CreateOperateObjects() {
    pnlUserCustomerTitle->setText(QStringLiteral("客户分配"));
    UserOperate = std::make_unique<TBS_UserOperate>();
    UserOperate->SetGrid(dbgridUser);
    UserOperate->SetSqlSelStrUser();
    UserOperate->SetGridColumns();
    HasRightCus = std::make_unique<TUserCustomerOperate>();
    HasRightCus->SetGrid(dbgridCustomerIn);
    HasRightCus->SetGridColumns();
    NoRightCus = std::make_unique<TUserCustomerOperate>();
    NoRightCus->SetGrid(dbgridCustomerNotIn);
    NoRightCus->SetGridColumns();
    UserOperate->Open();
}

void TfrmUserCustomerSet::FreeOperateObjects() {
    NoRightCus.reset();
    HasRightCus.reset();
    UserOperate.reset();
}

void TfrmUserCustomerSet::RefreshNoRightCus() {
    SelUserCode = UserOperate->GetUserCode();
    NoRightCus->UserCode = SelUserCode;
    NoRightCus->SetSqlSelect();
    NoRightCus->SetSqlWhereStrNoRight();
    NoRightCus->Refresh();
    btnAdd->setEnabled(!NoRightCus->IsListEmpty());
}

void TfrmUserCustomerSet::RefreshHasRightCus() {
    SelUserCode = UserOperate->GetUserCode();
    HasRightCus->UserCode = SelUserCode;
    HasRightCus->SetSqlSelect();
    HasRightCus->SetSqlWhereStrHasRight();
    HasRightCus->Refresh();
    btnDel->setEnabled(!HasRightCus->IsListEmpty());
}

void TfrmUserCustomerSet::btnRefreshClick() {
    RefreshNoRightCus();
    RefreshHasRightCus();
}

// Both act on the user current in the user grid now, which need not be the user of the lists.
void TfrmUserCustomerSet::btnAddClick() {
    const QString userCode = UserOperate->GetUserCode();
    // No user or no customer: nothing to assign, and no row without a user is written.
    if (userCode.isEmpty() || NoRightCus->IsListEmpty())
        return;
    NoRightCus->UserCode = userCode;
    NoRightCus->CusCode = NoRightCus->GetCusCode();
    NoRightCus->InsertIntoUserCustomer();
}

void TfrmUserCustomerSet::btnDelClick() {
    const QString userCode = UserOperate->GetUserCode();
    if (userCode.isEmpty() || HasRightCus->IsListEmpty())
        return;
    HasRightCus->UserCode = userCode;
    HasRightCus->CusCode = HasRightCus->GetCusCode();
    HasRightCus->DeleteUserCustomer();
}

void TfrmUserCustomerSet::btnFindUserClick() {
    UserOperate->SetFindUserName(edtUserName->text().trimmed());
    UserOperate->SetSqlWhereStrUserName();
    UserOperate->Open();
}

void TfrmUserCustomerSet::btnFindHasRightCusClick() {
    HasRightCus->SetFindCusText(edtCustomerIn->text().trimmed());
    HasRightCus->SetSqlWhereStrFindCus();
    HasRightCus->Refresh();
}

void TfrmUserCustomerSet::btnFindNoRightCusClick() {
    NoRightCus->SetFindCusText(edtCustomerNotIn->text().trimmed());
    NoRightCus->SetSqlWhereStrFindCus();
    NoRightCus->Refresh();
}
