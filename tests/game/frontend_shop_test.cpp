/*
 * Covers two separate ways of selling cues. The menu's shop keeps coins and ownership in
 * PlayerPrefs, as Coins and one opencue key for each cue, and is tested through taps on its cards.
 * The catalogue items of CueShopController read ownership and coins from GameManager and write no
 * prefs; makeItem() builds them by hand, without a menu scene. Nothing bought in one shows up in
 * the other within these tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/Platform.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#include "frontend/CueShopController.h"
#include "frontend/InitMenuScript.h"
#include "game/bridge_recording_host.h"
#include "game/frontend_support.h"
#include "match/GameManager.h"
#include "match/GlobalGameHandler.h"

using namespace engine;
using namespace frontend_support;
using testing_support::Harness;

namespace {

// The shop's labels in English, the language of these tests.
constexpr const char* kSelect = "SELECT";
constexpr const char* kSelected = "SELECTED";
// Shown on owned catalogue items; the cards in the menu's shop switch between the two labels
// above.
constexpr const char* kUse = "USE";

class FrontendShop : public ::testing::Test {
protected:
    void SetUp() override {
        resetRunState();
        registerGameIn("default");
    }

    // Loads the menu afresh each time, so a second call in a test stands for the next visit and
    // shows only what was saved or is decided at the menu's start. Prefs must be written before
    // it.
    void openShop() {
        h.loadScene("Menu");
        h.step();
        click(h, "CueShopButton");
    }

    GameObject& card(int cue) { return find("Cue" + std::to_string(cue)); }
    // Goes through the card's transform because a bought cue's button is switched off, and its
    // state must be readable then too.
    bool buyShown(int cue) { return card(cue).transform().find("Buy")->activeSelf(); }
    std::string selectLabel(int cue) { return InitMenuScript::instance->selectText[cue]->text; }
    std::string coinLabel() { return InitMenuScript::instance->CoinsText->text; }

    Harness h;
};

TEST_F(FrontendShop, AFreshStoreOwnsTheFreeCueAndOffersEveryOther) {
    openShop();
    ASSERT_NE(GameObject::Find("CueShopPanel"), nullptr);
    EXPECT_EQ(GameObject::Find("MenuPanel"), nullptr);
    const auto& menu = *InitMenuScript::instance;
    // These sizes are asserted because the tests index all three lists by cue number, up to 6 in
    // the selection test and over the full length in the loop below.
    ASSERT_GE(menu.CuePrice.size(), 6u);
    ASSERT_EQ(menu.Buybutton.size(), menu.CuePrice.size());
    ASSERT_EQ(menu.selectText.size(), menu.CuePrice.size());
    EXPECT_EQ(menu.CuePrice[0], 0) << "the first cue is free";
    for (size_t cue = 0; cue < menu.CuePrice.size(); ++cue) {
        EXPECT_EQ(buyShown(int(cue)), cue != 0) << "cue " << cue;
        // The label does not depend on ownership: cues still for sale read SELECT as well, and
        // only the chosen one reads SELECTED.
        EXPECT_EQ(selectLabel(int(cue)), cue == 0 ? kSelected : kSelect) << "cue " << cue;
    }
    EXPECT_EQ(coinLabel(), "0");
}

TEST_F(FrontendShop, ABalanceEqualToThePriceBuysTheCueForGood) {
    PlayerPrefs::SetInt("Coins", 500);
    openShop();
    // Fixes the price that the balance of 500 is meant to match exactly: 500 - 500 leaves 0, and
    // the purchase still goes through.
    ASSERT_EQ(InitMenuScript::instance->CuePrice[3], 500);
    click(h, find(card(3), "Buy"));
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("opencue3"), 1);
    EXPECT_FALSE(buyShown(3));
    EXPECT_EQ(coinLabel(), "0");
    EXPECT_EQ(GameObject::Find("NoCoinPanel"), nullptr);
    EXPECT_EQ(GlobalGameHandler::CueNumber, 0) << "buying does not select";

    openShop();
    EXPECT_FALSE(buyShown(3)) << "still owned on the next visit";
    EXPECT_TRUE(buyShown(2));
}

TEST_F(FrontendShop, OneCoinShortRefusesAndWritesNothing) {
    // One less than the price of cue 3. A refusal must leave both sides alone, so the coins and
    // the ownership key are checked together.
    PlayerPrefs::SetInt("Coins", 499);
    openShop();
    click(h, find(card(3), "Buy"));
    EXPECT_TRUE(h.log().contains("金币不足！"));
    EXPECT_NE(GameObject::Find("NoCoinPanel"), nullptr);
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 499);
    EXPECT_FALSE(PlayerPrefs::HasKey("opencue3"));
    EXPECT_TRUE(buyShown(3));

    click(h, "GetCoinsButton");
    EXPECT_EQ(GameObject::Find("NoCoinPanel"), nullptr);
    EXPECT_NE(GameObject::Find("MoreCoinPanel"), nullptr);
}

TEST_F(FrontendShop, AnOwnershipMarkOtherThanOneLeavesTheCueForSale) {
    // Only the exact value 1 means owned; a 2 is not taken as "more than zero".
    PlayerPrefs::SetInt("opencue2", 2);
    PlayerPrefs::SetInt("opencue4", 1);
    openShop();
    EXPECT_TRUE(buyShown(2));
    EXPECT_FALSE(buyShown(4));
}

TEST_F(FrontendShop, TheSelectedCueLastsWhileThePlayerOwnsIt) {
    PlayerPrefs::SetInt("opencue5", 1);
    openShop();
    click(h, find(card(5), "Select"));
    EXPECT_EQ(GlobalGameHandler::CueNumber, 5);
    EXPECT_EQ(selectLabel(5), kSelected);
    EXPECT_EQ(selectLabel(0), kSelect);

    openShop();
    EXPECT_EQ(GlobalGameHandler::CueNumber, 5) << "the next menu start keeps the choice";
    EXPECT_EQ(selectLabel(5), kSelected);

    InitMenuScript::instance->selectCue(6);  // not owned: still selected
    EXPECT_EQ(GlobalGameHandler::CueNumber, 6);
    EXPECT_EQ(selectLabel(6), kSelected);
    EXPECT_EQ(selectLabel(5), kSelect);

    // Ownership is checked when the menu starts, not when a cue is selected. Cue 6 was taken
    // without an opencue6 key, so the reload drops it and returns to 0, not to the owned cue 5
    // chosen earlier.
    openShop();
    EXPECT_EQ(GlobalGameHandler::CueNumber, 0) << "a cue not owned is not kept";
    EXPECT_EQ(selectLabel(0), kSelected);
    EXPECT_EQ(selectLabel(6), kSelect);
}

TEST_F(FrontendShop, AWatchedVideoPaysItsRewardOnceAndTheLabelsFollow) {
    auto host = std::make_shared<RecordingHost>();
    Platform::setActivity(host);
    PlayerPrefs::SetInt("Coins", 10);
    h.loadScene("Menu");
    h.step();
    click(h, "MoreCoinsButton");
    GameObject& window = find("MoreCoinPanel");
    EXPECT_EQ(textOf(window, "CoinNumber"), "10");
    click(h, "WatchVideoButton");
    EXPECT_TRUE(h.log().contains("观看视频插页广告free"));
    EXPECT_EQ(std::count(host->calls.begin(), host->calls.end(), "showRewardVideo()"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 10) << "nothing until the host reports it watched";

    // The host reports twice for one requested video. The reward of 50 must be paid once: 10 + 50
    // = 60, where a second payment would show 110. Both the open window and the menu's own label
    // have to follow the new balance.
    Platform::sendMessage("Sdk", "SdkCallVideoSuccess");
    Platform::sendMessage("Sdk", "SdkCallVideoSuccess");
    h.step(2);
    EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 60);
    EXPECT_EQ(textOf(window, "CoinNumber"), "60");
    EXPECT_EQ(coinLabel(), "60");

    click(h, "CloseButton");
    EXPECT_EQ(GameObject::Find("MoreCoinPanel"), nullptr);
}

TEST(FrontendCatalogue, PricesShowAtLeastTwoDigitsInGroupsOfThree) {
    // Below 10 a zero is put in front, so 5 reads 05 and 0 reads 00. Groups are counted from the
    // right: 999 stays whole, 1000 becomes 1 000, and 1234567 gets two gaps.
    const struct {
        int price;
        const char* shown;
    } cases[] = {{0, "00"},       {5, "05"},           {25, "25"},
                 {100, "100"},    {999, "999"},        {1000, "1 000"},
                 {1500, "1 500"}, {123456, "123 456"}, {1234567, "1 234 567"}};
    for (const auto& c : cases)
        EXPECT_EQ(CueShopController::formatPrice(c.price), c.shown) << c.price;
}

/// One catalogue item with its labels, marks and button, as a scene would lay it out.
struct CatalogueItem {
    // These pointers own nothing: the components belong to game objects of the running Harness and
    // must not be used after it is gone.
    CueShopController* item;
    Text* price;
    Text* caption;
    Image* button;
    std::vector<Image*> marks;
};

// Needs a live Harness to create its objects in. The labels are not filled in here; the caller
// steps a frame afterwards, when the item has all its fields and can show them.
CatalogueItem makeItem(int index, int price, int power) {
    GameObject& g = GameObject::Create("Item" + std::to_string(index));
    auto& item = g.AddComponent<CueShopController>();
    // The initialisers follow the order of the struct's members: item, price, caption, button and
    // an empty list of marks. The two labels have the same type, so swapping them would still
    // compile.
    CatalogueItem out{&item,
                      &GameObject::Create("Price", &g).AddComponent<Text>(),
                      &GameObject::Create("Caption", &g).AddComponent<Text>(),
                      &GameObject::Create("Button", &g).AddComponent<Image>(),
                      {}};
    item.index = index;
    item.price = price;
    item.additionalPower = power;
    item.priceText = out.price;
    item.buttonText = out.caption;
    item.button = out.button;
    item.blueSprite = Texture::make("blue", 2, 2);
    for (int i = 0; i < 4; ++i) {
        out.marks.push_back(&GameObject::Create("Mark", &g).AddComponent<Image>());
        // The marks start white so that a lit one can be told by its changed colour. Both lists
        // get them in the same order, so marks[1] is the item's second indicator.
        out.marks.back()->color = Color::white();
        item.forceIndicators.push_back(out.marks.back());
    }
    return out;
}

TEST(FrontendCatalogue, AnItemIsOwnedOnlyByItsExactQuotedIndex) {
    Harness h;
    resetRunState();
    Platform::setSystemLanguage("English");
    GameManager& match = GameManager::Instance();
    // Each owned index stands in its own quotes, which keeps 0 and 10 apart: '10' is not in this
    // list although it shares a digit with '0'.
    match.ownedCues = "'0'";
    // Matches neither item, so the owned one offers USE rather than appearing as the cue already
    // in use.
    match.cueIndex = 99;
    CatalogueItem first = makeItem(0, 25, 2);
    CatalogueItem tenth = makeItem(10, 1500, 0);
    h.step();
    EXPECT_TRUE(first.item->own);
    EXPECT_EQ(first.caption->text, kUse);
    EXPECT_EQ(first.button->sprite, first.item->blueSprite);
    EXPECT_EQ(first.price->text, "25");
    // A power of 2 lights marks 0 and 1; marks[2] is the first that must stay white.
    EXPECT_FALSE(first.marks[1]->color == Color::white()) << "two power marks lit";
    EXPECT_TRUE(first.marks[2]->color == Color::white());
    EXPECT_FALSE(tenth.item->own);
    EXPECT_EQ(tenth.price->text, "1 500");
    EXPECT_EQ(tenth.button->sprite, nullptr);
    // GameManager is reached through a static Instance(), so the odd index is taken back before
    // another test runs.
    match.cueIndex = 0;
}

TEST(FrontendCatalogue, PressingAnItemTakesItWhenTheCountAllowsAndSavesNothing) {
    Harness h;
    resetRunState();
    Platform::setSystemLanguage("English");
    GameManager& match = GameManager::Instance();
    match.ownedCues = "'0'";
    // With no coins, only the price decides: the item at 0 can be taken, the one at 25 cannot.
    match.coinsCount = 0;
    GameObject& dialog = GameObject::Create("Dialog");
    // Hidden at first, so that finding it active later shows the refusal opened it.
    dialog.SetActive(false);
    match.dialog = &dialog;
    CatalogueItem free = makeItem(3, 0, 0);
    CatalogueItem dear = makeItem(4, 25, 0);
    h.step();

    free.item->buyCue();
    EXPECT_TRUE(free.item->own) << "a price of 0 needs no coins";
    EXPECT_EQ(free.caption->text, kUse);
    dear.item->buyCue();
    EXPECT_FALSE(dear.item->own);
    EXPECT_TRUE(dialog.activeSelf());

    // The same call has a second meaning once the item is owned: it no longer buys but puts the
    // cue to use, recorded in GameManager as the object of the item's caption.
    free.item->buyCue();
    EXPECT_EQ(match.usingCueText.get(), &free.caption->gameObject()) << "an owned item is used";
    EXPECT_FALSE(PlayerPrefs::HasKey("Coins"));
    EXPECT_FALSE(PlayerPrefs::HasKey("opencue3"));
    // Both refer to objects of this test's Harness, which ends with the test. They are cleared
    // while those objects still exist, so GameManager does not carry them into the next test.
    match.dialog = nullptr;
    match.usingCueText = nullptr;
}

}  // namespace
