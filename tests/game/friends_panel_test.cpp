#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/time/Time.h"
#include "engine/ui/TextField.h"
#include "game/frontend_support.h"
#include "localization/Localization.h"
#include "online/OnlineSession.h"

// The menu's friends window as a player sees it, fed with what a server would send; no
// network is involved.

using namespace engine;
using frontend_support::click;
using frontend_support::find;
using frontend_support::textOf;
using online::Stanza;
using online::XmppLink;
using testing_support::Harness;

namespace {

class FriendsPanelTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        frontend_support::resetRunState();
        frontend_support::registerGameIn(GetParam());
        PlayerPrefs::SetInt("firsttime", 1);
        h.loadScene("Menu");
        h.runFor(1.f);
        click(h, "FriendsButton");
        h.runFor(0.2f);
    }
    online::OnlineClient& client() { return OnlineSession::instance().client(); }
    void arrive(Stanza stanza) {
        client().handle({XmppLink::Event::Kind::stanza, {}, std::move(stanza)}, Time::time());
        h.step();
    }
    static Stanza presence(const std::string& from, const std::string& type = "") {
        Stanza p("presence");
        p.set("from", from);
        if (!type.empty()) p.set("type", type);
        return p;
    }
    static bool shown(const std::string& name) { return GameObject::Find(name) != nullptr; }
    /// Taps a field and types `text` into it, as the window's text events would.
    void typeInto(const std::string& fieldName, const std::string& text) {
        click(h, fieldName);
        h.rt().feed({InputEvent::Kind::Text, {}, KeyCode::Escape, text});
        h.step();
    }
    void signedIn() {
        client().handle({XmppLink::Event::Kind::signedIn, {}, {}}, Time::time());
        h.step();
    }

    Harness h;
};

TEST_P(FriendsPanelTest, SignedOutItOffersTheGuestAccountAndShowsNoFriends) {
    GameObject& panel = find("FriendsPanel");
    EXPECT_EQ(textOf(panel, "Status"), Localization::Get("OnlineOffline"));
    EXPECT_TRUE(shown("GuestButton"));
    EXPECT_FALSE(shown("SignOutButton"));
    EXPECT_FALSE(shown("Friend0"));
    EXPECT_FALSE(shown("Notice0"));
    EXPECT_TRUE(shown("NameField"));
    EXPECT_TRUE(shown("PasswordField"));
    EXPECT_FALSE(shown("FriendField"));
}

TEST_P(FriendsPanelTest, TheNameAndPasswordTypedGoToTheClientAndThePasswordIsNeverShownOrLogged) {
    struct Case {
        const char* button;
        online::OnlineClient::Status whileWaiting;
    };
    const Case cases[] = {
        {"SignInButton", online::OnlineClient::Status::signingIn},
        {"CreateAccountButton", online::OnlineClient::Status::creatingAccount},
    };
    const std::string password = "chalk-and-cue-42";
    std::vector<online::OnlineClient::Status> statuses;
    auto before = client().onStatus;
    client().onStatus = [&statuses, before](online::OnlineClient::Status s) {
        statuses.push_back(s);
        if (before) before(s);
    };
    for (const Case& c : cases) {
        LogCapture log;
        statuses.clear();
        PlayerPrefs::SetString(online::OnlineClient::kNameKey, "");
        typeInto("NameField", "anna");
        typeInto("PasswordField", password);
        EXPECT_EQ(textOf(find("PasswordField"), "Text").find("chalk"), std::string::npos);
        click(h, c.button);
        h.step();
        // No server runs here, so the attempt ends unreachable, as the player is told.
        ASSERT_FALSE(statuses.empty()) << c.button;
        EXPECT_EQ(statuses.front(), c.whileWaiting) << c.button;
        EXPECT_EQ(textOf(find("FriendsPanel"), "Status"),
                  Localization::Get(online::OnlineClient::messageKey(client().status())));
        // The panel lets go of the password once it is handed on.
        EXPECT_EQ(find("PasswordField").GetComponent<TextField>()->text(), "") << c.button;
        if (c.whileWaiting == online::OnlineClient::Status::signingIn) {
            signedIn();
            EXPECT_EQ(PlayerPrefs::GetString(online::OnlineClient::kNameKey), "anna");
            EXPECT_FALSE(shown("SignInForm"));
            EXPECT_TRUE(shown("FriendField"));
            client().signOut();
            client().handle({XmppLink::Event::Kind::closed, {}, {}}, Time::time());
            h.step();
            EXPECT_TRUE(shown("SignInForm"));
        }
        for (const std::string& line : log.lines())
            EXPECT_EQ(line.find(password), std::string::npos) << line;
    }
    client().onStatus = before;
}

TEST_P(FriendsPanelTest, ACredentialTheServerWouldRefuseIsExplainedOnTheStatusLine) {
    typeInto("NameField", "anna");
    typeInto("PasswordField", "abc");
    click(h, "SignInButton");
    h.step();
    EXPECT_EQ(textOf(find("FriendsPanel"), "Status"), Localization::Get("OnlineBadPassword"));
}

TEST_P(FriendsPanelTest, AFriendIsAskedByTheNameTyped) {
    signedIn();
    LogCapture log;
    typeInto("FriendField", "bob");
    click(h, "AddFriendButton");
    h.step();
    EXPECT_TRUE(log.contains("bob@")) << "the request goes to the server as an address";
    EXPECT_EQ(find("FriendField").GetComponent<TextField>()->text(), "");
    typeInto("FriendField", "Not A Name");
    click(h, "AddFriendButton");
    EXPECT_TRUE(log.contains("is not an account name"));
}

TEST_P(FriendsPanelTest, FriendsPresenceRequestsAndInvitationsShowAndAnswer) {
    client().handle({XmppLink::Event::Kind::signedIn, {}, {}}, Time::time());
    Stanza roster("iq");
    roster.set("type", "result").set("id", "roster1");
    Stanza& query = roster.add(Stanza("query", "jabber:iq:roster"));
    query.add(Stanza("item")).set("jid", "alice@cushion.localhost").set("subscription", "both");
    query.add(Stanza("item"))
        .set("jid", "bob@cushion.localhost")
        .set("subscription", "none")
        .set("ask", "subscribe");
    arrive(roster);
    Stanza playing = presence("alice@cushion.localhost/phone");
    playing.add(Stanza("playing", online::Friends::kPresenceNamespace));
    arrive(playing);
    arrive(presence("carol@cushion.localhost", "subscribe"));
    Stanza invitation("message");
    invitation.set("from", "alice@cushion.localhost/phone").set("type", "headline");
    invitation.add(Stanza("invite", online::Invitations::kNamespace)).set("id", "a1b2c3");
    arrive(invitation);

    EXPECT_FALSE(shown("GuestButton"));
    EXPECT_TRUE(shown("SignOutButton"));
    struct Row {
        const char* object;
        std::string name, presence;
    };
    const Row rows[] = {
        {"Friend0", "alice", Localization::Get("FriendInMatch")},
        {"Friend1", "bob", Localization::Get("FriendAsked")},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(textOf(find(r.object), "Name"), r.name) << r.object;
        EXPECT_EQ(textOf(find(r.object), "Presence"), r.presence) << r.object;
    }
    EXPECT_FALSE(shown("Friend2"));
    EXPECT_EQ(textOf(find("Notice0"), "Text"), "alice " + Localization::Get("InvitationFrom"));
    EXPECT_EQ(textOf(find("Notice1"), "Text"), "carol " + Localization::Get("FriendRequests"));

    // Declining the request takes it away; the invitation stays until it is answered.
    click(h, find(find("Notice1"), "DeclineButton"));
    h.step();
    EXPECT_TRUE(client().friends().requests().empty());
    EXPECT_FALSE(shown("Notice1"));
    EXPECT_TRUE(shown("Notice0"));

    arrive(presence("alice@cushion.localhost/phone", "unavailable"));
    EXPECT_EQ(textOf(find("Friend0"), "Presence"), Localization::Get("FriendOffline"));

    // Half a minute on, the invitation has gone.
    h.runFor(31.f);
    EXPECT_FALSE(shown("Notice0"));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, FriendsPanelTest, ::testing::Values("default", "zh"));

}  // namespace
