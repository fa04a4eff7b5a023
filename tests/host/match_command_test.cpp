// The command line's headless match.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gameseg.h"
#include "engine/records.h"
#include "frontend/match.h"
#include "gamefolder.h"
#include "host/command_line.h"
#include "host/headless/run.h"

namespace {

// Checks the match options as parsed, then plays a two-round match and searches its printed text.
// Arguments go through this helper, which puts a program name first, as argv[0] would be. The
// match is set with setcommandmatch before headless::run calls matchmain.
Parsed parse(std::vector<const char *> args) {
    args.insert(args.begin(), "tumblox");
    return parse_args(static_cast<int>(args.size()), args.data());
}

TEST(MatchCommand, Options) {
    Parsed p = parse({"--headless", "--match", "C9,C5,H,C0", "--rounds", "5", "--seed", "7"});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.match, "C9,C5,H,C0");
    EXPECT_EQ(p.options.rounds, 5);
    EXPECT_EQ(p.options.seed, 7u);

    EXPECT_EQ(parse({"--match", "C1"}).options.rounds, 0) << "rounds as configured";
    // The first two lie just outside the range: 0 is too few, and 32768 is one more than a signed
    // 16-bit number holds.
    for (const char *rounds : {"0", "32768", "-1", "x"})
        EXPECT_NE(parse({"--match", "C1", "--rounds", rounds}).error, "") << rounds;
    EXPECT_NE(parse({"--match"}).error, "");
    EXPECT_NE(parse({"--rounds", "3"}).error, "") << "rounds without a match";
}

TEST(MatchCommand, PlaysAndPrintsTheMatch) {
    resetrecords();
    resetgamesegment();
    // Stays the current directory until the test ends, so it has to exist before the run.
    GameFolder folder("tumblox_match_command");
    Parsed p = parse({"--headless", "--match", "C7,-,C3", "--rounds", "2", "--seed", "3"});
    ASSERT_EQ(p.error, "");
    char err[100];
    ASSERT_EQ(setcommandmatch(p.options.match.c_str(), p.options.rounds, 3, err, sizeof err), 1);

    testing::internal::CaptureStdout();
    // The result is kept and checked only after the capture ends, so a failure's message is not
    // swallowed.
    const int code = headless::run(p.options, matchmain);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0);
    EXPECT_NE(out.find("round 1: victor slot"), std::string::npos) << out;
    EXPECT_NE(out.find("round 2: victor slot"), std::string::npos) << out;
    EXPECT_NE(out.find("totals after 2 rounds:"), std::string::npos) << out;
    // The dash still takes up slot 2, so C3 is listed as slot 3.
    EXPECT_NE(out.find("slot 3 C3"), std::string::npos) << out;
    EXPECT_EQ(out.find("slot 2 "), std::string::npos) << "empty slots are not listed\n" << out;

    // A refusal returns 0 and quotes the entry it could not take in err.
    EXPECT_EQ(setcommandmatch("C9,Q", 1, 1, err, sizeof err), 0);
    EXPECT_NE(std::string(err).find("\"Q\""), std::string::npos) << err;
}

} // namespace
