#include "customers/frmSetCustomerStateMoneyUnit.h"

#include "data/AdoAQUnit.h"
#include "data/DataBaseOperateADOUnit.h"
#include "data/PublicMethodUnit.h"
#include "shell/core/ClickableLabelUnit.h"
#include "shell/core/MessageService.h"
#include "shell/core/NamedWidgetUnit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <optional>

namespace {

// An amount as typed, thousands separators allowed; nullopt when it is no number.
std::optional<double> ReadAmount(const QString& text) {
    QString clean = text.trimmed();
    clean.remove(QLatin1Char(','));
    bool ok = false;
    const double value = clean.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

TfrmSetCustomerStateMoney::TfrmSetCustomerStateMoney(QWidget* parent) : TfrmModDialog(parent) {
    setObjectName(QStringLiteral("frmSetCustomerStateMoney"));
    setWindowTitle(QStringLiteral("客户转换"));
    lblCusFullName = Named(new QLabel(QStringLiteral("单位名称："), this), "lblCusFullName");
    edtcCusFullName = Named(new QLineEdit(this), "edtcCusFullName");
    lblForcastMoney = Named(new QLabel(QStringLiteral("预测金额："), this), "lblForcastMoney");
    edtmforcastmoney = Named(new QLineEdit(this), "edtmforcastmoney");
    lblForcastMonth =
        Named(new TClickableLabel(QStringLiteral("预测月份："), this), "lblForcastMonth");
    edtcforcastmonth = Named(new QLineEdit(this), "edtcforcastmonth");
    btnOk = Named(new QPushButton(QStringLiteral("确定"), this), "btnOk");
    btnCancel = Named(new QPushButton(QStringLiteral("取消"), this), "btnCancel");
    edtcCusFullName->setEnabled(false);
    edtcforcastmonth->setPlaceholderText(QStringLiteral("YYYY.MM"));
    lblForcastMoney->setBuddy(edtmforcastmoney);
    lblForcastMonth->setBuddy(edtcforcastmonth);
    lblForcastMonth->setToolTip(QStringLiteral("双击清空"));

    auto rows = new QGridLayout(this);
    rows->addWidget(lblCusFullName, 0, 0);
    rows->addWidget(edtcCusFullName, 0, 1);
    rows->addWidget(lblForcastMoney, 1, 0);
    rows->addWidget(edtmforcastmoney, 1, 1);
    rows->addWidget(lblForcastMonth, 2, 0);
    rows->addWidget(edtcforcastmonth, 2, 1);
    rows->setRowStretch(3, 1);
    auto buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    rows->addLayout(buttons, 4, 0, 1, 2);
    resize(360, 170);

    GuardedConnect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    GuardedConnect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    GuardedConnect(lblForcastMonth, &TClickableLabel::doubleClicked, this,
                   [this] { edtcforcastmonth->clear(); });
}

TfrmSetCustomerStateMoney::~TfrmSetCustomerStateMoney() = default;

void TfrmSetCustomerStateMoney::InitFormShow() {
    edtcforcastmonth->setText(GetCurrentMonthText());
    if (!Caption.isEmpty())
        setWindowTitle(Caption);
    edtcCusFullName->setText(CusFullName);
    edtmforcastmoney->setFocus();
}

void TfrmSetCustomerStateMoney::CreateOperateObjects() {
    adoAQ_ = std::make_unique<TAdoAQ>();
    adoAQ_->ConnectLoginDB();
}

void TfrmSetCustomerStateMoney::FreeOperateObjects() {
    adoAQ_.reset();
}

void TfrmSetCustomerStateMoney::btnOkClick() {
    IsSaveOk = false;
    ForcastMoney = 0;
    ForcastMonth.clear();
    if (!edtmforcastmoney->text().trimmed().isEmpty()) {
        const std::optional<double> amount = ReadAmount(edtmforcastmoney->text());
        if (!amount) {
            ShowMsg(QStringLiteral("金额输入有误，请请重新输入"));
            edtmforcastmoney->setFocus();
            return;
        }
        ForcastMoney = *amount;
        ForcastMonth = edtcforcastmonth->text().trimmed();
    }
    if (CusCode.isEmpty()) {
        ShowMsg(QStringLiteral("客户编码不能为空"));
        return;
    }
    if (!adoAQ_)
        CreateOperateObjects();
    // No amount is stored as NULL, not as 0.
    const QVariant money =
        ForcastMoney != 0 ? QVariant(ForcastMoney) : QVariant(QMetaType::fromType<double>());
    try {
        ExecuteSql(*adoAQ_->Query,
                   QStringLiteral("UPDATE  BS_Customer SET    mforcastmoney = :mforcastmoney, "
                                  "cForcastMonth = :cForcastMonth WHERE  ccuscode = :ccuscode"),
                   false,
                   {{QStringLiteral("mforcastmoney"), money},
                    {QStringLiteral("cForcastMonth"), ForcastMonth},
                    {QStringLiteral("ccuscode"), CusCode}});
    } catch (const EAbort&) {
        // The failure has been shown; the caller must not store the state now.
        return;
    }
    IsSaveOk = true;
    accept();
}

void TfrmSetCustomerStateMoney::btnCancelClick() {
    IsSaveOk = false;
    reject();
}
