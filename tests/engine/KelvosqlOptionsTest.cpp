/*
 * Tests the kelvosql command-line parser by comparing whole results as text. Describe flattens
 * every field of SqlcmdOptions into one string, showing absent optionals as "-" or -9. Parse puts
 * a program name in front, runs ParseSqlcmdArguments, and returns either that description or
 * "refused: " plus the parser's message. Two argument lists therefore compare equal exactly when
 * they yield the same options or the same refusal.
 */
#include "tools/SqlcmdOptions.h"

#include <gtest/gtest.h>

namespace {

// Everything the options say, as one text to compare.
std::string Describe(const SqlcmdOptions& o) {
    QStringList variables;
    for (auto it = o.variables.constBegin(); it != o.variables.constEnd(); ++it)
        variables << it.key() + u'=' + it.value();
    // Sorting means the order in which the variables map yields its entries cannot change the
    // text.
    variables.sort();
    // The nine-string arg fills %1 to %9; each later single arg replaces the lowest marker left,
    // first %10, then %11, and so on up to %19.
    return QStringLiteral("S=%1 U=%2 P=%3 d=%4 Q=%5 q=%6 i=%7 o=%8 v=%9 s=%10 W=%11 b=%12 e=%13 "
                          "h=%14 t=%15 l=%16 r=%17 V=%18 m=%19")
        .arg(o.server, o.login, o.password.value_or(QStringLiteral("-")), o.database, o.query,
             o.initialQuery, o.inputFiles.join(u','), o.outputFile, variables.join(u','))
        .arg(o.separator)
        .arg(o.trim)
        .arg(o.abortOnError)
        .arg(o.echo)
        .arg(o.headers)
        .arg(o.queryTimeout)
        .arg(o.loginTimeout.value_or(-9))
        .arg(o.redirect.value_or(-9))
        .arg(o.errorSeverity.value_or(-9))
        .arg(o.messageLevel)
        .toStdString();
}

std::string Parse(QStringList args, QString* error = nullptr) {
    // The list is given with a program name in front, the way a process's arguments arrive.
    args.prepend(QStringLiteral("kelvosql"));
    SqlcmdOptions options;
    QString problem;
    const bool ok = ParseSqlcmdArguments(args, options, problem);
    if (error)
        *error = problem;
    return ok ? Describe(options) : "refused: " + problem.toStdString();
}

// sqlcmd takes an option's value attached to its letter or as the next word: both spellings
// mean the same.
TEST(KelvosqlOptions, ValuesAttachedOrSeparateAreAlike) {
    // A bare -r must equal -r 0, a repeated -i must equal one comma-joined list, and one -v can
    // take several NAME=value words, with the quotes around a separate value dropped.
    const struct {
        QStringList separate;
        QStringList attached;
    } cases[] = {
        {{"-S", "srv"}, {"-Ssrv"}},
        {{"-U", "admin", "-P", "pw"}, {"-Uadmin", "-Ppw"}},
        {{"-d", "shop"}, {"-dshop"}},
        {{"-s", "|"}, {"-s|"}},
        {{"-Q", "select 1"}, {"-Qselect 1"}},
        {{"-q", "select 1"}, {"-qselect 1"}},
        {{"-i", "a.sql", "-i", "b.sql"}, {"-ia.sql,b.sql"}},
        {{"-o", "out.txt"}, {"-oout.txt"}},
        {{"-h", "-1"}, {"-h-1"}},
        {{"-t", "30"}, {"-t30"}},
        {{"-l", "5"}, {"-l5"}},
        {{"-V", "17"}, {"-V17"}},
        {{"-m", "-1"}, {"-m-1"}},
        {{"-r", "1"}, {"-r1"}},
        {{"-r", "0"}, {"-r"}},
        {{"-r0"}, {"-r"}},
        {{"-v", "A=1", "B=\"two words\""}, {"-vA=1", "-vB=two words"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Parse(c.separate), Parse(c.attached)) << c.separate.join(u' ').toStdString();
        // Each case must also differ from no arguments at all, so an option that the parser
        // ignored cannot pass as alike.
        EXPECT_NE(Parse(c.separate), Parse({})) << c.separate.join(u' ').toStdString();
    }
    // Flags without values may come in any order.
    EXPECT_EQ(Parse({"-W", "-b", "-e", "-Sx"}), Parse({"-Sx", "-e", "-b", "-W"}));
}

TEST(KelvosqlOptions, MistakesAreNamed) {
    const struct {
        QStringList args;
        const char* named;
    } cases[] = {
        {{"-x"}, "'-x'"},
        {{"-Wb"}, "'-Wb'"},
        {{"-S"}, "'-S'"},
        {{"-t", "soon"}, "'-t soon'"},
        {{"-t70000"}, "'-t 70000'"},
        {{"-r2"}, "'-r'"},
        {{"-V", "0"}, "'-V 0'"},
        {{"-v", "novalue"}, "'-v novalue'"},
        {{"-Q", "select 1", "-i", "a.sql"}, "-Q"},
        {{"select"}, "'select'"},
    };
    // Each refusal must quote what went wrong: an unknown or run-together flag (-Wb), a missing or
    // out-of-range value (-t70000 is quoted as '-t 70000', and -r takes only 0 or 1), a -v without
    // '=', -Q together with -i, or a stray word.
    for (const auto& c : cases) {
        QString error;
        // rfind at position 0 is a starts-with test: it gives 0 only when the text begins with
        // "refused: ".
        EXPECT_EQ(Parse(c.args, &error).rfind("refused: ", 0), 0u)
            << c.args.join(u' ').toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.named))) << error.toStdString();
    }
}

} // namespace
