#pragma once

#include <QDialog>

class QGroupBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TClickableLabel;

// Layout of the server settings dialog: the entry rows start hidden.
class TfrmModServerSet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmModServerSet(QWidget* parent = nullptr);

protected:
    QGroupBox* grpServerSet;
    QLabel* lblServer;
    QLineEdit* edtServer;
    QLabel* lblUser;
    QLineEdit* edtUser;
    QLabel* lblPwd;
    QLineEdit* edtPwd;
    QLabel* lblDataBase;
    QLineEdit* edtDataBase;
    QLabel* lblSection;
    QLineEdit* edtSection;
    QLabel* lblCreate;
    QFrame* pnl1;
    QLabel* lblCompany;
    TClickableLabel* lblAuthor;
    QPushButton* btnOK;
    QPushButton* btnClose;

    // The five labels and five edits of the group, in row order.
    QList<QWidget*> EntryWidgets() const;
};
