/*
 * Feeds hand-built referee messages to an OnlineClient and checks what its wallet leaves in a
 * PrefsStore on a FaultyFileSystem. recorded() builds a result, arrive() hands it to the client,
 * and kept() reads back the coins and the match id that were stored together. A restart is played
 * by opening a new store and client on the same disk object, which is the only state that outlives
 * them. The disk counts its steps, and that count serves both to prove that nothing was written
 * and to pick the points at which to stop it. The last test drives WinnerScreen directly, without
 * a client.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "game/rules_match.h"
#include "helpers/FaultyFileSystem.h"
#include "localization/Localization.h"
#include "online/OnlineClient.h"
#include "online/OnlineSession.h"
#include "online/OnlineWallet.h"
#include "online/RefereeProtocol.h"
#include "screen/OnlinePanels.h"
#include "screen/WinnerScreen.h"

// The online coins a device keeps, fed with what the referee would send: its paid result
// reaches the prefs store in one write, a result applied once is never applied again, and the
// winner screen shows the payout and the new balance whenever they come. No network is
// involved.

using engine::LogCapture;
using engine::PrefsStore;
using online::OnlineWallet;

namespace {

const std::filesystem::path kStore = "/saves/progress.prefs";
const std::string kFirstMatch(32, 'a');
const std::string kSecondMatch(32, 'b');

/// The referee's <recorded/> of match `id`, paying this player up to `coins`.
online::Stanza recorded(const std::string& id, long long coins) {
    // `coins` is the total after the match, not an amount to add. With 1000 kept, a message with a
    // payout of 1000 and coins of 1500 leaves 1500.
    online::Stanza message("message");
    message.set("from", "referee.cushion.localhost");
    message.add(online::Stanza("recorded", online::referee_protocol::kNamespace))
        .set("match", id)
        .set("winner", "ana@cushion.localhost")
        .set("rule", "agreed")
        .set("payout", "1000")
        .set("coins", std::to_string(coins))
        .set("opponentCoins", "500");
    return message;
}

/// A device's client on `store`, signed in (as far as the models can tell).
std::unique_ptr<online::OnlineClient> signedIn(PrefsStore& store) {
    // The client is given a pointer to the store, so the store must outlive it. The tests declare
    // the store first, which destroys it last.
    auto client = std::make_unique<online::OnlineClient>(OnlineSession::defaultServer(), &store);
    client->handle({online::XmppLink::Event::Kind::signedIn, {}, {}}, 0);
    return client;
}

void arrive(online::OnlineClient& client, online::Stanza stanza) {
    client.handle({online::XmppLink::Event::Kind::stanza, {}, std::move(stanza)}, 0);
}

// Both fields are compared together, so a mix of two results, such as the new coins with the old
// match id, equals neither.
struct Kept {
    int coins;
    std::string lastMatch;
    bool operator==(const Kept&) const = default;
};

Kept kept(const PrefsStore& store) {
    // The default of -1 keeps a missing balance apart from a stored balance of zero.
    return {store.getInt(OnlineWallet::kCoinsKey, -1),
            store.getString(OnlineWallet::kLastMatchKey)};
}

/// A disk holding an earlier result: 1000 coins after the first match.
std::shared_ptr<FaultyFileSystem> diskAfterFirstMatch() {
    auto disk = std::make_shared<FaultyFileSystem>();
    PrefsStore store(kStore, disk);
    // The temporary client lives to the end of this statement and the store to the end of the
    // function, so only the disk, with what was written to it, is handed back.
    arrive(*signedIn(store), recorded(kFirstMatch, 1000));
    return disk;
}

TEST(OnlineWallet, APaidResultReachesTheStoreInOneWriteWholeOrNotAtAll) {
    LogCapture quiet;
    const Kept before{1000, kFirstMatch}, after{1500, kSecondMatch};
    int stepsOfResult, stepsOfOneWrite;
    {
        // A run without faults measures how many disk steps a result takes; the loop below uses
        // the number as its range.
        const auto disk = diskAfterFirstMatch();
        PrefsStore store(kStore, disk);
        auto client = signedIn(store);
        int start = disk->steps();
        arrive(*client, recorded(kSecondMatch, 1500));
        stepsOfResult = disk->steps() - start;
        start = disk->steps();
        // A single key set on its own gives the cost of one write. If the coins and the match id
        // were written separately, the result would take more steps than this.
        store.setInt("AnyKey", 1);
        stepsOfOneWrite = disk->steps() - start;
    }
    EXPECT_EQ(stepsOfResult, stepsOfOneWrite) << "one write of the store, not one per key";

    // Both ends are included: 0 stops the disk before its first step, and stepsOfResult lets every
    // step through, so there the new result must be found. Each stop is tried with and without a
    // power cut, on a new disk each time.
    for (int stop = 0; stop <= stepsOfResult; ++stop)
        for (const bool powerCut : {false, true}) {
            SCOPED_TRACE(testing::Message() << "stopped after " << stop << " steps"
                                            << (powerCut ? ", power cut" : ""));
            const auto disk = diskAfterFirstMatch();
            {
                PrefsStore store(kStore, disk);
                auto client = signedIn(store);
                // Set after signing in, so that the steps allowed are counted from the same point
                // as in the measured run.
                disk->stopAfter(stop);
                arrive(*client, recorded(kSecondMatch, 1500));
            }
            // The store and the client are gone by now, so nothing they might still do can reach
            // the disk once it works again.
            disk->heal();
            if (powerCut) disk->powerCut();
            // A new store reads only what the disk holds, as the game would after a restart, and
            // not the values the old one had in memory.
            const Kept found = kept(PrefsStore(kStore, disk));
            EXPECT_TRUE(found == before || found == after)
                << found.coins << " coins, last match " << found.lastMatch;
            if (stop == stepsOfResult) EXPECT_TRUE(found == after);
        }
}

TEST(OnlineWallet, AResultAppliedBeforeChangesNothingNotEvenAfterARestart) {
    const auto disk = std::make_shared<FaultyFileSystem>();
    {
        PrefsStore store(kStore, disk);
        auto client = signedIn(store);
        std::vector<long long> heard;
        client->matchmaking().onRecorded = [&heard](const online::Matchmaking::Recorded& r) {
            heard.push_back(r.coins);
        };
        arrive(*client, recorded(kFirstMatch, 1500));
        const int steps = disk->steps();
        // Started after the first arrival, so the message looked for below can come only from the
        // repeat.
        LogCapture log;
        arrive(*client, recorded(kFirstMatch, 1500));
        EXPECT_EQ(disk->steps(), steps) << "nothing written";
        // One entry after two arrivals: the repeat is not announced to the listener either.
        EXPECT_EQ(heard, std::vector<long long>{1500});
        EXPECT_TRUE(log.contains("was applied before; ignored"));
    }
    // The game starts again, and the server hands the same result over once more.
    PrefsStore store(kStore, disk);
    auto client = signedIn(store);
    EXPECT_EQ(client->matchmaking().wallet().coins(), 1500) << "the balance kept";
    const int steps = disk->steps();
    LogCapture log;
    // The same match id with a different total. The balance stays at 1500, which shows that a
    // repeat is known by its id and not by its coins.
    arrive(*client, recorded(kFirstMatch, 2500));
    EXPECT_EQ(disk->steps(), steps);
    EXPECT_EQ(client->matchmaking().wallet().coins(), 1500);
    EXPECT_EQ(kept(store), (Kept{1500, kFirstMatch}));
    // The offline game's coins are another purse.
    EXPECT_FALSE(store.hasKey("Coins"));
}

TEST(OnlineWallet, AnotherAccountOnTheSameDeviceIsNotShownTheBalanceKept) {
    const auto disk = diskAfterFirstMatch();
    PrefsStore store(kStore, disk);
    online::OnlineWallet wallet(&store);
    wallet.signedInAs("");
    EXPECT_EQ(wallet.coins(), 1000);
    wallet.signedInAs("someone.else@cushion.localhost");
    // Another account reads -1, the mark of an unknown balance, and not 0, which would look like
    // an empty purse.
    EXPECT_EQ(wallet.coins(), -1);
}

TEST(OnlineWinnerScreen, ThePayoutAndTheNewBalanceShowWhenTheyComeBeforeOrAfterItOpens) {
    struct Case {
        const char* name;
        bool paidFirst;
    };
    for (const Case c : {Case{"paid before it opens", true}, Case{"paid after it opens", false}}) {
        SCOPED_TRACE(c.name);
        // A new match for each case, so that the second doesn't start from the texts the first
        // left on the screen.
        rules::Match m;
        WinnerScreen& screen = *WinnerScreen::instance.get();
        MatchSummary summary{
            .me = {"ana", 12, 8}, .opponent = {"bo", 11, 7}, .winner = OnlinePanels::kMe};
        if (c.paidFirst) {
            summary.payout = 1000;
            summary.coins = 1500;
        }
        screen.showResult(summary);
        m.h.step();
        if (!c.paidFirst) {
            // Until the payment comes the payout reads 0 and the outcome stands alone, without a
            // balance. showPaid() then fills in both, and the two cases end with identical texts.
            EXPECT_EQ(screen.payout->text, Localization::Format("OnlinePayout", "0"));
            EXPECT_EQ(screen.outcome->text, Localization::Get("OnlineYouWon"));
            screen.showPaid(1000, 1500);
            m.h.step();
        }
        EXPECT_EQ(screen.payout->text, Localization::Format("OnlinePayout", "1000"));
        EXPECT_EQ(screen.outcome->text, Localization::Get("OnlineYouWon") + "  " +
                                            Localization::Format("OnlineCoinsNow", "1500"));
    }
}

}  // namespace
