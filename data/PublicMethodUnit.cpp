#include "data/PublicMethodUnit.h"

#include "shell/core/DecryptStringUnit.h"
#include "shell/core/EncryptStringUnit.h"
#include "shell/core/MessageService.h"
#include "shell/core/RegistryUnit.h"
#include "shell/core/WorkstationClock.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QRegularExpression>

#include <cmath>
#include <memory>

int GetCharCount(const QString& text, const QString& ch) {
    if (ch.size() != 1)
        return 0;
    return static_cast<int>(text.count(ch[0]));
}

QString GetStrListItem(const QString& list, int item) {
    const QStringList items = list.split(QLatin1Char(','));
    if (item < 1 || item > items.size())
        return {};
    return items[item - 1];
}

QString ReplaceStrIgnoreCase(const QString& text, const QString& oldText, const QString& newText) {
    if (oldText.isEmpty())
        return text;
    QString result = text;
    return result.replace(oldText, newText, Qt::CaseInsensitive);
}

QString TrimCopy(const QString& text, int start, int count) {
    if (count <= 0)
        return {};
    return text.trimmed().mid(std::max(start, 1) - 1, count).trimmed();
}

QString GetSqlLikeText(const QString& text) {
    QString result = DoubleQuotes(text);
    result.replace(QLatin1Char(' '), QLatin1Char('%'));
    return result;
}

QString DoubleQuotes(const QString& value) {
    QString doubled = value;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return doubled;
}

QString SqlQuoted(const QString& value) {
    return QLatin1Char('\'') + DoubleQuotes(value) + QLatin1Char('\'');
}

bool CheckDataNotEmpty(const QString& caption, const QString& value) {
    if (!value.trimmed().isEmpty())
        return true;
    ShowMessage(caption + QStringLiteral("数据不能为空!"));
    return false;
}

int StrToIntOrZero(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

double StrToFloatOrZero(const QString& text) {
    QString clean = text.trimmed();
    clean.remove(QLatin1Char(','));
    if (clean.isEmpty())
        return 0;
    bool ok = false;
    const double value = clean.toDouble(&ok);
    if (ok && std::isfinite(value))
        return value;
    ShowMessage(clean + QStringLiteral(":无法转换为数字,默认设置为0"));
    return 0;
}

QString EncryptText(const QString& text) {
    return TEncryptString().Execute(text);
}

QString DecryptText(const QString& text) {
    return TDecryptString().Execute(text);
}

QString ReadRegValue(const QString& keyPath, const QString& name, bool createKey) {
    return ReadRegString(keyPath, name, createKey);
}

void WriteRegValue(const QString& keyPath, const QString& name, bool createKey,
                   const QString& value) {
    WriteRegString(keyPath, name, value, createKey);
}

QString GetVersionText() {
    const int major = KELVO_VERSION_MAJOR;
    const int minor = KELVO_VERSION_MINOR;
    return QStringLiteral("V%1.%2 Build %1.%2.%3.%4")
        .arg(major)
        .arg(minor)
        .arg(KELVO_VERSION_PATCH)
        .arg(KELVO_VERSION_TWEAK);
}

QDate ZeroDate() {
    return QDate(1899, 12, 30);
}

QString FormatDateText(const QString& formatName, const QDate& date) {
    if (!date.isValid() || date == ZeroDate())
        return {};
    const QString year = QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
    const QString month = QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'));
    const QString day = QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
    const QString name = formatName.toUpper();
    if (name == QLatin1String("YYYYMMDD"))
        return year + month + day;
    if (name == QLatin1String("YYYY.MM.DD"))
        return year + QLatin1Char('.') + month + QLatin1Char('.') + day;
    if (name == QLatin1String("YYYYMM"))
        return year + month;
    if (name == QLatin1String("YYYY-MM"))
        return year + QLatin1Char('-') + month;
    if (name == QLatin1String("YYYY.MM"))
        return year + QLatin1Char('.') + month;
    if (name == QLatin1String("DD\\MM\\YY"))
        return day + QLatin1Char('\\') + month + QLatin1Char('\\') + year;
    return year + QLatin1Char('-') + month + QLatin1Char('-') + day;
}

QString FormatDateText(const QString& formatName, const QDateTime& dateTime) {
    return FormatDateText(formatName, dateTime.date());
}

QString GetCurrentMonthText() {
    return FormatDateText(QStringLiteral("YYYY.MM"), WorkstationClock::Today());
}

bool IsDateText(const QString& text) {
    // Year-month-day with one- or two-digit month and day, as the workstation's short date reads.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    QString clean = text.trimmed();
    clean.replace(QLatin1Char('.'), QLatin1Char('-'));
    const QRegularExpressionMatch match = pattern.match(clean);
    if (!match.hasMatch())
        return false;
    return QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt())
        .isValid();
}

void ShowModalForm(const std::function<QDialog*()>& create) {
    QApplication::setOverrideCursor(Qt::BusyCursor);
    std::unique_ptr<QDialog> form;
    try {
        form.reset(create());
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    form->exec();
}

QWidget* ShowMdiChildForm(const std::type_info& type, QMdiArea* area,
                          const std::function<QWidget*()>& create) {
    for (QMdiSubWindow* sub : area->subWindowList()) {
        QWidget* widget = sub->widget();
        if (widget && typeid(*widget) == type) {
            sub->showMaximized();
            area->setActiveSubWindow(sub);
            sub->raise();
            widget->setFocus();
            return widget;
        }
    }
    QWidget* widget = create();
    QMdiSubWindow* sub = area->addSubWindow(widget);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->showMaximized();
    return widget;
}

void CloseAllMdiChild(QMdiArea* area) {
    area->closeAllSubWindows();
}

void LoadImageFile(QLabel* image, const QString& fileName, Qt::Alignment alignment) {
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return;
    QPixmap picture;
    if (!picture.load(fileName))
        return;
    image->setPixmap(picture);
    image->setAlignment(alignment);
}
