#pragma once

#include <QString>

// "Provider=SQLOLEDB.1;" [password part] "User ID=..;Initial Catalog=..;Data Source=.." with no
// closing semicolon. A value that holds ";" or a quote, or starts or ends with a blank, is quoted
// as OLE DB requires, so that it cannot spill into the next part.
QString BuildConnectionString(const QString& server, const QString& database, const QString& user,
                              const QString& password);
