#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <typeinfo>

class QDialog;
class QLabel;
class QMdiArea;
class QWidget;

// Texts and numbers. Positions are 1-based.
int GetCharCount(const QString& text, const QString& ch);
QString GetStrListItem(const QString& list, int item);
QString ReplaceStrIgnoreCase(const QString& text, const QString& oldText, const QString& newText);
QString TrimCopy(const QString& text, int start, int count);
QString GetSqlLikeText(const QString& text);
// Where a statement text keeps a value inline (list conditions), its quotes doubled: nothing in it
// can end the literal. DoubleQuotes gives the inside of a literal, SqlQuoted the whole one.
QString DoubleQuotes(const QString& value);
QString SqlQuoted(const QString& value);
bool CheckDataNotEmpty(const QString& caption, const QString& value);
int StrToIntOrZero(const QString& text);
double StrToFloatOrZero(const QString& text);

// The string scrambler of the stored settings.
QString EncryptText(const QString& text);
QString DecryptText(const QString& text);

// The per-user settings store.
QString ReadRegValue(const QString& keyPath, const QString& name, bool createKey);
void WriteRegValue(const QString& keyPath, const QString& name, bool createKey,
                   const QString& value);

// "V1.0 Build 1.0.0.5" for version 1.0.0.5.
QString GetVersionText();

// Dates as text. The zero date (30 December 1899) and an invalid date give the empty text.
QString FormatDateText(const QString& formatName, const QDateTime& dateTime);
QString FormatDateText(const QString& formatName, const QDate& date);
QString GetCurrentMonthText();
bool IsDateText(const QString& text);
// The zero date of the stored format, used for "no date".
QDate ZeroDate();

// Window chores.
// Shows a new dialog of the class modally and frees it when its loop ends, also on an exception.
void ShowModalForm(const std::function<QDialog*()>& create);
template <class T> void ShowModalForm() {
    ShowModalForm([] { return static_cast<QDialog*>(new T()); });
}

// One window per class in the frame: brings an open one to the front or opens a new one,
// maximized either way.
QWidget* ShowMdiChildForm(const std::type_info& type, QMdiArea* area,
                          const std::function<QWidget*()>& create);
template <class T> T* ShowMdiChildForm(QMdiArea* area) {
    return static_cast<T*>(ShowMdiChildForm(typeid(T), area, [] { return new T(); }));
}
void CloseAllMdiChild(QMdiArea* area);

// Loads a picture into an image label when the file exists; otherwise nothing changes.
void LoadImageFile(QLabel* image, const QString& fileName, Qt::Alignment alignment);
