#include "engine/LoginGuard.h"
#include "engine/SqlServerError.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using kelvo::engine::LoginGuard;
using kelvo::engine::TsqlError;

namespace {

// A guard whose hash verifications and sleeps are recorded instead of spent.
struct RecordingGuard {
    std::vector<QString> verified; // the hashes checked, in order
    std::vector<unsigned long> slept;
    LoginGuard guard{[this](const QString& hash, const QString& password) {
                         verified.push_back(hash);
                         return hash == QStringLiteral("stored:") + password;
                     },
                     [this](unsigned long milliseconds) {
                         slept.push_back(milliseconds);
                     }};

    // 0 when the login is accepted, else the error number.
    int Attempt(const QString& login, const std::optional<QString>& stored,
                const QString& password) {
        try {
            guard.Check(login, stored, password);
            return 0;
        } catch (const TsqlError& error) {
            return error.Number();
        }
    }
};

const std::optional<QString> kSa = QStringLiteral("stored:Right-pw");
const std::optional<QString> kLi = QStringLiteral("stored:李四的密码");

} // namespace

TEST(LoginGuardTest, ALoginThatDoesNotExistCostsOneVerificationOfARealHash) {
    RecordingGuard recording;
    EXPECT_EQ(recording.Attempt(QStringLiteral("nobody"), std::nullopt, QStringLiteral("x")),
              18456);
    ASSERT_EQ(recording.verified.size(), 1u);
    // Of the same kind and cost as the hashes logins are kept under.
    EXPECT_TRUE(recording.verified[0].startsWith(QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$")))
        << recording.verified[0].toStdString();

    EXPECT_EQ(recording.Attempt(QStringLiteral("sa"), kSa, QStringLiteral("wrong")), 18456);
    EXPECT_EQ(recording.verified, (std::vector<QString>{recording.verified[0], *kSa}));
}

TEST(LoginGuardTest, RepeatedFailuresOfOneLoginAreAnsweredLaterAndLater) {
    struct Step {
        const char* login;
        std::optional<QString> stored;
        QString password;
        int error;
        unsigned long delay; // 0: answered at once
    };
    const std::vector<Step> steps = {
        // Three failures are free, then 250 ms doubling up to 4 s.
        {"sa", kSa, QStringLiteral("a"), 18456, 0},
        {"sa", kSa, QStringLiteral("b"), 18456, 0},
        {"sa", kSa, QStringLiteral("right-pw"), 18456, 0},
        {"sa", kSa, QStringLiteral("Right-pw "), 18456, 250},
        {"sa", kSa, QStringLiteral("c"), 18456, 500},
        // Other logins keep their own count, also names that do not exist.
        {"李四", kLi, QStringLiteral("x"), 18456, 0},
        {"ghost", std::nullopt, QStringLiteral("x"), 18456, 0},
        {"sa", kSa, QStringLiteral("d"), 18456, 1000},
        {"SA", kSa, QStringLiteral("e"), 18456, 2000},
        {"sa", kSa, QStringLiteral("f"), 18456, 4000},
        {"sa", kSa, QStringLiteral("g"), 18456, 4000},
        {"sa", kSa, QStringLiteral("h"), 18456, 4000},
        // The right password is never held back, and it clears the count.
        {"sa", kSa, QStringLiteral("Right-pw"), 0, 0},
        {"sa", kSa, QStringLiteral("i"), 18456, 0},
        {"sa", kSa, QStringLiteral("j"), 18456, 0},
        {"Sa", kSa, QStringLiteral("k"), 18456, 0},
        {"sa", kSa, QStringLiteral("l"), 18456, 250},
        {"sa", kSa, QStringLiteral("Right-pw"), 0, 0},
        {"ghost", std::nullopt, QStringLiteral("y"), 18456, 0},
        {"ghost", std::nullopt, QStringLiteral("z"), 18456, 0},
        {"GHOST", std::nullopt, QStringLiteral("Right-pw"), 18456, 250},
        {"李四", kLi, QStringLiteral("李四的密码"), 0, 0},
    };
    RecordingGuard recording;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        recording.slept.clear();
        EXPECT_EQ(recording.Attempt(QString::fromUtf8(step.login), step.stored, step.password),
                  step.error)
            << "step " << i;
        EXPECT_EQ(recording.slept, step.delay == 0 ? std::vector<unsigned long>{}
                                                   : std::vector<unsigned long>{step.delay})
            << "step " << i;
    }
}
