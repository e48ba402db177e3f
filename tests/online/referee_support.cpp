#include "online/referee_support.h"

#include <unistd.h>

#include <cstdio>

namespace online_test {

RefereeRun::RefereeRun(const EjabberdServer& server, std::chrono::milliseconds resultWait) {
    path_ = server.folder() + "/referee-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) +
            ".sqlite";
    store_ = referee::SqliteStore::open(path_, error_);
    if (!store_) return;
    referee::RefereeSettings settings;
    settings.port = server.componentPort();
    settings.jid = server.refereeJid();
    settings.secret = server.componentSecret();
    settings.domain = server.domain();
    settings.mucDomain = server.mucDomain();
    settings.resultWait = resultWait;
    referee_ = std::make_unique<referee::Referee>(settings, *store_);
    // From here on only the referee's thread touches its link: libstrophe is not thread-safe.
    std::atomic<bool> settled{false};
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

RefereeRun::~RefereeRun() {
    stop();
    referee_.reset();
    store_.reset();
    std::remove(path_.c_str());
}

bool RefereeRun::waitUntilWaiting(std::size_t count) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (referee_->waitingCount() != count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return referee_->waitingCount() == count;
}

referee::RefereeStore& RefereeRun::stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return *store_;
}

void sendToReferee(StropheTestClient& player, const EjabberdServer& server,
                   const std::string& xml) {
    player.sendXml("<message to='" + server.refereeJid() + "'>" + xml + "</message>");
}

EjabberdServer* RefereeSuite::server_ = nullptr;

void RefereeSuite::startServer(const std::vector<std::string>& players) {
    std::string error;
    server_ = EjabberdServer::start(error).release();
    ASSERT_NE(server_, nullptr) << error;
    std::vector<std::thread> registering;
    for (const std::string& name : players)
        registering.emplace_back([name] { server_->registerAccount(name, "pw"); });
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
    EXPECT_NE(player, nullptr) << name << ": " << error;
    return player;
}

std::string RefereeSuite::bare(const std::string& name) {
    return name.empty() ? "" : name + "@" + server_->domain();
}

}  // namespace online_test
