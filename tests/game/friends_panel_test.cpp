/*
 * Drives the menu's friends window through taps and typed text on one side and hand-built client
 * events on the other, then reads back the labels and objects on show. Server stanzas go straight
 * into the online client's handler, and a frame is stepped so that the window can follow. The
 * tests share the client of the session singleton and the stored preferences, so run state is
 * reset before the scene loads. Expected texts are looked up through Localization at run time,
 * which lets the same checks hold in each language the suite is run with.
 */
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
#include "online/RefereeProtocol.h"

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

// The test parameter is the language choice handed to registerGameIn. Each test starts in the menu
// with the friends window already opened and nobody signed in.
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
    // Hands one stanza to the client as if the link had delivered it, stamped with the current
    // game time, then steps a frame so the next check sees the window after the change.
    void arrive(Stanza stanza) {
        client().handle({XmppLink::Event::Kind::stanza, {}, std::move(stanza)}, Time::time());
        h.step();
    }
    // An empty type leaves the attribute out altogether, which in XMPP means the sender is
    // available; "unavailable" and "subscribe" are passed explicitly.
    static Stanza presence(const std::string& from, const std::string& type = "") {
        Stanza p("presence");
        p.set("from", from);
        if (!type.empty()) p.set("type", type);
        return p;
    }
    static bool shown(const std::string& name) { return GameObject::Find(name) != nullptr; }
    /// Taps a field and types `text` into it, as the window's text events would.
    void typeInto(const std::string& fieldName, const std::string& text) {
        // The tap comes first because the text event names no field: it can only reach the one
        // that has the focus.
        click(h, fieldName);
        h.rt().feed({InputEvent::Kind::Text, {}, KeyCode::Escape, text});
        h.step();
    }
    // Reports a sign-in that never went over a link, so tests can reach the signed-in window
    // without typing credentials.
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

// Runs the same typed credentials through both buttons. The statuses are recorded through the
// client's callback, because the waiting status can already have given way to a failure by the
// time the test looks.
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
    // The callback that was installed before is still called from here, so whoever listened for
    // status changes goes on hearing them while the test records.
    client().onStatus = [&statuses, before](online::OnlineClient::Status s) {
        statuses.push_back(s);
        if (before) before(s);
    };
    for (const Case& c : cases) {
        LogCapture log;
        statuses.clear();
        // The signing-in round stores "anna"; clearing it gives each round an empty stored name,
        // so the later check can only pass on a name stored in that round.
        PlayerPrefs::SetString(online::OnlineClient::kNameKey, "");
        typeInto("NameField", "anna");
        typeInto("PasswordField", password);
        // Searching for the fragment "chalk" also catches a field that shows just the start of the
        // password.
        EXPECT_EQ(textOf(find("PasswordField"), "Text").find("chalk"), std::string::npos);
        click(h, c.button);
        h.step();
        // No server runs here, so the attempt ends unreachable, as the player is told.
        ASSERT_FALSE(statuses.empty()) << c.button;
        // The first status recorded tells which attempt the button began; the label check after it
        // uses the client's present status, which may be a later one.
        EXPECT_EQ(statuses.front(), c.whileWaiting) << c.button;
        EXPECT_EQ(textOf(find("FriendsPanel"), "Status"),
                  Localization::Get(online::OnlineClient::messageKey(client().status())));
        // The panel lets go of the password once it is handed on.
        EXPECT_EQ(find("PasswordField").GetComponent<TextField>()->text(), "") << c.button;
        // The success is fed in by hand after the failed attempt, to see that the name typed is
        // remembered and that the forms swap; signing out and the closed event then bring the
        // sign-in form back for the next round.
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
        // Scanned last, so the lines cover the whole round, from typing through any sign-in and
        // sign-out.
        for (const std::string& line : log.lines())
            EXPECT_EQ(line.find(password), std::string::npos) << line;
    }
    // The recording callback refers to the local list of statuses, so the earlier one is put back
    // before that list goes out of scope.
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
    // Capturing starts after the sign-in, so the lines searched come from the friend requests
    // alone.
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
    // In XMPP a result carries the id of the request it answers, so this stands as the reply to
    // the request "roster1".
    roster.set("type", "result").set("id", "roster1");
    Stanza& query = roster.add(Stanza("query", "jabber:iq:roster"));
    query.add(Stanza("item")).set("jid", "alice@cushion.localhost").set("subscription", "both");
    // No subscription yet but a pending "ask" means our request awaits bob's answer, which is why
    // his row reads FriendAsked.
    query.add(Stanza("item"))
        .set("jid", "bob@cushion.localhost")
        .set("subscription", "none")
        .set("ask", "subscribe");
    arrive(roster);
    Stanza playing = presence("alice@cushion.localhost/phone");
    // This child element turns plain availability into being in a match, and alice's row must say
    // so.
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
    // carol has only asked, so she gets a notice and no row among the friends.
    EXPECT_FALSE(shown("Friend2"));
    // An invitation from a device older than stakes is for the lowest.
    EXPECT_EQ(textOf(find("Notice0"), "Text"),
              "alice " + Localization::Format("InvitationFrom", "100"));
    EXPECT_EQ(textOf(find("Notice1"), "Text"), "carol " + Localization::Get("FriendRequests"));

    // Declining the request takes it away; the invitation stays until it is answered.
    click(h, find(find("Notice1"), "DeclineButton"));
    h.step();
    EXPECT_TRUE(client().friends().requests().empty());
    EXPECT_FALSE(shown("Notice1"));
    EXPECT_TRUE(shown("Notice0"));

    // It comes from the same full address, phone included, that announced the match, and leaves
    // alice with no device online.
    arrive(presence("alice@cushion.localhost/phone", "unavailable"));
    EXPECT_EQ(textOf(find("Friend0"), "Presence"), Localization::Get("FriendOffline"));

    // Half a minute on, the invitation has gone.
    h.runFor(31.f);
    EXPECT_FALSE(shown("Notice0"));
}

TEST_P(FriendsPanelTest, TheStakeTappedIsMarkedAndIsWhatPlaySomeoneAndAnInvitationAskFor) {
    PlayerPrefs::SetInt("Levels", 4);
    signedIn();
    Stanza roster("iq");
    roster.set("type", "result").set("id", "roster1");
    roster.add(Stanza("query", "jabber:iq:roster"))
        .add(Stanza("item"))
        .set("jid", "alice@cushion.localhost")
        .set("subscription", "both");
    arrive(roster);
    // Returns every stake shown as chosen, so comparing the whole list also proves that no second
    // one stays marked.
    const auto marked = [] {
        std::vector<std::string> chosen;
        for (const char* name : {"Stake100", "Stake500", "Stake2000"})
            if (frontend_support::shownChosen(name)) chosen.push_back(name);
        return chosen;
    };
    EXPECT_EQ(marked(), std::vector<std::string>{"Stake100"}) << "the lowest stake at first";
    click(h, "Stake500");
    h.step();
    EXPECT_EQ(marked(), std::vector<std::string>{"Stake500"});

    click(h, find(find("Friend0"), "InviteButton"));
    h.step();
    // Stops the test here if there is no invitation, since the next lines index the first one.
    ASSERT_EQ(client().invitations().pending().size(), 1u);
    EXPECT_EQ(client().invitations().pending()[0].stake, 500);
    EXPECT_EQ(client().invitations().pending()[0].level, 4) << "the highest level open";

    LogCapture log;
    click(h, "PlaySomeoneButton");
    h.step();
    // Held by reference, so the same name reads the live state both while asking and after the
    // cancel.
    const online::Matchmaking& m = client().matchmaking();
    EXPECT_EQ(m.state(), online::Matchmaking::State::asking);
    EXPECT_EQ(m.stake(), 500);
    EXPECT_TRUE(log.contains("friends: playing someone for 500 coins on level 4"));
    EXPECT_FALSE(shown("PlaySomeoneButton"));
    EXPECT_EQ(textOf(find("FriendsPanel"), "StakeLine"),
              Localization::Format("StakeWaiting", "500"));
    click(h, "CancelSeekButton");
    h.step();
    EXPECT_EQ(m.state(), online::Matchmaking::State::idle);
    EXPECT_TRUE(shown("PlaySomeoneButton"));
    EXPECT_FALSE(shown("CancelSeekButton"));
}

TEST_P(FriendsPanelTest, TheRefereesBalanceAndRefusalsShowInTheWindow) {
    signedIn();
    using Fields = std::vector<std::pair<std::string, std::string>>;
    const auto fromReferee = [](const std::string& name, const Fields& fields) {
        Stanza message("message");
        message.set("from", "referee.cushion.localhost");
        Stanza& payload = message.add(Stanza(name, online::referee_protocol::kNamespace));
        for (const auto& [key, value] : fields) payload.set(key, value);
        return message;
    };
    EXPECT_EQ(textOf(find("FriendsPanel"), "Balance"), "") << "nothing known yet";
    arrive(fromReferee("balance", {{"coins", "320"}}));
    EXPECT_EQ(textOf(find("FriendsPanel"), "Balance"),
              Localization::Format("OnlineBalance", "320"));

    struct Case {
        const char* reason;
        const char* stake;
        std::string line;
    };
    // The line follows the stake named in the refusal, not the one marked in the window: no stake
    // is tapped here, yet "opponent" with 2000 must give a text with 2000. The "coins" case also
    // needs the balance, 320 against 500. A reason the client doesn't know falls back to the text
    // for "failed".
    const Case cases[] = {
        {"coins", "500", Localization::Format("RefusedCoins", "500", "320")},
        {"opponent", "2000", Localization::Format("RefusedOpponent", "2000")},
        {"expired", "100", Localization::Get("RefusedExpired")},
        {"terms", "100", Localization::Get("RefusedTerms")},
        {"failed", "100", Localization::Get("RefusedFailed")},
        {"not-a-reason", "100", Localization::Get("RefusedFailed")},
    };
    // Each round has to press the button again, which works only because the refusal before it
    // ended the search and brought the button back.
    for (const Case& c : cases) {
        click(h, "PlaySomeoneButton");
        h.step();
        arrive(
            fromReferee("refused", {{"reason", c.reason}, {"stake", c.stake}, {"coins", "320"}}));
        EXPECT_EQ(textOf(find("FriendsPanel"), "StakeLine"), c.line) << c.reason;
        EXPECT_TRUE(shown("PlaySomeoneButton")) << c.reason;
    }
}

// bob's 2000 is a stake on offer and is shown with its amount; carol's 7 is not, so it leaves a
// log line and no second notice.
TEST_P(FriendsPanelTest, AnInvitationShowsItsStakeAndOneForNoStakeOfOursIsIgnored) {
    signedIn();
    const auto invitation = [](const std::string& from, const std::string& id,
                               const std::string& stake) {
        Stanza message("message");
        message.set("from", from + "@cushion.localhost/phone").set("type", "headline");
        message.add(Stanza("invite", online::Invitations::kNamespace))
            .set("id", id)
            .set("stake", stake);
        return message;
    };
    LogCapture log;
    arrive(invitation("bob", "b0b", "2000"));
    arrive(invitation("carol", "ca401", "7"));
    EXPECT_EQ(textOf(find("Notice0"), "Text"),
              "bob " + Localization::Format("InvitationFrom", "2000"));
    EXPECT_FALSE(shown("Notice1"));
    EXPECT_TRUE(log.contains("for the stake \"7\", which is none of ours; ignored"));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, FriendsPanelTest, ::testing::Values("default", "zh"));

}  // namespace
