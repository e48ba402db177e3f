#include <future>
#include <set>
#include <string>
#include <utility>

#include "match_support.h"

// Two game processes playing one match against each other through the suite's server, each
// headless with its own account: the inviter breaks, the other accepts.

namespace {

using match_test::Side;
using testing_support::runGame;

class MatchPlay : public match_test::MatchSuite {
protected:
    /// Runs both at once; the inviter invites the account made last.
    std::pair<Side, Side> play(const std::string& inviter, const std::string& accepter) {
        auto host = std::async(std::launch::async, [=] { return runGame(inviter); });
        auto guest = std::async(std::launch::async, [=] { return runGame(accepter); });
        return {Side(host.get()), Side(guest.get())};
    }
    /// What both sides must agree on whatever the shots were.
    void expectOneMatch(const Side& host, const Side& guest, const std::string& level) {
        EXPECT_EQ(host.level, level) << host.tail();
        EXPECT_EQ(guest.level, level) << guest.tail();
        EXPECT_EQ(host.shots, guest.shots);
        EXPECT_GT(host.shots, 0);
        EXPECT_EQ(std::set<std::string>({host.outcome, guest.outcome}),
                  std::set<std::string>({"won", "lost"}));
        // Every shot is struck on one device and replayed on the other, never struck twice.
        EXPECT_EQ(host.sent, guest.played);
        EXPECT_EQ(guest.sent, host.played);
        for (long n : host.sent) EXPECT_EQ(host.played.count(n), 0u) << "shot " << n;
        EXPECT_EQ(long(host.sent.size() + guest.sent.size()), host.shots);
        EXPECT_EQ(host.livesShown, guest.livesShown);
        // Each replayed shot comes to rest where the shooter's did before the snap.
        EXPECT_EQ(long(host.differences.size() + guest.differences.size()), host.shots);
        EXPECT_LT(host.largestDifference(), 0.001);
        EXPECT_LT(guest.largestDifference(), 0.001);
        std::printf("%ld shots, the inviter %s; largest difference before the snap: %g\n",
                    host.shots, host.outcome.c_str(),
                    std::max(host.largestDifference(), guest.largestDifference()));
    }
};

TEST_F(MatchPlay, TwoAutoplayersPlayAWholeLevelToItsEnd) {
    const std::string guest = player("guest") + " --accept --autoplay expert --seed 2";
    const std::string invited = names_.back();
    const std::string host =
        player("host") + " --invite " + invited + " --level 19 --autoplay expert --seed 1";
    const auto [h, g] = play(host, guest);
    expectOneMatch(h, g, "19");
}

TEST_F(MatchPlay, ScriptedShotsPlayAMatchUntilTheLivesRunOut) {
    // Soft shots away from the rack pot nothing: every one costs a life, the break's
    // "Invalid Strike" included, so the match ends on the shot that takes the level's last.
    std::string shots = "# angle strength spin\n";
    for (int i = 0; i < 16; ++i) shots += "shot " + std::to_string(170 + 2 * i) + " 4 0\n";
    const std::string guest = player("guest") + " --accept --prefs " + file("guest.json") +
                              " --input " + file("guest-shots", shots);
    const std::string invited = names_.back();
    const std::string host = player("host") + " --invite " + invited + " --level 19 --prefs " +
                             file("host.json") + " --input " + file("host-shots", shots);
    const auto [h, g] = play(host, guest);
    expectOneMatch(h, g, "19");
    ASSERT_EQ(h.livesShown.count(1), 1u);
    const long lives = std::stol(h.livesShown.at(1));
    EXPECT_EQ(h.shots, lives);
    for (long n = 1; n <= h.shots; ++n) {
        EXPECT_EQ(h.sent.count(n), std::size_t(n % 2)) << "the sides alternate, shot " << n;
        EXPECT_EQ(h.livesShown.count(n) ? h.livesShown.at(n) : "", std::to_string(lives - n + 1));
    }
    // With nothing potted the side that did not break wins.
    EXPECT_EQ(g.outcome, "won");
}

}  // namespace
