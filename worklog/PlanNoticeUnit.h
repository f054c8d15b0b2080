#pragma once

#include <QObject>
#include <QString>

// News about plans for whatever shows them elsewhere: the writer of a plan does not know which
// windows list it, so it tells here and they listen.
class TPlanNotice : public QObject {
    Q_OBJECT
public:
    static TPlanNotice& Instance();

Q_SIGNALS:
    // The plan was carried out and written as such.
    void PlanFinished(const QString& autoId);
};
