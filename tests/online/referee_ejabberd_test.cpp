// The private ejabberd every online test stands on: it starts, takes a player and the referee's
// component, and leaves nothing behind when it stops.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <filesystem>

#include "online/EjabberdServer.h"
#include "online/StropheTestClient.h"

namespace online_test {
namespace {

// Starts private ejabberd servers and checks what the other online tests rely on: accounts, client
// and component logins, routing between the two, and a full clean-up. The first test takes one
// server through its whole life and then looks for leftover processes and files. The second keeps
// two servers alive at once to show that they share no port, folder or account.
TEST(EjabberdFixture, TakesAPlayerAndTheRefereeThenStopsLeavingNothing) {
    std::string error;
    auto server = EjabberdServer::start(error);
    ASSERT_NE(server, nullptr) << error;
    // Pid and folder are copied now because the server object is gone by the time they are
    // checked.
    pid_t group = server->pid();
    std::string folder = server->folder();
    ASSERT_TRUE(server->registerAccount("alice", "secret-1"));
    EXPECT_FALSE(server->registerAccount("alice", "other")) << "a name is taken once";

    auto player = StropheTestClient::connectClient(server->domain(), server->clientPort(), "alice",
                                                   "secret-1", error);
    ASSERT_NE(player, nullptr) << error;
    // rfind with position 0 is a prefix test: the JID must be alice's address followed by a slash
    // and a resource.
    EXPECT_EQ(player->jid().rfind("alice@" + server->domain() + "/", 0), 0u) << player->jid();
    EXPECT_EQ(StropheTestClient::connectClient(server->domain(), server->clientPort(), "alice",
                                               "wrong", error),
              nullptr);

    auto referee = StropheTestClient::connectComponent(
        server->componentPort(), server->refereeJid(), server->componentSecret(), error);
    ASSERT_NE(referee, nullptr) << error;
    EXPECT_EQ(StropheTestClient::connectComponent(server->componentPort(), server->refereeJid(),
                                                  "not-the-secret", error),
              nullptr);

    // A message from the player reaches the component through the server.
    ASSERT_TRUE(player->sendXml("<message to='" + server->refereeJid() +
                                "'><ping xmlns='urn:cushion:test'/></message>"));
    EXPECT_NE(referee->waitForPayload("ping", "urn:cushion:test"), nullptr);

    player.reset();
    referee.reset();
    server.reset();
    // Signal 0 delivers nothing and only asks whether a target exists; the negative number
    // addresses the whole process group. Since kill can also return -1 for lack of permission,
    // errno must be ESRCH to prove the group is empty.
    EXPECT_EQ(kill(-group, 0), -1);
    EXPECT_EQ(errno, ESRCH) << "a process of the server's group outlived it";
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(EjabberdFixture, TwoServersRunSideBySide) {
    std::string error;
    auto first = EjabberdServer::start(error);
    ASSERT_NE(first, nullptr) << error;
    auto second = EjabberdServer::start(error);
    ASSERT_NE(second, nullptr) << error;
    EXPECT_NE(first->clientPort(), second->clientPort());
    EXPECT_NE(first->folder(), second->folder());
    ASSERT_TRUE(first->registerAccount("bob", "pw"));
    ASSERT_TRUE(second->registerAccount("bob", "pw")) << "each server has its own accounts";
}

}  // namespace
}  // namespace online_test
