#include "customers/frmEditBusOppUnit.h"

#include "customers/BusOppOperateUnit.h"
#include "customers/CustomerVocabularyUnit.h"
#include "data/FormatFloatUnit.h"
#include "data/PublicMethodUnit.h"
#include "shell/core/ClickableLabelUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/core/MessageService.h"
#include "shell/core/NamedWidgetUnit.h"
#include "shell/core/TextLimitUnit.h"
#include "shell/core/WorkstationClock.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

namespace {

const QString kInsert = QStringLiteral("Insert");
const QString kEdit = QStringLiteral("Edit");

struct TEditStateRule {
    QString editState;
    QString mode;
    // Empty: the state stays as it is.
    QString targetState;
};

const TEditStateRule kEditStateRules[] = {
    {QStringLiteral("CreateNormalCus"), kInsert, CustomerState::Normal},
    {QStringLiteral("CreateStandByCus"), kInsert, CustomerState::StandBy},
    {QStringLiteral("CreateTargetCus"), kInsert, CustomerState::Target},
    {QStringLiteral("CreateBusOppCus"), kInsert, CustomerState::BusOpp},
    {QStringLiteral("CreateDealCus"), kInsert, CustomerState::Deal},
    {QStringLiteral("CreateNotReceiveMoneyCus"), kInsert, CustomerState::NotReceiveMoney},
    {QStringLiteral("SetAsNormalCus"), kEdit, CustomerState::Normal},
    {QStringLiteral("SetAsStandByCus"), kEdit, CustomerState::StandBy},
    {QStringLiteral("SetAsTargetCus"), kEdit, CustomerState::Target},
    {QStringLiteral("SetAsBusOppCus"), kEdit, CustomerState::BusOpp},
    {QStringLiteral("SetAsDealCus"), kEdit, CustomerState::Deal},
    {QStringLiteral("SetAsNotReceiveMoneyCus"), kEdit, CustomerState::NotReceiveMoney},
    {QStringLiteral("SetAsStopCus"), kEdit, CustomerState::Stop},
    {QStringLiteral("SetBusOppMemo"), kEdit, QString()},
    {QStringLiteral("SetBusOppForcastMoney"), kEdit, QString()},
};

const QString kSetBusOppMemo = QStringLiteral("SetBusOppMemo");

} // namespace

TfrmEditBusOpp::TfrmEditBusOpp(QWidget* parent) : TfrmModDialog(parent) {
    setObjectName(QStringLiteral("frmEditBusOpp"));
    setWindowTitle(QStringLiteral("客户商机"));
    lblCusFullName = Named(new QLabel(QStringLiteral("单位名称："), this), "lblCusFullName");
    edtcCusFullName = Named(new QLineEdit(this), "edtcCusFullName");
    lblForcastMoney =
        Named(new TClickableLabel(QStringLiteral("预测金额："), this), "lblForcastMoney");
    edtmForcastMoney = Named(new QLineEdit(this), "edtmForcastMoney");
    lblForcastMonth =
        Named(new TClickableLabel(QStringLiteral("预测月份："), this), "lblForcastMonth");
    edtcForcastMonth = Named(new QLineEdit(this), "edtcForcastMonth");
    rgForcastType = Named(new QGroupBox(QStringLiteral("预测项目类型"), this), "rgForcastType");
    // Made here, so that Tab reaches the types between the month and the memo.
    forcastTypes_ = new QButtonGroup(this);
    auto typeGrid = new QGridLayout(rgForcastType);
    const QStringList& captions = ForcastTypeCaptions();
    for (int i = 0; i < captions.size(); ++i) {
        auto radio = new QRadioButton(captions.at(i), rgForcastType);
        radio->setObjectName(QStringLiteral("rgForcastType%1").arg(i));
        forcastTypes_->addButton(radio, i);
        typeGrid->addWidget(radio, i / 3, i % 3);
    }
    lblBusOppMemo = Named(new QLabel(QStringLiteral("备注："), this), "lblBusOppMemo");
    redtBusOppMemo = Named(new QTextEdit(this), "redtBusOppMemo");
    btnOk = Named(new QPushButton(QStringLiteral("确定"), this), "btnOk");
    btnCancel = Named(new QPushButton(QStringLiteral("取消"), this), "btnCancel");
    edtcCusFullName->setEnabled(false);
    edtcForcastMonth->setPlaceholderText(QStringLiteral("YYYY.MM"));
    redtBusOppMemo->setAcceptRichText(false);
    LimitGbBytes(redtBusOppMemo, TBusOppOperate::BusOppMemoBytes, TLineBreakBytes::One);
    redtBusOppMemo->setTabChangesFocus(true);
    lblForcastMoney->setBuddy(edtmForcastMoney);
    lblForcastMonth->setBuddy(edtcForcastMonth);
    lblBusOppMemo->setBuddy(redtBusOppMemo);
    const QString resetHint = QStringLiteral("双击清空");
    lblForcastMoney->setToolTip(resetHint);
    lblForcastMonth->setToolTip(resetHint);

    auto rows = new QGridLayout(this);
    rows->addWidget(lblCusFullName, 0, 0);
    rows->addWidget(edtcCusFullName, 0, 1, 1, 3);
    rows->addWidget(lblForcastMoney, 1, 0);
    rows->addWidget(edtmForcastMoney, 1, 1);
    rows->addWidget(lblForcastMonth, 1, 2);
    rows->addWidget(edtcForcastMonth, 1, 3);
    rows->addWidget(rgForcastType, 2, 0, 1, 4);
    rows->addWidget(lblBusOppMemo, 3, 0, Qt::AlignTop);
    rows->addWidget(redtBusOppMemo, 3, 1, 1, 3);
    rows->setRowStretch(3, 1);
    rows->setColumnStretch(1, 1);
    rows->setColumnStretch(3, 1);
    auto buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    rows->addLayout(buttons, 4, 0, 1, 4);
    resize(460, 360);

    GuardedConnect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    GuardedConnect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    GuardedConnect(lblForcastMoney, &TClickableLabel::doubleClicked, this,
                   [this] { lblForcastMoneyDblClick(); });
    GuardedConnect(lblForcastMonth, &TClickableLabel::doubleClicked, this,
                   [this] { lblForcastMonthDblClick(); });
}

TfrmEditBusOpp::~TfrmEditBusOpp() = default;

void TfrmEditBusOpp::SetEditState(const QString& editState) {
    editState_ = editState;
    Mode.clear();
    for (const TEditStateRule& rule : kEditStateRules) {
        if (rule.editState != editState)
            continue;
        Mode = rule.mode;
        if (!rule.targetState.isEmpty())
            BusOppState = rule.targetState;
        else if (BusOppState.isEmpty())
            BusOppState = CusState;
    }
}

bool TfrmEditBusOpp::CheckHasBusOpp() const {
    return !(Mode == kEdit && BusOppCode.trimmed().isEmpty());
}

bool TfrmEditBusOpp::CheckStateChange() const {
    return Mode == kInsert || CusState != CustomerState::Deal || BusOppState == CusState;
}

int TfrmEditBusOpp::ForcastTypeIndex() const {
    const int index = forcastTypes_->checkedId();
    return index < 0 ? ForcastTypeIndexOf(QString()) : index;
}

void TfrmEditBusOpp::SetForcastTypeIndex(int index) {
    if (QAbstractButton* button = forcastTypes_->button(index))
        button->setChecked(true);
}

void TfrmEditBusOpp::InitFormShow() {
    setWindowTitle((Mode == kInsert ? QStringLiteral("创建") : QStringLiteral("设置")) +
                   BusOppState);
    const QString month = ForcastMonth.trimmed();
    edtcForcastMonth->setText(month.isEmpty() ? GetCurrentMonthText() : month);
    edtcCusFullName->setText(CusFullName);
    edtmForcastMoney->setText(FormatFloat(QString(), ForcastMoney));
    redtBusOppMemo->setPlainText(BusOppMemo);
    SetForcastTypeIndex(ForcastTypeIndexOf(ForcastTypeName));
    const bool memoOnly = editState_ == kSetBusOppMemo;
    edtmForcastMoney->setEnabled(!memoOnly);
    edtcForcastMonth->setEnabled(!memoOnly);
    (memoOnly ? static_cast<QWidget*>(redtBusOppMemo) : edtmForcastMoney)->setFocus();
}

void TfrmEditBusOpp::btnOkClick() {
    if (Mode.isEmpty()) {
        ShowMsg(QStringLiteral("无编辑状态"));
        return;
    }
    TBusOppOperate operate;
    operate.BusOppCode = BusOppCode;
    operate.CusCode = CusCode;
    operate.BusOppState = BusOppState;
    operate.BusOppType.clear();
    operate.ForcastMoney = StrToFloatOrZero(edtmForcastMoney->text());
    operate.ForcastMonth = edtcForcastMonth->text().trimmed();
    operate.BusOppMemo = redtBusOppMemo->toPlainText();
    operate.EditMode = Mode;
    operate.CreatePsnCode = GobalVariable->UserCode;
    operate.EditDate = FormatDateText(QStringLiteral("YYYY-MM-DD"), WorkstationClock::Today());
    operate.ForcastTypeName = ForcastTypeNameOfIndex(ForcastTypeIndex());
    IsSaveOk = operate.SaveBusOpp();
    if (IsSaveOk)
        accept();
}

void TfrmEditBusOpp::btnCancelClick() {
    IsSaveOk = false;
    reject();
}

void TfrmEditBusOpp::lblForcastMoneyDblClick() {
    if (edtmForcastMoney->isEnabled())
        edtmForcastMoney->clear();
}

void TfrmEditBusOpp::lblForcastMonthDblClick() {
    if (edtcForcastMonth->isEnabled())
        edtcForcastMonth->clear();
    lblForcastMoneyDblClick();
}
