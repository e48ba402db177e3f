/*
 * Runs a referee in the background of a test and reads what it sends to the players. A run opens a
 * store and starts a thread that connects the referee and serves until it is told to stop; a
 * restart replaces the referee but keeps the store. The free functions send a payload to the
 * referee and search a player's received messages for its answers. The suite part owns one server,
 * shared by its tests, which must be started before anyone signs in.
 */
#include "online/referee_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "online/RefereeProtocol.h"

namespace online_test {

RefereeRun::RefereeRun(const EjabberdServer& server, std::chrono::milliseconds resultWait,
                       std::chrono::milliseconds forfeitAfter, std::chrono::milliseconds openWait) {
    // The object's address sets apart runs that exist at the same time. An address can be reused
    // later, but the destructor removes the file, so the next run there begins with an empty
    // store.
    path_ = server.folder() + "/referee-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) +
            ".sqlite";
    store_ = referee::SqliteStore::open(path_, error_);
    // Leaves connected_ false and the reason in error_, so ok() reports the failure; no referee
    // exists then.
    if (!store_) return;
    settings_.port = server.componentPort();
    settings_.jid = server.refereeJid();
    settings_.secret = server.componentSecret();
    settings_.domain = server.domain();
    settings_.mucDomain = server.mucDomain();
    settings_.resultWait = resultWait;
    settings_.forfeitAfter = forfeitAfter;
    settings_.openWait = openWait;
    start();
}

void RefereeRun::start() {
    stop_ = false;
    referee_ = std::make_unique<referee::Referee>(settings_, *store_);
    // From here on only the referee's thread touches its link: libstrophe is not thread-safe.
    std::atomic<bool> settled{false};
    // The thread holds a reference to the local `settled`, which is why start() must not return
    // before it is set. error_ and connected_ are written first, so the caller finds them ready.
    thread_ = std::thread([this, &settled] {
        std::string error;
        bool connected = referee_->connect(error);
        error_ = error;
        connected_ = connected;
        settled = true;
        if (connected) referee_->run(stop_);
    });
    while (!settled) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

bool RefereeRun::restart() {
    stop();
    // The old referee goes before the new one is made, as both use the same component address and
    // the same store.
    referee_.reset();
    connected_ = false;
    if (!store_) return false;
    start();
    return connected_;
}

RefereeRun::~RefereeRun() {
    // The order matters: the thread uses the referee, the referee uses the store, and the store
    // has the file open.
    stop();
    referee_.reset();
    store_.reset();
    std::remove(path_.c_str());
}

bool RefereeRun::waitUntilWaiting(std::size_t count) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (referee_->waitingCount() != count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Reads the count once more, so a change just at the deadline still counts.
    return referee_->waitingCount() == count;
}

referee::RefereeStore& RefereeRun::stop() {
    stop_ = true;
    // The check allows a second call, as when a test stops the referee to read the store and the
    // destructor stops it again.
    if (thread_.joinable()) thread_.join();
    return *store_;
}

void sendToReferee(StropheTestClient& player, const EjabberdServer& server,
                   const std::string& xml) {
    player.sendXml("<message to='" + server.refereeJid() + "'>" + xml + "</message>");
}

std::vector<xmpp_stanza_t*> refereePayloads(StropheTestClient& player, const char* name,
                                            const std::string& matchId) {
    const char* ns = online::referee_protocol::kNamespace;
    std::vector<xmpp_stanza_t*> found;
    for (auto* stanza : player.received()) {
        if (std::strcmp(xmpp_stanza_get_name(stanza), "message") != 0) continue;
        auto* payload = xmpp_stanza_get_child_by_name_and_ns(stanza, name, ns);
        if (!payload) continue;
        // A match id is enough to tell old from new, so delayed messages are accepted with one and
        // skipped without.
        bool wanted = matchId.empty()
                          ? !xmpp_stanza_get_child_by_name_and_ns(stanza, "delay", "urn:xmpp:delay")
                          : attribute(payload, online::referee_protocol::kMatchId) == matchId;
        if (wanted) found.push_back(payload);
    }
    return found;
}

xmpp_stanza_t* waitForRefereePayloads(StropheTestClient& player, const char* name,
                                      std::size_t count, const std::string& matchId,
                                      std::chrono::milliseconds bound) {
    player.pollUntil([&] { return refereePayloads(player, name, matchId).size() >= count; }, bound);
    auto found = refereePayloads(player, name, matchId);
    // Gives the payload at position `count`, not the newest: a count of 1 yields the first even if
    // three have come.
    return found.size() >= count ? found[count - 1] : nullptr;
}

EjabberdServer* RefereeSuite::server_ = nullptr;

void RefereeSuite::startServer(const std::vector<std::string>& players) {
    std::string error;
    // Held as a raw static pointer until TearDownTestSuite deletes it. If the start fails it stays
    // null, and SetUp then fails each test of the suite.
    server_ = EjabberdServer::start(error).release();
    ASSERT_NE(server_, nullptr) << error;
    std::vector<std::thread> registering;
    for (const std::string& name : players)
        registering.emplace_back([name] { server_->registerAccount(name, "pw"); });
    // Accounts are registered in parallel to save time, and all must be done before a test signs
    // in.
    for (auto& thread : registering) thread.join();
}

void RefereeSuite::TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
}

std::unique_ptr<StropheTestClient> RefereeSuite::signIn(const std::string& name) {
    std::string error;
    auto player = StropheTestClient::connectClient(server_->domain(), server_->clientPort(), name,
                                                   "pw", error);
    // A failed sign-in is recorded here but null is still returned, so callers assert on the
    // pointer before using it.
    EXPECT_NE(player, nullptr) << name << ": " << error;
    return player;
}

std::string RefereeSuite::bare(const std::string& name) {
    return name.empty() ? "" : name + "@" + server_->domain();
}

}  // namespace online_test
