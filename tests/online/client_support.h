#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "EjabberdServer.h"
#include "engine/core/Log.h"
#include "online/OnlineClient.h"

/// Game clients against one private server per suite. The game clock is the test's own: each
/// round of polling moves it on by a hundredth of a second, so expiries can be driven past
/// without waiting for them; the wall clock only bounds how long the server may take.
namespace client_test {

class ClientSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        engine::Log::setEcho(getenv("CLIENT_TEST_ECHO") != nullptr);
        std::string error;
        server_ = online_test::EjabberdServer::start(error).release();
        if (!server_) std::fprintf(stderr, "no server: %s\n", error.c_str());
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (!server_) GTEST_SKIP() << "ejabberd could not start";
    }
    void TearDown() override {
        for (const auto& p : made_) {
            std::error_code ignored;
            std::filesystem::remove(p, ignored);
            std::filesystem::remove(p.string() + ".lock", ignored);
            std::filesystem::remove(p.string() + ".bak", ignored);
        }
    }

    /// A file of the test's own, removed after it with what the game saves beside it; none is
    /// made without `contents`.
    std::string file(const std::string& name, const std::optional<std::string>& contents = {}) {
        const auto path = std::filesystem::temp_directory_path() /
                          ("cushion-online-" + std::to_string(::getpid()) + "-" + name);
        if (contents) std::ofstream(path, std::ios::binary) << *contents;
        made_.push_back(path);
        return path.string();
    }

    static online::Endpoint endpoint() {
        return {"127.0.0.1", server_->clientPort(), server_->domain()};
    }
    std::unique_ptr<online::OnlineClient> client(double invitationExpiry = 30) {
        return std::make_unique<online::OnlineClient>(endpoint(), nullptr, invitationExpiry);
    }

    /// Polls and delivers on every client until `done` holds; false after 15 s of the wall clock.
    bool until(std::initializer_list<online::OnlineClient*> clients,
               const std::function<bool()>& done) {
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!done()) {
            if (std::chrono::steady_clock::now() > bound) return false;
            now_ += 0.01;
            for (auto* c : clients) c->poll(now_);
            for (auto* c : clients) c->deliver(now_);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    /// Keeps every client polling for `seconds` of the game clock.
    void run(std::initializer_list<online::OnlineClient*> clients, double seconds) {
        const double end = now_ + seconds;
        until(clients, [&] { return now_ >= end; });
    }

    /// A new account of a name no other test uses, signed in and available (its roster has
    /// come, so the server has its presence).
    std::unique_ptr<online::OnlineClient> signedIn(const std::string& prefix,
                                                   double invitationExpiry = 30) {
        auto c = client(invitationExpiry);
        c->createAccount(prefix + std::to_string(++accounts_), "password-1");
        EXPECT_TRUE(until({c.get()}, [&] {
            return c->status() == online::OnlineClient::Status::signedIn &&
                   c->friends().revision() > 0;
        })) << online::OnlineClient::messageKey(c->status());
        return c;
    }

    double now_ = 0;
    std::vector<std::filesystem::path> made_;
    static inline online_test::EjabberdServer* server_ = nullptr;
    static inline int accounts_ = 0;
};

}  // namespace client_test
