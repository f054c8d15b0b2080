#pragma once

#include <QLabel>

// A label that reports mouse clicks: hidden settings open after repeated clicks, and a double click
// on the background picture changes it.
class TClickableLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

Q_SIGNALS:
    void clicked();
    void doubleClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
