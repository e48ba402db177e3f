/*
 * Drives sign-in and account creation to their final status and checks what is kept in the
 * preferences afterwards. finalStatus() is the common path: it polls one client until the attempt
 * is over. The tests on stored data use an in-memory file system, so what one client saves can be
 * read back or handed to the next without touching the disk.
 */
#include <vector>

#include "client_support.h"
#include "engine/prefs/PrefsStore.h"

using online::OnlineClient;
using Status = OnlineClient::Status;

namespace {

class ClientSignIn : public client_test::ClientSuite {
protected:
    // Polls until neither of the two in-progress statuses holds. If the 15 seconds of until() run
    // out, the status returned is still an in-progress one, and the caller's comparison fails.
    Status finalStatus(OnlineClient& c) {
        until({&c}, [&] {
            return c.status() != Status::signingIn && c.status() != Status::creatingAccount;
        });
        return c.status();
    }
};

TEST_F(ClientSignIn, CreatesAnAccountThenSignsInWithTheRightPasswordOnly) {
    auto maker = client();
    maker->createAccount("walter", "chalk-and-cue");
    EXPECT_EQ(finalStatus(*maker), Status::signedIn);
    EXPECT_EQ(maker->jid(), "walter@" + server_->domain());

    struct Case {
        const char* name;
        const char* password;
        Status expected;
    };
    // The rows build on the account just made. The second password is one letter off, and an
    // unknown name gives the same wrongPassword as a wrong password does. The last two are turned
    // down for their form, with statuses of their own.
    const std::vector<Case> cases = {
        {"walter", "chalk-and-cue", Status::signedIn},
        {"walter", "chalk-and-cure", Status::wrongPassword},
        {"nobody-here", "chalk-and-cue", Status::wrongPassword},
        {"Walter!", "chalk-and-cue", Status::badName},
        {"walter", "short", Status::badPassword},
    };
    for (const Case& c : cases) {
        // A fresh client for each row, so no status or connection carries over from the one
        // before.
        auto player = client();
        player->signIn(c.name, c.password);
        EXPECT_EQ(finalStatus(*player), c.expected) << c.name << " / " << c.password;
    }
}

TEST_F(ClientSignIn, ATakenNameIsSaidSo) {
    auto first = client();
    first->createAccount("minnie", "pocket-six");
    ASSERT_EQ(finalStatus(*first), Status::signedIn);
    auto second = client();
    second->createAccount("minnie", "another-one");
    EXPECT_EQ(finalStatus(*second), Status::nameTaken);
}

TEST_F(ClientSignIn, NoServerListeningIsUnreachable) {
    // Nothing listens on port 1 of this machine.
    OnlineClient c({"127.0.0.1", 1, server_->domain()}, nullptr);
    c.signIn("walter", "chalk-and-cue");
    EXPECT_EQ(finalStatus(c), Status::unreachable);
}

TEST_F(ClientSignIn, AGuestKeepsItsGeneratedAccountAndNoTypedPassword) {
    engine::PrefsStore prefs("/store", engine::FileSystem::memory());
    std::string guest;
    {
        // This client lives only inside the block, so it is gone before the second one starts;
        // prefs outlives both and is all that passes between them.
        OnlineClient first(endpoint(), &prefs);
        first.signInAsGuest();
        ASSERT_EQ(finalStatus(first), Status::signedIn);
        guest = first.jid();
    }
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(guest.rfind("guest-", 0), 0u) << guest;
    // The name is stored without its domain, which has to be added to compare it with the full
    // address.
    EXPECT_EQ(prefs.getString(OnlineClient::kGuestNameKey) + "@" + server_->domain(), guest);
    EXPECT_GE(prefs.getString(OnlineClient::kGuestSecretKey).size(), 32u);

    // The same store must lead back to the same account; a newly generated guest would have
    // another address.
    OnlineClient again(endpoint(), &prefs);
    again.signInAsGuest();
    ASSERT_EQ(finalStatus(again), Status::signedIn);
    EXPECT_EQ(again.jid(), guest);
}

TEST_F(ClientSignIn, ANamedAccountKeepsItsNameButNotItsPassword) {
    engine::PrefsStore prefs("/store", engine::FileSystem::memory());
    OnlineClient c(endpoint(), &prefs);
    c.createAccount("kept-name", "secret-words");
    ASSERT_EQ(finalStatus(c), Status::signedIn);
    EXPECT_EQ(prefs.getString(OnlineClient::kNameKey), "kept-name");
    // Goes through the stored values instead of one known key, so the password is found under
    // whatever name it was saved. Values that are not strings give a null pointer and pass.
    for (const auto& [key, value] : prefs.values()) {
        const auto* text = std::get_if<std::string>(&value);
        EXPECT_FALSE(text && text->find("secret-words") != std::string::npos) << key;
    }
}

}  // namespace
