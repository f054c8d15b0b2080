#pragma once

#include <QString>

// The one place that says who may see and do what. Nothing is cached: every decision reads the
// current user's role from the database when it is taken.

// Codes of two users treated specially without being administrators.
inline const QString UnrestrictedUserCode = QStringLiteral("tiavesk");
inline const QString EditingUserCode = QStringLiteral("mornbeck");

class TUserPower {
public:
    // The current user's role, trimmed; empty (after the lookup's messages) when he has no row.
    QString GetUserRoleName() const;
    // Whether the current user holds the menu right.
    bool CheckUserPower(const QString& powerCode) const;
};

// Role "admin" in any letter case, surrounding blanks ignored.
bool IsAdminRole(const QString& roleName);
bool IsAdminUser();
// Sees every customer and may use the deal and final-payment functions.
bool IsUnrestrictedUser();
// May edit customers in the workbench.
bool IsEditingUser();
