#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "online/EjabberdServer.h"
#include "online/StropheTestClient.h"
#include "referee/Referee.h"
#include "referee/SqliteStore.h"

namespace online_test {

/// The referee of one test: its own SQLite file and its own thread, connected to `server` when
/// made, stopped and its file removed when destroyed. Read the store only after stop().
class RefereeRun {
public:
    RefereeRun(const EjabberdServer& server, std::chrono::milliseconds resultWait,
               std::chrono::milliseconds forfeitAfter = std::chrono::seconds(30),
               std::chrono::milliseconds openWait = std::chrono::seconds(30));
    ~RefereeRun();
    bool ok() const { return connected_; }
    const std::string& error() const { return error_; }
    /// Waits (bounded) until exactly `count` players wait for an opponent.
    bool waitUntilWaiting(std::size_t count);
    /// Stops the referee's thread; the store is then the caller's.
    referee::RefereeStore& stop();
    /// Stops the referee and starts a new one on the same store, as a restarted server would.
    bool restart();

private:
    void start();

    referee::RefereeSettings settings_;
    std::string path_;
    std::unique_ptr<referee::SqliteStore> store_;
    std::unique_ptr<referee::Referee> referee_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> connected_{false};
    std::string error_;
    std::thread thread_;
};

/// A suite of referee tests on one server of its own, started with its players registered
/// (password "pw") and stopped when the suite ends.
class RefereeSuite : public ::testing::Test {
protected:
    static void startServer(const std::vector<std::string>& players);
    static void TearDownTestSuite();
    void SetUp() override { ASSERT_NE(server_, nullptr); }

    std::unique_ptr<StropheTestClient> signIn(const std::string& name);
    /// The player's bare address; an empty name stays empty.
    std::string bare(const std::string& name);

    static EjabberdServer* server_;
};

/// Every referee payload `name` the player has heard so far, in order: those about match
/// `matchId` when one is given (stored ones included), else only those sent live. The server
/// stores what a device had not acknowledged when it signed out and hands it to the next
/// sign-in, marked with a delay, so a test that signs in again would see its past.
std::vector<xmpp_stanza_t*> refereePayloads(StropheTestClient& player, const char* name,
                                            const std::string& matchId = "");
/// Polls until the player has heard `count` such payloads; the last of them, or nullptr.
xmpp_stanza_t* waitForRefereePayloads(StropheTestClient& player, const char* name,
                                      std::size_t count, const std::string& matchId = "",
                                      std::chrono::milliseconds bound = std::chrono::seconds(10));

/// Sends `xml` as the payload of a message from `player` to the referee.
void sendToReferee(StropheTestClient& player, const EjabberdServer& server, const std::string& xml);

}  // namespace online_test
