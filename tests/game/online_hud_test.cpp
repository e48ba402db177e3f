/*
 * Drives the online panels, the chat picker and the winner screen through their static instances,
 * taps their buttons as a player would, and reads the result back from the UI draw order. Text
 * checks go through shows(), which sees what is drawn and not what a component holds, so a hidden
 * label counts as absent. Tests that need a running match call startMatch() first, then set state
 * or tap, step the harness where the change was made by a direct call, and look. Callbacks capture
 * counters local to each test, so every test sets its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UI.h"
#include "engine/ui/UiInput.h"
#include "game/rules_match.h"
#include "localization/Languages.h"
#include "localization/Localization.h"
#include "scenes/art/online.h"
#include "screen/ChatPhrases.h"
#include "screen/ChatPicker.h"
#include "screen/OnlinePanels.h"
#include "screen/WinnerScreen.h"

// The online match's panels, chat phrases and winner screen in the real game scene, fed
// with sample players as the online match would feed them; no network is involved.

using namespace engine;
using rules::Match;
using rules::tap;

namespace {

// The two players differ in name, initial and balance, so a text found on the screen can belong to
// only one of them.
const OnlinePanels::Player kAna{"ana", 1200};
const OnlinePanels::Player kBo{"bo.k", 800};

/// Every text the screen shows now.
std::vector<std::string> shownTexts() {
    std::vector<std::string> out;
    // Images fail the cast and drop out here. Empty labels and labels with an alpha of zero are
    // left out too, since they are in the draw order without being visible.
    for (Graphic* g : UiInput::drawOrder())
        if (auto* t = dynamic_cast<Text*>(g); t && !t->text.empty() && t->color.a > 0.f)
            out.push_back(t->text);
    return out;
}

// The whole text must match, not a part of it: "A" is found only if a label says exactly "A", so
// the name "ana" can't stand in for the avatar's initial.
bool shows(const std::string& text) {
    const auto texts = shownTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Climbs from each drawn graphic through its parents until it meets `root` or runs out of them.
// The climb starts at the graphic's own object, so a graphic on `root` itself counts as well.
bool drawsAnythingOf(const GameObject& root) {
    for (Graphic* g : UiInput::drawOrder())
        for (const GameObject* o = &g->gameObject(); o; o = o->transform().parent())
            if (o == &root) return true;
    return false;
}

// These accessors dereference the instance without a check, so they may be used only while the
// game scene is up. The first test asserts that all three instances are set.
OnlinePanels& panels() { return *OnlinePanels::instance.get(); }
ChatPicker& chat() { return *ChatPicker::instance.get(); }
WinnerScreen& winner() { return *WinnerScreen::instance.get(); }

// The phrase id doubles as the index into the picker's buttons and is not range-checked here.
GameObject& phraseButton(int id) { return chat().phraseButtons[id]->gameObject(); }

class OnlineHud : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no bubble, offer or callback is carried
    // over from the test before through this member.
    Match m;
    void startMatch() {
        // The first player given takes the kMe side, found at sides[0], and the second takes
        // kOpponent, at sides[1]. The side constants are therefore not the array's indexes.
        panels().showPlayers(kAna, kBo, 100);
        m.h.step();
    }
};

TEST_F(OnlineHud, TheOfflineGameShowsNothingOfIt) {
    // A fatal assertion, because the lines below dereference the instances and would crash on a
    // null one.
    ASSERT_TRUE(OnlinePanels::instance && ChatPicker::instance && WinnerScreen::instance);
    const GameObject& root = panels().gameObject();
    EXPECT_FALSE(root.activeInHierarchy());
    // Being inactive is a flag on the object; this checks the outcome as well, that no graphic
    // under the panels reaches the draw order.
    EXPECT_FALSE(drawsAnythingOf(root));
    EXPECT_FALSE(panels().chatButton->activeInHierarchy());
}

TEST_F(OnlineHud, ThePanelsShowBothPlayersTheirCoinsAndTheStake) {
    startMatch();
    for (const std::string& text :
         {std::string("ana"), std::string("bo.k"), std::string("1200"), std::string("800"),
          std::string("A"), std::string("B"), Localization::Format("OnlineStake", "100")})
        EXPECT_TRUE(shows(text)) << text;
    EXPECT_TRUE(panels().chatButton->activeInHierarchy());
    EXPECT_TRUE(panels().sides[0].turnMark->activeInHierarchy()) << "the breaker is at the table";
    EXPECT_FALSE(panels().sides[1].turnMark->activeInHierarchy());

    panels().setTurn(OnlinePanels::kOpponent);
    panels().setBalance(OnlinePanels::kMe, 1100);
    m.h.step();
    EXPECT_FALSE(panels().sides[0].turnMark->activeInHierarchy());
    EXPECT_TRUE(panels().sides[1].turnMark->activeInHierarchy());
    EXPECT_TRUE(shows("1100"));
    // The new balance must replace the old text. Without this check a second label drawn beside
    // the first would pass.
    EXPECT_FALSE(shows("1200"));

    // The mark limits the count below to lines logged after this point, so only the refused call
    // is counted.
    const size_t mark = m.logMark();
    // There is no side 3: the call is logged once and the turn mark stays with the opponent, where
    // the call above put it.
    panels().setTurn(3);
    EXPECT_EQ(m.logCount("online panels: no side 3", mark), 1);
    EXPECT_TRUE(panels().sides[1].turnMark->activeInHierarchy()) << "a bad side changes nothing";
}

TEST(OnlineAvatar, TheSameNameAlwaysGivesTheSameAvatarAndNamesDiffer) {
    // A look is the colour's three channels with the shape, so two names collide only if all four
    // agree.
    std::set<std::tuple<float, float, float, int>> looks;
    for (const char* name : {"ana", "bo.k", "carla", "dee", "emil_9", "fox", "gus", "hana"}) {
        const art::AvatarLook a = art::avatarLook(name), b = art::avatarLook(name);
        EXPECT_TRUE(a.base.r == b.base.r && a.base.g == b.base.g && a.shape == b.shape) << name;
        looks.insert({a.base.r, a.base.g, a.base.b, a.shape});
    }
    // Looks may repeat between names, so the bound is loose: among eight names up to three may
    // fall on a look already taken.
    EXPECT_GE(looks.size(), 5u) << "eight names, mostly different looks";
    EXPECT_EQ(art::avatarInitial("ana"), "A");
    // This character takes three bytes in UTF-8, so the initial must be a whole character and not
    // the first byte.
    EXPECT_EQ(art::avatarInitial("小明"), "小");
    EXPECT_EQ(art::avatarInitial(""), "?");
    // The byte 0xff never occurs in valid UTF-8, so a broken name gets the same "?" as an empty
    // one.
    EXPECT_EQ(art::avatarInitial("\xff"), "?");
}

TEST(ChatPhraseTable, EveryPhraseHasItsOwnTextInBothLanguages) {
    for (const char* language : {"DefaultLanguage", "ChineseSimplified"}) {
        SCOPED_TRACE(language);
        // A new harness for each language gives each pass its own log, which the count of exactly
        // one at the end relies on.
        testing_support::Harness h;
        Localization::setLanguage(language);
        std::set<std::string> texts;
        for (int id = 0; id < ChatPhrases::kCount; ++id) {
            const std::string text = ChatPhrases::text(id);
            // A text equal to its own key would mean that the lookup found no entry in this
            // language.
            EXPECT_NE(text, ChatPhrases::key(id)) << "phrase " << id << " is in the table";
            texts.insert(text);
        }
        // The set drops duplicates, so its size reaches kCount only if no two phrases read the
        // same in this language.
        EXPECT_EQ(texts.size(), size_t(ChatPhrases::kCount));
        // The ids just outside both ends of the table, and one far beyond it. Each gives an empty
        // text, and the lookup of 1000 is logged once.
        for (int id : {-1, ChatPhrases::kCount, 1000}) {
            EXPECT_FALSE(ChatPhrases::valid(id));
            EXPECT_EQ(ChatPhrases::text(id), "");
        }
        EXPECT_EQ(h.log().count("chat: no phrase 1000; nothing shown"), 1);
    }
}

TEST_F(OnlineHud, APhraseChosenGoesOutAndShowsInTheSendersBubbleForItsTime) {
    startMatch();
    std::vector<int> sent;
    chat().onSend = [&](int id) { sent.push_back(id); };
    tap(m, *panels().chatButton);
    ASSERT_TRUE(chat().picker->activeInHierarchy());
    tap(m, phraseButton(0));
    EXPECT_EQ(sent, std::vector<int>{0});
    EXPECT_FALSE(chat().picker->activeInHierarchy()) << "choosing closes the picker";
    const std::string niceShot = ChatPhrases::text(0);
    EXPECT_TRUE(shows(niceShot));
    EXPECT_TRUE(panels().sides[0].bubble->activeInHierarchy());
    EXPECT_FALSE(panels().sides[1].bubble->activeInHierarchy());

    // The two runs bracket the bubble's end: the first stops 0.3 s short of its time, and the next
    // 0.4 s carry it 0.1 s past.
    m.run(OnlinePanels::kBubbleSeconds - 0.3f);
    EXPECT_TRUE(shows(niceShot)) << "still there just before its time";
    m.run(0.4f);
    EXPECT_FALSE(shows(niceShot)) << "gone after its time";
    EXPECT_FALSE(panels().sides[0].bubble->activeInHierarchy());
}

TEST_F(OnlineHud, ASecondPhraseWithinASecondIsIgnoredWithItsButtonsShownDisabled) {
    startMatch();
    std::vector<int> sent;
    chat().onSend = [&](int id) { sent.push_back(id); };
    tap(m, *panels().chatButton);
    tap(m, phraseButton(1));
    // The first choice closed the picker, so it has to be opened again to reach the buttons while
    // they are disabled.
    tap(m, *panels().chatButton);
    ASSERT_TRUE(chat().picker->activeInHierarchy());
    Button& wellPlayed = *phraseButton(3).GetComponent<Button>();
    EXPECT_FALSE(wellPlayed.interactable) << "shown disabled within the second";
    EXPECT_LT(phraseButton(3).GetComponent<Image>()->color.a, 1.f);
    tap(m, phraseButton(3));
    EXPECT_EQ(sent, std::vector<int>{1}) << "the tap within the second is ignored";
    EXPECT_TRUE(shows(ChatPhrases::text(1)));

    // Waits the full interval from here, although part of it has already passed since phrase 1.
    // The picker is still open afterwards, since an ignored tap doesn't close it, so the next tap
    // needs no reopening.
    m.run(ChatPicker::kSecondsBetweenPhrases);
    EXPECT_TRUE(wellPlayed.interactable);
    tap(m, phraseButton(3));
    EXPECT_EQ(sent, (std::vector<int>{1, 3}));
    EXPECT_TRUE(shows(ChatPhrases::text(3))) << "the newer phrase replaces the older";
    EXPECT_FALSE(shows(ChatPhrases::text(1)));
}

TEST_F(OnlineHud, TheChatButtonClosesThePickerAgainAndSendsNothing) {
    startMatch();
    int sent = 0;
    chat().onSend = [&](int) { ++sent; };
    tap(m, *panels().chatButton);
    ASSERT_TRUE(chat().picker->activeInHierarchy());
    tap(m, *panels().chatButton);
    EXPECT_FALSE(chat().picker->activeInHierarchy());
    EXPECT_EQ(sent, 0);
}

TEST_F(OnlineHud, TheOpponentsPhraseShowsAtTheirPanelAndABadOneShowsNothing) {
    startMatch();
    panels().showBubble(OnlinePanels::kOpponent, 7);
    m.h.step();
    EXPECT_TRUE(panels().sides[1].bubble->activeInHierarchy());
    EXPECT_FALSE(panels().sides[0].bubble->activeInHierarchy());
    EXPECT_TRUE(shows(ChatPhrases::text(7)));

    const size_t mark = m.logMark();
    // One call has a good side with a bad phrase, the other a bad side with a good phrase. Each
    // must be refused for its own reason and logged once.
    panels().showBubble(OnlinePanels::kMe, 99);
    panels().showBubble(0, 2);
    m.h.step();
    EXPECT_FALSE(panels().sides[0].bubble->activeInHierarchy());
    EXPECT_EQ(m.logCount("online panels: no chat phrase 99", mark), 1);
    EXPECT_EQ(m.logCount("online panels: no side 0", mark), 1);
}

// The four score numbers all differ, and none equals the payout, so each text found on the winner
// screen can come from one value only.
MatchSummary sampleSummary() {
    return {.me = {"ana", 14, 6},
            .opponent = {"bo.k", 11, 3},
            .winner = OnlinePanels::kMe,
            .payout = 200};
}

GameObject& winnerButton(const char* name) {
    GameObject* card = winner().window->transform().find("Card");
    GameObject* b = card ? card->transform().find(name) : nullptr;
    // Throwing the button's name makes a missing button fail the test with a readable reason
    // instead of a null dereference.
    if (!b) throw std::runtime_error(name);
    return *b;
}

TEST_F(OnlineHud, TheWinnerScreenShowsTheResultAndTheRematchBothWays) {
    startMatch();
    int rematch = 0, accept = 0;
    winner().onRematch = [&] { ++rematch; };
    winner().onAcceptRematch = [&] { ++accept; };
    winner().showResult(sampleSummary());
    m.h.step();
    for (const std::string& text :
         {Localization::Format("OnlineWinner", "ana"), Localization::Get("OnlineYouWon"),
          Localization::Format("OnlinePayout", "200"), std::string("14"), std::string("6"),
          std::string("11"), std::string("3")})
        EXPECT_TRUE(shows(text)) << text;
    const std::string offer = Localization::Format("OnlineRematchOffer", "bo.k");
    EXPECT_FALSE(shows(offer));

    tap(m, *winner().rematchButton);
    EXPECT_EQ(rematch, 1);
    EXPECT_TRUE(shows(Localization::Format("OnlineRematchAsked", "bo.k"))) << "whom it waits for";
    tap(m, *winner().rematchButton);
    EXPECT_EQ(rematch, 1) << "asked once";

    // This offer comes after the player has asked, the opposite order to the next test, and its
    // accept button must still work.
    winner().showRematchOffer("bo.k");
    m.h.step();
    EXPECT_TRUE(shows(offer));
    tap(m, *winner().acceptButton);
    EXPECT_EQ(accept, 1);

    MatchSummary lost = sampleSummary();
    lost.winner = OnlinePanels::kOpponent;
    // Showing a second result on the same screen must clear the first one's state: the offer goes
    // and the rematch button, used up above, can be pressed again.
    winner().showResult(lost);
    m.h.step();
    EXPECT_TRUE(shows(Localization::Format("OnlineWinner", "bo.k")));
    EXPECT_TRUE(shows(Localization::Get("OnlineYouLost")));
    EXPECT_FALSE(shows(offer)) << "a new result starts with no offer";
    EXPECT_TRUE(winner().rematchButton->GetComponent<Button>()->interactable);
}

TEST_F(OnlineHud, AnOfferBeforeAskingIsAnsweredByItsAcceptButton) {
    startMatch();
    int rematch = 0, accept = 0;
    winner().onRematch = [&] { ++rematch; };
    winner().onAcceptRematch = [&] { ++accept; };
    winner().showResult(sampleSummary());
    winner().showRematchOffer("bo.k");
    m.h.step();
    // With an offer already open the accept button replaces the rematch button, so the player
    // can't both ask and accept.
    EXPECT_FALSE(winner().rematchButton->activeInHierarchy()) << "one way to say yes";
    tap(m, *winner().acceptButton);
    tap(m, *winner().acceptButton);
    EXPECT_EQ(accept, 1) << "accepted once";
    EXPECT_EQ(rematch, 0);
}

TEST_F(OnlineHud, AnOpponentWhoLeftIsShownAndNoRematchIsOfferedAnyMore) {
    startMatch();
    int rematch = 0, accept = 0;
    winner().onRematch = [&] { ++rematch; };
    winner().onAcceptRematch = [&] { ++accept; };
    winner().showResult(sampleSummary());
    winner().showRematchOffer("bo.k");
    // Called after the offer on purpose: the departure must withdraw an offer that is already on
    // the screen.
    winner().showOpponentLeft();
    m.h.step();
    EXPECT_TRUE(shows(Localization::Format("OnlineRematchLeft", "bo.k")));
    EXPECT_FALSE(shows(Localization::Format("OnlineRematchOffer", "bo.k")));
    tap(m, *winner().rematchButton);
    tap(m, *winner().acceptButton);
    // Neither counter ever goes down, so a sum of zero proves that both callbacks stayed silent.
    EXPECT_EQ(rematch + accept, 0);
}

TEST_F(OnlineHud, LeaveTellsTheMatchAndReturnsToTheMenu) {
    startMatch();
    int left = 0;
    winner().onLeave = [&] { ++left; };
    winner().showResult(sampleSummary());
    m.h.step();
    tap(m, winnerButton("LeaveButton"));
    EXPECT_EQ(left, 1);
    // The scene change may take some frames after the tap, so the test polls for the menu for up
    // to 2 seconds.
    EXPECT_TRUE(m.h.runUntil([] { return SceneManager::activeScene() == "Menu"; }, 2.f));
}

}  // namespace
