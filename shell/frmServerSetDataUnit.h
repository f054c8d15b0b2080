#pragma once

#include <QString>

// The values of one server settings entry, trimmed.
struct TfrmServerSetData {
    QString Server;
    QString DataBase;
    QString User;
    QString Password;
    QString Section;
};
