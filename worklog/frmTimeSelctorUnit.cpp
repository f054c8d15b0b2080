#include "worklog/frmTimeSelctorUnit.h"

#include "shell/core/MessageService.h"
#include "worklog/calendar/LunarCalendarUnit.h"

#include <QApplication>
#include <QPushButton>

#include <memory>

namespace {

constexpr int kMargin = 12;
constexpr QSize kClient(349, 357);
constexpr QSize kCalendar(324, 279);
constexpr QSize kSmallButton(36, 22);

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text) {
    auto button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

TfrmTimeSelctor::TfrmTimeSelctor(QWidget* parent)
    : TfrmModDialog(parent), clnDateSelector(new TLunarCalendar(this)),
      btnLastYear(MakeButton(this, "btnLastYear", QStringLiteral("上年"))),
      btnNextYear(MakeButton(this, "btnNextYear", QStringLiteral("下年"))),
      btnLastMonth(MakeButton(this, "btnLastMonth", QStringLiteral("上月"))),
      btnNextMonth(MakeButton(this, "btnNextMonth", QStringLiteral("下月"))),
      btnToday(MakeButton(this, "btnToday", QStringLiteral("今天"))),
      btnLastWeek(MakeButton(this, "btnLastWeek", QStringLiteral("上周"))),
      btnNextWeek(MakeButton(this, "btnNextWeek", QStringLiteral("本周"))),
      btnOk(MakeButton(this, "btnOk", QStringLiteral("确定"))),
      btnCancle(MakeButton(this, "btnCancle", QStringLiteral("取消"))) {
    setObjectName(QStringLiteral("frmTimeSelctor"));
    setWindowTitle(QStringLiteral("frmTimeSelctor"));
    setFixedSize(kClient);

    clnDateSelector->setObjectName(QStringLiteral("clnDateSelector"));
    QFont calendarFont = clnDateSelector->font();
    calendarFont.setPointSize(9);
    clnDateSelector->setFont(calendarFont);
    clnDateSelector->setGeometry(QRect(QPoint(kMargin, kMargin), kCalendar));

    // The year and month buttons sit on the calendar's title band, clear of the centred title.
    const int bandHeight = kCalendar.height() / 8;
    const int bandY = kMargin + (bandHeight - kSmallButton.height()) / 2;
    const int left = kMargin + 4;
    const int right = kMargin + kCalendar.width() - 4 - kSmallButton.width();
    btnLastYear->setGeometry(QRect(QPoint(left, bandY), kSmallButton));
    btnNextYear->setGeometry(QRect(QPoint(left + kSmallButton.width() + 2, bandY), kSmallButton));
    btnLastMonth->setGeometry(QRect(QPoint(right - kSmallButton.width() - 2, bandY), kSmallButton));
    btnNextMonth->setGeometry(QRect(QPoint(right, bandY), kSmallButton));

    const int rowY = kMargin + kCalendar.height() + 19;
    const QSize small(48, 26);
    const QSize large(72, 26);
    btnToday->setGeometry(QRect(QPoint(kMargin, rowY), small));
    btnLastWeek->setGeometry(QRect(QPoint(kMargin + 52, rowY), small));
    btnNextWeek->setGeometry(QRect(QPoint(kMargin + 104, rowY), small));
    btnCancle->setGeometry(QRect(QPoint(kMargin + kCalendar.width() - large.width(), rowY), large));
    btnOk->setGeometry(QRect(QPoint(btnCancle->x() - 6 - large.width(), rowY), large));

    QWidget* order[] = {clnDateSelector, btnToday,    btnLastWeek, btnNextWeek,  btnOk,
                        btnCancle,       btnLastYear, btnNextYear, btnLastMonth, btnNextMonth};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    GuardedConnect(btnToday, &QPushButton::clicked, this, [this] { SetCalendarDay(0); });
    GuardedConnect(btnLastWeek, &QPushButton::clicked, this, [this] { SetCalendarDay(-7); });
    GuardedConnect(btnNextWeek, &QPushButton::clicked, this, [this] { SetCalendarDay(7); });
    GuardedConnect(btnLastYear, &QPushButton::clicked, this, [this] { MoveMonths(-12); });
    GuardedConnect(btnNextYear, &QPushButton::clicked, this, [this] { MoveMonths(12); });
    GuardedConnect(btnLastMonth, &QPushButton::clicked, this, [this] { MoveMonths(-1); });
    GuardedConnect(btnNextMonth, &QPushButton::clicked, this, [this] { MoveMonths(1); });
    GuardedConnect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    GuardedConnect(btnCancle, &QPushButton::clicked, this, [this] { btnCancleClick(); });
    GuardedConnect(clnDateSelector, &TLunarCalendar::OnDblClick, this, [this] { btnOkClick(); });
}

void TfrmTimeSelctor::InitFormShow() {
    SetIsSelectOk(false);
    SetCalendarDay(0);
    clnDateSelector->setFocus();
}

void TfrmTimeSelctor::SetCalendarDay(int days) {
    clnDateSelector->SetDate(TLunarCalendar::Today().addDays(days));
    clnDateSelector->update();
}

void TfrmTimeSelctor::MoveMonths(int months) {
    clnDateSelector->SetDate(clnDateSelector->Date().addMonths(months));
}

void TfrmTimeSelctor::btnOkClick() {
    SelectedDate_ = clnDateSelector->Date().startOfDay();
    SetIsSelectOk(true);
    accept();
}

void TfrmTimeSelctor::btnCancleClick() {
    SetIsSelectOk(false);
    reject();
}

QDateTime SelectDate() {
    const auto form = std::make_unique<TfrmTimeSelctor>(QApplication::activeWindow());
    form->exec();
    if (!form->IsSelectOk())
        Abort();
    return form->SelectedDate();
}
