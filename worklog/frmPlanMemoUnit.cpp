#include "worklog/frmPlanMemoUnit.h"

#include "data/PublicMethodUnit.h"
#include "shell/core/MessageService.h"
#include "shell/core/NamedWidgetUnit.h"
#include "shell/core/TextLimitUnit.h"
#include "shell/core/WorkstationClock.h"
#include "worklog/MemoTextUnit.h"
#include "worklog/PlanMemoOperateUnit.h"
#include "worklog/calendar/LunarCalendarUnit.h"

#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextEdit>

namespace {

constexpr QSize kClient(747, 503);
constexpr int kMargin = 12;
constexpr QSize kMemo(293, 369);
constexpr QSize kCalendar(329, 281);
// The date controls fill the column right of the plan text.
constexpr int kRightX = kMargin + kMemo.width() + 15;
constexpr int kRightWidth = kClient.width() - kMargin - kRightX;
constexpr QSize kDayButton(55, 26);
constexpr int kDayGap = (kRightWidth - 7 * kDayButton.width()) / 6;
constexpr QSize kSmallButton(36, 22);
constexpr QSize kButton(75, 28);

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
    auto button = Named(new QPushButton(text, parent), name);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TfrmPlanMemo::TfrmPlanMemo(QWidget* parent)
    : TfrmModDialog(parent), lbl1(Named(new QLabel(QStringLiteral("客户全称："), this), "lbl1")),
      edtCustomerFullName(Named(new QLineEdit(this), "edtCustomerFullName")),
      lbl4(Named(new QLabel(QStringLiteral("计划内容："), this), "lbl4")),
      redtPlanMemo(Named(new QTextEdit(this), "redtPlanMemo")),
      grpAddContent(Named(new QGroupBox(QStringLiteral("快捷内容"), this), "grpAddContent")),
      btnAddToday(Button(grpAddContent, "btnAddToday", QStringLiteral("延迟"))),
      lbl5(Named(new QLabel(QStringLiteral("计划时间："), this), "lbl5")),
      dtpPlanDate(Named(new QDateEdit(this), "dtpPlanDate")),
      btnToday(Button(this, "btnToday", QStringLiteral("今天"))),
      btnTomorrow(Button(this, "btnTomorrow", QStringLiteral("明天"))),
      btnDayAfterTomorrow(Button(this, "btnDayAfterTomorrow", QStringLiteral("后天"))),
      btnDayAfterTomorrow2(Button(this, "btnDayAfterTomorrow2", QStringLiteral("大后天"))),
      btnThisMon(Button(this, "btnThisMon", QStringLiteral("周一"))),
      btnTisTus(Button(this, "btnTisTus", QStringLiteral("周二"))),
      btnThisWed(Button(this, "btnThisWed", QStringLiteral("周三"))),
      btnThisThur(Button(this, "btnThisThur", QStringLiteral("周四"))),
      btnThisFri(Button(this, "btnThisFri", QStringLiteral("周五"))),
      btnThisSat(Button(this, "btnThisSat", QStringLiteral("周六"))),
      btnThisSun(Button(this, "btnThisSun", QStringLiteral("周日"))),
      btn12(Button(this, "btn12", QStringLiteral("下周一"))),
      btn11(Button(this, "btn11", QStringLiteral("下周二"))),
      btn13(Button(this, "btn13", QStringLiteral("下周三"))),
      btn14(Button(this, "btn14", QStringLiteral("下周四"))),
      btn15(Button(this, "btn15", QStringLiteral("下周五"))),
      btn16(Button(this, "btn16", QStringLiteral("下周六"))),
      btn17(Button(this, "btn17", QStringLiteral("下周日"))),
      clnThisWeek(Named(new TLunarCalendar(this), "clnThisWeek")),
      btnLastYear(Button(this, "btnLastYear", QStringLiteral("上年"))),
      btnNextYear(Button(this, "btnNextYear", QStringLiteral("下年"))),
      btnLastMonth(Button(this, "btnLastMonth", QStringLiteral("上月"))),
      btnNextMonth(Button(this, "btnNextMonth", QStringLiteral("下月"))),
      btnSave(Button(this, "btnSave", QStringLiteral("保存"))),
      btnCancle(Button(this, "btnCancle", QStringLiteral("取消"))) {
    setObjectName(QStringLiteral("frmPlanMemo"));
    setWindowTitle(QStringLiteral("计划安排"));
    setFixedSize(kClient);
    edtCustomerFullName->setEnabled(false);
    redtPlanMemo->setAcceptRichText(false);
    LimitGbBytes(redtPlanMemo, TPlanMemoOperate::PlanMemoBytes, TLineBreakBytes::Two);
    redtPlanMemo->setTabChangesFocus(true);
    dtpPlanDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpPlanDate->setCalendarPopup(true);
    QFont calendarFont = clnThisWeek->font();
    calendarFont.setPointSize(9);
    clnThisWeek->setFont(calendarFont);
    Layout();
    Connect();
}

TfrmPlanMemo::~TfrmPlanMemo() = default;

void TfrmPlanMemo::Layout() {
    lbl1->setGeometry(kMargin, kMargin, 72, 24);
    edtCustomerFullName->setGeometry(kMargin + 72, kMargin, kClient.width() - 2 * kMargin - 72, 24);

    const int rowY = kMargin + 30;
    lbl4->setGeometry(kMargin, rowY, 72, 24);
    redtPlanMemo->setGeometry(QRect(QPoint(kMargin, rowY + 24), kMemo));
    const int groupY = rowY + 24 + kMemo.height() + 4;
    grpAddContent->setGeometry(kMargin, groupY, kMemo.width(),
                               kClient.height() - kMargin / 2 - groupY);
    btnAddToday->setGeometry(10, 23, kButton.width(), 22);

    lbl5->setGeometry(kRightX, rowY, 72, 24);
    dtpPlanDate->setGeometry(kRightX + 72, rowY, 120, 24);

    const std::initializer_list<QPushButton*> rows[] = {
        {btnToday, btnTomorrow, btnDayAfterTomorrow, btnDayAfterTomorrow2},
        {btnThisMon, btnTisTus, btnThisWed, btnThisThur, btnThisFri, btnThisSat, btnThisSun},
        {btn12, btn11, btn13, btn14, btn15, btn16, btn17}};
    int y = rowY + 32;
    for (const auto& row : rows) {
        int x = kRightX;
        for (QPushButton* button : row) {
            button->setGeometry(QRect(QPoint(x, y), kDayButton));
            x += kDayButton.width() + kDayGap;
        }
        y += kDayButton.height() + 4;
    }

    // The calendar sits under the buttons; the year and month buttons on its title band, clear
    // of the centred title.
    const QPoint calendarAt(kRightX, y + 4);
    clnThisWeek->setGeometry(QRect(calendarAt, kCalendar));
    const int bandY = calendarAt.y() + (kCalendar.height() / 8 - kSmallButton.height()) / 2;
    const int left = calendarAt.x() + 4;
    const int right = calendarAt.x() + kCalendar.width() - 4 - kSmallButton.width();
    btnLastYear->setGeometry(QRect(QPoint(left, bandY), kSmallButton));
    btnNextYear->setGeometry(QRect(QPoint(left + kSmallButton.width() + 2, bandY), kSmallButton));
    btnLastMonth->setGeometry(QRect(QPoint(right - kSmallButton.width() - 2, bandY), kSmallButton));
    btnNextMonth->setGeometry(QRect(QPoint(right, bandY), kSmallButton));

    const int buttonY = kClient.height() - kMargin - kButton.height();
    btnCancle->setGeometry(
        QRect(QPoint(kClient.width() - kMargin - kButton.width(), buttonY), kButton));
    btnSave->setGeometry(QRect(QPoint(btnCancle->x() - 8 - kButton.width(), buttonY), kButton));

    QWidget* order[] = {redtPlanMemo,
                        btnAddToday,
                        dtpPlanDate,
                        btnToday,
                        btnTomorrow,
                        btnDayAfterTomorrow,
                        btnDayAfterTomorrow2,
                        btnThisMon,
                        btnTisTus,
                        btnThisWed,
                        btnThisThur,
                        btnThisFri,
                        btnThisSat,
                        btnThisSun,
                        btn12,
                        btn11,
                        btn13,
                        btn14,
                        btn15,
                        btn16,
                        btn17,
                        clnThisWeek,
                        btnLastYear,
                        btnNextYear,
                        btnLastMonth,
                        btnNextMonth,
                        btnSave,
                        btnCancle};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TfrmPlanMemo::Connect() {
    const std::pair<QPushButton*, int> days[] = {
        {btnToday, 0}, {btnTomorrow, 1}, {btnDayAfterTomorrow, 2}, {btnDayAfterTomorrow2, 3}};
    for (const auto& [button, offset] : days)
        GuardedConnect(button, &QPushButton::clicked, this,
                       [this, offset = offset] { SetCalendarDay(offset); });
    QPushButton* const weekDays[] = {btnThisMon, btnTisTus,  btnThisWed, btnThisThur, btnThisFri,
                                     btnThisSat, btnThisSun, btn12,      btn11,       btn13,
                                     btn14,      btn15,      btn16,      btn17};
    for (int n = 1; n <= 14; ++n)
        GuardedConnect(weekDays[n - 1], &QPushButton::clicked, this,
                       [this, n] { SetCalendarWeekDay(n); });
    const std::pair<QPushButton*, int> months[] = {
        {btnLastYear, -12}, {btnNextYear, 12}, {btnLastMonth, -1}, {btnNextMonth, 1}};
    for (const auto& [button, count] : months)
        GuardedConnect(button, &QPushButton::clicked, this,
                       [this, count = count] { MoveMonths(count); });

    GuardedConnect(clnThisWeek, &TLunarCalendar::OnChange, this, [this] { CalendarChanged(); });
    GuardedConnect(clnThisWeek, &TLunarCalendar::OnClick, this, [this] { DateActed(); });
    GuardedConnect(dtpPlanDate, &QDateEdit::dateChanged, this,
                   [this](QDate date) { PickerChanged(date); });
    dtpPlanDate->installEventFilter(this);
    for (QWidget* part : dtpPlanDate->findChildren<QWidget*>())
        part->installEventFilter(this);

    GuardedConnect(btnAddToday, &QPushButton::clicked, this, [this] { btnAddTodayClick(); });
    GuardedConnect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    GuardedConnect(btnCancle, &QPushButton::clicked, this, [this] { btnCancleClick(); });
}

bool TfrmPlanMemo::eventFilter(QObject* watched, QEvent* event) {
    // A click on the date picker is a date action even when it keeps the date.
    const auto widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::MouseButtonPress && widget &&
        (widget == dtpPlanDate || dtpPlanDate->isAncestorOf(widget)))
        Guard([this] { DateActed(); });
    return TfrmModDialog::eventFilter(watched, event);
}

void TfrmPlanMemo::InitFormShow() {
    SetCalendarDay(0);
    ApplyEditState();
    btnSave->setEnabled(false);
}

TPlanMemoOperate& TfrmPlanMemo::PlanMemoOperate() {
    if (!operate_)
        operate_ = std::make_unique<TPlanMemoOperate>();
    return *operate_;
}

void TfrmPlanMemo::CreateOperateObjects() {
    PlanMemoOperate();
}

void TfrmPlanMemo::FreeOperateObjects() {
    operate_.reset();
}

bool TfrmPlanMemo::IsState(const char* state) const {
    return EditState_.compare(QLatin1String(state), Qt::CaseInsensitive) == 0;
}

void TfrmPlanMemo::ApplyEditState() {
    edtCustomerFullName->setText(CusFullName_);
    edtCustomerFullName->setEnabled(false);
    redtPlanMemo->setFocus();
    struct State {
        const char* name;
        QString caption;
        QString text;
    };
    const State states[] = {
        {"Insert", QStringLiteral("新增计划"), QString()},
        {"Edit", QStringLiteral("修改计划"), PlanMemo_},
        {"EditAdd", QStringLiteral("补充计划"), QString()},
        {"EditAddDelay", QStringLiteral("计划推迟"), QStringLiteral("推迟原因：")},
        {"EditAddAhead", QStringLiteral("计划提前"), QStringLiteral("提前原因：")},
    };
    for (const State& state : states) {
        if (!IsState(state.name))
            continue;
        setWindowTitle(state.caption);
        ShowMemoText(redtPlanMemo, state.text);
        if (!IsState("Insert"))
            SetCalendarDate(PlanDate_.date());
    }
}

void TfrmPlanMemo::MoveCalendar(const QDate& date) {
    MovingCalendar_ = true;
    clnThisWeek->SetDate(date);
    // The calendar signals only a real change; the picker follows it either way.
    CalendarChanged();
    MovingCalendar_ = false;
    clnThisWeek->update();
}

void TfrmPlanMemo::CalendarChanged() {
    {
        const QSignalBlocker blocker(dtpPlanDate);
        dtpPlanDate->setDate(clnThisWeek->Date());
    }
    // Moved by the user's keys on the calendar.
    if (!MovingCalendar_)
        DateActed();
}

void TfrmPlanMemo::PickerChanged(QDate date) {
    DateActed();
    MoveCalendar(date);
}

void TfrmPlanMemo::DateActed() {
    btnSave->setEnabled(true);
}

void TfrmPlanMemo::SetCalendarDay(int days) {
    MoveCalendar(WorkstationClock::Today().addDays(days));
    DateActed();
}

void TfrmPlanMemo::SetCalendarWeekDay(int weekDay) {
    const QDate today = WorkstationClock::Today();
    MoveCalendar(today.addDays(weekDay - today.dayOfWeek()));
    DateActed();
}

void TfrmPlanMemo::SetCalendarDate(const QDate& date) {
    MoveCalendar(date);
    DateActed();
}

void TfrmPlanMemo::MoveMonths(int months) {
    MoveCalendar(clnThisWeek->Date().addMonths(months));
}

void TfrmPlanMemo::btnAddTodayClick() {
    AppendMemoText(redtPlanMemo,
                   QStringLiteral("\r") +
                       FormatDateText(QStringLiteral("YYYY-MM-DD"), WorkstationClock::Today()) +
                       QStringLiteral(" 延迟原因："));
    redtPlanMemo->setFocus();
}

bool TfrmPlanMemo::SavePlan(const QString& planMemo, bool insert, const QString& what) {
    // The former text joins what was typed: the whole must still fit the column.
    if (!CheckColumnBytes(what, planMemo, TPlanMemoOperate::PlanMemoBytes))
        return false;
    TPlanMemoOperate& operate = PlanMemoOperate();
    operate.SetCusCode(CusCode_);
    operate.SetPlanMemo(planMemo);
    operate.SetPlanDate(FormatDateText(QStringLiteral("YYYY-MM-DD"), dtpPlanDate->date()));
    if (insert)
        return operate.InsertIntoPlanMemo();
    operate.SetPlanAutoId(PlanAutoId_);
    return operate.UpdatePlanMemo();
}

bool TfrmPlanMemo::InsertPlan() {
    return SavePlan(ReadMemoText(redtPlanMemo), true, QStringLiteral("计划内容"));
}

bool TfrmPlanMemo::UpdatePlan() {
    return SavePlan(ReadMemoText(redtPlanMemo), false, QStringLiteral("计划内容"));
}

bool TfrmPlanMemo::UpdatePlanAdd() {
    return SavePlan(PlanMemoOld_ + QStringLiteral("\r") + ReadMemoText(redtPlanMemo), false,
                    QStringLiteral("补充后的计划内容"));
}

bool TfrmPlanMemo::UpdatePlanDelay() {
    return SavePlan(ReadMemoText(redtPlanMemo) + QStringLiteral("\r原计划:") + PlanMemoOld_, false,
                    QStringLiteral("连同原计划的计划内容"));
}

void TfrmPlanMemo::btnSaveClick() {
    if (dtpPlanDate->date() < WorkstationClock::Today()) {
        ShowMsg(QStringLiteral("计划时间不能小于当前时间"));
        return;
    }
    bool saved = false;
    QString message;
    if (IsState("Insert")) {
        saved = InsertPlan();
        message = QStringLiteral("保存成功");
    } else if (IsState("Edit")) {
        saved = UpdatePlan();
        message = QStringLiteral("修改成功");
    } else if (IsState("EditAdd")) {
        saved = UpdatePlanAdd();
        message = QStringLiteral("补充成功");
    } else if (IsState("EditAddDelay")) {
        saved = UpdatePlanDelay();
        message = QStringLiteral("推迟成功");
    } else if (IsState("EditAddAhead")) {
        saved = UpdatePlanDelay();
        message = QStringLiteral("提前成功");
    }
    if (!saved)
        return;
    ShowMsg(message);
    btnSave->setEnabled(false);
    SetIsSelectOk(true);
    accept();
}

void TfrmPlanMemo::btnCancleClick() {
    SetIsSelectOk(false);
    reject();
}
