#pragma once

#include "shell/core/frmModNormalUnit.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

// Layout of a memo dialog: the customer's name on top, the memo in the middle, save and discard
// at the bottom. Discarding closes the dialog as not saved.
class TfrmMemoEditMod : public TfrmModNormal {
    Q_OBJECT
public:
    explicit TfrmMemoEditMod(QWidget* parent = nullptr);

    // True when the dialog saved something; read by the caller after the modal loop.
    bool IsSelectOk() const { return IsSelectOk_; }
    void SetIsSelectOk(bool ok) { IsSelectOk_ = ok; }

    QFrame* pnlTop;
    QLabel* lbl1;
    QLineEdit* edtCustomerFullName;
    QFrame* pnlMidlle;
    QFrame* pnlMidLeft;
    QLabel* lbl4;
    QFrame* pnlMidClient;
    QTextEdit* redtCustomerMemo;
    QFrame* pnlMidCBottom;
    QFrame* pnlMidRight;
    QFrame* pnlBottom;
    QPushButton* btnSave;
    QPushButton* btnCancle;

private:
    void btnCancleClick();

    bool IsSelectOk_ = false;
};
