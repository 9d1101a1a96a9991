/*
 * Checks how command-line arguments become an ordered list of name and value pairs, and how a
 * value is then looked up by name. Each table case feeds one argument list to CMDLineRegistry, and
 * renderPairs flattens the result into strings so that a whole parse is compared at once.
 * Positional arguments have an empty name and therefore render with a leading equals sign.
 */
#include <gtest/gtest.h>

#include "GixCore/globals/cmdlineregistry.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

// The label is shown when a case fails, since the generated test names carry only an index.
struct ParseCase {
    const char* label;
    QStringList arguments;
    // Pairs rendered as "name=value", in order.
    QStringList expected;
};

QStringList renderPairs(const CMDLineRegistry& registry) {
    QStringList result;
    for (const CMDLineRegistry::Parameter& parameter : registry.getParameters()) {
        result.append(parameter.name + QLatin1Char('=') + parameter.value);
    }
    return result;
}

class CMDLineParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CMDLineParseTest, ParsesIntoOrderedPairs) {
    const ParseCase& c = GetParam();
    CMDLineRegistry registry(c.arguments);
    EXPECT_EQ(c.expected, renderPairs(registry)) << c.label;
}

// Stands first in each case, as argv[0] does. The registry treats it as an ordinary positional
// argument, so each expected list begins with its pair.
const QString kProgram = QStringLiteral("/usr/bin/morvui");

// A short option takes the next argument as its value unless that argument is empty or an option
// itself; a long option takes a value only after its own equals sign, so "--verbose x" leaves "x"
// positional. Dashes followed by a digit or by nothing do not make an option, which is why "-n -5"
// gives n the value -5. An empty argument stays as a pair of its own, rendered "=". Tests are
// named by index because labels contain spaces, which GoogleTest names may not.
INSTANTIATE_TEST_SUITE_P(
    Rules, CMDLineParseTest,
    ::testing::Values(
        ParseCase{"program path is positional", {kProgram}, {QStringLiteral("=/usr/bin/morvui")}},
        ParseCase{"long option with value",
                  {kProgram, QStringLiteral("--ini-file=/tmp/a.ini")},
                  {QStringLiteral("=/usr/bin/morvui"), QStringLiteral("ini-file=/tmp/a.ini")}},
        ParseCase{"short option takes the next argument",
                  {kProgram, QStringLiteral("-ini-file"), QStringLiteral("/tmp/a.ini"), QStringLiteral("x")},
                  {QStringLiteral("=/usr/bin/morvui"), QStringLiteral("ini-file=/tmp/a.ini"), QStringLiteral("=x")}},
        ParseCase{"long option without value",
                  {kProgram, QStringLiteral("--verbose"), QStringLiteral("x")},
                  {QStringLiteral("=/usr/bin/morvui"), QStringLiteral("verbose="), QStringLiteral("=x")}},
        ParseCase{"long option splits at the first equals sign",
                  {kProgram, QStringLiteral("--a=b=c")},
                  {QStringLiteral("=/usr/bin/morvui"), QStringLiteral("a=b=c")}},
        ParseCase{"two short options in a row have no values",
                  {kProgram, QStringLiteral("-a"), QStringLiteral("-b")},
                  {QStringLiteral("=/usr/bin/morvui"), QStringLiteral("a="), QStringLiteral("b=")}},
        ParseCase{"short option before a long one has no value",
                  {kProgram, QStringLiteral("-a"), QStringLiteral("--b=1")},
                  {QStringLiteral("=/usr/bin/morvui"), QStringLiteral("a="), QStringLiteral("b=1")}},
        ParseCase{"dash or double dash before a digit is positional",
                  {kProgram, QStringLiteral("-5"), QStringLiteral("--7"), QStringLiteral("-"), QStringLiteral("--")},
                  {QStringLiteral("=/usr/bin/morvui"), QStringLiteral("=-5"), QStringLiteral("=--7"),
                   QStringLiteral("=-"), QStringLiteral("=--")}},
        ParseCase{"double dash before equals is positional",
                  {kProgram, QStringLiteral("--=x")},
                  {QStringLiteral("=/usr/bin/morvui"), QStringLiteral("=--=x")}},
        ParseCase{"short option before an empty argument keeps the empty argument",
                  {kProgram, QStringLiteral("-a"), QString(), QStringLiteral("y")},
                  {QStringLiteral("=/usr/bin/morvui"), QStringLiteral("a="), QStringLiteral("="), QStringLiteral("=y")}},
        ParseCase{"short option before a negative number takes it",
                  {kProgram, QStringLiteral("-n"), QStringLiteral("-5")},
                  {QStringLiteral("=/usr/bin/morvui"), QStringLiteral("n=-5")}},
        ParseCase{"last short option has no value",
                  {kProgram, QStringLiteral("-q")},
                  {QStringLiteral("=/usr/bin/morvui"), QStringLiteral("q=")}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return "Case" + std::to_string(info.index); });

// The start index counts pairs, not arguments: the four arguments give pair 0 for the program, 1
// for first.ini and 2 for second.ini. Starting at 2 thus skips the first match, and 3 is past the
// end and finds nothing.
TEST(CMDLineRegistryTest, ValueLookupFindsTheFirstMatchFromTheStartIndex) {
    CMDLineRegistry registry({kProgram, QStringLiteral("--ini-file=first.ini"), QStringLiteral("-ini-file"),
                              QStringLiteral("second.ini")});
    EXPECT_EQ(QStringLiteral("first.ini"), registry.getParameterValue(QStringLiteral("ini-file")));
    // A negative start index searches from the beginning.
    EXPECT_EQ(QStringLiteral("first.ini"), registry.getParameterValue(QStringLiteral("ini-file"), -3));
    EXPECT_EQ(QStringLiteral("second.ini"), registry.getParameterValue(QStringLiteral("ini-file"), 2));
    EXPECT_EQ(QString(), registry.getParameterValue(QStringLiteral("ini-file"), 3));
    // Names are compared with case, and a name that is not found gives an empty string, not an
    // error.
    EXPECT_EQ(QString(), registry.getParameterValue(QStringLiteral("INI-FILE")));
    EXPECT_EQ(QString(), registry.getParameterValue(QStringLiteral("missing")));
}

} // namespace
} // namespace Gix
