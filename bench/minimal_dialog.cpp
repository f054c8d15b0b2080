// The yardstick for start-up: a plain Qt program that shows a small dialog with a Chinese label.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dialog;
    auto layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("登录"), &dialog));
    layout->addWidget(new QLineEdit(&dialog));
    dialog.show();
    return QApplication::exec();
}
