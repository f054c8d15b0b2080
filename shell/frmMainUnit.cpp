#include "shell/frmMainUnit.h"

#include "data/PublicMethodUnit.h"
#include "shell/RunApplicationUnit.h"
#include "shell/core/ClickableLabelUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/core/MessageService.h"
#include "shell/frmAboutUnit.h"
#include "shell/frmLoginUnit.h"
#include "shell/frmServerSetUnit.h"
#include "users/frmPasswordChangeUnit.h"
#include "users/frmUserCustomerSetUnit.h"
#include "users/frmUserSetUnit.h"
#include "users/roles/UserPowerUnit.h"
#include "workbench/frmKelvoCrm2Unit.h"
#include "worklog/PlanReminderUnit.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

namespace {
const QString SetPictureCaption = QStringLiteral("设置背景图片");
const QString RemovePictureCaption = QStringLiteral("取消背景图片");
const QString PictureFilter = QStringLiteral("图像文件(*.jpeg;*.jpg;*.bmp) (*.jpeg *.jpg *.bmp)");
const QString StartErrorText =
    QStringLiteral("启动错误，请联系管理员：技术支持 support@kelvo-crm.example");
} // namespace

TfrmMain::TfrmMain(QWidget* parent) : TfrmModMain(parent) {
    setObjectName(QStringLiteral("frmMain"));
    WindowKey = GobalVariable->RegistryRoot + objectName() + QStringLiteral("\\");

    miXT = AddMenu("miXT", QStringLiteral("系统"));
    miReSetServer = AddItem(miXT, "miReSetServer", QStringLiteral("重新设置服务器"));
    miXT->addSeparator()->setObjectName(QStringLiteral("N4"));
    N1 = AddItem(miXT, "N1", QStringLiteral("修改密码"));
    miClose = AddItem(miXT, "miClose", QStringLiteral("退出"));
    miCRM = AddMenu("miCRM", QStringLiteral("客户管理"));
    miCustomerList = AddItem(miCRM, "miCustomerList", QStringLiteral("客户列表"));
    miPlanReminder = AddItem(miCRM, "miPlanReminder", QStringLiteral("今日提醒"));
    miAppSetup = AddMenu("miAppSetup", QStringLiteral("设置"));
    miSYS = AddMenu("miSYS", QStringLiteral("系统管理"));
    miUser = AddItem(miSYS, "miUser", QStringLiteral("用户管理"));
    miSYS->addSeparator()->setObjectName(QStringLiteral("N18"));
    miUserCustomer = AddItem(miSYS, "miUserCustomer", QStringLiteral("客户权限"));
    miHlp = AddMenu("miHlp", QStringLiteral("帮助"));
    N12 = AddItem(miHlp, "N12", RemovePictureCaption);
    miHlp->addSeparator()->setObjectName(QStringLiteral("N13"));
    miAbout = AddItem(miHlp, "miAbout", QStringLiteral("关于"));

    operatorPane_ = new QLabel(StatusBar1);
    operatorPane_->setObjectName(QStringLiteral("OperatorPane"));
    operatorPane_->setMinimumWidth(150);
    datePane_ = new QLabel(StatusBar1);
    datePane_->setObjectName(QStringLiteral("LoginDatePane"));
    StatusBar1->addWidget(operatorPane_);
    StatusBar1->addWidget(datePane_, 1);

    GuardedConnect(miReSetServer, &QAction::triggered, this, [this] { ChangeServer(); });
    GuardedConnect(N1, &QAction::triggered, this, [this] { ChangePassword(); });
    GuardedConnect(miClose, &QAction::triggered, this, [this] { close(); });
    GuardedConnect(miUser, &QAction::triggered, this,
                   [this] { ShowModalForm([this] { return new TfrmUserSet(this); }); });
    GuardedConnect(miUserCustomer, &QAction::triggered, this,
                   [this] { ShowModalForm([this] { return new TfrmUserCustomerSet(this); }); });
    GuardedConnect(miCustomerList, &QAction::triggered, this,
                   [this] { ShowMdiChildForm<TfrmKelvoCrm2>(MdiArea()); });
    GuardedConnect(miPlanReminder, &QAction::triggered, this, [this] {
        if (PlanReminder)
            PlanReminder->ShowList();
    });
    GuardedConnect(N12, &QAction::triggered, this, [this] { ToggleBackgroundPicture(); });
    GuardedConnect(miAbout, &QAction::triggered, this, [] { ShowModalForm<TfrmAbout>(); });
    GuardedConnect(Image1, &TClickableLabel::doubleClicked, this,
                   [this] { ChooseBackgroundPicture(); });
}

TfrmMain::~TfrmMain() = default;

QMenu* TfrmMain::AddMenu(const char* name, const QString& caption) {
    QMenu* menu = MainMenu1->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    // Hidden until the user's rights are known, so a failed start shows nothing it should not.
    menu->menuAction()->setVisible(false);
    return menu;
}

QAction* TfrmMain::AddItem(QMenu* menu, const char* name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

void TfrmMain::InitFormShow() {
    setWindowTitle(QStringLiteral("Kelvo客户管理系统 "));
    operatorPane_->setText(QStringLiteral("操作员:") + GobalVariable->UserName);
    datePane_->setText(QStringLiteral("登录日期:") +
                       FormatDateText(QStringLiteral("YYYY-MM-DD"), GobalVariable->LoginDate));
    BackgroundPic = ReadRegValue(WindowKey, QStringLiteral("BackgroundPic"), true);
    // Without a picture the desktop stays there, for its double click and its hint.
    LoadImageFile(Image1, BackgroundPic, Qt::AlignCenter);
}

void TfrmMain::CreateOperateObjects() {
    GobalVariable->BusinessAC->ConnectLogin();
    GobalVariable->MasterAC->ConnectMaster();
    UserPower = std::make_unique<TUserPower>();
    bool rightsApplied = false;
    Guard([&] {
        ApplyMenuRights();
        rightsApplied = true;
    });
    if (!rightsApplied) {
        ShowMessage(StartErrorText);
        Terminate();
        return;
    }
    ShowMdiChildForm<TfrmKelvoCrm2>(MdiArea());
    showMaximized();
    miAppSetup->menuAction()->setVisible(false);
    PlanReminder = std::make_unique<TPlanReminder>(StatusBar1, MdiArea());
    GuardedConnect(PlanReminder.get(), &TPlanReminder::PlanChosen, this,
                   [this](const QString& autoId) {
                       ShowMdiChildForm<TfrmKelvoCrm2>(MdiArea())->ShowPlan(autoId);
                   });
    PlanReminder->Start();
}

void TfrmMain::FreeOperateObjects() {
    WriteRegValue(WindowKey, QStringLiteral("BackgroundPic"), true, BackgroundPic);
    PlanReminder.reset();
    GobalVariable->FreeConnections();
    UserPower.reset();
}

void TfrmMain::Terminate() {
    close();
    EndProgram(0);
}

void TfrmMain::ApplyMenuRights() {
    QMenu* const menus[] = {miXT, miCRM, miAppSetup, miSYS, miHlp};
    if (IsAdminRole(UserPower->GetUserRoleName())) {
        for (QMenu* menu : menus)
            menu->menuAction()->setVisible(true);
        return;
    }
    const char* const codes[] = {"XT", "CRM", "AppSetUp", "SYS", "Hlp"};
    for (int i = 0; i < 5; ++i)
        menus[i]->menuAction()->setVisible(UserPower->CheckUserPower(QLatin1String(codes[i])));
}

void TfrmMain::ResumeOrEnd() {
    if (!GobalVariable->ConnectOK) {
        Terminate();
        return;
    }
    ApplyMenuRights();
    if (PlanReminder)
        PlanReminder->Start();
}

void TfrmMain::ChangeServer() {
    CloseAllMdiChild(MdiArea());
    GobalVariable->ConnectOK = false;
    {
        TfrmServerSet dialog(this);
        dialog.exec();
    }
    ResumeOrEnd();
}

void TfrmMain::ReLogin() {
    CloseAllMdiChild(MdiArea());
    GobalVariable->ConnectOK = false;
    {
        TfrmLogin dialog(this);
        dialog.exec();
        GobalVariable->ConnectOK = dialog.LoginOK;
    }
    ResumeOrEnd();
}

void TfrmMain::ChangePassword() {
    {
        TfrmPasswordChange dialog(this);
        dialog.UserCode = GobalVariable->UserCode;
        dialog.exec();
    }
    ReLogin();
}

void TfrmMain::ChooseBackgroundPicture() {
    QString file;
    {
        QFileDialog dialog(this);
        dialog.setObjectName(QStringLiteral("OpenPictureDialog"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("jpeg"));
        // The name shows the filter as the user knows it; the patterns in the last brackets are
        // the ones Qt applies.
        dialog.setNameFilter(PictureFilter);
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        if (dialog.exec() == QDialog::Accepted)
            file = dialog.selectedFiles().value(0);
    }
    if (file.isEmpty())
        return;
    BackgroundPic = file;
    LoadImageFile(Image1, BackgroundPic, Qt::AlignCenter);
}

void TfrmMain::ToggleBackgroundPicture() {
    if (N12->text() == RemovePictureCaption) {
        Image1->setVisible(false);
        N12->setText(SetPictureCaption);
        BackgroundPic.clear();
        return;
    }
    N12->setText(RemovePictureCaption);
    ChooseBackgroundPicture();
    Image1->setVisible(true);
}
