#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class form2;

// The login window "登陆": its three boxes are the tool's only connection settings. After a
// successful test it hides and opens the main window, and stays alive so that every later
// connection reads the boxes afresh.
class Form1 : public QDialog {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    QString TestString() const;
    QString MasterString() const;
    QString DatabaseString(const QString& database) const;

    // The main window once the login has succeeded, else nullptr.
    form2* MainWindow() const { return main_.get(); }

    // "确定(&O)": test the login, then hide and show the main window.
    void Command1Click();

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* Label1;
    QLabel* Label4;
    QLabel* Label3;
    QLineEdit* fwq;
    QLineEdit* YH;
    QLineEdit* mm;
    QPushButton* Command1;
    QPushButton* Command2;
    QTableView* DataGrid1;
    QStandardItemModel* gridModel_;
    std::unique_ptr<form2> main_;
};

// Ends the program at once, from any of its windows.
void EndProgram();
