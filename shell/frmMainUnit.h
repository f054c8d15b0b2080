#pragma once

#include "shell/frmModMainUnit.h"

#include <memory>

class QAction;
class QLabel;
class QMenu;
class TPlanReminder;
class TUserPower;

// The main frame: opens the shared connections, shows the menus the user's rights allow, and
// leads to the server settings, the password change, the background picture and the about box.
class TfrmMain : public TfrmModMain {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    QString WindowKey;
    QString BackgroundPic;

    // Shows the menus that the current user may see.
    void ApplyMenuRights();
    void ChangeServer();
    void ReLogin();
    void ChangePassword();
    void ChooseBackgroundPicture();
    void ToggleBackgroundPicture();

protected:
    void InitFormShow() override;
    void CreateOperateObjects() override;
    void FreeOperateObjects() override;
    // Ends the program: a refused re-login or an abandoned change of server.
    virtual void Terminate();

private:
    // After a change of server or a new login: the new user's menus and reminders, or the end
    // of the program when no connection was made.
    void ResumeOrEnd();
    QMenu* AddMenu(const char* name, const QString& caption);
    QAction* AddItem(QMenu* menu, const char* name, const QString& caption);

    QMenu* miXT;
    QMenu* miCRM;
    QMenu* miAppSetup;
    QMenu* miSYS;
    QMenu* miHlp;
    QAction* miReSetServer;
    QAction* N1;
    QAction* miClose;
    QAction* miCustomerList;
    QAction* miPlanReminder;
    QAction* miUser;
    QAction* miUserCustomer;
    QAction* N12;
    QAction* miAbout;
    QLabel* operatorPane_;
    QLabel* datePane_;
    std::unique_ptr<TUserPower> UserPower;
    std::unique_ptr<TPlanReminder> PlanReminder;
};
